#include "catalog/reading_pass.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "catalog/section_coding.h"
#include "platform/error.h"
#include "platform/row_order_pool.h"
#include "platform/run_threads.h"
#include "store/content_hash.h"

namespace orvandex {

namespace {

// A film page as its reader sees it, with a yield inside it after every kBytesBetweenYields
// bytes: a request to stop is answered while a huge page is read, on whichever thread reads it,
// and the reader's RunCancelled goes back through the row-order pool to the calling thread.
class YieldingPage : public ReadableFile {
 public:
  YieldingPage(std::unique_ptr<ReadableFile> page, const YieldFn& yield, int row, int count)
      : page_(std::move(page)), yield_(yield), row_(row), count_(count) {}

  size_t Read(char* buffer, size_t size) override {
    if (read_since_yield_ >= kBytesBetweenYields) {
      read_since_yield_ = 0;
      YieldOrStop(yield_, {YieldPoint::Stage::kInsidePage, row_, count_});
    }
    const size_t got = page_->Read(buffer, size);
    read_since_yield_ += got;
    return got;
  }

 private:
  std::unique_ptr<ReadableFile> page_;
  const YieldFn& yield_;
  int row_;
  int count_;
  size_t read_since_yield_ = 0;
};

// A page whose bytes pass through are hashed, all of them in order.
class HashingPage : public ReadableFile {
 public:
  explicit HashingPage(ReadableFile& page) : page_(page) {}

  size_t Read(char* buffer, size_t size) override {
    const size_t got = page_.Read(buffer, size);
    hasher_.Update(std::string_view(buffer, got));
    return got;
  }

  PageHash Digest() const { return hasher_.Digest(); }

 private:
  ReadableFile& page_;
  PageHasher hasher_;
};

// The bytes of a page read so far, then the rest of the page.
class ChainedPage : public ReadableFile {
 public:
  ChainedPage(std::string_view head, ReadableFile& rest) : head_(head), rest_(rest) {}

  size_t Read(char* buffer, size_t size) override {
    if (head_.empty()) return rest_.Read(buffer, size);
    const size_t n = std::min(size, head_.size());
    std::memcpy(buffer, head_.data(), n);
    head_.remove_prefix(n);
    return n;
  }

 private:
  std::string_view head_;
  ReadableFile& rest_;
};

// Reads what is left of `page` and drops it, so that its hash covers every byte even when the
// line rules stopped early.
void ReadToEnd(ReadableFile& page) {
  // On the stack and left as it is: most pages are read to their end by the line rules already.
  std::array<char, 16 * 1024> piece;
  while (page.Read(piece.data(), piece.size()) > 0) {
  }
}

// Reads `page` into `bytes`, `expected` bytes by its stamp, but never more than
// kWholePageInMemory and one: true iff that was the whole page (a page that grew past the bound
// since it was listed is only begun).
bool ReadWhole(ReadableFile& page, uint64_t expected, std::string& bytes) {
  size_t got = 0;
  bytes.resize(static_cast<size_t>(std::min(expected, kWholePageInMemory)) + 1);
  while (true) {
    if (got == bytes.size()) {
      if (got > kWholePageInMemory) return false;
      bytes.resize(std::min<size_t>(bytes.size() * 2, kWholePageInMemory + 1));
    }
    const size_t n = page.Read(bytes.data() + got, bytes.size() - got);
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  return true;
}

// A section as the digest keeps it: the field text that reading the page charged, then the
// command's own bytes.
std::string SectionOf(size_t charged, std::string fields) {
  SectionWriter writer;
  writer.PutNumber(charged);
  std::string section = std::move(writer).Finish();
  section += fields;
  return section;
}

// Takes row i's fields from `section` and charges `budget` what reading the page charged; false
// when the section is damaged, with nothing charged.
bool Recall(const SectionReading& reading, int i, std::string_view section,
            FieldTextBudget& budget) {
  SectionReader reader(section);
  uint64_t charged = 0;
  if (!reader.GetNumber(charged) || !reading.recall(i, reader.rest())) {
    return false;
  }
  ChargeFieldText(&budget, static_cast<size_t>(charged));
  return true;
}

// Opens row i's page, reads and hashes it, and keeps its entry: its remembered section when the
// hash is the remembered one, else what `reading` takes from it.
void ReadAndHash(const std::u16string& film_folder, const FilmTable& films, const Env& env,
                 const YieldFn& yield, PageRecall& recall, const SectionReading& reading, int i,
                 FieldTextBudget& budget) {
  recall.TakeStamp();
  YieldingPage page(env.files.OpenForReading(film_folder + films.row(i).file_name), yield, i,
                    films.count());
  HashingPage hashing(page);
  const DigestFilmPage* remembered = recall.Remembered(i);
  const std::string* section = remembered == nullptr
                                   ? nullptr
                                   : &remembered->sections[static_cast<size_t>(recall.section())];
  std::string head;
  if (section != nullptr && !section->empty() && recall.stamp(i).size <= kWholePageInMemory &&
      ReadWhole(hashing, recall.stamp(i).size, head)) {
    const PageHash hash = hashing.Digest();
    if (hash == remembered->hash && Recall(reading, i, *section, budget)) {
      recall.KeepRead(i, hash, *section);
      return;
    }
  }
  ChainedPage chained(head, hashing);
  std::string fields = reading.read(i, chained, budget);
  ReadToEnd(chained);
  recall.KeepRead(i, hashing.Digest(), SectionOf(budget.charged(), std::move(fields)));
}

}  // namespace

bool PageHoldsBytes(FileSystem& files, const std::u16string& path, uint64_t size,
                    const PageHash& hash, const YieldFn& yield, int row, int count) {
  std::unique_ptr<ReadableFile> file;
  try {
    file = files.OpenForReading(path);
  } catch (const Error&) {
    return false;  // gone or held: the run reads it, and says why when it cannot
  }
  YieldingPage page(std::move(file), yield, row, count);
  HashingPage hashing(page);
  std::array<char, 16 * 1024> piece;
  uint64_t read = 0;
  try {
    // One byte past `size` tells a page that grew since it was listed.
    while (read <= size) {
      const size_t got = hashing.Read(piece.data(), piece.size());
      if (got == 0) break;
      read += got;
    }
  } catch (const Error&) {
    return false;
  }
  return read == size && hashing.Digest() == hash;
}

void ReadFilmPagesInRowOrder(const std::u16string& film_folder, const FilmTable& films,
                             const Env& env, const YieldFn& yield, PageRecall& recall,
                             const SectionReading& reading, const std::function<void(int)>& take) {
  const int count = films.count();
  FieldTextBudget budget(film_folder);
  RunInRowOrder(
      ThreadsOfRun(), count,
      [&](int i) {
        FieldTextBudget page_budget(budget, films.row(i).file_name);
        const std::string* section = recall.UnchangedSection(i);
        if (section != nullptr && Recall(reading, i, *section, page_budget)) {
          recall.KeepRemembered(i);
          return;
        }
        ReadAndHash(film_folder, films, env, yield, recall, reading, i, page_budget);
      },
      [&](int i) {
        take(i);
        YieldOrStop(yield, {YieldPoint::Stage::kFilmPage, i, count});
      });
}

void ReadFilmPagesInRowOrder(const std::u16string& film_folder, const FilmTable& films,
                             const Env& env, const YieldFn& yield,
                             const std::function<void(int, ReadableFile&, FieldTextBudget&)>& read,
                             const std::function<void(int)>& take) {
  const int count = films.count();
  FieldTextBudget budget(film_folder);
  RunInRowOrder(
      ThreadsOfRun(), count,
      [&](int i) {
        YieldingPage page(env.files.OpenForReading(film_folder + films.row(i).file_name), yield, i,
                          count);
        FieldTextBudget page_budget(budget, films.row(i).file_name);
        read(i, page, page_budget);
      },
      [&](int i) {
        take(i);
        YieldOrStop(yield, {YieldPoint::Stage::kFilmPage, i, count});
      });
}

}  // namespace orvandex

#include "catalog/page_recall.h"

#include <unordered_map>

#include "catalog/digest_header.h"
#include "catalog/folder_scan.h"
#include "catalog/reading_pass.h"
#include "platform/error.h"
#include "platform/parallel.h"
#include "platform/row_order_pool.h"
#include "platform/run_threads.h"
#include "store/digest_stamp.h"

namespace orvandex {

namespace {

// The written pages are stamped by one thread for every so many of them.
constexpr size_t kStampsPerThread = 512;
// The remembered film entries are freed by one thread for every so many of them.
constexpr size_t kEntriesPerThread = 4096;

}  // namespace

PageRecall::PageRecall(const std::u16string& root_folder, const Env& env, FilmTable& films,
                       DigestSection section, bool full, RecallStart start,
                       std::vector<FileSystem::Entry>* left_out)
    : root_folder_(root_folder), files_(env.files), films_(films), section_(section) {
  traits_ = env.files.TraitsOfVolume(FilmFolder(root_folder));
  header_ = SiteDigestHeader(root_folder, env, traits_);
  // The film folder is listed while the digest is read.
  RunTogether(
      ThreadsOfRun(), [&] { ScanStampedFilmFolder(root_folder, env, films, stamps_, left_out); },
      [&] {
        if (!full) bytes_ = ReadSiteDigestBytes(root_folder, header_, env.files);
      });
  if (bytes_) glance_ = GlanceAtSiteDigest(*bytes_, header_);
  if (start == RecallStart::kWhole) TakeApart();
}

// Takes the digest apart (nothing when there is none) and matches its entries to the rows.
void PageRecall::TakeApart() {
  if (glance_) old_ = ParseSiteDigest(*bytes_, header_);
  glance_.reset();
  bytes_.reset();
  const size_t rows = static_cast<size_t>(films_.count()) + 1;
  source_.assign(rows, Source::kNone);
  hashes_.resize(rows);
  sections_.resize(rows);
  MatchRemembered();
}

bool PageRecall::UnchangedOutcome(uint64_t inputs_hash,
                                  const std::function<bool(const std::u16string&)>& ours,
                                  const std::function<bool(std::string_view summary)>& take,
                                  const YieldFn& yield) {
  if (!glance_) {
    TakeApart();
    return false;
  }
  // A copy: the glance goes once the digest is taken apart.
  const DigestOutcome outcome = glance_->outcomes[static_cast<size_t>(section_)];
  if (outcome.summary.empty() || outcome.inputs_hash != inputs_hash) {
    TakeApart();
    return false;
  }
  const auto name_of = [&](int i) -> const std::u16string& { return films_.row(i).file_name; };
  if (SameFilmPages(*glance_, films_.count(), name_of, stamps_, traits_)) {
    if (WrittenPagesUnchanged(glance_->written, outcome.written_count, ours) &&
        take(outcome.summary)) {
      return true;
    }
    TakeApart();
    return false;
  }
  // Some page's stamp changed: its bytes may still be the remembered ones. They are compared
  // first, since an edited page is found at once, and the written pages only after them.
  TakeApart();
  return same_pages_ && SameBytesAsRemembered(yield) &&
         WrittenPagesUnchanged(old_->written, outcome.written_count, ours) && take(outcome.summary);
}

void PageRecall::SaveKeptOutcome(const std::function<bool(const std::u16string&)>& ours) noexcept {
  if (!old_ || read_count_.load() == 0) return;
  const DigestOutcome outcome = old_->outcomes[static_cast<size_t>(section_)];
  Save(
      [&] {
        std::vector<DigestWrittenPage> written;
        for (const DigestWrittenPage& page : old_->written) {
          if (ours(page.target)) written.push_back(page);
        }
        return written;
      },
      true, [&](const std::u16string& target) { return !ours(target); }, outcome);
}

bool PageRecall::SameBytesAsRemembered(const YieldFn& yield) {
  const int count = films_.count();
  std::vector<int> changed;
  for (int i = 1; i <= count; ++i) {
    if (UnchangedByStamp(i) != nullptr) {
      source_[i] = Source::kRemembered;
      continue;
    }
    // A page of another size holds other bytes: nothing is read.
    if (old_->films[static_cast<size_t>(i - 1)].stamp.size != stamps_[i].size) return false;
    changed.push_back(i);
  }
  if (changed.empty()) return true;
  TakeStamp();
  const std::u16string film_folder = FilmFolder(root_folder_);
  std::atomic<bool> same{true};
  RunInRowOrder(
      ThreadsOfRun(), static_cast<int>(changed.size()),
      [&](int k) {
        if (!same.load(std::memory_order_relaxed)) return;
        const int i = changed[static_cast<size_t>(k - 1)];
        const DigestFilmPage& remembered = old_->films[static_cast<size_t>(i - 1)];
        if (PageHoldsBytes(files_, film_folder + films_.row(i).file_name, remembered.stamp.size,
                           remembered.hash, yield, i, count)) {
          source_[i] = Source::kSameBytes;
          read_count_.fetch_add(1);
        } else {
          same.store(false);
        }
      },
      [&](int k) {
        if (same.load()) {
          YieldOrStop(yield,
                      {YieldPoint::Stage::kFilmPage, changed[static_cast<size_t>(k - 1)], count});
        }
      });
  return same.load();
}

// True iff the written pages of `ours` are `count` pages, each in place unchanged by its stamp
// (the digest keeps no racy one); the pages are stamped over the cores.
bool PageRecall::WrittenPagesUnchanged(
    const std::vector<DigestWrittenPage>& written, uint32_t count,
    const std::function<bool(const std::u16string&)>& ours) const {
  std::vector<const DigestWrittenPage*> pages;
  for (const DigestWrittenPage& page : written) {
    if (ours(page.target)) pages.push_back(&page);
  }
  if (pages.size() != count) return false;
  const VolumeTraits traits = files_.TraitsOfVolume(root_folder_);
  std::atomic<bool> same{true};
  ForEachPiece(ThreadsOfRun(), PieceBounds(pages.size(), kStampsPerThread, SIZE_MAX),
               [&](size_t begin, size_t end) {
                 for (size_t k = begin; k < end && same.load(std::memory_order_relaxed); ++k) {
                   const DigestWrittenPage& page = *pages[k];
                   try {
                     const FileStamp now = files_.StampOf(root_folder_ + page.target);
                     if (SameStamp(now, page.stamp, traits)) continue;
                   } catch (const Error&) {
                     // gone, or not to be stamped: not as that run left it
                   }
                   same.store(false);
                 }
               });
  return same.load();
}

PageRecall::~PageRecall() {
  // The remembered entries were made over the cores, and are freed so too.
  if (!old_) return;
  std::vector<DigestFilmPage>& films = old_->films;
  try {
    ForEachPiece(ThreadsOfRun(), PieceBounds(films.size(), kEntriesPerThread, SIZE_MAX),
                 [&](size_t begin, size_t end) {
                   for (size_t k = begin; k < end; ++k) films[k] = DigestFilmPage();
                 });
  } catch (...) {
    // The pool could not take the pieces: what is left is freed here.
  }
}

// Each row's remembered entry: the one at the same place when the names agree there (a folder
// listed as before), else found by name.
void PageRecall::MatchRemembered() {
  const int count = films_.count();
  remembered_.assign(static_cast<size_t>(count) + 1, -1);
  if (!old_) return;
  const std::vector<DigestFilmPage>& old_films = old_->films;
  same_pages_ = old_films.size() == static_cast<size_t>(count);
  std::unordered_map<std::u16string_view, int> by_name;
  for (int i = 1; i <= count; ++i) {
    const std::u16string& name = films_.row(i).file_name;
    const size_t k = static_cast<size_t>(i - 1);
    if (k < old_films.size() && old_films[k].name == name) {
      remembered_[i] = static_cast<int>(k);
      continue;
    }
    same_pages_ = false;
    if (by_name.empty()) {
      for (size_t j = 0; j < old_films.size(); ++j) by_name.emplace(old_films[j].name, j);
    }
    const auto found = by_name.find(name);
    if (found != by_name.end()) remembered_[i] = found->second;
  }
}

const DigestFilmPage* PageRecall::Remembered(int i) const {
  return remembered_[i] < 0 ? nullptr : &old_->films[static_cast<size_t>(remembered_[i])];
}

const DigestFilmPage* PageRecall::UnchangedByStamp(int i) const {
  const DigestFilmPage* page = Remembered(i);
  if (page == nullptr || !SameStamp(stamps_[i], page->stamp, traits_) ||
      IsRacy(page->stamp.modified_ns, old_->taken_ns, traits_)) {
    return nullptr;
  }
  return page;
}

const std::string* PageRecall::UnchangedSection(int i) const {
  const DigestFilmPage* page =
      source_[i] == Source::kSameBytes ? Remembered(i) : UnchangedByStamp(i);
  if (page == nullptr) return nullptr;
  const std::string& section = page->sections[static_cast<size_t>(section_)];
  return section.empty() ? nullptr : &section;
}

void PageRecall::TakeStamp() {
  std::call_once(stamp_taken_, [&] { taken_ns_ = TakeDigestStamp(root_folder_, files_); });
}

void PageRecall::KeepRemembered(int i) {
  // A page found the same by its bytes stays so: it was read, and counted.
  if (source_[i] != Source::kSameBytes) source_[i] = Source::kRemembered;
}

void PageRecall::KeepRead(int i, const PageHash& hash, std::string section) {
  // A page found the same by its bytes whose section could not be used was counted then.
  if (source_[i] != Source::kSameBytes) read_count_.fetch_add(1);
  source_[i] = Source::kRead;
  hashes_[i] = hash;
  sections_[i] = std::move(section);
}

bool PageRecall::SameContents() const {
  if (!old_ || !same_pages_) return false;
  for (int i = 1; i <= films_.count(); ++i) {
    if (source_[i] == Source::kRemembered || source_[i] == Source::kSameBytes) continue;
    if (source_[i] != Source::kRead || old_->films[static_cast<size_t>(i - 1)].hash != hashes_[i]) {
      return false;
    }
  }
  return true;
}

bool PageRecall::Unchanged(bool outputs_known) const {
  return old_ && same_pages_ && outputs_known && read_count_.load() == 0;
}

void PageRecall::Save(const std::function<std::vector<DigestWrittenPage>()>& written,
                      bool outputs_known,
                      const std::function<bool(const std::u16string&)>& kept_from_others) noexcept {
  Save(written, outputs_known, kept_from_others, DigestOutcome());
}

void PageRecall::Save(const std::function<std::vector<DigestWrittenPage>()>& written,
                      bool outputs_known,
                      const std::function<bool(const std::u16string&)>& kept_from_others,
                      const DigestOutcome& outcome) noexcept {
  if (Unchanged(outputs_known) && old_->outcomes[static_cast<size_t>(section_)] == outcome) return;
  try {
    SaveDigest(written(), kept_from_others, outcome);
  } catch (...) {
    // WriteSiteDigest removes the old digest when it fails; anything else failing comes here.
    RemoveSiteDigest(root_folder_, files_);
  }
}

// Row i's entry of the new digest: what the digest remembers of its page, or what was read of
// it (with the other commands' sections when its bytes are the remembered ones).
DigestFilmView PageRecall::EntryOf(int i) const {
  const size_t own = static_cast<size_t>(section_);
  const DigestFilmPage* remembered = Remembered(i);
  DigestFilmView page;
  page.name = films_.row(i).file_name;
  page.stamp = stamps_[i];
  if (source_[i] == Source::kRemembered || source_[i] == Source::kSameBytes) {
    page.hash = remembered->hash;
    for (size_t k = 0; k < kDigestSectionCount; ++k) page.sections[k] = remembered->sections[k];
    return page;
  }
  page.hash = hashes_[i];
  if (remembered != nullptr && remembered->hash == hashes_[i]) {
    for (size_t k = 0; k < kDigestSectionCount; ++k) page.sections[k] = remembered->sections[k];
  }
  page.sections[own] = sections_[i];
  return page;
}

namespace {

// Leaves out of `written` each page stamped within a time-stamp tick of `settled_ns`, a moment
// after every page was stamped: a change made to it later in that tick would not show in its
// stamp. Each page that stays has a stamp older than any change made after this run.
void LeaveOutRacyPages(std::vector<DigestWrittenPage>& written, int64_t settled_ns,
                       const VolumeTraits& traits) {
  std::erase_if(written, [&](const DigestWrittenPage& page) {
    return IsRacy(page.stamp.modified_ns, settled_ns, traits);
  });
}

}  // namespace

void PageRecall::SaveDigest(std::vector<DigestWrittenPage> written,
                            const std::function<bool(const std::u16string&)>& kept_from_others,
                            const DigestOutcome& outcome) {
  // A run that opened no page takes the moment now: every page it keeps was not racy by the
  // last taking, so no change made since can share its stamp.
  TakeStamp();
  const std::optional<int64_t> settled_ns = TakeDigestStamp(root_folder_, files_);
  if (!taken_ns_ || !settled_ns) {
    RemoveSiteDigest(root_folder_, files_);  // no clock to tell racy pages by: no digest
    return;
  }
  LeaveOutRacyPages(written, *settled_ns, files_.TraitsOfVolume(root_folder_));
  SiteDigest digest;
  digest.header = header_;
  digest.taken_ns = *taken_ns_;
  const size_t own = static_cast<size_t>(section_);
  // Another command's outcome holds only for the film pages that its run took.
  if (SameContents()) digest.outcomes = old_->outcomes;
  DigestOutcome& own_outcome = digest.outcomes[own];
  own_outcome = written.size() == outcome.written_count ? outcome : DigestOutcome();
  if (old_) {
    // Reserved first: the views of `ours` stay valid while the kept pages are appended.
    written.reserve(written.size() + old_->written.size());
    std::unordered_map<std::u16string_view, bool> ours;
    for (const DigestWrittenPage& page : written) ours.emplace(page.target, true);
    for (DigestWrittenPage& page : old_->written) {
      if (kept_from_others(page.target) && !ours.contains(page.target)) {
        written.push_back(std::move(page));
      }
    }
  }
  digest.written = std::move(written);
  if (old_) digest.published = std::move(old_->published);  // the last publish's, as it was
  WriteSiteDigest(
      root_folder_, digest, static_cast<size_t>(films_.count()),
      [&](size_t k) { return EntryOf(static_cast<int>(k) + 1); }, files_);
}

}  // namespace orvandex

#include "catalog/reading_pass.h"

#include <memory>

#include "platform/row_order_pool.h"
#include "platform/run_threads.h"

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

}  // namespace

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

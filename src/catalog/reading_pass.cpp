#include "catalog/reading_pass.h"

#include <memory>

#include "platform/row_order_pool.h"
#include "platform/run_threads.h"

namespace orvandex {

void ReadFilmPagesInRowOrder(const std::u16string& film_folder, const FilmTable& films,
                             const Env& env, const YieldFn& yield,
                             const std::function<void(int, ReadableFile&, FieldTextBudget&)>& read,
                             const std::function<void(int)>& take) {
  const int count = films.count();
  FieldTextBudget budget(film_folder);
  RunInRowOrder(
      ThreadsOfRun(), count,
      [&](int i) {
        const std::unique_ptr<ReadableFile> page =
            env.files.OpenForReading(film_folder + films.row(i).file_name);
        read(i, *page, budget);
      },
      [&](int i) {
        take(i);
        YieldOrStop(yield, {YieldPoint::Stage::kFilmPage, i, count});
      });
}

}  // namespace orvandex

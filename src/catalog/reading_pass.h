// The reading pass that both commands share: every film page of the film table is read once and
// cut into fields on worker threads, and the fields are handed over strictly in row order on the
// calling thread, which yields after each page. Every output therefore comes out as a one-by-one
// reading of the pages would make it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/film_table.h"
#include "catalog/row_order_pool.h"
#include "catalog/yield.h"
#include "platform/codec.h"
#include "platform/env.h"

namespace orvandex {

// For each row i of `films`: rules(text) on a worker thread with the decoded text of the page
// `film_folder` + its file name, then, in ascending row order on the calling thread,
// deliver(i, fields) with what rules gave, and a yield (kFilmPage). Throws Error when a page
// cannot be read, RunCancelled when the yield asks the run to stop.
template <typename Fields>
void ReadFilmPagesInRowOrder(const std::u16string& film_folder, const FilmTable& films,
                             const Env& env, const YieldFn& yield,
                             const std::function<Fields(std::u16string_view)>& rules,
                             const std::function<void(int, Fields&)>& deliver) {
  const int count = films.count();
  // What is left of each page's fields is freed only after the pass: freeing on the calling
  // thread memory that a worker allocated would contend with the workers' allocations.
  std::vector<Fields> pending(count + 1);
  RunInRowOrder(
      count,
      [&](int i) {
        const std::u16string text =
            DecodeCp1251(env.files.ReadFile(film_folder + films.row(i).file_name));
        pending[i] = rules(text);
      },
      [&](int i) {
        deliver(i, pending[i]);
        YieldOrStop(yield, {YieldPoint::Stage::kFilmPage, i, count});
      });
}

}  // namespace orvandex

// The reading pass that both commands share: every film page of the film table is read once and
// cut into fields on worker threads, and the pages are taken over strictly in row order on the
// calling thread, which yields after each page; a page that is read yields inside it too, every
// few megabytes, on the thread that reads it. Every output therefore comes out as a one-by-one
// reading of the pages would make it.
#pragma once

#include <functional>
#include <string>

#include "catalog/field_text_budget.h"
#include "catalog/film_table.h"
#include "catalog/yield.h"
#include "platform/env.h"

namespace orvandex {

// For each row i of `films`: read(i, page, budget) on a worker thread with the page
// `film_folder` + its file name opened for reading and the run's budget of field text, which the
// reading of the page charges; then, in ascending row order on the calling thread, take(i) and
// a yield (kFilmPage); the reading yields (kInsidePage) after every kBytesBetweenYields bytes of
// the page. What read(i, ...) keeps of the page, in row i or elsewhere, belongs to it
// alone until take(i). Throws Error when a page cannot be read or the pages' field text passes the
// budget, RunCancelled when the yield asks the run to stop; the rows read meanwhile hold what
// their pages gave.
void ReadFilmPagesInRowOrder(const std::u16string& film_folder, const FilmTable& films,
                             const Env& env, const YieldFn& yield,
                             const std::function<void(int, ReadableFile&, FieldTextBudget&)>& read,
                             const std::function<void(int)>& take);

}  // namespace orvandex

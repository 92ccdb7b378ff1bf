// The reading pass that both commands share: every film page of the film table is read once and
// cut into fields on worker threads, and the pages are taken over strictly in row order on the
// calling thread, which yields after each page; a page that is read yields inside it too, every
// few megabytes, on the thread that reads it. Every output therefore comes out as a one-by-one
// reading of the pages would make it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "catalog/field_text_budget.h"
#include "catalog/film_table.h"
#include "catalog/page_recall.h"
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

// How a command reads a film page and keeps what it takes from it in the site's digest.
struct SectionReading {
  // Reads row i's fields from `page` as `read` above does, charging `budget`, and returns them
  // in the byte form of the command's section.
  std::function<std::string(int, ReadableFile& page, FieldTextBudget& budget)> read;
  // Takes row i's fields from `section`, which `read` made of the same bytes; false when the
  // section is damaged (the page is then read). Called on a worker thread, as `read` is.
  std::function<bool(int, std::string_view section)> recall;
};

// The reading pass with the site's digest: a page whose stamp shows it unchanged (PageRecall) is
// not opened, and its fields come from its remembered section. Any other page is read to its end
// and hashed: when the hash is the remembered one, the remembered section is used (a page of at
// most kWholePageInMemory bytes is read whole first, and parsed only when its hash differs), and
// otherwise the page is read as above. Either way the budget is charged what reading the page
// charges, and `recall` keeps the page's new entry. Throws as the pass above does.
void ReadFilmPagesInRowOrder(const std::u16string& film_folder, const FilmTable& films,
                             const Env& env, const YieldFn& yield, PageRecall& recall,
                             const SectionReading& reading, const std::function<void(int)>& take);

// True iff the page at `path` holds `size` bytes with `hash`, read as the pass reads row `row` of
// `count` (yielding inside it); a page that cannot be opened or read does not. Reads at most one
// byte past `size`. Throws RunCancelled when the yield asks the run to stop.
bool PageHoldsBytes(FileSystem& files, const std::u16string& path, uint64_t size,
                    const PageHash& hash, const YieldFn& yield, int row, int count);

// The largest page read whole into memory before it is hashed; a larger one is hashed while it
// is parsed.
inline constexpr uint64_t kWholePageInMemory = 1024 * 1024;

}  // namespace orvandex

// ReadFilmPages: the reading pass of a "Make Indexes" run. Every film page is read once (or taken
// from the site's digest when it is unchanged); the pages are read and cut into fields on worker
// threads, and the results are taken over strictly in row order on the calling thread, so every
// page and list comes out as a one-by-one reading would make it.
#pragma once

#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "catalog/page_recall.h"
#include "catalog/quality_kind.h"
#include "catalog/yield.h"
#include "platform/env.h"
#include "site/ask_translate_pages.h"

namespace orvandex {

// What the pass leaves for the later stages besides the film table and the name lists: for each
// row 1 to count (index 0 unused), the keys by which the director and genre pages find their
// films, and the film's quality kind, which the home page counts.
struct FilmKeysAndKinds {
  std::vector<std::string> director_keys;  // the collation key of the film's director
  std::vector<std::string> genre_keys;     // the collation key of the film's genre
  std::vector<QualityKind> quality_kinds;
};

// Clears the director and genre lists, then for each row of the film table in order: reads the
// page from `film_folder`, stores title, quality, director and genre into the row, appends the
// director and genre lines to the lists, adds a line to the sought or untranslated films page for
// each quality line with the code "0" or "1", and yields (kFilmPage). A page that `recall` finds
// unchanged gives what the site's digest remembers of it instead of being read, and every page
// leaves its entry of the new digest there. Throws Error when a page cannot be read or a list is
// full.
FilmKeysAndKinds ReadFilmPages(const std::u16string& film_folder, Catalog& catalog, const Env& env,
                               const AskTranslatePages& ask_translate, const YieldFn& yield,
                               PageRecall& recall);

}  // namespace orvandex

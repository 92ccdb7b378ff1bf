// The genre index: the summary page "genere.html" (every genre once in sorted order with the
// count of its films) and one page per genre listing the films of that genre.
#pragma once

#include "catalog/film_table.h"
#include "catalog/name_list.h"
#include "catalog/yield.h"
#include "site/film_groups.h"
#include "site/site_paths.h"
#include "store/staged_output.h"

namespace orvandex {

// Creates "genere.html" and writes its three head lines. The page stays open for the run.
OutputFile& OpenGenreSummary(StagedOutput& output, const SitePaths& paths);

// Writes the page of every entry of `genres` (sorted and unique), each listing the films of
// `by_genre` whose genre has the entry's collation key. The pages are written on worker threads;
// in entry order on the calling thread, after each page is written, the run yields (kGenrePage)
// and then `summary` receives the entry's line.
void WriteGenrePages(const NameList& genres, const FilmTable& films, const FilmGroups& by_genre,
                     StagedOutput& output, const SitePaths& paths, OutputFile& summary,
                     const YieldFn& yield);

}  // namespace orvandex

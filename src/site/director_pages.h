// The director index: the summary page "directors.html" (a row of letter links, then every
// director once in sorted order, with numbered anchors where the first character changes) and one
// page per director listing that director's films.
#pragma once

#include "catalog/film_table.h"
#include "catalog/letter_table.h"
#include "catalog/name_list.h"
#include "platform/collator.h"
#include "site/film_groups.h"
#include "site/site_paths.h"
#include "store/staged_output.h"

namespace orvandex {

// Creates "directors.html" and writes its head: the frame lines, the heading with the top anchor
// "M", one link per letter row (row 0 first) and anchor 0. The page stays open for the run.
OutputFile& OpenDirectorSummary(StagedOutput& output, const SitePaths& paths,
                                const LetterTable& letters);

// Writes the page of every entry of `directors` (sorted and unique), each listing the films of
// `by_director` whose director has the entry's collation key. The pages are written on worker
// threads; `summary` receives the entry lines, with the anchor lines between letter groups, in
// entry order on the calling thread.
void WriteDirectorPages(const NameList& directors, const FilmTable& films,
                        const FilmGroups& by_director, const Collator& collator,
                        StagedOutput& output, const SitePaths& paths, OutputFile& summary);

}  // namespace orvandex

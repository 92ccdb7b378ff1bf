// The letter pages: one page per letter row of the letter table listing the films whose title
// begins with that letter, and the symbol page for titles that begin with anything else. Each
// page's film count goes into the letter table for the home page.
#pragma once

#include "catalog/film_table.h"
#include "catalog/letter_table.h"
#include "platform/collator.h"
#include "site/site_paths.h"
#include "store/staged_output.h"

namespace orvandex {

// Writes the pages of letter rows 1 to 29 in row order, then the symbol page (row 0), each
// listing its films in film-table order (films with an empty title or file name on none), and
// stores each page's count in `letters`.
void WriteLetterPages(const FilmTable& films, LetterTable& letters, const Collator& collator,
                      StagedOutput& output, const SitePaths& paths);

}  // namespace orvandex

// The check's outcome in the site's digest: what a check made of the film pages as a whole (the
// findings of the pages, by themselves and across them, and of the catalogue's capacities), so
// that a check that finds every page unchanged by its stamp reports it without going through the
// pages. The findings of the folders' other entries (left out, leftover temporaries) and of the
// lock are no part of it: every check looks at those anew.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/film_table.h"
#include "check/findings.h"
#include "check/site_check.h"

namespace orvandex {

// Whether a finding of `kind` comes of the film pages alone, and so is part of the outcome.
bool OfTheFilmPages(FindingKind kind);

// The findings of the film pages among `findings` (in the report's order), each naming its page
// by its row of `films`, in the byte form of the digest's outcome.
std::string CheckOutcomeOf(const std::vector<Finding>& findings, const FilmTable& films);

// Adds the findings of CheckOutcomeOf's bytes to `findings`, each page's marked, for the same
// rows of `films`; false, with nothing added, for bytes that are damaged or name rows that
// `films` does not have.
bool TakeCheckOutcome(std::string_view bytes, const FilmTable& films, Findings& findings);

}  // namespace orvandex

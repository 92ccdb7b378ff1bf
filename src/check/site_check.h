// CheckSite: what the navigation of a site would leave out or show wrongly, found before a run
// with the very rules of "Make Indexes" and "Make search file": every film page is read once and
// nothing is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/film_table.h"
#include "catalog/page_recall.h"
#include "catalog/yield.h"
#include "platform/env.h"

namespace orvandex {

// In the order of the report.
enum class FindingKind {
  kLineTooLong,
  kNoTitle,
  kQualityBeforeTitle,
  kNoQuality,
  kUnknownQuality,
  kNoDirector,
  kEmptyDirector,
  kNoGenre,
  kGenreWithoutComma,
  kEmptyGenre,
  kRepeatedField,
  kSecondTitleDropped,
  kNameOutsideCodePage,
  kNameEscaped,
  kReservedName,
  kLeftOut,
  kOverCapacity,
  kLeftoverTemporary,
  kSimilarDirectors,
  kSimilarGenres,
  kSameTitle,
};
inline constexpr size_t kFindingKindCount = static_cast<size_t>(FindingKind::kSameTitle) + 1;

// The kind as the report names it: "no-title", "quality-before-title", ...
std::string_view FindingKindName(FindingKind kind);

struct Finding {
  std::u16string file;  // the name as the scan lists it
  FindingKind kind;
  std::u16string detail;  // what the navigation does with it, in plain words
};

struct CheckReport {
  // Grouped by kind in the order of FindingKind; inside a kind, the files in the scan's order
  // (entries that are no film page in the order of the folder's listing).
  std::vector<Finding> findings;
  int page_count = 0;  // film pages checked
  int read_count = 0;  // of them, the pages opened: the others came from the site's digest
  // Film pages with a finding (left-out, over-capacity, leftover-temporary: none).
  int pages_with_findings = 0;
  // A writing run held the site's lock at the start or the end of the reading (or the lock
  // file could not be opened): the pages may have changed while they were read.
  bool read_without_lock = false;
  std::string lock_error;        // why the lock file could not be opened, when it could not
  bool placing_pending = false;  // a run's placing was interrupted; the next run finishes it
  // Why the next run refuses the record of an interrupted placing that stands in the site (a
  // damaged record, a link in its place), when it does.
  std::string placing_refused;
};

// REQUIRES: `root_folder` is normalised (NormalizeRootFolder). Never waits for the site's lock:
// only looks whether a writing run holds it, before and after the reading. The scan fills `films`
// (the file names, and the titles unless every page was found unchanged), as either command's
// scan does. A page whose stamp shows it
// unchanged since the site's digest was taken (unless `digest_use` ignores it) is checked from
// what the digest keeps of it, unopened; the report is the same either way. The digest is then
// saved with what the check read, but only when the lock can be taken at once, and only for that
// write; never while a run holds it. `yield` (when set) is called after each film page read, as
// the commands call it, to show the progress. Throws Error when the film folder is missing or
// cannot be listed, or a page cannot be read.
CheckReport CheckSite(const std::u16string& root_folder, FilmTable& films, const Env& env,
                      DigestUse digest_use = DigestUse::kUse, const YieldFn& yield = nullptr);

}  // namespace orvandex

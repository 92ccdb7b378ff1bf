/*
 * Writes the findings that come of the film pages as one run of numbers and texts, and reads them
 * back. Writing replaces a page's file name by its row in the film table and reading turns the row
 * into the name again, so both need a table with the same rows. Reading gathers the findings in a
 * list of its own and passes them on once the bytes have proved whole.
 */
#include "check/check_outcome.h"

#include <unordered_map>
#include <utility>

#include "catalog/section_coding.h"

namespace orvandex {

bool OfTheFilmPages(FindingKind kind) {
  return kind != FindingKind::kLeftOut && kind != FindingKind::kLeftoverTemporary;
}

// The count of findings, then each: its kind, its page's row (0: a file that is no film page,
// whose name follows) and its detail.
std::string CheckOutcomeOf(const std::vector<Finding>& findings, const FilmTable& films) {
  std::unordered_map<std::u16string_view, int> row_of;
  row_of.reserve(static_cast<size_t>(films.count()));
  // Rows count from 1, which leaves 0 for a file outside the table. Should two rows share a name,
  // emplace keeps the first.
  for (int i = 1; i <= films.count(); ++i) row_of.emplace(films.row(i).file_name, i);
  size_t count = 0;
  // The reader takes exactly this many findings, so the count must skip the same kinds as the loop
  // below.
  for (const Finding& finding : findings) count += OfTheFilmPages(finding.kind) ? 1 : 0;
  SectionWriter out;
  out.PutNumber(count);
  for (const Finding& finding : findings) {
    if (!OfTheFilmPages(finding.kind)) continue;
    out.PutNumber(static_cast<uint64_t>(finding.kind));
    const auto row = row_of.find(finding.file);
    out.PutNumber(row == row_of.end() ? 0 : static_cast<uint64_t>(row->second));
    if (row == row_of.end()) out.PutText(finding.file);
    out.PutText(finding.detail);
  }
  return std::move(out).Finish();
}

bool TakeCheckOutcome(std::string_view bytes, const FilmTable& films, Findings& findings) {
  SectionReader in(bytes);
  uint64_t count = 0;
  // Each finding takes three bytes at least.
  if (!in.GetNumber(count) || count > bytes.size() / 3) return false;
  std::vector<std::pair<int, Finding>> taken(count);
  for (auto& [row, finding] : taken) {
    uint64_t kind = 0;
    uint64_t number = 0;
    // The kind is checked before the cast, as Findings uses it as an index into its lists.
    if (!in.GetNumber(kind) || kind >= kFindingKindCount ||
        !OfTheFilmPages(static_cast<FindingKind>(kind)) || !in.GetNumber(number) ||
        number > static_cast<uint64_t>(films.count()) ||
        (number == 0 && !in.GetText(finding.file)) || !in.GetText(finding.detail)) {
      return false;
    }
    finding.kind = static_cast<FindingKind>(kind);
    row = static_cast<int>(number);
    if (row > 0) finding.file = films.row(row).file_name;
  }
  if (!in.AtEnd()) return false;
  for (auto& [row, finding] : taken) {
    if (row > 0) findings.MarkPage(row);
    findings.Add(std::move(finding));
  }
  return true;
}

}  // namespace orvandex

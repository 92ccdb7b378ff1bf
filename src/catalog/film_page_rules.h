// The line rules by which a "Make Indexes" run takes title, quality code, director and genre from
// one film page. A page is not parsed as HTML: each rule fires on a line longer than a fixed
// length that carries a fixed text at a fixed position.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalog/field_text_budget.h"
#include "catalog/page_line.h"
#include "platform/collator.h"
#include "platform/file_system.h"

namespace orvandex {

// What one film page gives, for a row that starts with empty fields.
struct FilmPageFields {
  std::u16string title;
  std::u16string quality;
  std::u16string director;
  std::u16string genre;
  // One entry per director line and per genre line, in reading order (the name lists' appends).
  std::vector<std::u16string> director_lines;
  std::vector<std::u16string> genre_lines;
  // One entry per quality line: the code stored and the title the row held at that moment.
  struct QualityLine {
    std::u16string code;
    std::u16string title;
    bool operator==(const QualityLine&) const = default;
  };
  std::vector<QualityLine> quality_lines;

  bool operator==(const FilmPageFields&) const = default;
};

// What the reader keeps of a line for these rules: title and director lines whole, genre lines up
// to their first comma, of every other line its first characters.
LineKeep FilmPageLineKeep(std::u16string_view head, const Collator& collator);

// Applies the rules to one line; `fields` holds what the earlier lines of the page gave. Charges
// `budget` (when given) with the text that the line stores, copies included; throws Error when
// the budget is spent.
void ApplyFilmPageLine(const PageLine& line, const Collator& collator, FilmPageFields& fields,
                       FieldTextBudget* budget = nullptr);

// Reads `page` line by line and applies the rules to every line in order, charging `budget`
// (when given) with the text that the fields take. Throws Error when the page cannot be read
// or the budget is spent.
FilmPageFields ReadFilmPageFields(ReadableFile& page, const Collator& collator,
                                  FieldTextBudget* budget = nullptr);

}  // namespace orvandex

/*
 * Turns the lines of one film page into its fields: the reader asks FilmPageLineKeep how much of a
 * line to keep, and ApplyFilmPageLine then tries the four rules on what was kept. A later match
 * replaces the single field, while the line lists keep every match.
 */
#include "catalog/film_page_rules.h"

#include "catalog/page_line_reader.h"
#include "catalog/page_line_rules.h"

namespace orvandex {

namespace {

// A director or genre text that is empty or a dash and a blank is listed as "-".
void DashForEmpty(std::u16string& text, const Collator& collator) {
  if (collator.IsEmpty(text) || collator.Equal(text, u"- ")) text = u"-";
}

}  // namespace

void ApplyFilmPageLine(const PageLine& line, const Collator& collator, FilmPageFields& fields,
                       FieldTextBudget* budget) {
  if (line.empty()) return;
  if (auto title = TitleOfLine(line, collator)) {
    // Charged before the text is stored, so a spent budget throws before the copy is made.
    ChargeFieldText(budget, title->size());
    fields.title.assign(*title);
    QuotesToApostrophes(fields.title);
  }
  if (auto code = QualityOfLine(line, collator)) {
    // The code is stored twice and the title copied once: a code of 1 character with a title of 7
    // costs 2 + 7 = 9.
    ChargeFieldText(budget, 2 * code->size() + fields.title.size());
    fields.quality.assign(*code);
    fields.quality_lines.push_back({fields.quality, fields.title});
  }
  if (auto director = DirectorOfLine(line, collator)) {
    ChargeFieldText(budget, 2 * director->size());
    std::u16string entry(*director);
    DashForEmpty(entry, collator);
    fields.director = entry;
    fields.director_lines.push_back(std::move(entry));
  }
  if (auto genre = GenreOfLine(line, collator)) {
    ChargeFieldText(budget, 2 * genre->size());
    std::u16string entry(*genre);
    DashForEmpty(entry, collator);
    fields.genre = entry;
    fields.genre_lines.push_back(std::move(entry));
  }
}

LineKeep FilmPageLineKeep(std::u16string_view head, const Collator& collator) {
  // These lines may be stored in full, so they must not be cut.
  if (HasTitleColour(head, collator) || HasDirectorStart(head, collator)) return LineKeep::kWhole;
  if (HasGenreStart(head, collator)) return LineKeep::kToFirstComma;
  return LineKeep::kHead;
}

FilmPageFields ReadFilmPageFields(ReadableFile& page, const Collator& collator,
                                  FieldTextBudget* budget) {
  FilmPageFields fields;
  PageLineReader lines(page, &FilmPageLineKeep, collator);
  while (const PageLine* line = lines.Next()) ApplyFilmPageLine(*line, collator, fields, budget);
  return fields;
}

}  // namespace orvandex

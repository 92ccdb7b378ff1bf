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

void ApplyFilmPageLine(const PageLine& line, const Collator& collator, FilmPageFields& fields) {
  if (line.empty()) return;
  if (auto title = TitleOfLine(line, collator)) {
    fields.title.assign(*title);
    QuotesToApostrophes(fields.title);
  }
  if (auto code = QualityOfLine(line, collator)) {
    fields.quality.assign(*code);
    fields.quality_lines.push_back({fields.quality, fields.title});
  }
  if (auto director = DirectorOfLine(line, collator)) {
    std::u16string entry(*director);
    DashForEmpty(entry, collator);
    fields.director = entry;
    fields.director_lines.push_back(std::move(entry));
  }
  if (auto genre = GenreOfLine(line, collator)) {
    std::u16string entry(*genre);
    DashForEmpty(entry, collator);
    fields.genre = entry;
    fields.genre_lines.push_back(std::move(entry));
  }
}

LineKeep FilmPageLineKeep(std::u16string_view head, const Collator& collator) {
  if (HasTitleColour(head, collator) || HasDirectorStart(head, collator)) return LineKeep::kWhole;
  if (HasGenreStart(head, collator)) return LineKeep::kToFirstComma;
  return LineKeep::kHead;
}

FilmPageFields ReadFilmPageFields(ReadableFile& page, const Collator& collator,
                                  FieldTextBudget* budget) {
  FilmPageFields fields;
  PageLineReader lines(page, &FilmPageLineKeep, collator);
  while (const PageLine* line = lines.Next()) {
    const FilmPageFields::Sizes before = fields.sizes();
    ApplyFilmPageLine(*line, collator, fields);
    ChargeFieldText(budget, fields.TextAddedSince(before));
  }
  ChargeFieldText(budget, fields.title.size() + fields.quality.size() + fields.director.size() +
                              fields.genre.size());
  return fields;
}

size_t FilmPageFields::TextAddedSince(const Sizes& before) const {
  size_t added = 0;
  for (size_t k = before.director_lines; k < director_lines.size(); ++k) {
    added += director_lines[k].size();
  }
  for (size_t k = before.genre_lines; k < genre_lines.size(); ++k) added += genre_lines[k].size();
  for (size_t k = before.quality_lines; k < quality_lines.size(); ++k) {
    added += quality_lines[k].code.size() + quality_lines[k].title.size();
  }
  return added;
}

}  // namespace orvandex

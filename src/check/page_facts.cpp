#include "check/page_facts.h"

#include <algorithm>

#include "catalog/page_line_reader.h"
#include "catalog/page_line_rules.h"
#include "search/search_page_rules.h"

namespace orvandex {

namespace {

// What either command keeps of a line, the more of the two (the kinds go from keeping least to
// keeping most).
LineKeep CheckLineKeep(std::u16string_view head, const Collator& collator) {
  return std::max(FilmPageLineKeep(head, collator), SearchPageLineKeep(head, collator));
}

// Charges `budget` (when given) with the text that the facts keep of the line.
void NoteLine(const PageLine& line, const Collator& collator, PageFacts& facts,
              FieldTextBudget* budget) {
  if (line.empty()) return;
  if (TitleOfLine(line, collator)) ++facts.title_lines;
  if (const auto genre = GenreOfLine(line, collator)) {
    if (line.kept().find(u',', kGenreTextIndex) == std::u16string_view::npos) {
      ChargeFieldText(budget, genre->size());
      facts.genres_without_comma.emplace_back(*genre);
    }
  }
  // A second-title line too short to give its text gives an empty second title.
  if (const auto second = SecondTitleOfLine(line, collator); second && second->empty()) {
    const std::u16string_view rest =
        line.kept().size() > kTitleTextIndex ? line.kept().substr(kTitleTextIndex) : u"";
    const std::u16string_view text = rest.substr(0, rest.find(u'<'));
    if (!text.empty()) {
      ChargeFieldText(budget, text.size());
      facts.dropped_second_titles.push_back({std::u16string(text), line.size()});
    }
  }
}

}  // namespace

PageFacts ReadPageFacts(ReadableFile& page, const Collator& collator, FieldTextBudget* budget) {
  PageFacts facts;
  PageLineReader lines(page, &CheckLineKeep, collator);
  while (const PageLine* line = lines.Next()) {
    ApplyFilmPageLine(*line, collator, facts.film, budget);
    NoteLine(*line, collator, facts, budget);
  }
  facts.long_lines = lines.long_lines();
  return facts;
}

}  // namespace orvandex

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

void NoteLine(const PageLine& line, const Collator& collator, PageFacts& facts) {
  if (line.empty()) return;
  if (TitleOfLine(line, collator)) ++facts.title_lines;
  if (const auto genre = GenreOfLine(line, collator)) {
    if (line.kept().find(u',', kGenreTextIndex) == std::u16string_view::npos) {
      facts.genres_without_comma.emplace_back(*genre);
    }
  }
  // A second-title line too short to give its text gives an empty second title.
  if (const auto second = SecondTitleOfLine(line, collator); second && second->empty()) {
    const std::u16string_view rest =
        line.kept().size() > kTitleTextIndex ? line.kept().substr(kTitleTextIndex) : u"";
    const std::u16string_view text = rest.substr(0, rest.find(u'<'));
    if (!text.empty()) facts.dropped_second_titles.push_back({std::u16string(text), line.size()});
  }
}

}  // namespace

PageFacts ReadPageFacts(ReadableFile& page, const Collator& collator, FieldTextBudget* budget) {
  PageFacts facts;
  PageLineReader lines(page, &CheckLineKeep, collator);
  while (const PageLine* line = lines.Next()) {
    const FilmPageFields::Sizes before = facts.film.sizes();
    const size_t without_comma = facts.genres_without_comma.size();
    const size_t dropped = facts.dropped_second_titles.size();
    ApplyFilmPageLine(*line, collator, facts.film);
    NoteLine(*line, collator, facts);
    size_t added = facts.film.TextAddedSince(before);
    for (size_t k = without_comma; k < facts.genres_without_comma.size(); ++k) {
      added += facts.genres_without_comma[k].size();
    }
    for (size_t k = dropped; k < facts.dropped_second_titles.size(); ++k) {
      added += facts.dropped_second_titles[k].text.size();
    }
    ChargeFieldText(budget, added);
  }
  ChargeFieldText(budget, facts.film.title.size() + facts.film.quality.size() +
                              facts.film.director.size() + facts.film.genre.size());
  facts.long_lines = lines.long_lines();
  return facts;
}

}  // namespace orvandex

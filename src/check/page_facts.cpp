#include "check/page_facts.h"

#include "catalog/page_line_reader.h"
#include "catalog/page_line_rules.h"

namespace orvandex {

namespace {

// What the facts take of a line: what the rules of "Make Indexes" keep, and second-title lines
// whole (the one line of "Make search file" that those rules do not keep whole already).
LineKeep CheckLineKeep(std::u16string_view head, const Collator& collator) {
  const LineKeep film = FilmPageLineKeep(head, collator);
  if (film == LineKeep::kWhole || !HasSecondTitleColour(head, collator)) return film;
  return LineKeep::kWhole;
}

// Charges `budget` (when given) with the text that the facts keep of the line; `genre_line`
// says whether the rules of "Make Indexes" took a genre from it. A title or second-title line is
// always kept whole (CheckLineKeep), so a line that is not is neither, and its rules need not
// be tried.
void NoteLine(const PageLine& line, bool genre_line, const Collator& collator, PageFacts& facts,
              FieldTextBudget* budget) {
  if (line.empty()) return;
  if (genre_line && line.kept().find(u',', kGenreTextIndex) == std::u16string_view::npos) {
    const std::u16string_view genre = *GenreOfLine(line, collator);
    ChargeFieldText(budget, genre.size());
    facts.genres_without_comma.emplace_back(genre);
  }
  if (!line.whole()) return;
  if (TitleOfLine(line, collator)) ++facts.title_lines;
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
    // The rules add an entry to the genre lines for each line that gives a genre.
    const size_t genre_lines = facts.film.genre_lines.size();
    ApplyFilmPageLine(*line, collator, facts.film, budget);
    NoteLine(*line, facts.film.genre_lines.size() > genre_lines, collator, facts, budget);
  }
  facts.long_lines = lines.long_lines();
  return facts;
}

}  // namespace orvandex

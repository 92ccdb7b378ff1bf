#include "check/page_facts.h"

#include "catalog/page_line_reader.h"
#include "catalog/page_line_rules.h"

namespace orvandex {

namespace {

// Where a second title starts (position 35), and the shortest second-title line that gives one.
constexpr size_t kSecondTitleIndex = 34;
constexpr size_t kShortestSecondTitleLine = 55;

// What both commands keep of a line: title, second-title and director lines whole, genre lines
// up to their first comma.
LineKeep CheckLineKeep(std::u16string_view head, const Collator& collator) {
  if (HasTitleColour(head, collator) || HasSecondTitleColour(head, collator) ||
      HasDirectorStart(head, collator)) {
    return LineKeep::kWhole;
  }
  if (HasGenreStart(head, collator)) return LineKeep::kToFirstComma;
  return LineKeep::kHead;
}

void NoteLine(const PageLine& line, const Collator& collator, PageFacts& facts) {
  if (line.empty()) return;
  if (TitleOfLine(line, collator)) ++facts.title_lines;
  if (const auto genre = GenreOfLine(line, collator)) {
    if (line.kept().find(u',', PageLine::kCommaFrom) == std::u16string_view::npos) {
      facts.genres_without_comma.emplace_back(*genre);
    }
  }
  if (const auto second = SecondTitleOfLine(line, collator);
      second && second->empty() && line.size() < kShortestSecondTitleLine) {
    const std::u16string_view rest =
        line.kept().size() > kSecondTitleIndex ? line.kept().substr(kSecondTitleIndex) : u"";
    const std::u16string_view text = rest.substr(0, rest.find(u'<'));
    if (!text.empty()) facts.dropped_second_titles.push_back({std::u16string(text), line.size()});
  }
}

}  // namespace

PageFacts ReadPageFacts(ReadableFile& page, const Collator& collator) {
  PageFacts facts;
  PageLineReader lines(page, &CheckLineKeep, collator);
  while (const PageLine* line = lines.Next()) {
    ApplyFilmPageLine(*line, collator, facts.film);
    NoteLine(*line, collator, facts);
  }
  return facts;
}

}  // namespace orvandex

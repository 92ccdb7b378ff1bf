#include "catalog/page_line_rules.h"

#include <cassert>

namespace orvandex {

namespace {

// Positions in the rules count from 1; these are the 0-based indices of the same places.
constexpr size_t kColourIndex = 25;                   // position 26
constexpr size_t kTitleIndex = kTitleTextIndex;       // position 35
constexpr size_t kGenreIndex = PageLine::kCommaFrom;  // position 19
constexpr size_t kDirectorIndex = 30;                 // position 31

constexpr std::u16string_view kTitleColour = u"#0000FF";
constexpr std::u16string_view kSecondTitleColour = u"#008000";
constexpr std::u16string_view kQualityStart = u"<p>Тех.кач.:";
constexpr std::u16string_view kDirectorStart = u"<p><strong>Режиссер:</strong>";
constexpr std::u16string_view kGenreStart = u"<p><font size=\"1\">";

// Every fixed text lies within the first characters that the reader keeps of any line.
static_assert(kColourIndex + kTitleColour.size() <= PageLine::kHeadLength);
static_assert(kDirectorStart.size() <= PageLine::kHeadLength);
static_assert(kGenreStart.size() <= PageLine::kHeadLength && kGenreStart.size() == kGenreIndex);
static_assert(kQualityStart.size() <= PageLine::kHeadLength);

}  // namespace

bool HasTitleColour(std::u16string_view head, const Collator& c) {
  return c.SliceEquals(head, kColourIndex, kTitleColour);
}

bool HasSecondTitleColour(std::u16string_view head, const Collator& c) {
  return c.SliceEquals(head, kColourIndex, kSecondTitleColour);
}

bool HasDirectorStart(std::u16string_view head, const Collator& c) {
  return c.SliceEquals(head, 0, kDirectorStart);
}

bool HasGenreStart(std::u16string_view head, const Collator& c) {
  return c.SliceEquals(head, 0, kGenreStart);
}

std::optional<std::u16string_view> TitleOfLine(const PageLine& line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 46 || !HasTitleColour(line.kept(), c)) return std::nullopt;
  assert(line.whole());
  return line.kept().substr(kTitleIndex, n - 45);
}

std::optional<std::u16string_view> SecondTitleOfLine(const PageLine& line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 46 || !HasSecondTitleColour(line.kept(), c)) return std::nullopt;
  // A line of 47 to 54 characters leaves nothing between the start and the cut-off end.
  if (n < kShortestSecondTitleLine) return std::u16string_view();
  assert(line.whole());
  return line.kept().substr(kTitleIndex, n - (kShortestSecondTitleLine - 1));
}

std::optional<std::u16string_view> QualityOfLine(const PageLine& line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 18 || !c.SliceEquals(line.kept(), 0, kQualityStart)) return std::nullopt;
  return line.Last(8).substr(0, 1);
}

std::optional<std::u16string_view> DirectorOfLine(const PageLine& line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 33 || !HasDirectorStart(line.kept(), c)) return std::nullopt;
  assert(line.whole());
  return line.kept().substr(kDirectorIndex, n - 34);
}

std::optional<std::u16string_view> GenreOfLine(const PageLine& line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 24 || !HasGenreStart(line.kept(), c)) return std::nullopt;
  const std::u16string_view kept = line.kept();
  size_t end = kept.find(u',', kGenreIndex);
  if (end == std::u16string_view::npos) {
    assert(line.whole());
    end = kept.find(u'<', kGenreIndex);
  }
  if (end == std::u16string_view::npos) end = n;
  return kept.substr(kGenreIndex, end - kGenreIndex);
}

void QuotesToApostrophes(std::u16string& text) {
  for (char16_t& ch : text) {
    if (ch == u'"') ch = u'\'';
  }
}

}  // namespace orvandex

#include "catalog/page_line_rules.h"

namespace orvandex {

namespace {

// Positions in the rules count from 1; these are the 0-based indices of the same places.
constexpr size_t kColourIndex = 25;    // position 26
constexpr size_t kTitleIndex = 34;     // position 35
constexpr size_t kGenreIndex = 18;     // position 19
constexpr size_t kDirectorIndex = 30;  // position 31

constexpr std::u16string_view kTitleColour = u"#0000FF";
constexpr std::u16string_view kSecondTitleColour = u"#008000";
constexpr std::u16string_view kQualityStart = u"<p>Тех.кач.:";
constexpr std::u16string_view kDirectorStart = u"<p><strong>Режиссер:</strong>";
constexpr std::u16string_view kGenreStart = u"<p><font size=\"1\">";

}  // namespace

std::optional<std::u16string_view> TitleOfLine(std::u16string_view line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 46 || !c.SliceEquals(line, kColourIndex, kTitleColour)) return std::nullopt;
  return line.substr(kTitleIndex, n - 45);
}

std::optional<std::u16string_view> SecondTitleOfLine(std::u16string_view line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 46 || !c.SliceEquals(line, kColourIndex, kSecondTitleColour)) return std::nullopt;
  // A line of 47 to 54 characters leaves nothing between the start and the cut-off end.
  if (n <= 54) return std::u16string_view();
  return line.substr(kTitleIndex, n - 54);
}

std::optional<std::u16string_view> QualityOfLine(std::u16string_view line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 18 || !c.SliceEquals(line, 0, kQualityStart)) return std::nullopt;
  return line.substr(n - 8, 1);
}

std::optional<std::u16string_view> DirectorOfLine(std::u16string_view line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 33 || !c.SliceEquals(line, 0, kDirectorStart)) return std::nullopt;
  return line.substr(kDirectorIndex, n - 34);
}

std::optional<std::u16string_view> GenreOfLine(std::u16string_view line, const Collator& c) {
  const size_t n = line.size();
  if (n <= 24 || !c.SliceEquals(line, 0, kGenreStart)) return std::nullopt;
  size_t end = line.find(u',', kGenreIndex);
  if (end == std::u16string_view::npos) end = line.find(u'<', kGenreIndex);
  if (end == std::u16string_view::npos) end = n;
  return line.substr(kGenreIndex, end - kGenreIndex);
}

void QuotesToApostrophes(std::u16string& text) {
  for (char16_t& ch : text) {
    if (ch == u'"') ch = u'\'';
  }
}

}  // namespace orvandex

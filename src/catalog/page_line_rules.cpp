#include "catalog/page_line_rules.h"

#include <cassert>

namespace orvandex {

namespace {

constexpr std::u16string_view kTitleColour = u"#0000FF";
constexpr std::u16string_view kSecondTitleColour = u"#008000";
constexpr std::u16string_view kQualityStart = u"<p>Тех.кач.:";
constexpr std::u16string_view kDirectorStart = u"<p><strong>Режиссер:</strong>";
constexpr std::u16string_view kGenreStart = u"<p><font size=\"1\">";

// Every fixed text lies within the first characters that the reader keeps of any line.
static_assert(kColourIndex + kTitleColour.size() <= PageLine::kHeadLength);
static_assert(kDirectorStart.size() <= PageLine::kHeadLength);
static_assert(kGenreStart.size() <= PageLine::kHeadLength && kGenreStart.size() == kGenreTextIndex);
static_assert(kQualityStart.size() <= PageLine::kHeadLength);
// Every place a field starts lies within them, and every cut within the last characters.
static_assert(kTitleTextIndex < PageLine::kHeadLength &&
              kDirectorTextIndex < PageLine::kHeadLength);
static_assert(kTitleCut <= PageLine::kTailLength && kSecondTitleCut <= PageLine::kTailLength &&
              kQualityCodeFromEnd <= PageLine::kTailLength);
// A line of a rule is longer than the start of its field and its cut together.
static_assert(kShortestTitleLine > kTitleTextIndex + kTitleCut &&
              kShortestDirectorLine >= kDirectorTextIndex + kDirectorCut &&
              kShortestQualityLine >= kQualityCodeFromEnd);

// The characters of a line kept whole from `start` on, without its last `cut`.
std::u16string_view TextBetween(const PageLine& line, size_t start, size_t cut) {
  assert(line.whole());
  return line.kept().substr(start, line.size() - start - cut);
}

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
  if (line.size() < kShortestTitleLine || !HasTitleColour(line.kept(), c)) return std::nullopt;
  return TextBetween(line, kTitleTextIndex, kTitleCut);
}

std::optional<std::u16string_view> SecondTitleOfLine(const PageLine& line, const Collator& c) {
  if (line.size() < kShortestTitleLine || !HasSecondTitleColour(line.kept(), c)) {
    return std::nullopt;
  }
  // A shorter line leaves nothing between the start and the cut.
  if (line.size() < kShortestSecondTitleLine) return std::u16string_view();
  return TextBetween(line, kTitleTextIndex, kSecondTitleCut);
}

std::optional<std::u16string_view> QualityOfLine(const PageLine& line, const Collator& c) {
  if (line.size() < kShortestQualityLine || !c.SliceEquals(line.kept(), 0, kQualityStart)) {
    return std::nullopt;
  }
  return line.Last(kQualityCodeFromEnd).substr(0, 1);
}

std::optional<std::u16string_view> DirectorOfLine(const PageLine& line, const Collator& c) {
  if (line.size() < kShortestDirectorLine || !HasDirectorStart(line.kept(), c)) {
    return std::nullopt;
  }
  return TextBetween(line, kDirectorTextIndex, kDirectorCut);
}

std::optional<std::u16string_view> GenreOfLine(const PageLine& line, const Collator& c) {
  if (line.size() < kShortestGenreLine || !HasGenreStart(line.kept(), c)) return std::nullopt;
  const std::u16string_view kept = line.kept();
  size_t end = kept.find(u',', kGenreTextIndex);
  if (end == std::u16string_view::npos) {
    assert(line.whole());
    end = kept.find(u'<', kGenreTextIndex);
  }
  if (end == std::u16string_view::npos) end = line.size();
  return kept.substr(kGenreTextIndex, end - kGenreTextIndex);
}

void QuotesToApostrophes(std::u16string& text) {
  for (char16_t& ch : text) {
    if (ch == u'"') ch = u'\'';
  }
}

}  // namespace orvandex

// The fixed-position line rules that both commands share: each recognises one kind of line of a
// film page by its length and a fixed text at a fixed place, and cuts its field out of it. The
// tests on a line's first characters tell the reader which lines it must keep whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "catalog/page_line.h"
#include "platform/collator.h"

namespace orvandex {

// Where the rules look in a line, as 0-based indices (the rules count positions from 1), how many
// characters of a line's end a field leaves out (its cut), and the shortest line of each rule.
inline constexpr size_t kColourIndex = 25;        // of a title or second-title line
inline constexpr size_t kTitleTextIndex = 34;     // of a title or second-title line
inline constexpr size_t kTitleCut = 11;           // of a title line
inline constexpr size_t kSecondTitleCut = 20;     // of a second-title line
inline constexpr size_t kShortestTitleLine = 47;  // a title or second-title line
// The shortest second-title line that gives a second title of at least one character.
inline constexpr size_t kShortestSecondTitleLine = kTitleTextIndex + kSecondTitleCut + 1;
inline constexpr size_t kShortestQualityLine = 19;
inline constexpr size_t kQualityCodeFromEnd = 8;  // the code is the character that 7 more follow
inline constexpr size_t kShortestDirectorLine = 34;
inline constexpr size_t kDirectorTextIndex = 30;
inline constexpr size_t kDirectorCut = 4;
inline constexpr size_t kShortestGenreLine = 25;
// The genre starts where the reader starts to look for the comma that ends it.
inline constexpr size_t kGenreTextIndex = PageLine::kCommaFrom;

// "#0000FF" (a title line) or "#008000" (a second-title line) at kColourIndex of `head`.
bool HasTitleColour(std::u16string_view head, const Collator& c);
bool HasSecondTitleColour(std::u16string_view head, const Collator& c);
// `head` begins with "<p><strong>Режиссер:</strong>" (a director line) or with
// "<p><font size="1">" (a genre line).
bool HasDirectorStart(std::u16string_view head, const Collator& c);
bool HasGenreStart(std::u16string_view head, const Collator& c);

// The title of a title line (kShortestTitleLine characters or more, with the title colour): the
// characters from kTitleTextIndex without the title's cut. REQUIRES: such a line is kept whole.
std::optional<std::u16string_view> TitleOfLine(const PageLine& line, const Collator& c);

// The second title of a second-title line (kShortestTitleLine characters or more, with the
// second-title colour): the characters from kTitleTextIndex without the second title's cut
// (empty for a line shorter than kShortestSecondTitleLine). REQUIRES: such a line is kept whole.
std::optional<std::u16string_view> SecondTitleOfLine(const PageLine& line, const Collator& c);

// The quality code of a quality line (kShortestQualityLine characters or more, beginning with
// "<p>Тех.кач.:"): the one character kQualityCodeFromEnd from the end.
std::optional<std::u16string_view> QualityOfLine(const PageLine& line, const Collator& c);

// The director of a director line (kShortestDirectorLine characters or more, beginning with
// "<p><strong>Режиссер:</strong>"): the characters from kDirectorTextIndex without the
// director's cut. REQUIRES: such a line is kept whole.
std::optional<std::u16string_view> DirectorOfLine(const PageLine& line, const Collator& c);

// The genre of a genre line (kShortestGenreLine characters or more, beginning with
// "<p><font size="1">"): the text from kGenreTextIndex up to the first comma, or, when there is
// none, up to the first "<" or the end of the line. REQUIRES: such a line is kept to its first
// comma.
std::optional<std::u16string_view> GenreOfLine(const PageLine& line, const Collator& c);

// Every double quote becomes an apostrophe; the length stays.
void QuotesToApostrophes(std::u16string& text);

}  // namespace orvandex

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

// Where the text of a title or second-title line starts (position 35), and how long a
// second-title line must be to give a second title of at least one character.
inline constexpr size_t kTitleTextIndex = 34;
inline constexpr size_t kShortestSecondTitleLine = 55;

// "#0000FF" (a title line) or "#008000" (a second-title line) at position 26 of `head`.
bool HasTitleColour(std::u16string_view head, const Collator& c);
bool HasSecondTitleColour(std::u16string_view head, const Collator& c);
// `head` begins with "<p><strong>Режиссер:</strong>" (a director line) or with
// "<p><font size="1">" (a genre line).
bool HasDirectorStart(std::u16string_view head, const Collator& c);
bool HasGenreStart(std::u16string_view head, const Collator& c);

// The title of a title line: longer than 46 characters with "#0000FF" at position 26; the
// characters from position 35 without the line's last 11. REQUIRES: such a line is kept whole.
std::optional<std::u16string_view> TitleOfLine(const PageLine& line, const Collator& c);

// The second title of a second-title line: longer than 46 characters with "#008000" at position
// 26; the characters from position 35 without the line's last 20 (empty when the line is too
// short to hold any). REQUIRES: such a line is kept whole.
std::optional<std::u16string_view> SecondTitleOfLine(const PageLine& line, const Collator& c);

// The quality code of a quality line: longer than 18 characters and beginning with
// "<p>Тех.кач.:"; the one character that seven more follow.
std::optional<std::u16string_view> QualityOfLine(const PageLine& line, const Collator& c);

// The director of a director line: longer than 33 characters and beginning with
// "<p><strong>Режиссер:</strong>"; the characters from position 31 without the line's last 4.
// REQUIRES: such a line is kept whole.
std::optional<std::u16string_view> DirectorOfLine(const PageLine& line, const Collator& c);

// The genre of a genre line: longer than 24 characters and beginning with
// "<p><font size="1">"; the text from position 19 up to the first comma, or, when there is none,
// up to the first "<" or the end of the line. REQUIRES: such a line is kept to its first comma.
std::optional<std::u16string_view> GenreOfLine(const PageLine& line, const Collator& c);

// Every double quote becomes an apostrophe; the length stays.
void QuotesToApostrophes(std::u16string& text);

}  // namespace orvandex

// The fixed-position line rules that both commands share: each recognises one kind of line of a
// film page by its length and a fixed text at a fixed place, and cuts its field out of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/collator.h"

namespace orvandex {

// The title of a title line: longer than 46 characters with "#0000FF" at position 26; the
// characters from position 35 without the line's last 11.
std::optional<std::u16string_view> TitleOfLine(std::u16string_view line, const Collator& c);

// The second title of a second-title line: longer than 46 characters with "#008000" at position
// 26; the characters from position 35 without the line's last 20 (empty when the line is too
// short to hold any).
std::optional<std::u16string_view> SecondTitleOfLine(std::u16string_view line, const Collator& c);

// The quality code of a quality line: longer than 18 characters and beginning with
// "<p>Тех.кач.:"; the one character that seven more follow.
std::optional<std::u16string_view> QualityOfLine(std::u16string_view line, const Collator& c);

// The director of a director line: longer than 33 characters and beginning with
// "<p><strong>Режиссер:</strong>"; the characters from position 31 without the line's last 4.
std::optional<std::u16string_view> DirectorOfLine(std::u16string_view line, const Collator& c);

// The genre of a genre line: longer than 24 characters and beginning with
// "<p><font size="1">"; the text from position 19 up to the first comma, or, when there is none,
// up to the first "<" or the end of the line.
std::optional<std::u16string_view> GenreOfLine(std::u16string_view line, const Collator& c);

// Every double quote becomes an apostrophe; the length stays.
void QuotesToApostrophes(std::u16string& text);

}  // namespace orvandex

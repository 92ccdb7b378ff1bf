// Small helpers for the texts of the pages and their paths: pieces joined into one text, and
// numbers written as the pages write them (plain decimal digits: no sign, no blank, no leading
// zeros).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace orvandex {

// The pieces one after the other, with nothing between them: a line of a page from its parts, or
// a path from its folder and its name.
std::u16string Joined(std::initializer_list<std::u16string_view> pieces);

// REQUIRES: number >= 0.
std::u16string DecimalText(long long number);

}  // namespace orvandex

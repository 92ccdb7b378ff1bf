// Native paths on Windows: the wide-character form of a path for the system calls, made absolute
// and given the "\\?\" prefix, so that paths longer than 260 characters work as any other.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

// The path as the system calls take it. A relative path is taken from the current folder.
std::wstring WidePath(std::u16string_view path);

std::wstring Wide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);

}  // namespace orvandex

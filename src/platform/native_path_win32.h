// Native paths on Windows: the wide-character form of a path for the system calls, made absolute
// and given the "\\?\" prefix, so that paths longer than 260 characters work as any other, and
// with its last name kept as it is, so that a page named "aux.html" or "x." is that page.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

// The path as the system calls take it. A relative path is taken from the current folder; the
// folder part is normalised by the system ("/" made "\", "." and ".." resolved), the last name
// is appended as it is. A long-path form ("\\?\C:\site") is taken as it is but for its "/",
// and a path of the device namespace ("\\.\C:\site") is given the long-path form.
std::wstring WidePath(std::u16string_view path);

std::wstring Wide(std::u16string_view text);
std::u16string FromWide(std::wstring_view text);

}  // namespace orvandex

// Text files as lines: every line that Orvandex writes is followed by CR LF, the last one too.
// (Film pages are split into lines by the page line reader.)
#pragma once

#include <string_view>

namespace orvandex {

inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace orvandex

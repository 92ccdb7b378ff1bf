// Text files as lines: a line ends at CR LF or at a lone LF, the end is not part of the line, and
// a last line without an end is a line too. Output lines are each followed by CR LF.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

// Calls `on_line(std::u16string_view line)` for each line of `text`, in order.
template <typename OnLine>
void ForEachLine(std::u16string_view text, OnLine&& on_line) {
  size_t start = 0;
  while (start < text.size()) {
    size_t lf = text.find(u'\n', start);
    if (lf == std::u16string_view::npos) {
      on_line(text.substr(start));
      return;
    }
    size_t end = lf;
    if (end > start && text[end - 1] == u'\r') --end;
    on_line(text.substr(start, end - start));
    start = lf + 1;
  }
}

inline constexpr std::string_view kLineEnd = "\r\n";

}  // namespace orvandex

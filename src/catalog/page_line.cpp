/*
 * Builds a line from its full text and reads back its end.
 */
#include "catalog/page_line.h"

#include <algorithm>
#include <cassert>

namespace orvandex {

PageLine PageLine::Whole(std::u16string_view text) {
  PageLine line;
  line.size_ = text.size();
  line.kept_.assign(text);
  const size_t n = std::min(text.size(), kTailLength);
  // Right-aligned, because Last counts back from the array's end: 5 characters fill indexes 15 to
  // 19.
  std::copy(text.end() - static_cast<std::ptrdiff_t>(n), text.end(), line.tail_.end() - n);
  return line;
}

std::u16string_view PageLine::Last(size_t n) const {
  assert(n <= std::min(size_, kTailLength));
  return std::u16string_view(tail_.data() + kTailLength - n, n);
}

}  // namespace orvandex

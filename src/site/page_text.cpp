/*
 * Builds UTF-16 page text by concatenating pieces and widening decimal digits.
 */
#include "site/page_text.h"

namespace orvandex {

std::u16string Joined(std::initializer_list<std::u16string_view> pieces) {
  // The sizes are summed first so that appending never reallocates.
  size_t size = 0;
  for (auto piece : pieces) size += piece.size();
  std::u16string line;
  line.reserve(size);
  for (auto piece : pieces) line += piece;
  return line;
}

std::u16string DecimalText(long long number) {
  std::u16string text;
  for (char c : std::to_string(number)) text.push_back(static_cast<char16_t>(c));
  return text;
}

}  // namespace orvandex

/*
 * Holds the length-prefixed fields and the count check; reads go through Take, so a short one
 * fails the reader and yields an empty value.
 */
#include "store/binary_fields.h"

namespace orvandex {

void BinaryWriter::Bytes(std::string_view bytes) {
  U32(static_cast<uint32_t>(bytes.size()));
  bytes_ += bytes;
}

void BinaryWriter::Text16(std::u16string_view text) {
  U32(static_cast<uint32_t>(text.size()));
  const size_t start = bytes_.size();
  bytes_.resize(start + 2 * text.size());
  char* out = bytes_.data() + start;
  for (char16_t unit : text) {
    *out++ = static_cast<char>(unit & 0xFF);
    *out++ = static_cast<char>(unit >> 8);
  }
}

std::string BinaryReader::Bytes() { return std::string(BytesView()); }

std::u16string BinaryReader::Text16() {
  const uint32_t units = U32();
  // Widened before doubling: 0x80000000 units would wrap to 0 in 32 bits and pass as empty.
  const std::string_view bytes = Take(uint64_t{units} * 2);
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t k = 0; k < text.size(); ++k) {
    text[k] = static_cast<char16_t>(LittleEndian(bytes.substr(2 * k, 2)));
  }
  return text;
}

uint32_t BinaryReader::Count(size_t least_bytes_each) {
  const uint32_t count = U32();
  // Dividing avoids an overflowing product: with 10 bytes left at 4 each, 2 passes and 3 fails.
  if (least_bytes_each > 0 && count > left() / least_bytes_each) {
    ok_ = false;
    return 0;
  }
  return count;
}

}  // namespace orvandex

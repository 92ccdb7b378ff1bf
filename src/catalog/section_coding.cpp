#include "catalog/section_coding.h"

#include <bit>
#include <cstring>
#include <optional>

#include "platform/codec.h"

namespace orvandex {

// Seven bits a byte, the lowest first, the top bit set on every byte but the last: most numbers
// of a section (lengths, counts) take one byte.
void SectionWriter::PutNumber(uint64_t n) {
  while (n >= 0x80) {
    bytes_ += static_cast<char>((n & 0x7f) | 0x80);
    n >>= 7;
  }
  bytes_ += static_cast<char>(n);
}

// A text of the film pages' code page (every text a page gives) goes as one byte a character,
// any other as UTF-16 code units; the lowest bit of its length says which.
void SectionWriter::PutText(std::u16string_view text) {
  const size_t start = bytes_.size();
  PutNumber(text.size() << 1 | 1);
  for (const char16_t c : text) {
    const std::optional<unsigned char> code = Cp1251Code(c);
    if (!code) {
      bytes_.resize(start);
      PutUtf16(text);
      return;
    }
    bytes_ += static_cast<char>(*code);
  }
}

void SectionWriter::PutUtf16(std::u16string_view text) {
  PutNumber(text.size() << 1);
  if constexpr (std::endian::native == std::endian::little) {
    bytes_.append(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  } else {
    for (const char16_t c : text) {
      bytes_ += static_cast<char>(c & 0xff);
      bytes_ += static_cast<char>(c >> 8);
    }
  }
}

void SectionWriter::PutBytes(std::string_view bytes) {
  PutNumber(bytes.size());
  bytes_.append(bytes);
}

bool SectionReader::Take(size_t size, std::string_view& piece) {
  if (!ok_ || size > bytes_.size()) {
    ok_ = false;
    return false;
  }
  piece = bytes_.substr(0, size);
  bytes_.remove_prefix(size);
  return true;
}

bool SectionReader::GetNumber(uint64_t& n) {
  uint64_t value = 0;
  for (int shift = 0; ok_ && shift < 64 && !bytes_.empty(); shift += 7) {
    const auto byte = static_cast<unsigned char>(bytes_.front());
    bytes_.remove_prefix(1);
    value |= static_cast<uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0) {
      n = value;
      return true;
    }
  }
  ok_ = false;
  return false;
}

bool SectionReader::GetText(std::u16string& text) {
  uint64_t header = 0;
  std::string_view piece;
  if (!GetNumber(header)) return false;
  const uint64_t size = header >> 1;
  const uint64_t unit = (header & 1) != 0 ? 1 : 2;
  if (size > bytes_.size() / unit || !Take(size * unit, piece)) {
    ok_ = false;
    return false;
  }
  if (unit == 1) {
    text.clear();
    DecodeCp1251(piece, text);
    return true;
  }
  text.resize(size);
  if constexpr (std::endian::native == std::endian::little) {
    if (size > 0) std::memcpy(text.data(), piece.data(), size * 2);
    return true;
  }
  for (size_t k = 0; k < size; ++k) {
    text[k] = static_cast<char16_t>(static_cast<unsigned char>(piece[2 * k]) |
                                    (static_cast<unsigned char>(piece[2 * k + 1]) << 8));
  }
  return true;
}

bool SectionReader::GetBytes(std::string& bytes) {
  uint64_t size = 0;
  std::string_view piece;
  if (!GetNumber(size) || !Take(size, piece)) {
    ok_ = false;
    return false;
  }
  bytes.assign(piece);
  return true;
}

}  // namespace orvandex

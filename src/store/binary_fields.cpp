#include "store/binary_fields.h"

namespace orvandex {

namespace {

uint64_t LittleEndian(std::string_view bytes) {
  uint64_t value = 0;
  for (size_t k = bytes.size(); k-- > 0;) {
    value = (value << 8) | static_cast<unsigned char>(bytes[k]);
  }
  return value;
}

}  // namespace

void BinaryWriter::U32(uint32_t value) {
  char field[4];
  for (int k = 0; k < 4; ++k) field[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
  bytes_.append(field, sizeof field);
}

void BinaryWriter::U64(uint64_t value) {
  char field[8];
  for (int k = 0; k < 8; ++k) field[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
  bytes_.append(field, sizeof field);
}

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

std::string_view BinaryReader::Take(size_t size) {
  if (!ok_ || size > left()) {
    ok_ = false;
    return {};
  }
  const std::string_view taken = bytes_.substr(pos_, size);
  pos_ += size;
  return taken;
}

uint32_t BinaryReader::U32() { return static_cast<uint32_t>(LittleEndian(Take(4))); }

uint64_t BinaryReader::U64() { return LittleEndian(Take(8)); }

std::string BinaryReader::Bytes() {
  const uint32_t size = U32();
  return std::string(Take(size));
}

std::string_view BinaryReader::BytesView() {
  const uint32_t size = U32();
  return Take(size);
}

std::string_view BinaryReader::Text16Bytes() {
  const uint32_t units = U32();
  return Take(uint64_t{units} * 2);
}

std::u16string BinaryReader::Text16() {
  const uint32_t units = U32();
  const std::string_view bytes = Take(uint64_t{units} * 2);
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t k = 0; k < text.size(); ++k) {
    text[k] = static_cast<char16_t>(LittleEndian(bytes.substr(2 * k, 2)));
  }
  return text;
}

uint32_t BinaryReader::Count(size_t least_bytes_each) {
  const uint32_t count = U32();
  if (least_bytes_each > 0 && count > left() / least_bytes_each) {
    ok_ = false;
    return 0;
  }
  return count;
}

}  // namespace orvandex

// Little-endian fields of a binary file of the program's own (the site's digest): BinaryWriter
// appends them to a byte string, BinaryReader takes them back from one. The reader checks every
// length against the bytes left before it allocates, so that hostile bytes cost no more memory
// than their own size; once a read runs short the reader has failed, and every later read gives
// zeros and empty values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvandex {

class BinaryWriter {
 public:
  void U32(uint32_t value) { Fixed(value, 4); }
  void U64(uint64_t value) { Fixed(value, 8); }
  void I64(int64_t value) { U64(static_cast<uint64_t>(value)); }
  // A length (U32), then the bytes.
  // REQUIRES: fewer than 2^32 bytes (of code units for Text16).
  void Bytes(std::string_view bytes);
  // A length in code units (U32), then each unit in two bytes.
  void Text16(std::u16string_view text);
  // Bytes as they are, without a length.
  void Raw(std::string_view bytes) { bytes_ += bytes; }

  std::string& bytes() { return bytes_; }

 private:
  void Fixed(uint64_t value, int size) {
    char field[8];
    for (int k = 0; k < size; ++k) field[k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    bytes_.append(field, static_cast<size_t>(size));
  }

  std::string bytes_;
};

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

  // Defined here, so that the digest's readers inline them: a digest of 50,000 film pages has
  // about a million fields.
  uint32_t U32() { return static_cast<uint32_t>(LittleEndian(Take(4))); }
  uint64_t U64() { return LittleEndian(Take(8)); }
  int64_t I64() { return static_cast<int64_t>(U64()); }
  std::string Bytes();
  std::u16string Text16();
  // Bytes() and Text16() as views of the bytes read, without a copy (Text16Bytes: the code
  // units' bytes, two a unit, little-endian).
  std::string_view BytesView() { return Take(U32()); }
  std::string_view Text16Bytes() { return Take(uint64_t{U32()} * 2); }
  // Passes over `size` bytes.
  void Skip(size_t size) { Take(size); }
  // A count (U32) of items that take at least `least_bytes_each` bytes each: more than the
  // bytes left can hold fails the reader.
  uint32_t Count(size_t least_bytes_each);

  // True iff no read has run short.
  bool ok() const { return ok_; }
  size_t left() const { return bytes_.size() - pos_; }

 private:
  // The next `size` bytes, or none (and the reader fails) when fewer are left.
  std::string_view Take(uint64_t size) {
    if (!ok_ || size > left()) {
      ok_ = false;
      return {};
    }
    const std::string_view taken = bytes_.substr(pos_, static_cast<size_t>(size));
    pos_ += static_cast<size_t>(size);
    return taken;
  }
  static uint64_t LittleEndian(std::string_view bytes) {
    uint64_t value = 0;
    for (size_t k = bytes.size(); k-- > 0;) {
      value = (value << 8) | static_cast<unsigned char>(bytes[k]);
    }
    return value;
  }

  std::string_view bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace orvandex

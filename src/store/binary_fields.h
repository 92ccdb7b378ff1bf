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
  void U32(uint32_t value);
  void U64(uint64_t value);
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
  std::string bytes_;
};

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

  uint32_t U32();
  uint64_t U64();
  int64_t I64() { return static_cast<int64_t>(U64()); }
  std::string Bytes();
  std::u16string Text16();
  // Bytes() and Text16() as views of the bytes read, without a copy (Text16Bytes: the code
  // units' bytes, two a unit, little-endian).
  std::string_view BytesView();
  std::string_view Text16Bytes();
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
  std::string_view Take(size_t size);

  std::string_view bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace orvandex

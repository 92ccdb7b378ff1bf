// SectionWriter and SectionReader: the byte form in which a command keeps what it took from one
// film page in the site's digest (texts in the pages' code page, Windows-1251, or else as UTF-16
// code units, with a length; keys as bytes with a length; numbers in seven-bit pieces). A section
// comes from a file in the site folder, so the reader checks every length against what is left and
// reports a damaged section instead of reading past it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvandex {

class SectionWriter {
 public:
  void PutNumber(uint64_t n);
  void PutText(std::u16string_view text);
  void PutBytes(std::string_view bytes);
  std::string Finish() && { return std::move(bytes_); }

 private:
  void PutUtf16(std::u16string_view text);
  std::string bytes_;
};

// Reads what a SectionWriter wrote, in the same order. Each call returns false (and leaves its
// output alone) once the section is found too short; it then stays false.
class SectionReader {
 public:
  explicit SectionReader(std::string_view bytes) : bytes_(bytes) {}
  bool GetNumber(uint64_t& n);
  bool GetText(std::u16string& text);
  bool GetBytes(std::string& bytes);
  // The bytes not read yet.
  std::string_view rest() const { return bytes_; }
  // True iff every byte was read and none was missing.
  bool AtEnd() const { return ok_ && bytes_.empty(); }

 private:
  bool Take(size_t size, std::string_view& piece);
  std::string_view bytes_;
  bool ok_ = true;
};

}  // namespace orvandex

// CompareWithFile: the comparison of an output page with the file of its target, the same on
// every system: the file is read in pieces and compared as it comes, so a file of any size costs
// one piece of memory, and the first difference ends the reading.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace orvandex {

enum class FileComparison { kSame, kDifferent, kUnreadable };

// The bytes through `read(buffer, size)`, which returns how many it read (0 at the end) or a
// negative number when the read failed, against `bytes`.
template <typename Read>
FileComparison CompareWithFile(std::string_view bytes, Read&& read) {
  constexpr size_t kPiece = 64 * 1024;
  char buffer[kPiece];
  size_t compared = 0;
  for (;;) {
    const auto got = read(buffer, kPiece);
    if (got < 0) return FileComparison::kUnreadable;
    const size_t n = static_cast<size_t>(got);
    if (n == 0)
      return compared == bytes.size() ? FileComparison::kSame : FileComparison::kDifferent;
    if (n > bytes.size() - compared || std::memcmp(buffer, bytes.data() + compared, n) != 0) {
      return FileComparison::kDifferent;
    }
    compared += n;
  }
}

}  // namespace orvandex

// MemoryFile: a ReadableFile over bytes in memory, for reading a page that is already at hand in
// the tests and the fuzz target. It hands out at most `piece` bytes a read, so a reader can be
// tried on every way a page may arrive in pieces. Header only: the fuzz target is built without
// the library of the test helpers.
#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/file_system.h"

namespace orvandex::test_support {

class MemoryFile : public ReadableFile {
 public:
  // `bytes` must outlive the file.
  explicit MemoryFile(std::string_view bytes, size_t piece = static_cast<size_t>(-1))
      : bytes_(bytes), piece_(piece) {}

  size_t Read(char* buffer, size_t size) override {
    const size_t n = std::min({size, piece_, bytes_.size() - pos_});
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  size_t piece_;
  size_t pos_ = 0;
};

}  // namespace orvandex::test_support

#include "store/content_hash.h"

#include <gtest/gtest.h>

#include <string>

namespace orvandex {
namespace {

// Bytes of every value, so that no piece of an input repeats another.
std::string Bytes(size_t size) {
  std::string bytes(size, '\0');
  for (size_t k = 0; k < size; ++k) bytes[k] = static_cast<char>((k * 131 + k / 256) & 0xFF);
  return bytes;
}

// Sizes on both sides of the points where the hash changes how it takes its input (short
// inputs, its stripes and blocks, the buffer of the streaming form) and of a read piece.
constexpr size_t kSizes[] = {0,   1,   3,   4,    8,    9,    16,   17,     128,    129,
                             240, 241, 256, 1023, 1024, 1025, 4096, 65'536, 65'537, 200'003};

TEST(ContentHashTest, PiecesOfAnySizeGiveTheHashOfTheWhole) {
  const size_t pieces[] = {1, 2, 7, 63, 64, 65, 239, 240, 255, 256, 1024, 65'536, 1'000'000};
  for (size_t size : kSizes) {
    const std::string bytes = Bytes(size);
    for (size_t piece : pieces) {
      ContentHasher hasher;
      for (size_t at = 0; at < size; at += piece) {
        hasher.Update(std::string_view(bytes).substr(at, piece));
      }
      EXPECT_EQ(hasher.Digest(), ContentHash(bytes)) << size << " bytes in pieces of " << piece;
      PageHasher page_hasher;
      for (size_t at = 0; at < size; at += piece) {
        page_hasher.Update(std::string_view(bytes).substr(at, piece));
      }
      EXPECT_EQ(page_hasher.Digest(), ContentHash128(bytes))
          << size << " bytes in pieces of " << piece;
    }
  }
}

TEST(ContentHashTest, EmptyPiecesChangeNothing) {
  const std::string bytes = Bytes(300);
  ContentHasher hasher;
  hasher.Update("");
  hasher.Update(std::string_view(bytes).substr(0, 100));
  hasher.Update("");
  hasher.Update(std::string_view(bytes).substr(100));
  EXPECT_EQ(hasher.Digest(), ContentHash(bytes));
  EXPECT_EQ(ContentHasher().Digest(), ContentHash(""));
  EXPECT_EQ(PageHasher().Digest(), ContentHash128(""));
}

// XXH3-128 of no bytes, as the hash's definition gives it (0x99aa06d3014798d86001c324468d497f),
// with its low half first.
TEST(ContentHashTest, PageHashIsXxh3Of128BitsLowHalfFirst) {
  EXPECT_EQ(ContentHash128(""), (PageHash{0x6001c324468d497f, 0x99aa06d3014798d8}));
}

TEST(ContentHashTest, InputsThatDifferInOneByteHashApart) {
  EXPECT_NE(ContentHash(""), ContentHash(std::string(1, '\0')));
  EXPECT_NE(ContentHash("12.03.2006"), ContentHash("13.03.2006"));
  for (size_t size : kSizes) {
    if (size == 0) continue;
    const std::string bytes = Bytes(size);
    for (size_t at : {size_t{0}, size / 2, size - 1}) {
      std::string changed = bytes;
      changed[at] = static_cast<char>(changed[at] ^ 1);
      EXPECT_NE(ContentHash(changed), ContentHash(bytes)) << size << " bytes, byte " << at;
    }
    // One byte more or less: a page cut short or grown by a byte.
    EXPECT_NE(ContentHash(bytes + '\0'), ContentHash(bytes)) << size << " bytes";
    EXPECT_NE(ContentHash(bytes.substr(0, size - 1)), ContentHash(bytes)) << size << " bytes";
    EXPECT_NE(ContentHash128(bytes + '\0'), ContentHash128(bytes)) << size << " bytes";
  }
}

}  // namespace
}  // namespace orvandex

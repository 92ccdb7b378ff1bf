/*
 * Checks the hasher against published digests, with each message in one call and then cut into
 * pieces, and the SSH form of two digests. Both digest tests walk the same table and compare
 * hexadecimal text, so a slip in HexOf would fail them too.
 */
#include "store/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace orvandex {
namespace {

// The test vectors published with the standard (FIPS 180-2 and its examples).
struct KnownDigest {
  std::string message;
  std::string_view hex;
};

// The million letters fill 15,625 blocks exactly, so their padding takes a block of its own.
const KnownDigest kKnownDigests[] = {
    {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    // 448 bits: the padding no longer fits in the message's block.
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    // 896 bits: two whole blocks and a block of padding.
    {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmno"
     "pqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {std::string(1'000'000, 'a'),
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

TEST(Sha256Test, GivesThePublishedDigests) {
  for (const KnownDigest& known : kKnownDigests) {
    EXPECT_EQ(HexOf(Sha256Of(known.message)), known.hex) << known.message.size() << " bytes";
  }
}

TEST(Sha256Test, PiecesOfAnySizeGiveTheDigestOfTheWhole) {
  // Sizes on both sides of 56 and 64 bytes, where the padding and the block run over, and one that
  // takes each message whole.
  const size_t pieces[] = {1, 3, 55, 56, 63, 64, 65, 127, 128, 4096, 1'000'000};
  for (const KnownDigest& known : kKnownDigests) {
    for (size_t piece : pieces) {
      Sha256 hasher;
      // An empty piece must change nothing; for the empty message it is the only call, as the loop
      // below does not run.
      hasher.Update("");
      for (size_t at = 0; at < known.message.size(); at += piece) {
        hasher.Update(std::string_view(known.message).substr(at, piece));
      }
      EXPECT_EQ(HexOf(hasher.Finish()), known.hex)
          << known.message.size() << " bytes in pieces of " << piece;
    }
  }
}

TEST(Sha256Test, SshFingerprintIsBase64WithoutPadding) {
  EXPECT_EQ(SshFingerprintOf(Sha256Of("")), "SHA256:47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU");
  EXPECT_EQ(SshFingerprintOf(Sha256Of("abc")),
            "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0");
}

}  // namespace
}  // namespace orvandex

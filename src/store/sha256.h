// Sha256: the strong hash of a file's bytes (SHA-256), by which a publish tells whether a file on
// the web host still holds the bytes of the site's copy, and by which a certificate or a host key
// is named to the user. Bytes may come in pieces, so that a file of any size is hashed while it
// is read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvandex {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  Sha256();
  void Update(std::string_view bytes);
  // The hash of every byte handed over; the hasher is spent after it.
  Digest Finish();

 private:
  void Compress(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> block_;
  size_t block_used_ = 0;
  uint64_t total_bytes_ = 0;
};

Sha256::Digest Sha256Of(std::string_view bytes);

// The 64 lower-case hexadecimal digits of a digest.
std::string HexOf(const Sha256::Digest& digest);
// The digest that HexOf wrote as `hex`; none for any other text (another length, upper case).
std::optional<Sha256::Digest> DigestOfHex(std::string_view hex);

// "SHA256:" and the digest in base64 without padding, as SSH clients name a host key.
std::string SshFingerprintOf(const Sha256::Digest& digest);

}  // namespace orvandex

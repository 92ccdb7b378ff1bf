/*
 * Computes SHA-256 over bytes that arrive in pieces of any length, and turns digests into
 * hexadecimal, back again, and into an SSH fingerprint. Update cuts the input into 64-byte blocks
 * for Compress, which folds each into state_; bytes short of a block wait in block_. Finish pads
 * what waits there, compresses it and writes state_ out as the digest. One hasher serves one
 * message: Update as often as needed, then Finish once.
 */
#include "store/sha256.h"

#include <algorithm>
#include <cstring>

#include "store/base64.h"

namespace orvandex {

namespace {

constexpr std::array<uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// The round constants: the first 32 bits of the fractional parts of the cube roots of the first
// 64 primes.
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined. The calls here use
// 2 to 25.
constexpr uint32_t RotateRight(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Each byte is widened before its shift, as it would otherwise be promoted to a signed int. The
// bytes 61 62 63 80 give 0x61626380.
uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

}  // namespace

Sha256::Sha256() : state_(kInitialState), block_{} {}

void Sha256::Compress(const uint8_t* block) {
  uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = BigEndian32(block + 4 * t);
  for (int t = 16; t < 64; ++t) {
    const uint32_t s0 = RotateRight(w[t - 15], 7) ^ RotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
    const uint32_t s1 = RotateRight(w[t - 2], 17) ^ RotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
    w[t] = w[t - 16] + s0 + w[t - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int t = 0; t < 64; ++t) {
    const uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
    const uint32_t choice = (e & f) ^ (~e & g);
    const uint32_t t1 = h + s1 + choice + kRoundConstants[t] + w[t];
    const uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = s0 + majority;
    // Moves from h down to a, so that each value is read before it is overwritten; e must take the
    // old d before d changes.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Added to the state from before the block, not put in its place, which chains each block to the
  // earlier ones. The sums wrap at 32 bits, as the algorithm needs.
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  state_[4] += e;
  state_[5] += f;
  state_[6] += g;
  state_[7] += h;
}

// With 10 bytes waiting and 100 new ones, 54 fill the block, which is compressed, and the other 46
// wait in block_. Between calls block_used_ stays below 64, so Finish has room for its first
// padding byte.
void Sha256::Update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t left = bytes.size();
  total_bytes_ += left;
  if (block_used_ > 0) {
    const size_t take = std::min(left, block_.size() - block_used_);
    std::memcpy(block_.data() + block_used_, p, take);
    block_used_ += take;
    p += take;
    left -= take;
    if (block_used_ < block_.size()) return;
    Compress(block_.data());
    block_used_ = 0;
  }
  // Whole blocks straight from the caller's bytes, without a copy.
  for (; left >= block_.size(); p += block_.size(), left -= block_.size()) Compress(p);
  if (left > 0) std::memcpy(block_.data(), p, left);
  block_used_ = left;
}

Sha256::Digest Sha256::Finish() {
  // The padding: a 1 bit, zeros up to 8 bytes short of a block's end, then the length in bits.
  const uint64_t total_bits = total_bytes_ * 8;
  block_[block_used_++] = 0x80;
  // The length needs the last 8 bytes. A 55-byte message uses 56 with the 0x80 and still fits in
  // one block; one of 56 bytes uses 57, so this block is filled with zeros and the length goes in
  // another.
  if (block_used_ > block_.size() - 8) {
    std::memset(block_.data() + block_used_, 0, block_.size() - block_used_);
    Compress(block_.data());
    block_used_ = 0;
  }
  std::memset(block_.data() + block_used_, 0, block_.size() - 8 - block_used_);
  for (int k = 0; k < 8; ++k) {
    block_[block_.size() - 1 - k] = static_cast<uint8_t>(total_bits >> (8 * k));
  }
  Compress(block_.data());
  block_used_ = 0;
  Digest digest;
  for (size_t k = 0; k < state_.size(); ++k) {
    for (int byte = 0; byte < 4; ++byte) {
      digest[4 * k + byte] = static_cast<uint8_t>(state_[k] >> (24 - 8 * byte));
    }
  }
  return digest;
}

Sha256::Digest Sha256Of(std::string_view bytes) {
  Sha256 hasher;
  hasher.Update(bytes);
  return hasher.Finish();
}

std::string HexOf(const Sha256::Digest& digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * digest.size());
  for (uint8_t byte : digest) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

// The length is checked first, so the loop's reads stay inside hex. The pair "ba" gives 11 << 4 |
// 10, which is 186.
std::optional<Sha256::Digest> DigestOfHex(std::string_view hex) {
  Sha256::Digest digest{};
  if (hex.size() != 2 * digest.size()) return std::nullopt;
  const auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t k = 0; k < digest.size(); ++k) {
    const int high = value(hex[2 * k]);
    const int low = value(hex[2 * k + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    digest[k] = static_cast<uint8_t>(high << 4 | low);
  }
  return digest;
}

// The 32 bytes make 44 characters of base64, the last a single "=", so 43 follow the prefix.
std::string SshFingerprintOf(const Sha256::Digest& digest) {
  // SSH clients write the base64 of the hash without the "=" that pads it.
  std::string text =
      EncodedBase64(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
  while (!text.empty() && text.back() == '=') text.pop_back();
  return "SHA256:" + text;
}

}  // namespace orvandex

// ContentHash: the 64-bit hash of a file's bytes (XXH3), by which the placing record tells a
// staged new page from an old page under the same name. ContentHasher gives the same value for
// bytes that come in pieces, so that a file of any size is hashed while it is read.
// PageHash: the 128-bit hash of a film page's bytes (XXH3-128), by which the site's digest knows
// a page whose stamp changed to hold the bytes it held before; PageHasher takes it in pieces.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace orvandex {

uint64_t ContentHash(std::string_view bytes);

// The hash of bytes handed over in pieces: Digest() is ContentHash of all of them, in order.
// Used by one thread at a time.
class ContentHasher {
 public:
  ContentHasher();
  ~ContentHasher();
  ContentHasher(const ContentHasher&) = delete;
  ContentHasher& operator=(const ContentHasher&) = delete;

  void Update(std::string_view bytes);
  // The hash of the bytes so far; more may follow.
  uint64_t Digest() const;

 private:
  struct State;  // the hash's own state, aligned as it requires
  std::unique_ptr<State> state_;
};

// A 128-bit hash: its low half first, then its high half.
using PageHash = std::array<uint64_t, 2>;

PageHash ContentHash128(std::string_view bytes);

// The 128-bit hash of bytes handed over in pieces: Digest() is ContentHash128 of all of them, in
// order. Used by one thread at a time.
class PageHasher {
 public:
  PageHasher();
  ~PageHasher();
  PageHasher(const PageHasher&) = delete;
  PageHasher& operator=(const PageHasher&) = delete;

  void Update(std::string_view bytes);
  // The hash of the bytes so far; more may follow.
  PageHash Digest() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orvandex

/*
 * Computes XXH3 hashes in one call or as a stream: both hashers reset a heap-held state on
 * construction, feed it in Update and read it in Digest without ending the stream.
 */
#include "store/content_hash.h"

// The hash is compiled into this file alone, so that no program links a library for it.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace orvandex {

namespace {

PageHash HalvesOf(XXH128_hash_t hash) { return {hash.low64, hash.high64}; }

}  // namespace

// Completed here, so the header needs nothing of xxhash.
struct ContentHasher::State {
  XXH3_state_t xxh3;
};

uint64_t ContentHash(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
  XXH3_64bits_reset(&state_->xxh3);
}

// Defaulted here because unique_ptr can delete State only where it is complete.
ContentHasher::~ContentHasher() = default;

void ContentHasher::Update(std::string_view bytes) {
  XXH3_64bits_update(&state_->xxh3, bytes.data(), bytes.size());
}

uint64_t ContentHasher::Digest() const { return XXH3_64bits_digest(&state_->xxh3); }

struct PageHasher::State {
  XXH3_state_t xxh3;
};

PageHash ContentHash128(std::string_view bytes) {
  return HalvesOf(XXH3_128bits(bytes.data(), bytes.size()));
}

// The state type also serves the 64-bit hash, so reset, update and digest must all be the 128-bit
// calls.
PageHasher::PageHasher() : state_(std::make_unique<State>()) { XXH3_128bits_reset(&state_->xxh3); }

PageHasher::~PageHasher() = default;

void PageHasher::Update(std::string_view bytes) {
  XXH3_128bits_update(&state_->xxh3, bytes.data(), bytes.size());
}

PageHash PageHasher::Digest() const { return HalvesOf(XXH3_128bits_digest(&state_->xxh3)); }

}  // namespace orvandex

#include "store/content_hash.h"

// The hash is compiled into this file alone, so that no program links a library for it.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace orvandex {

struct ContentHasher::State {
  XXH3_state_t xxh3;
};

uint64_t ContentHash(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

ContentHasher::ContentHasher() : state_(std::make_unique<State>()) {
  XXH3_64bits_reset(&state_->xxh3);
}

ContentHasher::~ContentHasher() = default;

void ContentHasher::Update(std::string_view bytes) {
  XXH3_64bits_update(&state_->xxh3, bytes.data(), bytes.size());
}

uint64_t ContentHasher::Digest() const { return XXH3_64bits_digest(&state_->xxh3); }

}  // namespace orvandex

// KeyNumbers: numbers collation keys in the order they first come, equal keys with one number,
// for the checks that look for equal titles and names across all the pages of a site.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orvandex {

// The hash that KeyNumbers takes with a key; computed where the key is made (on the worker that
// read the page), so that numbering the keys in row order is mostly a lookup by the hash.
uint64_t KeyHash(std::string_view key);

class KeyNumbers {
 public:
  // The number of `key` (0, 1, ... in the order that new keys come), with `hash` ==
  // KeyHash(key). The key's bytes must stay where they are as long as this object lives. A key
  // is compared only with the first key of its hash; two keys of one hash are told apart by the
  // keys themselves.
  uint32_t NumberOf(uint64_t hash, std::string_view key);

  // How many different keys came.
  size_t count() const { return keys_.size(); }

 private:
  std::unordered_map<uint64_t, uint32_t> by_hash_;
  // The keys whose hash an earlier, different key has.
  std::unordered_map<std::string_view, uint32_t> by_key_;
  std::vector<std::string_view> keys_;  // by number
};

}  // namespace orvandex

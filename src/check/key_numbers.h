// KeyNumbers: numbers collation keys in the order they first come, equal keys with one number,
// for the checks that look for equal titles and names across all the pages of a site.
#pragma once

#include <cstddef>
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
  // A slot of the table of hashes: the hash and the number of the first key that had it.
  struct Slot {
    uint64_t hash;
    uint32_t number;  // kFree: no hash yet
  };
  static constexpr uint32_t kFree = UINT32_MAX;

  // The slot of `hash`, or the free slot where it goes.
  Slot& SlotOf(uint64_t hash);
  // Doubles the table, so that it stays at most half full.
  void Grow();

  // The hashes, by open addressing in one array (a site has tens of thousands of keys: one
  // block instead of a node each, and one free at the end).
  std::vector<Slot> slots_;
  int slot_bits_ = 0;  // slots_.size() == 1 << slot_bits_, once there is a slot
  size_t hashes_ = 0;
  // The keys whose hash an earlier, different key has.
  std::unordered_map<std::string_view, uint32_t> by_key_;
  std::vector<std::string_view> keys_;  // by number
};

}  // namespace orvandex

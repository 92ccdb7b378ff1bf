/*
 * Numbers keys through an open-addressed table of hashes, with a map for the keys whose hash a
 * different key took first; a key's number is its index in keys_.
 */
#include "check/key_numbers.h"

#include <functional>

namespace orvandex {

uint64_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

uint32_t KeyNumbers::NumberOf(uint64_t hash, std::string_view key) {
  // Done before SlotOf, whose search needs a free slot to end on: with 8 hashes in 16 slots, the
  // next call doubles the table, even for a known key.
  if (2 * (hashes_ + 1) > slots_.size()) Grow();
  const auto next = static_cast<uint32_t>(keys_.size());
  Slot& slot = SlotOf(hash);
  if (slot.number == kFree) {
    slot = {hash, next};
    ++hashes_;
  } else if (keys_[slot.number] == key) {
    return slot.number;
  } else {
    const auto [by_key, new_key] = by_key_.try_emplace(key, next);
    if (!new_key) return by_key->second;
  }
  keys_.push_back(key);
  return next;
}

KeyNumbers::Slot& KeyNumbers::SlotOf(uint64_t hash) {
  // The high bits of the hash times the golden ratio, and the next slots after a taken one.
  const size_t mask = slots_.size() - 1;
  size_t i = static_cast<size_t>((hash * 0x9E3779B97F4A7C15u) >> (64 - slot_bits_));
  while (slots_[i].number != kFree && slots_[i].hash != hash) i = (i + 1) & mask;
  return slots_[i];
}

void KeyNumbers::Grow() {
  std::vector<Slot> old(size_t{1} << (slot_bits_ == 0 ? 4 : slot_bits_ + 1), Slot{0, kFree});
  old.swap(slots_);
  // Set before the slots are put back, since SlotOf takes its shift from it.
  slot_bits_ = slot_bits_ == 0 ? 4 : slot_bits_ + 1;
  for (const Slot& slot : old) {
    if (slot.number != kFree) SlotOf(slot.hash) = slot;
  }
}

}  // namespace orvandex

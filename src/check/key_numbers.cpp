#include "check/key_numbers.h"

#include <functional>

namespace orvandex {

uint64_t KeyHash(std::string_view key) { return std::hash<std::string_view>{}(key); }

uint32_t KeyNumbers::NumberOf(uint64_t hash, std::string_view key) {
  const auto next = static_cast<uint32_t>(keys_.size());
  const auto [by_hash, new_hash] = by_hash_.try_emplace(hash, next);
  if (!new_hash && keys_[by_hash->second] == key) return by_hash->second;
  if (!new_hash) {
    const auto [by_key, new_key] = by_key_.try_emplace(key, next);
    if (!new_key) return by_key->second;
  }
  keys_.push_back(key);
  return next;
}

}  // namespace orvandex

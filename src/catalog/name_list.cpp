#include "catalog/name_list.h"

#include <algorithm>
#include <numeric>

#include "platform/error.h"

namespace orvandex {

void NameList::Clear() {
  entries_.clear();
  keys_.clear();
}

void NameList::Append(std::u16string text, std::string sort_key, const char* what) {
  if (count() >= kCapacity) {
    throw Error(std::string("more than ") + std::to_string(kCapacity) + " " + what + " in one run");
  }
  entries_.push_back(std::move(text));
  keys_.push_back(std::move(sort_key));
}

void PrepareNameList(NameList& list) {
  const size_t n = list.entries_.size();
  if (n < 2) return;

  // The entry appended last goes first, the others follow in the order they were appended:
  // of equal texts the stable sort then keeps the last-appended one in front, or else the
  // earliest.
  std::vector<size_t> order(n);
  order[0] = n - 1;
  std::iota(order.begin() + 1, order.end(), size_t{0});
  const std::vector<std::string>& keys = list.keys_;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });

  // One pass: the first entry of every run of equal texts stays.
  std::vector<std::u16string> entries;
  std::vector<std::string> kept_keys;
  entries.reserve(NameList::kCapacity);
  kept_keys.reserve(NameList::kCapacity);
  for (size_t k : order) {
    if (!kept_keys.empty() && kept_keys.back() == keys[k]) continue;
    entries.push_back(std::move(list.entries_[k]));
    kept_keys.push_back(std::move(list.keys_[k]));
  }
  list.entries_ = std::move(entries);
  list.keys_ = std::move(kept_keys);
}

}  // namespace orvandex

#include "lists/name_list.h"

#include <algorithm>
#include <numeric>

#include "platform/error.h"

namespace orvandex {

void NameList::Append(std::u16string text, const char* what) {
  if (count() >= kCapacity) {
    throw Error(std::string("more than ") + std::to_string(kCapacity) + " " + what +
                " in one run");
  }
  entries_.push_back(std::move(text));
}

void PrepareNameList(NameList& list, const Collator& collator) {
  std::vector<std::u16string>& entries = list.mutable_entries();
  const size_t n = entries.size();
  if (n < 2) return;

  // The entry appended last goes first, the others follow in the order they were appended:
  // of equal texts the stable sort then keeps the last-appended one in front, or else the
  // earliest.
  std::vector<std::u16string> arranged;
  arranged.reserve(n);
  arranged.push_back(std::move(entries[n - 1]));
  for (size_t k = 0; k + 1 < n; ++k) arranged.push_back(std::move(entries[k]));

  std::vector<std::string> keys(n);
  for (size_t k = 0; k < n; ++k) keys[k] = collator.SortKey(arranged[k]);
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return keys[a] < keys[b]; });

  // One pass: the first entry of every run of equal texts stays.
  entries.clear();
  const std::string* previous = nullptr;
  for (size_t k : order) {
    if (previous != nullptr && *previous == keys[k]) continue;
    entries.push_back(std::move(arranged[k]));
    previous = &keys[k];
  }
}

}  // namespace orvandex

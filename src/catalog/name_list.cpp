#include "catalog/name_list.h"

#include <algorithm>
#include <numeric>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/parallel_sort.h"
#include "platform/run_threads.h"

namespace orvandex {

void NameList::Clear() {
  entries_.clear();
  keys_.clear();
}

int NameList::Extend(int n, const char* what, std::u16string_view folder) {
  const int first = count();
  if (n > kCapacity - first) {
    throw Error(Utf8(folder) + ": more than " + std::to_string(kCapacity) + " " + what +
                " in one run");
  }
  entries_.resize(first + n);
  keys_.resize(first + n);
  return first;
}

void NameList::Set(int k, std::u16string text, std::string sort_key) {
  entries_[k] = std::move(text);
  keys_[k] = std::move(sort_key);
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
  ParallelStableSort(ThreadsOfRun(), order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });

  // The first entry of every run of equal texts stays.
  std::vector<bool> first_of_run(n);
  size_t kept = 0;
  for (size_t p = 0; p < n; ++p) {
    first_of_run[p] = p == 0 || keys[order[p]] != keys[order[p - 1]];
    kept += first_of_run[p];
  }
  std::vector<std::u16string> entries;
  std::vector<std::string> kept_keys;
  entries.reserve(kept);
  kept_keys.reserve(kept);
  for (size_t p = 0; p < n; ++p) {
    if (!first_of_run[p]) continue;
    entries.push_back(std::move(list.entries_[order[p]]));
    kept_keys.push_back(std::move(list.keys_[order[p]]));
  }
  list.entries_ = std::move(entries);
  list.keys_ = std::move(kept_keys);
}

}  // namespace orvandex

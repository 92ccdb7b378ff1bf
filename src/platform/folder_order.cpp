#include "platform/folder_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/parallel.h"
#include "platform/run_threads.h"

namespace orvandex {

namespace {

// Code units first, first + step, ..., last map to their upper case at `distance`.
struct UpperCaseRun {
  char16_t first;
  char16_t last;
  int step;
  int distance;
};

constexpr UpperCaseRun kUpperCaseRuns[] = {
#include "platform/upper_case_runs.inc"
};

// The upper case of every UTF-16 code unit by the simple mapping; a unit without one (a
// surrogate among them) stays as it is.
const std::array<char16_t, 65536>& UpperCaseTable() {
  static const std::array<char16_t, 65536> table = [] {
    std::array<char16_t, 65536> upper{};
    for (size_t c = 0; c < upper.size(); ++c) upper[c] = static_cast<char16_t>(c);
    for (const UpperCaseRun& run : kUpperCaseRuns) {
      for (int c = run.first; c <= run.last; c += run.step) {
        upper[c] = static_cast<char16_t>(c + run.distance);
      }
    }
    return upper;
  }();
  return table;
}

// The upper case of a name is kept as 64-bit words of this many code units each, the first unit
// in the highest bits and the last word padded with zero units, so that comparing two names'
// words as numbers, one after the other, compares their units as unsigned numbers. A name
// padded with zeros compares equal to one that goes on with zeros there, or below one that goes
// on with any other unit, and is then the shorter: the length settles such a tie.
constexpr size_t kUnitsInWord = 4;

size_t WordsOf(size_t units) { return (units + kUnitsInWord - 1) / kUnitsInWord; }

// One name of a sort in folder order: the first word of its upper case (which settles most
// pairs of names), where its other words lie in the sort's buffer of words, and its place in the
// list.
struct SortKey {
  uint64_t head;
  size_t offset;  // in words
  // A name holds at most a few hundred units, and a folder far fewer than 2^32 entries.
  uint32_t length;
  uint32_t index;
};

// The upper cases of the names of one sort, one after the other in a buffer of words, and the
// names themselves for the ties.
class SortKeys {
 public:
  SortKeys(size_t count, const std::function<const std::u16string&(size_t)>& name_of)
      : keys_(count), names_(count) {
    size_t words = 0;
    for (size_t i = 0; i < count; ++i) {
      names_[i] = &name_of(i);
      keys_[i] = {0, words, static_cast<uint32_t>(names_[i]->size()), static_cast<uint32_t>(i)};
      words += WordsOf(names_[i]->size());
    }
    words_.resize(words);
    // Below this many names a piece is not worth a thread of its own.
    constexpr size_t kLeastPiece = 4096;
    ForEachPiece(ThreadsOfRun(), PieceBounds(count, kLeastPiece, SIZE_MAX),
                 [&](size_t begin, size_t end) {
                   for (size_t i = begin; i < end; ++i) Fill(keys_[i]);
                 });
  }

  std::vector<SortKey>& keys() { return keys_; }

  // True iff the name of `a` comes before that of `b`, or the two are equal and `a` was listed
  // first: the order FolderOrderLess gives, made strict by the places in the list.
  bool Less(const SortKey& a, const SortKey& b) const {
    if (a.head != b.head) return a.head < b.head;
    const size_t common = WordsOf(std::min(a.length, b.length));
    const uint64_t* wa = words_.data() + a.offset;
    const uint64_t* wb = words_.data() + b.offset;
    for (size_t k = 1; k < common; ++k) {
      if (wa[k] != wb[k]) return wa[k] < wb[k];
    }
    if (a.length != b.length) return a.length < b.length;
    const int original = std::u16string_view(*names_[a.index]).compare(*names_[b.index]);
    if (original != 0) return original < 0;
    return a.index < b.index;
  }

 private:
  void Fill(SortKey& key) {
    const auto& upper = UpperCaseTable();
    const std::u16string& name = *names_[key.index];
    uint64_t* out = words_.data() + key.offset;
    for (size_t k = 0; k < name.size(); k += kUnitsInWord) {
      uint64_t word = 0;
      for (size_t j = k; j < k + kUnitsInWord; ++j) {
        word = (word << 16) | (j < name.size() ? upper[name[j]] : 0);
      }
      *out++ = word;
    }
    if (!name.empty()) key.head = words_[key.offset];
  }

  std::vector<SortKey> keys_;
  std::vector<const std::u16string*> names_;
  std::vector<uint64_t> words_;
};

// How many of the first `taken` keys of the merge of the sorted runs `a` and `b` come from `a`
// (the order is strict, so the merge is the one there is).
template <typename Less>
size_t TakenFromFirst(std::span<const SortKey> a, std::span<const SortKey> b, size_t taken,
                      const Less& less) {
  size_t low = taken > b.size() ? taken - b.size() : 0;
  size_t high = std::min(taken, a.size());
  while (low < high) {
    const size_t i = low + (high - low) / 2;
    if (less(a[i], b[taken - i - 1])) {
      low = i + 1;
    } else {
      high = i;
    }
  }
  return low;
}

// One round of merges: the sorted runs [bounds[2j], bounds[2j + 1]) and [bounds[2j + 1],
// bounds[2j + 2]) of `from` merged into the same places of `to` (a last run without a neighbour
// copied as it is), each merge cut into `parts` stretches of its output done at once, so that
// the last rounds, with fewer merges than threads, are spread too. Gives the bounds of the
// merged runs.
template <typename Less>
std::vector<size_t> MergeRound(const SortKey* from, SortKey* to, const std::vector<size_t>& bounds,
                               size_t parts, const Less& less) {
  std::vector<size_t> merged;
  for (size_t k = 0; k < bounds.size(); k += 2) merged.push_back(bounds[k]);
  if (merged.back() != bounds.back()) merged.push_back(bounds.back());
  std::vector<size_t> stretches;
  for (size_t j = 0; j + 1 < merged.size(); ++j) {
    for (size_t p = 0; p < parts; ++p) {
      stretches.push_back(merged[j] + (merged[j + 1] - merged[j]) * p / parts);
    }
  }
  stretches.push_back(merged.back());
  ForEachPiece(ThreadsOfRun(), stretches, [&](size_t begin, size_t end) {
    if (begin == end) return;
    const size_t start = *(std::upper_bound(merged.begin(), merged.end(), begin) - 1);
    const size_t middle = *std::upper_bound(bounds.begin(), bounds.end(), start);
    const size_t finish = *std::upper_bound(merged.begin(), merged.end(), start);
    const std::span<const SortKey> a(from + start, middle - start);
    const std::span<const SortKey> b(from + middle, finish - middle);
    const size_t first = TakenFromFirst(a, b, begin - start, less);
    const size_t last = TakenFromFirst(a, b, end - start, less);
    std::merge(a.begin() + first, a.begin() + last, b.begin() + (begin - start - first),
               b.begin() + (end - start - last), to + begin, less);
  });
  return merged;
}

// Sorts `keys` by `keys_of` over the run's threads: consecutive pieces sorted at once, then
// neighbouring pieces merged in rounds from one buffer into the other. The order is strict, so
// this gives the one result any sort gives.
void SortOverThreads(std::vector<SortKey>& keys, const SortKeys& keys_of) {
  // Below this many names a piece is not worth a thread of its own.
  constexpr size_t kLeastPiece = 4096;
  constexpr size_t kMostPieces = 16;
  const auto less = [&keys_of](const SortKey& a, const SortKey& b) { return keys_of.Less(a, b); };
  std::vector<size_t> bounds = PieceBounds(keys.size(), kLeastPiece, kMostPieces);
  const size_t pieces = bounds.size() - 1;
  ForEachPiece(ThreadsOfRun(), bounds, [&](size_t begin, size_t end) {
    std::sort(keys.begin() + static_cast<std::ptrdiff_t>(begin),
              keys.begin() + static_cast<std::ptrdiff_t>(end), less);
  });
  std::vector<SortKey> other(pieces > 1 ? keys.size() : 0);
  SortKey* from = keys.data();
  SortKey* to = other.data();
  while (bounds.size() > 2) {
    const size_t merges = (bounds.size() - 1) / 2;
    bounds = MergeRound(from, to, bounds, std::max<size_t>(1, pieces / merges), less);
    std::swap(from, to);
  }
  if (from != keys.data()) keys.swap(other);
}

// Puts `entries` into the order of the names that `name_of` gives them.
template <typename Entry, typename NameOf>
void SortEntries(std::vector<Entry>& entries, const NameOf& name_of) {
  const std::vector<size_t> order = FolderOrderOf(
      entries.size(), [&](size_t i) -> const std::u16string& { return name_of(entries[i]); });
  std::vector<Entry> sorted;
  sorted.reserve(entries.size());
  for (const size_t i : order) sorted.push_back(std::move(entries[i]));
  entries = std::move(sorted);
}

}  // namespace

char16_t FolderOrderUpperCase(char16_t unit) { return UpperCaseTable()[unit]; }

bool FolderOrderLess(const std::u16string& a, const std::u16string& b) {
  const auto& upper = UpperCaseTable();
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t ua = upper[a[i]];
    const char16_t ub = upper[b[i]];
    if (ua != ub) return ua < ub;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::vector<size_t> FolderOrderOf(size_t count,
                                  const std::function<const std::u16string&(size_t)>& name_of) {
  SortKeys keys(count, name_of);
  std::vector<SortKey>& sorted = keys.keys();
  SortOverThreads(sorted, keys);
  std::vector<size_t> order(count);
  for (size_t k = 0; k < count; ++k) order[k] = sorted[k].index;
  return order;
}

void SortInFolderOrder(std::vector<FileSystem::Entry>& entries) {
  SortEntries(entries,
              [](const FileSystem::Entry& entry) -> const std::u16string& { return entry.name; });
}

void SortInFolderOrder(std::vector<FileSystem::StampedEntry>& entries) {
  SortEntries(entries, [](const FileSystem::StampedEntry& entry) -> const std::u16string& {
    return entry.entry.name;
  });
}

}  // namespace orvandex

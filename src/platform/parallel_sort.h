// ParallelStableSort: std::stable_sort spread over the run's threads for the long lists of a run
// (the names of a film folder, the director and genre lists): the list is cut into pieces that
// are sorted at once, and the sorted pieces are merged, so the result is the stable sort's own.
#pragma once

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/parallel.h"
#include "platform/thread_pool.h"

namespace orvandex {

template <typename Iterator, typename Less>
void ParallelStableSort(ThreadPool& pool, Iterator first, Iterator last, Less less) {
  // Below this many elements a piece is not worth a thread of its own.
  constexpr size_t kLeastPiece = 4096;
  constexpr size_t kMostPieces = 8;
  const std::vector<size_t> bounds =
      PieceBounds(static_cast<size_t>(std::distance(first, last)), kLeastPiece, kMostPieces);
  const size_t pieces = bounds.size() - 1;
  const auto at = [&](size_t k) { return first + static_cast<std::ptrdiff_t>(bounds[k]); };
  ForEachPiece(pool, bounds, [&](size_t begin, size_t end) {
    std::stable_sort(first + static_cast<std::ptrdiff_t>(begin),
                     first + static_cast<std::ptrdiff_t>(end), less);
  });
  // Neighbouring pieces merged, left before right, until one is left.
  for (size_t width = 1; width < pieces; width *= 2) {
    for (size_t k = 0; k + width < pieces; k += 2 * width) {
      std::inplace_merge(at(k), at(k + width), at(std::min(k + 2 * width, pieces)), less);
    }
  }
}

}  // namespace orvandex

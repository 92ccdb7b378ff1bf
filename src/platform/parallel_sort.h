// ParallelStableSort: std::stable_sort spread over threads for the long lists of a run (the
// names of a film folder, the director and genre lists): the list is cut into pieces that are
// sorted at once, and the sorted pieces are merged, so the result is the stable sort's own.
#pragma once

#include <algorithm>
#include <iterator>
#include <thread>
#include <vector>

namespace orvandex {

template <typename Iterator, typename Less>
void ParallelStableSort(Iterator first, Iterator last, Less less) {
  // Below this many elements a piece is not worth a thread of its own.
  constexpr std::ptrdiff_t kLeastPiece = 4096;
  constexpr std::ptrdiff_t kMostPieces = 8;
  const std::ptrdiff_t n = std::distance(first, last);
  const std::ptrdiff_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::ptrdiff_t pieces = std::min({kMostPieces, cores, n / kLeastPiece});
  if (pieces < 2) {
    std::stable_sort(first, last, less);
    return;
  }
  std::vector<Iterator> bounds;
  for (std::ptrdiff_t k = 0; k <= pieces; ++k) bounds.push_back(first + n * k / pieces);
  std::vector<std::thread> sorters;
  for (std::ptrdiff_t k = 1; k < pieces; ++k) {
    sorters.emplace_back([&, k] { std::stable_sort(bounds[k], bounds[k + 1], less); });
  }
  std::stable_sort(bounds[0], bounds[1], less);
  for (auto& sorter : sorters) sorter.join();
  // Neighbouring pieces merged, left before right, until one is left.
  for (std::ptrdiff_t width = 1; width < pieces; width *= 2) {
    for (std::ptrdiff_t k = 0; k + width < pieces; k += 2 * width) {
      std::inplace_merge(bounds[k], bounds[k + width], bounds[std::min(k + 2 * width, pieces)],
                         less);
    }
  }
}

}  // namespace orvandex

// The one way the core spreads work over the cores: a range of items cut into consecutive
// pieces, or a few independent jobs, done at the same time on the run's pool of threads (the
// first on the calling thread, which also does any that no worker is free for). Both return
// only when every piece or job is done, and hand on what one of them threw. (RowOrderPool,
// beside it, is for work whose results must be taken over in row order.)
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

#include "platform/run_threads.h"
#include "platform/thread_pool.h"

namespace orvandex {

// The bounds of the pieces of [0, count): pieces + 1 ascending numbers from 0 to `count`, with
// as many pieces as there are cores, but no more than `most_pieces`, none (but a lone one)
// shorter than `least_piece`, and at least one.
inline std::vector<size_t> PieceBounds(size_t count, size_t least_piece, size_t most_pieces) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t pieces =
      std::max<size_t>(1, std::min({cores, most_pieces, count / std::max<size_t>(1, least_piece)}));
  std::vector<size_t> bounds;
  bounds.reserve(pieces + 1);
  for (size_t k = 0; k <= pieces; ++k) bounds.push_back(count * k / pieces);
  return bounds;
}

// Calls work(begin, end) for each piece [bounds[k], bounds[k + 1]) over `pool`, the first on the
// calling thread. Rethrows the first piece's exception, or else the first of the others'.
template <typename Work>
void ForEachPiece(ThreadPool& pool, const std::vector<size_t>& bounds, const Work& work) {
  if (bounds.size() < 2) return;
  pool.Spread([&] { work(bounds[0], bounds[1]); }, bounds.size() - 2,
              [&](size_t k) { work(bounds[k + 1], bounds[k + 2]); });
}

// Calls `first` on the calling thread and each of `rest` over `pool`, at the same time.
// Rethrows what `first` threw, or else the first of the others'.
template <typename First, typename... Rest>
void RunTogether(ThreadPool& pool, const First& first, const Rest&... rest) {
  const std::array<std::function<void()>, sizeof...(Rest)> others{
      std::function<void()>([&rest] { rest(); })...};
  pool.Spread(first, others.size(), [&](size_t k) { others[k](); });
}

}  // namespace orvandex

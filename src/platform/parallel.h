// The one way the core spreads work over the cores: a range of items cut into consecutive
// pieces, each done on a thread of its own (the first on the calling thread), or a few
// independent jobs done at the same time. Both return only when every piece or job is done, and
// hand on what one of them threw. (RowOrderPool, beside it, is for work whose results must be
// taken over in row order.)
#pragma once

#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
#include <vector>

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

// Calls work(begin, end) for each piece [bounds[k], bounds[k + 1]), the first on the calling
// thread. Rethrows the first piece's exception, or else the first of the others'.
template <typename Work>
void ForEachPiece(const std::vector<size_t>& bounds, const Work& work) {
  std::vector<std::future<void>> others;  // a future's destructor waits for its piece
  for (size_t k = 1; k + 1 < bounds.size(); ++k) {
    others.push_back(
        std::async(std::launch::async, [&work, &bounds, k] { work(bounds[k], bounds[k + 1]); }));
  }
  if (bounds.size() > 1) work(bounds[0], bounds[1]);
  for (std::future<void>& piece : others) piece.get();
}

// Calls `first` on the calling thread and each of `rest` on a thread of its own, at the same
// time. Rethrows what `first` threw, or else the first of the others'.
template <typename First, typename... Rest>
void RunTogether(const First& first, const Rest&... rest) {
  std::vector<std::future<void>> others;
  (others.push_back(std::async(std::launch::async, [&rest] { rest(); })), ...);
  first();
  for (std::future<void>& job : others) job.get();
}

}  // namespace orvandex

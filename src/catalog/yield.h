// The yield points of a long run. The caller passes a callback: the window processes its pending
// events there, the command line reports progress. Returning false stops the run at that point;
// nothing of it is kept.
#pragma once

#include <functional>

namespace orvandex {

struct YieldPoint {
  enum class Stage { kStart, kFilmPage, kGenrePage };
  Stage stage = Stage::kStart;
  int done = 0;   // film pages read (kFilmPage) or genre pages written (kGenrePage) so far
  int total = 0;  // how many there are in all
};

using YieldFn = std::function<bool(const YieldPoint&)>;

// Calls `yield` (when set) and throws RunCancelled when it asks the run to stop.
void YieldOrStop(const YieldFn& yield, const YieldPoint& point);

}  // namespace orvandex

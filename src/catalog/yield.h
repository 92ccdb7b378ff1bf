// The yield points of a long run, after each film page read and after each genre page written
// (the window's own yield at the start of a command is the command frame's). The caller passes
// a callback: the window processes its pending events there, the command line reports progress.
// Returning false stops the run at that point; nothing of it is kept.
#pragma once

#include <functional>

namespace orvandex {

struct YieldPoint {
  enum class Stage { kFilmPage, kGenrePage };
  Stage stage = Stage::kFilmPage;
  int done = 0;   // film pages read (kFilmPage) or genre pages written (kGenrePage) so far
  int total = 0;  // how many there are in all
};

using YieldFn = std::function<bool(const YieldPoint&)>;

// Thrown by YieldOrStop when the caller asks the run to stop (the window is closing). A stop is
// not a failure: it is no Error and no std::exception, so a handler of errors never reports it.
struct RunCancelled {};

// Calls `yield` (when set) and throws RunCancelled when it asks the run to stop.
void YieldOrStop(const YieldFn& yield, const YieldPoint& point);

}  // namespace orvandex

// The yield points of a long run, after each film page read and after each genre page written,
// and once more before the final placing, the last point at which a run can stop and keep
// nothing (the window's own yield at the start of a command is the command frame's). The caller
// passes a callback: the window processes its pending events there, the command line reports
// progress. Returning false stops the run at that point; nothing of it is kept.
#pragma once

#include <functional>

namespace orvandex {

struct YieldPoint {
  enum class Stage { kFilmPage, kGenrePage, kBeforePlacing };
  Stage stage = Stage::kFilmPage;
  // Film pages read (kFilmPage) or genre pages written (kGenrePage) so far, and how many there
  // are in all (0 for kBeforePlacing).
  int done = 0;
  int total = 0;
};

using YieldFn = std::function<bool(const YieldPoint&)>;

// Thrown by YieldOrStop when the caller asks the run to stop (the window is closing). A stop is
// not a failure: it is no Error and no std::exception, so a handler of errors never reports it.
struct RunCancelled {};

// Calls `yield` (when set) and throws RunCancelled when it asks the run to stop.
void YieldOrStop(const YieldFn& yield, const YieldPoint& point);

// A yield that asks the run to stop once the system has asked the program to stop (interrupt.h),
// and otherwise calls `inner` (when set). A run then stops at its next yield and keeps nothing;
// once its placing has begun, it finishes that first.
YieldFn StopAtInterrupt(YieldFn inner);

}  // namespace orvandex

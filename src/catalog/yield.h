// The yield points of a long run: once the site is taken (after finishing an interrupted
// placing), inside a page every few megabytes read, after each film page read and after each
// genre page written, and once more before the final placing, the last point at which a run can
// stop and keep nothing (the window's own yield at the start of a command is the command
// frame's). The caller passes a callback: the window's command frame looks at its "closing"
// flag there, the command line reports progress. Returning false stops the run at that point;
// nothing of it is kept.
#pragma once

#include <cstddef>
#include <functional>

namespace orvandex {

struct YieldPoint {
  enum class Stage {
    // The site's lock is taken and an interrupted placing, if there was one, finished: `done`
    // is how many of its pages were put in place (a stop from here on says so).
    kSiteTaken,
    // Inside a page, after every kBytesBetweenYields bytes read: a film page (`done` is its
    // row), or a staged page that the finishing of an interrupted placing compares (0). Called
    // on whichever thread reads the page, on several at once: the callback only looks at a
    // flag there, and touches no window or output.
    kInsidePage,
    kFilmPage,
    kGenrePage,
    kBeforePlacing,
  };
  Stage stage = Stage::kFilmPage;
  // Film pages read (kFilmPage) or genre pages written (kGenrePage) so far, and how many there
  // are in all (0 for kBeforePlacing).
  int done = 0;
  int total = 0;
};

// Bytes of one page read between two yields inside it: an 8 GB file put among the film pages,
// or one that never ends, stops within a few milliseconds of a request.
inline constexpr size_t kBytesBetweenYields = 4 * 1024 * 1024;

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

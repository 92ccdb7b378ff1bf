#include "cli/run_progress.h"

#include <string>

namespace orvandex {

YieldFn FilmPageProgress(LinePrinter& printer, Clock& clock) {
  if (!printer.shows_progress()) return nullptr;
  return [&printer, &clock, start = clock.Now(), late = false](const YieldPoint& point) mutable {
    if (point.stage != YieldPoint::Stage::kFilmPage) return true;
    if (point.done % kProgressStep != 0 && point.done != point.total) return true;
    // Once the run is late the clock is read no more: it only decides when the lines begin.
    late = late || clock.Now() - start > kProgressDelay;
    if (late) {
      printer.ShowProgress("Reading film pages: " + std::to_string(point.done) + "/" +
                           std::to_string(point.total));
    }
    return true;
  };
}

}  // namespace orvandex

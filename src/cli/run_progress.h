// The progress of a command line run on the terminal: how many film pages it has read, on the
// line that rewrites itself (LinePrinter). A run that ends within kProgressDelay shows none, and
// prints only its summary, as when standard error is no terminal. Made at the start of a run and
// called on the thread that runs it.
#pragma once

#include <chrono>

#include "catalog/yield.h"
#include "cli/line_printer.h"
#include "platform/clock.h"

namespace orvandex {

// How long a run goes before it shows its progress.
inline constexpr std::chrono::seconds kProgressDelay{1};
// Film pages read between two progress lines.
inline constexpr int kProgressStep = 256;

// The yield that shows "Reading film pages: DONE/TOTAL" at every kProgressStep-th film page read
// and at the last, from the first of them that comes once the run has lasted more than
// kProgressDelay on `clock`, counted from this call. It never stops the run. nullptr when
// `printer` shows no progress (standard error is no terminal). `printer` and `clock` must
// outlive it.
YieldFn FilmPageProgress(LinePrinter& printer, Clock& clock);

}  // namespace orvandex

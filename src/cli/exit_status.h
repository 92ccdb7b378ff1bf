// How a command of the command line ends: its exit status, and the line on standard error that
// tells a failure or a stop. Shared by orvandex-cli and by the test program that runs
// "Make Indexes" as it does.
#pragma once

#include <functional>

#include "catalog/yield.h"
#include "cli/line_printer.h"

namespace orvandex {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 3;  // check --strict

// What a writing run had done when it was stopped, as its line tells: the pages of an interrupted
// placing that it put in place before its own work.
struct RunBeforeStop {
  int finished_pages = 0;
};

// A yield that notes in `before_stop` what the run tells once it has taken the site
// (YieldPoint::Stage::kSiteTaken), and then calls `inner` (when set).
YieldFn NotingRunBeforeStop(RunBeforeStop& before_stop, YieldFn inner);

// Runs `command`, which returns its exit status, and returns that status. When `command` throws
// an exception (an Error, or a failed write of the output), prints "orvandex-cli: <what>" and
// returns kExitFailure; when it stopped at a request to stop (RunCancelled), prints what it
// kept (the site as it was, or the finished placing of an interrupted run that `before_stop`
// counts, and nothing of its own) and returns the status of the first request (interrupt.h).
int ExitStatusOf(LinePrinter& printer, const std::function<int()>& command,
                 const RunBeforeStop& before_stop = RunBeforeStop());

// The exit status of a writing command that has run to its end: 0, or, when a request to stop
// came while its pages were being put in place (the placing was finished first), the status of
// the first request, with the line that says that the site holds the pages of this run.
int StatusAfterPlacing(LinePrinter& printer);

}  // namespace orvandex

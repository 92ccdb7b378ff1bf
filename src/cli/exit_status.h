// How a command of the command line ends: its exit status, and the line on standard error that
// tells a failure or a stop. Shared by orvandex-cli and by the test program that runs
// "Make Indexes" as it does.
#pragma once

#include <functional>

#include "cli/line_printer.h"

namespace orvandex {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr int kExitFindings = 3;  // check --strict

// Runs `command`, which returns its exit status, and returns that status. When `command` throws
// an exception (an Error, or a failed write of the output), prints "orvandex-cli: <what>" and
// returns kExitFailure; when it stopped at a request to stop (RunCancelled), prints that the site
// is left as it was and returns the status of the first request (interrupt.h).
int ExitStatusOf(LinePrinter& printer, const std::function<int()>& command);

// The exit status of a writing command that has run to its end: 0, or, when a request to stop
// came while its pages were being put in place (the placing was finished first), the status of
// the first request, with the line that says that the site holds the pages of this run.
int StatusAfterPlacing(LinePrinter& printer);

}  // namespace orvandex

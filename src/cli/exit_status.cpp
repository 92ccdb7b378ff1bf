/*
 * Turns the outcome of a command into an exit status and, on a failure or a stop, one line on
 * standard error. The wrapped yield stores a page count in the caller's RunBeforeStop while the
 * command runs, and ExitStatusOf reads it only after RunCancelled, so both need the same object.
 * StatusAfterPlacing serves a command that reached its end.
 */
#include "cli/exit_status.h"

#include <exception>
#include <string>

#include "platform/interrupt.h"

namespace orvandex {

namespace {

// The line of a run that a request stopped before its own placing.
std::string StopLine(const RunBeforeStop& before_stop) {
  const int pages = before_stop.finished_pages;
  if (pages == 0) {
    return "orvandex-cli: stopped before any page was replaced: the site is left as it was\n";
  }
  return "orvandex-cli: stopped after finishing the placing of an interrupted run (" +
         std::to_string(pages) + (pages == 1 ? " page" : " pages") +
         " put in place); no page of this run was replaced\n";
}

}  // namespace

// The returned yield keeps a reference to `before_stop`, which must outlive it.
YieldFn NotingRunBeforeStop(RunBeforeStop& before_stop, YieldFn inner) {
  return [&before_stop, inner = std::move(inner)](const YieldPoint& point) {
    // Noted before `inner` runs, so the count is kept even when `inner` throws at this very point.
    if (point.stage == YieldPoint::Stage::kSiteTaken) before_stop.finished_pages = point.done;
    return !inner || inner(point);
  };
}

int ExitStatusOf(LinePrinter& printer, const std::function<int()>& command,
                 const RunBeforeStop& before_stop) {
  try {
    return command();
  } catch (const RunCancelled&) {
    printer.PrintError(StopLine(before_stop));
    return InterruptStatus();
  } catch (const std::exception& e) {
    printer.PrintError(std::string("orvandex-cli: ") + e.what() + "\n");
    return kExitFailure;
  }
}

int StatusAfterPlacing(LinePrinter& printer) {
  const int status = InterruptStatus();
  if (status != 0) {
    printer.PrintError(
        "orvandex-cli: stopped after the placing, which had begun: the site holds the pages of "
        "this run\n");
  }
  return status;
}

}  // namespace orvandex

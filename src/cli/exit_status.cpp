#include "cli/exit_status.h"

#include <exception>
#include <string>

#include "catalog/yield.h"
#include "platform/interrupt.h"

namespace orvandex {

int ExitStatusOf(LinePrinter& printer, const std::function<int()>& command) {
  try {
    return command();
  } catch (const RunCancelled&) {
    printer.PrintError(
        "orvandex-cli: stopped before any page was replaced: the site is left as it was\n");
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

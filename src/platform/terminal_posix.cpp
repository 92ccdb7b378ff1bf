/*
 * isatty yields 1 only for a terminal, so errors count as none.
 */
#include "platform/terminal.h"

#include <unistd.h>

namespace orvandex {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace orvandex

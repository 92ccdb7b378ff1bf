#include <unistd.h>

#include "platform/terminal.h"

namespace orvandex {

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace orvandex

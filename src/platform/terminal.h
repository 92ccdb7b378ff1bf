// Whether the program's standard error goes to a terminal, so the command line shows progress
// there only for a person watching, never into a log.
#pragma once

namespace orvandex {

bool StandardErrorIsTerminal();

}  // namespace orvandex

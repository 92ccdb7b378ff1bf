/*
 * GetConsoleMode fails on a redirected handle, which yields false; mode goes unused.
 */
#include "platform/terminal.h"

#include "platform/windows_api.h"

namespace orvandex {

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace orvandex

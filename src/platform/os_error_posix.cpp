#include "platform/os_error.h"

#include <string.h>

namespace orvandex {

namespace {

// strerror_r comes in two forms: the XSI one fills the buffer and returns 0, the GNU one returns
// the text (which may or may not be the buffer).
[[maybe_unused]] const char* ReasonOf(int result, const char* buffer) {
  return result == 0 ? buffer : "unknown error";
}
[[maybe_unused]] const char* ReasonOf(const char* result, const char*) { return result; }

}  // namespace

std::string OsErrorText(int code) {
  char buffer[256] = {};
  return ReasonOf(strerror_r(code, buffer, sizeof buffer), buffer);
}

// POSIX systems lock no file against other programs' opens: no error passes by itself.
bool IsMomentaryOsError(int) { return false; }

}  // namespace orvandex

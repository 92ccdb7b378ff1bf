// OsError: the Error for a failed call into the operating system, "<path>: <system's reason>",
// made in this one place for every platform file.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

namespace orvandex {

// The system's text for the error number `code` (errno on POSIX).
std::string OsErrorText(int code);

// True iff the error number `code` says that another program holds the file for a moment, so
// that the same call may succeed when tried again.
bool IsMomentaryOsError(int code);

// "<path in UTF-8>: <OsErrorText(code)>", momentary where IsMomentaryOsError(code).
Error OsError(std::u16string_view path, int code);

}  // namespace orvandex

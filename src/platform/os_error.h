// OsError: the Error for a failed call into the operating system, "<path>: <system's reason>",
// made in this one place for every platform file.
#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"

namespace orvandex {

// The system's text for the error number `code` (errno on POSIX).
std::string OsErrorText(int code);

// "<path in UTF-8>: <OsErrorText(code)>".
Error OsError(std::u16string_view path, int code);

}  // namespace orvandex

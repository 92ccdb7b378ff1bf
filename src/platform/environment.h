// The program's environment variables as text: on Windows read in UTF-16 and given in UTF-8, so
// that a value outside the ANSI code page (a Cyrillic password) comes through whole.
#pragma once

#include <optional>
#include <string>

namespace orvandex {

// The value of the variable `name` in UTF-8 (on POSIX its bytes as they are); nullopt when it is
// not set. A variable set to the empty text gives an empty value.
std::optional<std::string> EnvironmentVariable(const std::string& name);

}  // namespace orvandex

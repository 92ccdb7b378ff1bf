// Which locale's collation the user has chosen, read from the operating system's settings.
#pragma once

#include <string>

namespace orvandex {

// The ICU locale name for collation ("ru_RU", "de_DE"), or "" for the root collation (also for
// a C or POSIX locale).
std::string CollationLocaleName();

}  // namespace orvandex

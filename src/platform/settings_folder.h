// The user's own settings folder for this program: "$XDG_CONFIG_HOME/orvandex/" (or
// "~/.config/orvandex/") on Linux, "%APPDATA%\Orvandex\" on Windows.
#pragma once

#include <string>

namespace orvandex {

// The folder's path, ending in a separator, made (with the folders above it) when missing.
// Throws Error when there is no home to put it in or it cannot be made.
std::u16string UserSettingsFolder();

}  // namespace orvandex

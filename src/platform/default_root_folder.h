// The root folder that the window's root folder box shows when the program starts: the site
// folder "Dorvetta" in the user's home folder, with the platform's final separator.
#pragma once

#include <string>

namespace orvandex {

std::u16string DefaultRootFolder();

}  // namespace orvandex

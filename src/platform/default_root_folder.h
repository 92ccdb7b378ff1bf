// The root folder that the window's root folder box shows when the program starts: the site
// folder "Dorvetta" in the user's home folder, with the platform's final separator.
#pragma once

#include <string>
#include <string_view>

namespace orvandex {

// The site's folder in the home folder.
inline constexpr std::u16string_view kDefaultSiteFolderName = u"Dorvetta";

std::u16string DefaultRootFolder();

}  // namespace orvandex

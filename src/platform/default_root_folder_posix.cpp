#include "platform/default_root_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/codec.h"

namespace orvandex {
namespace {

// $HOME, else the home folder of the user's account entry, else the file system root.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = getpwuid(getuid());
      entry != nullptr && entry->pw_dir != nullptr && *entry->pw_dir != '\0') {
    return entry->pw_dir;
  }
  return "/";
}

}  // namespace

std::u16string DefaultRootFolder() {
  std::string folder = HomeFolder();
  if (folder.back() != '/') folder += '/';
  return Utf16(folder) + std::u16string(kDefaultSiteFolderName) + u'/';
}

}  // namespace orvandex

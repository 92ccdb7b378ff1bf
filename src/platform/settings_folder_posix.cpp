#include "platform/settings_folder.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/error.h"
#include "platform/native_path_posix.h"
#include "platform/os_error.h"

namespace orvandex {

namespace {

// The folder of this program under the user's configuration folder.
constexpr char kProgramFolder[] = "orvandex/";

// The folders made here hold what only the user may read (XDG base directories: 0700).
constexpr mode_t kFolderMode = 0700;

// $XDG_CONFIG_HOME where it is an absolute path (a relative one is to be ignored), else
// ~/.config; with a final "/". Throws Error when there is no home.
std::string ConfigurationFolder() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
    std::string folder = config;
    if (folder.back() != '/') folder += '/';
    return folder;
  }
  std::string home;
  if (const char* value = std::getenv("HOME"); value != nullptr && value[0] == '/') {
    home = value;
  } else if (const passwd* entry = getpwuid(getuid());
             entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
    home = entry->pw_dir;
  } else {
    throw Error("no home folder to keep the settings in: neither XDG_CONFIG_HOME nor HOME is set");
  }
  if (home.back() != '/') home += '/';
  return home + ".config/";
}

// Makes the folder `path` (ending in "/") and every missing folder above it; a folder that is
// there already is left as it is.
void MakeFolders(const std::string& path) {
  for (size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (::mkdir(folder.c_str(), kFolderMode) == 0) continue;
    const int error = errno;
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) throw OsError(FromNativeBytes(folder), error);
    if (!S_ISDIR(st.st_mode)) throw OsError(FromNativeBytes(folder), ENOTDIR);
  }
}

}  // namespace

std::u16string UserSettingsFolder() {
  const std::string folder = ConfigurationFolder() + kProgramFolder;
  MakeFolders(folder);
  return FromNativeBytes(folder);
}

}  // namespace orvandex

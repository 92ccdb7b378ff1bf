#include "platform/settings_folder.h"

#include "platform/error.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/windows_api.h"
// After windows.h, which they need.
#include <knownfolders.h>
#include <shlobj.h>

namespace orvandex {

namespace {

// The folder of this program under the user's roaming application data.
constexpr char16_t kProgramFolder[] = u"Orvandex\\";

// The user's roaming application data folder ("%APPDATA%"), made when missing, with a final
// "\". Throws Error when the system has none for the user.
std::u16string RoamingAppData() {
  wchar_t* path = nullptr;
  const HRESULT result =
      SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path);
  std::u16string folder;
  if (SUCCEEDED(result) && path != nullptr) folder = FromWide(path);
  CoTaskMemFree(path);
  if (folder.empty()) {
    throw Error("no application data folder to keep the settings in: " +
                OsErrorText(static_cast<int>(result)));
  }
  if (folder.back() != u'\\') folder += u'\\';
  return folder;
}

}  // namespace

std::u16string UserSettingsFolder() {
  const std::u16string folder = RoamingAppData() + kProgramFolder;
  if (!CreateDirectoryW(WidePath(folder).c_str(), nullptr)) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(WidePath(folder).c_str());
    if (error != ERROR_ALREADY_EXISTS) throw OsError(folder, static_cast<int>(error));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      throw OsError(folder, ERROR_DIRECTORY);
    }
  }
  return folder;
}

}  // namespace orvandex

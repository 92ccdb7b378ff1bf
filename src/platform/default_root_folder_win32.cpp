/*
 * Builds the default root folder from the user's profile variable, read into a buffer that grows
 * until the value fits.
 */
#include "platform/default_root_folder.h"

#include <vector>

#include "platform/native_path_win32.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

// %USERPROFILE%, else the root of drive C.
std::u16string HomeFolder() {
  std::vector<wchar_t> buffer(MAX_PATH + 1);
  for (;;) {
    const DWORD n =
        GetEnvironmentVariableW(L"USERPROFILE", buffer.data(), static_cast<DWORD>(buffer.size()));
    // A variable set to the empty text also gives 0, so the result is never empty and back() below
    // is valid.
    if (n == 0) return u"C:\\";
    if (n < buffer.size()) return FromWide(std::wstring_view(buffer.data(), n));
    buffer.resize(n + 1);
  }
}

}  // namespace

std::u16string DefaultRootFolder() {
  std::u16string folder = HomeFolder();
  if (folder.back() != u'\\') folder += u'\\';
  return folder + std::u16string(kDefaultSiteFolderName) + u'\\';
}

}  // namespace orvandex

// The user's settings folder on Windows: the program's own folder in the roaming application
// data that %APPDATA% names, made when missing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/native_path_win32.h"
#include "platform/settings_folder.h"
#include "platform/windows_api.h"

namespace orvandex {
namespace {

// The folder that %APPDATA% names, with a final "\".
std::u16string AppDataVariable() {
  std::vector<wchar_t> buffer(32768);
  const DWORD n =
      GetEnvironmentVariableW(L"APPDATA", buffer.data(), static_cast<DWORD>(buffer.size()));
  std::u16string folder = FromWide(std::wstring_view(buffer.data(), n));
  if (!folder.empty() && folder.back() != u'\\') folder += u'\\';
  return folder;
}

TEST(SettingsFolderWin32Test, FolderIsTheProgramsOwnInTheRoamingApplicationData) {
  const std::u16string appdata = AppDataVariable();
  if (appdata.empty()) GTEST_SKIP() << "APPDATA is not set";
  const std::u16string folder = UserSettingsFolder();
  EXPECT_EQ(folder, appdata + u"Orvandex\\");
  const DWORD attributes = GetFileAttributesW(WidePath(folder).c_str());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // Asked again, the same folder, which is there already.
  EXPECT_EQ(UserSettingsFolder(), folder);
}

}  // namespace
}  // namespace orvandex

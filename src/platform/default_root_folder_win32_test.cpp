/*
 * Runs DefaultRootFolder under several values of USERPROFILE and then restores the old one, since
 * the variable belongs to the whole process and later tests would see the change.
 */
#include <gtest/gtest.h>

#include "platform/default_root_folder.h"
#include "platform/windows_api.h"

namespace orvandex {
namespace {

TEST(DefaultRootFolderWin32Test, IsTheSiteFolderInTheUserProfile) {
  wchar_t old[32768];
  const DWORD had = GetEnvironmentVariableW(L"USERPROFILE", old, 32768);
  struct Case {
    const wchar_t* profile;
    std::u16string expected;
  };
  const Case cases[] = {
      {L"C:\\Users\\Olga", u"C:\\Users\\Olga\\Dorvetta\\"},
      {L"D:\\Профили\\Ольга\\", u"D:\\Профили\\Ольга\\Dorvetta\\"},
      {nullptr, u"C:\\Dorvetta\\"},
  };
  for (const Case& c : cases) {
    // A null profile removes the variable, which leads to the drive C case.
    SetEnvironmentVariableW(L"USERPROFILE", c.profile);
    EXPECT_EQ(DefaultRootFolder(), c.expected);
  }
  SetEnvironmentVariableW(L"USERPROFILE", had > 0 ? old : nullptr);
}

}  // namespace
}  // namespace orvandex

// A password that Windows' own tools put into Credential Manager (its window, cmdkey), which keep
// a generic credential's password in UTF-16, is read as the password that was typed there.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/credential_store.h"
#include "platform/windows_api.h"
// After windows.h, which it needs.
#include <wincred.h>

namespace orvandex {
namespace {

TEST(CredentialStoreWin32Test, PasswordKeptByWindowsToolsInUtf16IsRead) {
  const std::string host =
      "ftpes://orvandex-test-" + std::to_string(std::random_device()()) + ".invalid:21";
  std::wstring target = L"Orvandex:" + std::wstring(host.begin(), host.end()) + L" author";
  std::wstring user = L"author";
  std::u16string typed = u"пароль x";
  CREDENTIALW credential = {};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.UserName = user.data();
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  credential.CredentialBlobSize = static_cast<DWORD>(typed.size() * sizeof(char16_t));
  credential.CredentialBlob = reinterpret_cast<BYTE*>(typed.data());
  ASSERT_TRUE(CredWriteW(&credential, 0)) << GetLastError();
  EXPECT_EQ(ReadStoredPassword(host, "author"), "пароль x");
  ForgetPassword(host, "author");
  EXPECT_EQ(ReadStoredPassword(host, "author"), std::nullopt);
}

}  // namespace
}  // namespace orvandex

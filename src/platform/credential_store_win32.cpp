#include "platform/credential_store.h"

#include <cstring>

#include "platform/codec.h"
#include "platform/error.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/windows_api.h"
// After windows.h, which it needs.
#include <wincred.h>

namespace orvandex {

namespace {

// The name under which Credential Manager keeps the password of `user` at `host`.
std::wstring TargetName(const std::string& host, const std::string& user) {
  return Wide(Utf16("Orvandex:" + host + " " + user));
}

}  // namespace

std::optional<std::string> ReadStoredPassword(const std::string& host, const std::string& user) {
  CREDENTIALW* credential = nullptr;
  if (!CredReadW(TargetName(host, user).c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
    return std::nullopt;
  }
  // Windows' own tools (the Credential Manager's window, cmdkey) keep a generic password as
  // UTF-16; a blob of an odd size can only be bytes as they were given.
  const char* blob = reinterpret_cast<const char*>(credential->CredentialBlob);
  const size_t size = credential->CredentialBlobSize;
  std::string password;
  if (size % 2 == 0) {
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), blob, size);
    password = Utf8(wide);
  } else {
    password.assign(blob, size);
  }
  SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
  CredFree(credential);
  return password;
}

void StorePassword(const std::string& host, const std::string& user, const std::string& password) {
  std::wstring target = TargetName(host, user);
  std::wstring user_name = Wide(Utf16(user));
  CREDENTIALW credential = {};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.UserName = user_name.data();
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  // The password is kept in UTF-16, as Windows' own tools keep a generic credential's.
  std::u16string wide = Utf16(password);
  credential.CredentialBlobSize = static_cast<DWORD>(wide.size() * sizeof(char16_t));
  credential.CredentialBlob = reinterpret_cast<BYTE*>(wide.data());
  const bool written = CredWriteW(&credential, 0);
  SecureZeroMemory(wide.data(), wide.size() * sizeof(char16_t));
  if (!written) {
    throw Error(host + ": the password cannot be kept in the Credential Manager: " +
                OsErrorText(static_cast<int>(GetLastError())));
  }
}

void ForgetPassword(const std::string& host, const std::string& user) noexcept {
  try {
    CredDeleteW(TargetName(host, user).c_str(), CRED_TYPE_GENERIC, 0);
  } catch (...) {
    // A name that cannot even be made has nothing stored under it.
  }
}

}  // namespace orvandex

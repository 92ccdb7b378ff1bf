#include "platform/credential_store.h"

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
  std::string password(reinterpret_cast<const char*>(credential->CredentialBlob),
                       credential->CredentialBlobSize);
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
  // The password is kept as its UTF-8 bytes.
  credential.CredentialBlobSize = static_cast<DWORD>(password.size());
  credential.CredentialBlob = reinterpret_cast<BYTE*>(const_cast<char*>(password.data()));
  if (!CredWriteW(&credential, 0)) {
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

#include "platform/os_error.h"

#include "platform/codec.h"
#include "platform/native_path_win32.h"
#include "platform/windows_api.h"

namespace orvandex {

std::string OsErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0 || text == nullptr) return "system error " + std::to_string(code);
  std::wstring reason(text, n);
  LocalFree(text);
  // The system's texts end with a line end.
  while (!reason.empty() &&
         (reason.back() == L'\r' || reason.back() == L'\n' || reason.back() == L' ')) {
    reason.pop_back();
  }
  return Utf8(FromWide(reason));
}

// A file that another program (the search indexer, an antivirus, a sync client, a browser) has
// opened without sharing, has locked a region of, has mapped into its memory, or has removed while
// it still holds it open (LastFileError tells that from a denied access). Each passes when the
// program lets the file go. A plain denied access does not: it is what a read-only file, a folder
// where a file goes or a file without the user's rights answers, and trying again changes nothing.
bool IsMomentaryOsError(int code) {
  return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
         code == ERROR_USER_MAPPED_FILE || code == ERROR_DELETE_PENDING;
}

}  // namespace orvandex

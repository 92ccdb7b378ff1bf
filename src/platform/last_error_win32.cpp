#include "platform/last_error_win32.h"

#include "platform/windows_api.h"

namespace orvandex {

namespace {

// The file system's own status of a file whose removal is pending (ntstatus.h).
constexpr LONG kStatusDeletePending = static_cast<LONG>(0xC0000056);

using LastStatusFn = LONG(WINAPI*)();

// ntdll's RtlGetLastNtStatus: the status behind the thread's last error; the import library of
// the compiler does not declare it, so it is looked up once.
LastStatusFn LastStatusCall() {
  static const LastStatusFn call = [] {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr ? nullptr
                            : reinterpret_cast<LastStatusFn>(reinterpret_cast<void*>(
                                  GetProcAddress(ntdll, "RtlGetLastNtStatus")));
  }();
  return call;
}

}  // namespace

int LastFileError() {
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED) {
    const LastStatusFn last_status = LastStatusCall();
    if (last_status != nullptr && last_status() == kStatusDeletePending) {
      return ERROR_DELETE_PENDING;
    }
  }
  return static_cast<int>(error);
}

}  // namespace orvandex

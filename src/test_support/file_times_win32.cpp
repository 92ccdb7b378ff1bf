/*
 * Sets and reads a file's modification time through a short-lived handle, converting between
 * nanoseconds since 1970 and the 100 ns ticks since 1601 of a FILETIME. Each handle is opened with
 * just the attribute access its call needs.
 */
#include "test_support/file_times.h"

#include <gtest/gtest.h>

#include "platform/windows_api.h"

namespace orvandex::test_support {

namespace {

// FILETIME counts 100 ns from 1601-01-01.
constexpr int64_t kFrom1601To1970 = 116444736000000000;

// Sharing everything lets the open succeed beside other handles that allow it, and the backup flag
// is what lets CreateFileW open a folder too.
HANDLE OpenAttributes(const std::filesystem::path& path, DWORD access) {
  return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

void SetModifiedTime(const std::filesystem::path& path, int64_t ns) {
  const HANDLE file = OpenAttributes(path, FILE_WRITE_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << path << ": CreateFileW: " << GetLastError();
    return;
  }
  // The division drops what is finer than a tick: 250 ns becomes 2 ticks after 1970 and reads back
  // as 200 ns.
  const uint64_t ticks = static_cast<uint64_t>(ns / 100 + kFrom1601To1970);
  FILETIME time;
  time.dwLowDateTime = static_cast<DWORD>(ticks);
  time.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  // The null pointers leave the creation and access times unchanged.
  if (!SetFileTime(file, nullptr, nullptr, &time)) {
    ADD_FAILURE() << path << ": SetFileTime: " << GetLastError();
  }
  CloseHandle(file);
}

int64_t ModifiedTime(const std::filesystem::path& path) {
  const HANDLE file = OpenAttributes(path, FILE_READ_ATTRIBUTES);
  if (file == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << path << ": CreateFileW: " << GetLastError();
    return 0;
  }
  FILETIME time{};
  if (!GetFileTime(file, nullptr, nullptr, &time)) {
    ADD_FAILURE() << path << ": GetFileTime: " << GetLastError();
  }
  CloseHandle(file);
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (static_cast<int64_t>(ticks) - kFrom1601To1970) * 100;
}

}  // namespace orvandex::test_support

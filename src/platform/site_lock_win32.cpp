#include "platform/site_lock.h"

#include "platform/file_kind_win32.h"
#include "platform/last_error_win32.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/read_only_file_win32.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

// A lock file that is being removed (the run that held it is just ending) cannot be opened or
// kept for a moment; a few tries get past that.
constexpr int kAttempts = 8;
constexpr DWORD kPauseMilliseconds = 5;

// The lock is one byte far beyond the end of the file: a locked region cannot be read on
// Windows, and the file itself stays readable so.
constexpr DWORD kLockByteLow = 0xFFFFFFFE;
constexpr DWORD kLockByteHigh = 0x7FFFFFFF;

class WindowsSiteLock : public SiteLock {
 public:
  WindowsSiteLock(HANDLE handle, std::wstring remove_at_end)
      : handle_(handle), remove_at_end_(std::move(remove_at_end)) {}
  ~WindowsSiteLock() override {
    // The file goes when the last handle on it closes; a program that reads it meanwhile
    // without letting it be removed keeps it, and the next run takes it over.
    if (!remove_at_end_.empty()) DeleteFileW(remove_at_end_.c_str());
    CloseHandle(handle_);  // drops the lock
  }
  WindowsSiteLock(const WindowsSiteLock&) = delete;
  WindowsSiteLock& operator=(const WindowsSiteLock&) = delete;

 private:
  HANDLE handle_;
  std::wstring remove_at_end_;  // the path of a lock file this run made, or nothing
};

// The lock file is opened as the entry itself (a link or a junction is never followed, as it
// could lead out of the site), and so that a folder opens too and can be told by its handle.
constexpr DWORD kOpenEntryItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

// Throws NotALockFile when the entry of `handle` is no ordinary file, closing the handle.
void RequireOrdinaryFile(HANDLE handle, const std::u16string& lock_path) {
  const std::optional<FileKind> kind = FileKindOfHandle(handle);
  if (kind == FileKind::kOrdinaryFile) return;
  const int error = static_cast<int>(GetLastError());
  CloseHandle(handle);
  if (!kind) throw OsError(lock_path, error);
  throw NotALockFile(lock_path, *kind);
}

// True iff the file of `handle` is to be removed: a run that held it has ended.
bool BeingRemoved(HANDLE handle) {
  FILE_STANDARD_INFO info = {};
  return GetFileInformationByHandleEx(handle, FileStandardInfo, &info, sizeof info) &&
         info.DeletePending;
}

}  // namespace

// The lock is LockFileEx on one byte of the file, which the system drops when the process dies. A
// writing run removes the file at its end while it holds the lock; another run that took the
// lock of that file meanwhile sees it being removed and tries again on a new one. A lock file
// that was made read-only (a site copied from a CD) is made writable, so that it can be opened
// for writing and removed at the end.
SiteLock::Attempt LockSiteFile(const std::u16string& lock_path, SiteLock::Mode mode) {
  const std::wstring path = WidePath(lock_path);
  const bool create = mode == SiteLock::Mode::kCreate;
  if (create) ClearReadOnly(path);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) Sleep(kPauseMilliseconds);
    const HANDLE handle = CreateFileW(
        path.c_str(), create ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        create ? OPEN_ALWAYS : OPEN_EXISTING,
        (create ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL) | kOpenEntryItself, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const int error = LastFileError();
      // No lock file, or no root folder either (which the run itself then reports).
      if (!create && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)) return {};
      // A folder that may not be written is refused for what it is, not tried again.
      if (error == ERROR_ACCESS_DENIED) {
        const std::optional<FileKind> kind = FileKindAt(lock_path, kOpenEntryItself);
        if (kind && *kind != FileKind::kOrdinaryFile) throw NotALockFile(lock_path, *kind);
      }
      const bool being_removed = error == ERROR_DELETE_PENDING || error == ERROR_ACCESS_DENIED;
      if (being_removed && attempt + 1 < kAttempts) continue;
      if (!create && being_removed) return {};
      throw OsError(lock_path, error);
    }
    RequireOrdinaryFile(handle, lock_path);
    OVERLAPPED lock_byte = {};
    lock_byte.Offset = kLockByteLow;
    lock_byte.OffsetHigh = kLockByteHigh;
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &lock_byte)) {
      const DWORD error = GetLastError();
      CloseHandle(handle);
      if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return {nullptr, true};
      throw OsError(lock_path, static_cast<int>(error));
    }
    if (!BeingRemoved(handle)) {
      return {std::make_unique<WindowsSiteLock>(handle, create ? path : std::wstring()), false};
    }
    CloseHandle(handle);
    if (!create) return {};
  }
  return {nullptr, true};
}

}  // namespace orvandex

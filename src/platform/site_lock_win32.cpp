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

// The lock is two bytes far beyond the end of the file: a locked region cannot be read on
// Windows, and the file itself stays readable so. A writing run takes the run byte exclusively
// without waiting, so that a second run is refused at once, and then the seen byte, which it
// holds as long. Windows can only test a lock by taking it: a check takes the seen byte shared
// and lets it go at once, and is refused it while a run holds it. A run that meets a check's
// moment on the seen byte waits that moment, so a check never refuses a run; a check that holds
// it far longer (its process stopped in a debugger) only leaves the run unseen.
constexpr DWORD kLockBytesHigh = 0x7FFFFFFF;
constexpr DWORD kRunByteLow = 0xFFFFFFFE;
constexpr DWORD kSeenByteLow = 0xFFFFFFFD;
constexpr ULONGLONG kSeenBytePatienceMilliseconds = 500;

class WindowsSiteLock : public SiteLock {
 public:
  WindowsSiteLock(HANDLE handle, std::wstring path) : handle_(handle), path_(std::move(path)) {}
  ~WindowsSiteLock() override {
    // The file goes when the last handle on it closes; a program that reads it meanwhile
    // without letting it be removed keeps it, and the next run takes it over.
    DeleteFileW(path_.c_str());
    CloseHandle(handle_);  // drops the lock
  }
  WindowsSiteLock(const WindowsSiteLock&) = delete;
  WindowsSiteLock& operator=(const WindowsSiteLock&) = delete;

 private:
  HANDLE handle_;
  std::wstring path_;  // the lock file's, removed at the end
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

// Locks the byte at `low` of the file of `handle`, exclusively or shared, without waiting.
bool LockByte(HANDLE handle, DWORD low, bool exclusive) {
  OVERLAPPED byte = {};
  byte.Offset = low;
  byte.OffsetHigh = kLockBytesHigh;
  const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
  return LockFileEx(handle, flags, 0, 1, 0, &byte);
}

void UnlockByte(HANDLE handle, DWORD low) {
  OVERLAPPED byte = {};
  byte.Offset = low;
  byte.OffsetHigh = kLockBytesHigh;
  UnlockFileEx(handle, 0, 1, 0, &byte);
}

// True iff the failed lock call before it was refused because another handle holds the byte.
bool RefusedForAnotherHolder() {
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
}

// Takes the seen byte of a run that holds the run byte: only checks take it besides, each for a
// moment, so the run waits those moments out, within its patience.
void TakeSeenByte(HANDLE handle) {
  const ULONGLONG start = GetTickCount64();
  while (!LockByte(handle, kSeenByteLow, true) && RefusedForAnotherHolder() &&
         GetTickCount64() - start < kSeenBytePatienceMilliseconds) {
    Sleep(1);
  }
}

// Opens the lock file at `path`: made where it is missing for a writing run, only where it exists
// for a check. INVALID_HANDLE_VALUE when the open fails (LastFileError says why).
HANDLE OpenLockFile(const std::wstring& path, bool create) {
  return CreateFileW(path.c_str(), create ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     create ? OPEN_ALWAYS : OPEN_EXISTING,
                     (create ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL) | kOpenEntryItself,
                     nullptr);
}

// Throws NotALockFile when access to the lock file was denied because it is a folder that may
// not be written.
void RequireNoFolderWhenDenied(const std::u16string& lock_path, int error) {
  if (error != ERROR_ACCESS_DENIED) return;
  const std::optional<FileKind> kind = FileKindAt(lock_path, kOpenEntryItself);
  if (kind && *kind != FileKind::kOrdinaryFile) throw NotALockFile(lock_path, *kind);
}

// Whether a writing run holds the lock at `path`. The file is opened only for reading, sharing
// everything (so that a writing run opens, locks and removes it meanwhile as ever), and never
// made; a lock file being removed belongs to a run that is just ending.
SiteLock::Attempt LookAtLock(const std::u16string& lock_path, const std::wstring& path) {
  const HANDLE handle = OpenLockFile(path, false);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = LastFileError();
    // No lock file, or no root folder either (which the run itself then reports).
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return {};
    RequireNoFolderWhenDenied(lock_path, error);
    // A file being removed is refused; where the system tells only that access is denied, that
    // is taken for the same, as a writing run takes it.
    if (error == ERROR_DELETE_PENDING || error == ERROR_ACCESS_DENIED) return {nullptr, true};
    throw OsError(lock_path, error);
  }
  RequireOrdinaryFile(handle, lock_path);
  bool held = BeingRemoved(handle);
  if (!held) {
    if (LockByte(handle, kSeenByteLow, false)) {
      UnlockByte(handle, kSeenByteLow);
    } else {
      held = RefusedForAnotherHolder();
      if (!held) {
        const int error = static_cast<int>(GetLastError());
        CloseHandle(handle);
        throw OsError(lock_path, error);
      }
    }
  }
  CloseHandle(handle);
  return {nullptr, held};
}

}  // namespace

// The lock is LockFileEx on bytes of the file, which the system drops when the process dies. A
// writing run removes the file at its end while it holds the lock; another run that took the
// lock of that file meanwhile sees it being removed and tries again on a new one. A lock file
// that was made read-only (a site copied from a CD) is made writable, so that it can be opened
// for writing and removed at the end.
SiteLock::Attempt LockSiteFile(const std::u16string& lock_path, SiteLock::Mode mode) {
  const std::wstring path = WidePath(lock_path);
  if (mode == SiteLock::Mode::kLook) return LookAtLock(lock_path, path);
  ClearReadOnly(path);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) Sleep(kPauseMilliseconds);
    const HANDLE handle = OpenLockFile(path, true);
    if (handle == INVALID_HANDLE_VALUE) {
      const int error = LastFileError();
      // A folder that may not be written is refused for what it is, not tried again.
      RequireNoFolderWhenDenied(lock_path, error);
      const bool being_removed = error == ERROR_DELETE_PENDING || error == ERROR_ACCESS_DENIED;
      if (being_removed && attempt + 1 < kAttempts) continue;
      throw OsError(lock_path, error);
    }
    RequireOrdinaryFile(handle, lock_path);
    if (!LockByte(handle, kRunByteLow, true)) {
      const bool refused = RefusedForAnotherHolder();
      const DWORD error = GetLastError();
      CloseHandle(handle);
      if (refused) return {nullptr, true};
      throw OsError(lock_path, static_cast<int>(error));
    }
    TakeSeenByte(handle);
    if (!BeingRemoved(handle)) return {std::make_unique<WindowsSiteLock>(handle, path), false};
    CloseHandle(handle);
  }
  return {nullptr, true};
}

}  // namespace orvandex

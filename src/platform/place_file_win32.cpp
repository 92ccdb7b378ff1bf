#include "platform/place_file_win32.h"

#include "platform/codec.h"
#include "platform/last_error_win32.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/read_only_file_win32.h"

namespace orvandex {

namespace {

using Placed = FileSystem::Placed;

bool IsThere(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A rename that is in the file system's journal when it returns.
bool Move(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// The error of the replace call, 0 when it succeeded.
int Replace(ReplaceCall replace, const std::wstring& to, const std::wstring& from,
            const std::wstring& backup) {
  if (replace(to.c_str(), from.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
              nullptr)) {
    return 0;
  }
  return LastFileError();
}

// The replace call answers a file that another program holds open with the rename that it could
// not make. Where that is so, the program's hold is the cause to report: it passes.
int CauseOf(int error, const std::wstring& to, const std::wstring& from) {
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  for (const std::wstring* path : {&to, &from}) {
    const HANDLE handle =
        CreateFileW(path->c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      continue;
    }
    const int open_error = LastFileError();
    if (IsMomentaryOsError(open_error)) return open_error;
  }
  return error;
}

// The replace call failed after it had moved the old file to `backup`, and the target's name is
// empty: the new file is moved into it, as the call would have done. When that fails too, the
// old file is put back with the `attributes` it had (ClearReadOnly), and the site is as it was.
Placed FinishHalfReplace(const std::wstring& from, const std::wstring& to,
                         const std::wstring& backup, DWORD attributes, const std::u16string& target,
                         const std::u16string& backup_name) {
  if (Move(from, to)) return IsThere(backup) ? Placed::kKeptAside : Placed::kReplaced;
  const int error = LastFileError();
  if (!IsThere(backup)) throw OsError(target, error);
  if (Move(backup, to)) {
    RestoreAttributes(to, attributes);
    throw OsError(target, error);
  }
  throw Error(Utf8(target) + ": " + OsErrorText(error) + "; the old file is kept as " +
              Utf8(backup_name));
}

}  // namespace

Placed PlaceFile(const std::u16string& from_path, const std::u16string& to_path,
                 const std::u16string& backup_path, ReplaceCall replace) {
  const std::wstring from = WidePath(from_path);
  const std::wstring to = WidePath(to_path);
  const std::wstring backup = WidePath(backup_path);
  int error = Replace(replace, to, from, backup);
  DWORD read_only = 0;
  if (error == ERROR_ACCESS_DENIED && (read_only = ClearReadOnly(to)) != 0) {
    error = Replace(replace, to, from, backup);
  }
  if (error == 0) return Placed::kKeptAside;
  if (error == ERROR_FILE_NOT_FOUND) {
    // No old file (or no new one, which the move reports).
    if (!Move(from, to)) throw OsError(to_path, LastFileError());
    return Placed::kNew;
  }
  if ((error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) &&
      !IsThere(to)) {
    return FinishHalfReplace(from, to, backup, read_only, to_path, backup_path);
  }
  RestoreAttributes(to, read_only);
  throw OsError(to_path, CauseOf(error, to, from));
}

}  // namespace orvandex

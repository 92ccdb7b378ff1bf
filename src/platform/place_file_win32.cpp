#include "platform/place_file_win32.h"

#include <cstddef>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/codec.h"
#include "platform/last_error_win32.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/read_only_file_win32.h"

namespace orvandex {

namespace {

using Placed = FileSystem::Placed;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// FileRenameInfoEx of FILE_INFO_BY_HANDLE_CLASS (Windows 10 1607 and later): mingw-w64's
// minwinbase.h declares it only for an _WIN32_WINNT above any that it takes, so its value in the
// Windows SDK, 22, is named here. FILE_RENAME_INFO with its Flags and the FILE_RENAME_FLAG_*
// values come from winbase.h.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// The paths of one placing: native ones for the calls, and the target as the caller named it.
struct Paths {
  std::wstring from;
  std::wstring to;
  std::wstring backup;
  const std::u16string& target;
  const std::u16string& backup_name;
};

// A file open for the system's calls, closed when the object goes or earlier.
class OpenFile {
 public:
  explicit OpenFile(HANDLE handle) : handle_(handle) {}
  ~OpenFile() { Close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  void Close() {
    if (is_open()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// Opens the entry itself for renaming, sharing everything, so that readers keep their way in.
HANDLE OpenToRename(const std::wstring& path) {
  return CreateFileW(path.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// What a system or a file system answers that cannot rename with POSIX semantics: network shares
// that lack it, Windows before 10 1607, Wine 8.
bool IsUnsupported(int error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
         error == ERROR_INVALID_FUNCTION;
}

// The error of making `backup` a second name of the file `to`, 0 when it is made.
int Link(const PlaceCalls& calls, const std::wstring& backup, const std::wstring& to) {
  return calls.link(backup.c_str(), to.c_str(), nullptr) ? 0 : LastFileError();
}

// Renames the open file `file` to `to`, replacing the file of that name in one step even while
// readers hold it open (POSIX semantics): they go on reading the old file, and whoever opens the
// name afterwards gets the new one. Returns the error, 0 when renamed.
int RenameOver(const PlaceCalls& calls, HANDLE file, const std::wstring& to) {
  const size_t name_bytes = to.size() * sizeof(wchar_t);
  const size_t size = offsetof(FILE_RENAME_INFO, FileName) + name_bytes + sizeof(wchar_t);
  std::vector<ULONGLONG> buffer((size + sizeof(ULONGLONG) - 1) / sizeof(ULONGLONG));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->Flags = FILE_RENAME_FLAG_POSIX_SEMANTICS | FILE_RENAME_FLAG_REPLACE_IF_EXISTS;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  std::memcpy(info->FileName, to.c_str(), name_bytes + sizeof(wchar_t));
  return calls.set_information(file, kFileRenameInfoEx, info, static_cast<DWORD>(size))
             ? 0
             : LastFileError();
}

// Removes the name `backup`, a second name of the old file or an old copy. The read-only
// attribute, which both names of a file share, is cleared for the removal and the target keeps
// its own. Returns the error, 0 when the name is gone.
int RemoveSecondName(const std::wstring& backup, const std::wstring& to) {
  if (DeleteFileW(backup.c_str())) return 0;
  int error = LastFileError();
  if (error == ERROR_FILE_NOT_FOUND) return 0;
  if (error != ERROR_ACCESS_DENIED) return error;
  const DWORD target = GetFileAttributesW(to.c_str());
  if (ClearReadOnly(backup) == 0) return error;
  error = DeleteFileW(backup.c_str()) ? 0 : LastFileError();
  if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_READONLY) != 0) {
    RestoreAttributes(to, target);
  }
  return error;
}

// The replace call and the rename answer a file that another program holds open with the rename
// that they could not make. Where that is so, the program's hold is the cause to report: it
// passes.
int CauseOf(int error, const std::wstring& to, const std::wstring& from) {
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

// The error that stops the rename of another file over `to`, 0 when there is none: no such file,
// a folder, or another program that holds it without letting it be renamed over, which passes.
// Seen before the second name is made, which such a hold would keep from being removed again.
int WhyNotRenameOver(const std::wstring& to) {
  OpenFile file(OpenToRename(to));
  return file.is_open() ? 0 : LastFileError();
}

// Makes the backup name a second name (a hard link) of the old file `to`; one that a placing
// stopped before its rename left there is removed first. Returns the error, 0 when it is made;
// *read_only holds the attributes to give back to `to` (ClearReadOnly) if the placing fails.
int MakeSecondName(const PlaceCalls& calls, const Paths& paths, DWORD* read_only) {
  int error = Link(calls, paths.backup, paths.to);
  if (error == ERROR_ALREADY_EXISTS) {
    error = RemoveSecondName(paths.backup, paths.to);
    if (error == 0) error = Link(calls, paths.backup, paths.to);
  }
  if (error == ERROR_ACCESS_DENIED && (*read_only = ClearReadOnly(paths.to)) != 0) {
    error = Link(calls, paths.backup, paths.to);
  }
  return error;
}

// The old file keeps the target's name until the new one takes it: it gets the backup name as a
// second name, then the new file is renamed over the target. Returns kKeptAside; or nothing, with
// nothing changed, where the system or the file system cannot do so or there are not two files to
// do it with: the replace call then puts the file in place, or tells why not.
std::optional<Placed> PlaceByRename(const Paths& paths, const PlaceCalls& calls) {
  int error = WhyNotRenameOver(paths.to);
  OpenFile new_file(error == 0 ? OpenToRename(paths.from) : INVALID_HANDLE_VALUE);
  if (error == 0 && !new_file.is_open()) error = LastFileError();
  DWORD read_only = 0;
  if (error == 0) error = MakeSecondName(calls, paths, &read_only);
  if (error != 0) {
    RestoreAttributes(paths.to, read_only);
    if (IsMomentaryOsError(error)) throw OsError(paths.target, error);
    return std::nullopt;  // no old file, no new one, a folder, no second names: the replace call
  }
  error = RenameOver(calls, new_file.get(), paths.to);
  if (error == ERROR_ACCESS_DENIED && read_only == 0 &&
      (read_only = ClearReadOnly(paths.to)) != 0) {
    error = RenameOver(calls, new_file.get(), paths.to);
  }
  if (error == 0) return Placed::kKeptAside;
  new_file.Close();
  const int removal = RemoveSecondName(paths.backup, paths.to);
  RestoreAttributes(paths.to, read_only);
  if (removal != 0) throw OsError(paths.target, removal);
  if (IsUnsupported(error)) return std::nullopt;
  throw OsError(paths.target, CauseOf(error, paths.to, paths.from));
}

bool IsThere(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A rename that is in the file system's journal when it returns.
bool Move(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// The error of the replace call, 0 when it succeeded.
int Replace(const PlaceCalls& calls, const Paths& paths) {
  if (calls.replace(paths.to.c_str(), paths.from.c_str(), paths.backup.c_str(),
                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    return 0;
  }
  return LastFileError();
}

// The replace call failed after it had moved the old file to the backup name, and the target's
// name is empty: the new file is moved into it, as the call would have done. When that fails too,
// the old file is put back with the `attributes` it had (ClearReadOnly), and the site is as it
// was.
Placed FinishHalfReplace(const Paths& paths, DWORD attributes) {
  if (Move(paths.from, paths.to)) {
    return IsThere(paths.backup) ? Placed::kKeptAside : Placed::kReplaced;
  }
  const int error = LastFileError();
  if (!IsThere(paths.backup)) throw OsError(paths.target, error);
  if (Move(paths.backup, paths.to)) {
    RestoreAttributes(paths.to, attributes);
    throw OsError(paths.target, error);
  }
  throw Error(Utf8(paths.target) + ": " + OsErrorText(error) + "; the old file is kept as " +
              Utf8(paths.backup_name));
}

// ReplaceFileW moves the old file to the backup name and then the new file to the target's, so
// that the name is empty between the two; where it fails between them, FinishHalfReplace mends it.
Placed PlaceByReplace(const Paths& paths, const PlaceCalls& calls) {
  int error = Replace(calls, paths);
  DWORD read_only = 0;
  if (error == ERROR_ACCESS_DENIED && (read_only = ClearReadOnly(paths.to)) != 0) {
    error = Replace(calls, paths);
  }
  if (error == 0) return Placed::kKeptAside;
  if (error == ERROR_FILE_NOT_FOUND) {
    // No old file (or no new one, which the move reports).
    if (!Move(paths.from, paths.to)) throw OsError(paths.target, LastFileError());
    return Placed::kNew;
  }
  if ((error == ERROR_UNABLE_TO_MOVE_REPLACEMENT || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) &&
      !IsThere(paths.to)) {
    return FinishHalfReplace(paths, read_only);
  }
  RestoreAttributes(paths.to, read_only);
  throw OsError(paths.target, CauseOf(error, paths.to, paths.from));
}

}  // namespace

Placed PlaceFile(const std::u16string& from, const std::u16string& to, const std::u16string& backup,
                 const PlaceCalls& calls) {
  const Paths paths{WidePath(from), WidePath(to), WidePath(backup), to, backup};
  if (const std::optional<Placed> placed = PlaceByRename(paths, calls)) return *placed;
  return PlaceByReplace(paths, calls);
}

}  // namespace orvandex

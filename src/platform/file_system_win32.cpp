#include "platform/file_system.h"

#include "platform/codec.h"
#include "platform/entry_in_the_way.h"
#include "platform/file_compare.h"
#include "platform/file_kind_win32.h"
#include "platform/folder_order.h"
#include "platform/last_error_win32.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/place_file_win32.h"
#include "platform/read_only_file_win32.h"
#include "platform/windows_api.h"

namespace orvandex {

namespace {

// Bytes are handed to the system in pieces of this size.
constexpr DWORD kIoChunk = 64 * 1024;

// Files are opened so that other programs may read, write, rename and remove them meanwhile, as
// on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Closes a handle when it goes out of scope.
struct HandleCloser {
  HANDLE handle;
  ~HandleCloser() { CloseHandle(handle); }
};

// Opens `path` for reading; with `flags` FILE_FLAG_BACKUP_SEMANTICS a folder opens too.
HANDLE OpenToRead(const std::u16string& path, DWORD flags = 0) {
  return CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN | flags, nullptr);
}

class WindowsReadableFile : public ReadableFile {
 public:
  WindowsReadableFile(HANDLE handle, std::u16string path)
      : handle_(handle), path_(std::move(path)) {}
  ~WindowsReadableFile() override { CloseHandle(handle_); }
  WindowsReadableFile(const WindowsReadableFile&) = delete;
  WindowsReadableFile& operator=(const WindowsReadableFile&) = delete;

  size_t Read(char* buffer, size_t size) override {
    DWORD got = 0;
    const DWORD wanted = size < kIoChunk ? static_cast<DWORD>(size) : kIoChunk;
    if (!ReadFile(handle_, buffer, wanted, &got, nullptr)) throw OsError(path_, LastFileError());
    return got;
  }

 private:
  HANDLE handle_;
  std::u16string path_;
};

// A temporary file being written; failures name the target it will replace.
class WindowsWritableFile : public WritableFile {
 public:
  WindowsWritableFile(HANDLE handle, std::u16string target)
      : handle_(handle), target_(std::move(target)) {}
  // A file that is dropped without Close() is closed as it is.
  ~WindowsWritableFile() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  WindowsWritableFile(const WindowsWritableFile&) = delete;
  WindowsWritableFile& operator=(const WindowsWritableFile&) = delete;

  void Append(std::string_view bytes) override {
    ThrowIfUnusable();
    while (!bytes.empty()) {
      const DWORD piece = bytes.size() < kIoChunk ? static_cast<DWORD>(bytes.size()) : kIoChunk;
      DWORD written = 0;
      if (!WriteFile(handle_, bytes.data(), piece, &written, nullptr)) Fail(LastFileError());
      bytes.remove_prefix(written);
    }
  }

  void Sync() override {
    ThrowIfUnusable();
    if (!FlushFileBuffers(handle_)) Fail(LastFileError());
  }

  void Close() override {
    ThrowIfUnusable();
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    if (!CloseHandle(handle)) Fail(LastFileError());
  }

 private:
  // A failure stays: every later Append or Close reports it again.
  [[noreturn]] void Fail(int error) {
    error_ = error;
    throw OsError(target_, error);
  }

  void ThrowIfUnusable() {
    if (error_ != 0) throw OsError(target_, error_);
    if (handle_ == INVALID_HANDLE_VALUE)
      throw Error(Utf8(target_) + ": the file is already closed");
  }

  HANDLE handle_;
  std::u16string target_;
  int error_ = 0;
};

// Calls on_entry(data) for every entry of `folder` that `pattern` matches. Returns the error of
// a listing that cannot start, 0 otherwise; a folder without such entries lists nothing.
template <typename OnEntry>
int ForEachEntry(const std::u16string& folder, std::wstring_view pattern, OnEntry&& on_entry) {
  WIN32_FIND_DATAW data;
  const std::wstring query = WidePath(folder) + std::wstring(pattern);
  HANDLE find = FindFirstFileExW(query.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const int error = LastFileError();
    return error == ERROR_FILE_NOT_FOUND ? 0 : error;
  }
  do {
    on_entry(data);
  } while (FindNextFileW(find, &data));
  const int error = LastFileError();
  FindClose(find);
  return error == ERROR_NO_MORE_FILES ? 0 : error;
}

// Throws the error of the call that has just failed on `path` where it is momentary.
void ThrowIfMomentary(const std::u16string& path) {
  const int error = LastFileError();
  if (IsMomentaryOsError(error)) throw OsError(path, error);
}

// Removes the file `path`, a read-only one too. Returns the error, 0 when it is gone.
int Delete(const std::u16string& path) {
  const std::wstring native = WidePath(path);
  if (DeleteFileW(native.c_str())) return 0;
  int error = LastFileError();
  if (error != ERROR_ACCESS_DENIED) return error;
  const DWORD read_only = ClearReadOnly(native);
  if (read_only == 0) return error;
  if (DeleteFileW(native.c_str())) return 0;
  error = LastFileError();
  RestoreAttributes(native, read_only);
  return error;
}

// The folders of one PinFolders call, held open until this goes.
class WindowsFolderPins : public FolderPins {
 public:
  ~WindowsFolderPins() override {
    for (HANDLE handle : handles_) CloseHandle(handle);
  }
  void Keep(HANDLE handle) { handles_.push_back(handle); }

 private:
  std::vector<HANDLE> handles_;
};

// `folder` without its final separator, which would lead through a link or junction there; a
// drive's root keeps it.
std::u16string EntryOfFolder(const std::u16string& folder) {
  std::u16string entry = folder;
  if (entry.size() > 3 && (entry.back() == u'\\' || entry.back() == u'/') &&
      entry[entry.size() - 2] != u':') {
    entry.pop_back();
  }
  return entry;
}

// Opens the folder `path` itself, a link or junction there too, and holds it so that no other
// program renames or removes it meanwhile; null for one that is missing or no folder, which
// stays for the caller to name.
HANDLE PinFolder(const std::u16string& path) {
  const HANDLE handle =
      CreateFileW(WidePath(EntryOfFolder(path)).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int error = LastFileError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return nullptr;
    throw OsError(path, error);
  }
  const std::optional<FileKind> kind = FileKindOfHandle(handle);
  if (kind == FileKind::kFolder) return handle;
  const int error = LastFileError();
  CloseHandle(handle);
  if (kind == FileKind::kSymbolicLink) {
    throw EntryInTheWay(path, FileKind::kSymbolicLink, FileKind::kFolder);
  }
  if (!kind) throw OsError(path, error);
  return nullptr;
}

// Windows refuses to replace a folder; Wine's ReplaceFileW puts it aside as it would a file. A
// folder found under the backup name is put back, and the new file under its own name again:
// a folder put aside would be hidden under a temporary name with all its files.
void RequireNoFolderPutAside(const std::u16string& from, const std::u16string& to,
                             const std::u16string& backup) {
  const std::optional<FileKind> kind =
      FileKindAt(backup, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
  if (kind != FileKind::kFolder) return;
  if (!MoveFileExW(WidePath(to).c_str(), WidePath(from).c_str(), 0) ||
      !MoveFileExW(WidePath(backup).c_str(), WidePath(to).c_str(), 0)) {
    const int error = LastFileError();
    throw Error(Utf8(to) + ": " + FileKindText(*kind) + " stood there and now stands under " +
                Utf8(backup) + " (" + OsErrorText(error) + ")");
  }
  throw EntryInTheWay(to, FileKind::kFolder, FileKind::kOrdinaryFile);
}

class WindowsFileSystem : public FileSystem {
 public:
  bool FolderExists(const std::u16string& path) override {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  // A file that another program holds, or one that it removes while it still has it open,
  // takes its name as any other.
  bool Exists(const std::u16string& path) override {
    if (GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const int error = LastFileError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return false;
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_DELETE_PENDING) return true;
    throw OsError(path, error);  // a name too long, a folder on the way that may not be searched
  }

  // The listing's attribute mask 0 takes ordinary files, read-only and archived ones among
  // them; folders, hidden files and system files are the other kinds.
  std::vector<Entry> ListEntries(const std::u16string& folder) override {
    std::vector<Entry> entries;
    const int error = ForEachEntry(folder, L"*", [&](const WIN32_FIND_DATAW& data) {
      const std::wstring_view name = data.cFileName;
      if (name == L"." || name == L"..") return;
      const DWORD attributes = data.dwFileAttributes;
      EntryKind kind = EntryKind::kOrdinaryFile;
      if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
        kind = EntryKind::kHidden;
      } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        kind = EntryKind::kFolder;
      }
      entries.push_back({FromWide(name), kind});
    });
    if (error != 0) throw OsError(folder, error);
    SortInFolderOrder(entries);
    return entries;
  }

  // A folder does not open for reading; it is named for what it is.
  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override {
    const HANDLE handle = OpenToRead(path);
    if (handle == INVALID_HANDLE_VALUE) {
      const int error = LastFileError();
      if (error == ERROR_ACCESS_DENIED) {
        const std::optional<FileKind> kind = FileKindAt(path, FILE_FLAG_BACKUP_SEMANTICS);
        if (kind && *kind != FileKind::kOrdinaryFile) {
          throw Error(Utf8(path) + ": " + FileKindText(*kind) + ", not an ordinary file");
        }
      }
      throw OsError(path, error);
    }
    return std::make_unique<WindowsReadableFile>(handle, path);
  }

  // A folder (or a link or junction that leads to one) is told apart on the opened entry:
  // putting a file in its place would hide the folder under another name. A file that another
  // program holds for a moment is not taken as changed: that failure is thrown, so that the
  // comparison is tried again.
  Holding Holds(const std::u16string& path, std::string_view bytes, std::string* kind) override {
    const HANDLE handle = OpenToRead(path, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
      const int error = LastFileError();
      if (IsMomentaryOsError(error)) throw OsError(path, error);
      if (error != ERROR_ACCESS_DENIED) return Holding::kOtherBytes;
      // A folder whose files may not be listed opens only to read its attributes.
      const std::optional<FileKind> what = FileKindAt(path, FILE_FLAG_BACKUP_SEMANTICS);
      if (!what || *what == FileKind::kOrdinaryFile) return Holding::kOtherBytes;
      if (kind != nullptr) *kind = FileKindText(*what);
      return Holding::kNoOrdinaryFile;
    }
    HandleCloser closer{handle};
    const std::optional<FileKind> what = FileKindOfHandle(handle);
    if (!what) return Holding::kOtherBytes;
    if (*what != FileKind::kOrdinaryFile) {
      if (kind != nullptr) *kind = FileKindText(*what);
      return Holding::kNoOrdinaryFile;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size) || static_cast<uint64_t>(size.QuadPart) != bytes.size()) {
      return Holding::kOtherBytes;
    }
    const FileComparison comparison = CompareWithFile(bytes, [&](char* buffer, size_t size) {
      DWORD got = 0;
      const DWORD wanted = size < kIoChunk ? static_cast<DWORD>(size) : kIoChunk;
      return ReadFile(handle, buffer, wanted, &got, nullptr) ? static_cast<long long>(got) : -1LL;
    });
    if (comparison == FileComparison::kUnreadable) ThrowIfMomentary(path);
    return comparison == FileComparison::kSame ? Holding::kExactly : Holding::kOtherBytes;
  }

  std::unique_ptr<WritableFile> CreateNew(const std::u16string& path,
                                          const std::u16string& target) override {
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return std::make_unique<WindowsWritableFile>(handle, target);
    const int error = LastFileError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return nullptr;
    throw OsError(target, error);
  }

  // ReplaceFileW puts the new file in place and keeps the old one under a backup name beside
  // it, so that a run that fails while placing its files can put every old file back. It
  // refuses a folder in the target's place (as access denied), which is named as what it is.
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& backup, std::u16string* old_file) override {
    Placed placed = Placed::kNew;
    try {
      placed = PlaceFile(from, to, backup);
    } catch (const Error&) {
      const std::optional<FileKind> kind =
          FileKindAt(to, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT);
      if (kind == FileKind::kFolder) {
        throw EntryInTheWay(to, FileKind::kFolder, FileKind::kOrdinaryFile);
      }
      throw;
    }
    if (placed == Placed::kKeptAside) {
      RequireNoFolderPutAside(from, to, backup);
      *old_file = backup;
    }
    return placed;
  }

  void TryRemove(const std::u16string& path) noexcept override {
    try {
      Delete(path);
    } catch (...) {
      // Only clean-up: a path that cannot even be made is left alone.
    }
  }

  void Remove(const std::u16string& path) override {
    const int error = Delete(path);
    if (error != 0 && error != ERROR_FILE_NOT_FOUND) throw OsError(path, error);
  }

  // The names that MoveFileExW and ReplaceFileW write are in the file system's own journal.
  void SyncFolder(const std::u16string&) override {}

  SiteLock::Attempt TryLock(const std::u16string& lock_path, SiteLock::Mode mode) override {
    return LockSiteFile(lock_path, mode);
  }

  // A reparse point (a link or a junction) is no ordinary file of the folder's own.
  std::vector<std::u16string> ListFilesNamed(const std::u16string& folder,
                                             std::u16string_view prefix,
                                             std::u16string_view suffix) override {
    std::vector<std::u16string> names;
    const std::wstring pattern = std::wstring(prefix.begin(), prefix.end()) + L"*" +
                                 std::wstring(suffix.begin(), suffix.end());
    const int error = ForEachEntry(folder, pattern, [&](const WIN32_FIND_DATAW& data) {
      std::u16string name = FromWide(data.cFileName);
      // The system's pattern also matches short 8.3 names: the long name is checked again.
      if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
              0 &&
          name.starts_with(prefix) && name.ends_with(suffix)) {
        names.push_back(std::move(name));
      }
    });
    if (error != 0 && error != ERROR_PATH_NOT_FOUND) throw OsError(folder, error);
    return names;
  }

  std::unique_ptr<FolderPins> PinFolders(const std::u16string& root,
                                         const std::vector<std::u16string>& sub_folders) override {
    auto pins = std::make_unique<WindowsFolderPins>();
    const HANDLE root_handle = PinFolder(root);
    if (root_handle == nullptr) throw OsError(root, ERROR_PATH_NOT_FOUND);
    pins->Keep(root_handle);
    for (const std::u16string& sub_folder : sub_folders) {
      if (const HANDLE handle = PinFolder(root + sub_folder)) pins->Keep(handle);
    }
    return pins;
  }
};

}  // namespace

FileSystem& FileSystem::Default() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace orvandex

#include "platform/file_system.h"

#include "platform/codec.h"
#include "platform/file_compare.h"
#include "platform/folder_order.h"
#include "platform/last_error_win32.h"
#include "platform/native_path_win32.h"
#include "platform/os_error.h"
#include "platform/place_file_win32.h"
#include "platform/read_only_file_win32.h"
#include "platform/temp_file_name.h"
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

HANDLE OpenToRead(const std::u16string& path) {
  return CreateFileW(WidePath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                     FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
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

// The folder part of `path`, up to and including its last separator ("" for a bare name).
std::u16string FolderOf(const std::u16string& path) {
  const size_t separator = path.find_last_of(u"\\/");
  return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator + 1);
}

std::u16string NewTempName() { return NewTempFileName(GetCurrentProcessId()); }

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

class WindowsFileSystem : public FileSystem {
 public:
  bool FolderExists(const std::u16string& path) override {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  bool Exists(const std::u16string& path) override {
    return GetFileAttributesW(WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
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

  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override {
    const HANDLE handle = OpenToRead(path);
    if (handle == INVALID_HANDLE_VALUE) throw OsError(path, LastFileError());
    return std::make_unique<WindowsReadableFile>(handle, path);
  }

  // A file that another program holds for a moment is not taken as changed: that failure is
  // thrown, so that the comparison is tried again.
  bool HoldsExactly(const std::u16string& path, std::string_view bytes) override {
    const HANDLE handle = OpenToRead(path);
    if (handle == INVALID_HANDLE_VALUE) {
      ThrowIfMomentary(path);
      return false;
    }
    HandleCloser closer{handle};
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size) || static_cast<uint64_t>(size.QuadPart) != bytes.size()) {
      return false;
    }
    const FileComparison comparison = CompareWithFile(bytes, [&](char* buffer, size_t size) {
      DWORD got = 0;
      const DWORD wanted = size < kIoChunk ? static_cast<DWORD>(size) : kIoChunk;
      return ReadFile(handle, buffer, wanted, &got, nullptr) ? static_cast<long long>(got) : -1LL;
    });
    if (comparison == FileComparison::kUnreadable) ThrowIfMomentary(path);
    return comparison == FileComparison::kSame;
  }

  std::unique_ptr<WritableFile> CreateTempBeside(const std::u16string& target,
                                                 std::u16string* temp_path) override {
    const std::u16string folder = FolderOf(target);
    for (int attempt = 0;; ++attempt) {
      std::u16string temp = folder + NewTempName();
      const HANDLE handle = CreateFileW(WidePath(temp).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        *temp_path = std::move(temp);
        return std::make_unique<WindowsWritableFile>(handle, target);
      }
      const int error = LastFileError();
      if (error == ERROR_FILE_EXISTS && attempt < 100) continue;
      throw OsError(target, error);
    }
  }

  // ReplaceFileW puts the new file in place and keeps the old one under a backup name beside
  // it, so that a run that fails while placing its files can put every old file back.
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& backup, std::u16string* old_file) override {
    const Placed placed = PlaceFile(from, to, backup);
    if (placed == Placed::kSwapped) *old_file = backup;
    return placed;
  }

  void RemoveFile(const std::u16string& path) noexcept override {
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

  void RemoveLeftoverTempFiles(const std::u16string& folder) noexcept override {
    try {
      std::vector<std::u16string> leftovers;
      const std::u16string pattern = TempFileNamePattern();
      const std::wstring wide_pattern(pattern.begin(), pattern.end());
      ForEachEntry(folder, wide_pattern, [&](const WIN32_FIND_DATAW& data) {
        const std::u16string name = FromWide(data.cFileName);
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsTempFileName(name)) {
          leftovers.push_back(name);
        }
      });
      for (const std::u16string& name : leftovers) RemoveFile(folder + name);
    } catch (...) {
      // Only clean-up.
    }
  }
};

}  // namespace

FileSystem& FileSystem::Default() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace orvandex

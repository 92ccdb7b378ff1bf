#include "platform/file_system.h"

#include <cstdint>
#include <cstring>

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

// The kind of a listed entry by its attributes: the listing's attribute mask 0 takes ordinary
// files, read-only and archived ones among them; folders, hidden files and system files are the
// other kinds.
FileSystem::EntryKind KindOfAttributes(DWORD attributes) {
  using Kind = FileSystem::EntryKind;
  if (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) return Kind::kHidden;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::kFolder;
  return Kind::kOrdinaryFile;
}

// A time of the file system (100 ns ticks since 1601-01-01 UTC) in nanoseconds since 1970; 0,
// a time the file system does not keep, stays 0.
int64_t NanosecondsSince1970(int64_t ticks) {
  constexpr int64_t kTicksBefore1970 = 116'444'736'000'000'000;
  constexpr int64_t kNanosecondsPerTick = 100;
  if (ticks == 0) return 0;
  return (ticks - kTicksBefore1970) * kNanosecondsPerTick;
}

int64_t TicksOf(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

// Puts a 128-bit file id into the stamp, its low half first as the system stores it.
void PutFileId(const FILE_ID_128& id, FileStamp* stamp) {
  std::memcpy(&stamp->file_id, id.Identifier, sizeof stamp->file_id);
  std::memcpy(&stamp->file_id_high, id.Identifier + sizeof stamp->file_id,
              sizeof stamp->file_id_high);
}

// Puts the volume and the file id of the opened entry `handle` into *stamp: the 128-bit id and
// the 64-bit volume serial where the system tells them (FileIdInfo), else the 64-bit file index
// and the 32-bit serial. False when it can tell neither.
bool TakeIdentity(HANDLE handle, FileStamp* stamp) {
  FILE_ID_INFO id;
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
    stamp->volume = id.VolumeSerialNumber;
    PutFileId(id.FileId, stamp);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  stamp->volume = info.dwVolumeSerialNumber;
  stamp->file_id = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp->file_id_high = 0;
  return true;
}

// The stamp of the entry `path`, a link followed, opened only to read its attributes and so that
// other programs may go on reading, writing, renaming and removing it. Returns the error, 0 when
// *stamp holds it.
int TakeStamp(const std::u16string& path, FileStamp* stamp) {
  const HANDLE handle = CreateFileW(WidePath(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastFileError();
  HandleCloser closer{handle};
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) ||
      !TakeIdentity(handle, stamp)) {
    return LastFileError();
  }
  stamp->size = static_cast<uint64_t>(standard.EndOfFile.QuadPart);
  stamp->modified_ns = NanosecondsSince1970(basic.LastWriteTime.QuadPart);
  stamp->changed_ns = NanosecondsSince1970(basic.ChangeTime.QuadPart);
  return 0;
}

// True iff the listing's entry of these attributes and reparse tag is a link (a symbolic link, a
// junction), whose own stamp tells nothing of the file it leads to.
bool IsLinkEntry(DWORD attributes, DWORD reparse_tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(reparse_tag);
}

// The entries of one stamped listing, as they come.
struct StampedListing {
  std::vector<FileSystem::StampedEntry> entries;
  // The indexes of the ordinary files that are links, whose stamps are taken on what they lead to.
  std::vector<size_t> links;

  void Add(std::wstring_view name, DWORD attributes, DWORD reparse_tag, const FileStamp& stamp) {
    if (name == L"." || name == L"..") return;
    const FileSystem::EntryKind kind = KindOfAttributes(attributes);
    if (kind != FileSystem::EntryKind::kOrdinaryFile) {
      entries.push_back({{FromWide(name), kind}, {}});
      return;
    }
    if (IsLinkEntry(attributes, reparse_tag)) links.push_back(entries.size());
    entries.push_back({{FromWide(name), kind}, stamp});
  }
};

// A listing reads the folder's entries in pieces of this size.
constexpr DWORD kListingBuffer = 256 * 1024;

// Errors of a directory-information class that the system or the file system does not serve.
bool IsRefusedClass(int error) {
  return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_LEVEL ||
         error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION ||
         error == ERROR_CALL_NOT_IMPLEMENTED;
}

// Calls on_entry(info) for every record of the opened folder `folder` that the class `first`
// (which starts the listing over) and then `next` return. Returns the error of a listing that
// cannot go on, 0 at its end.
template <typename Info, typename OnEntry>
int ForEachRecord(HANDLE folder, FILE_INFO_BY_HANDLE_CLASS first, FILE_INFO_BY_HANDLE_CLASS next,
                  OnEntry&& on_entry) {
  std::vector<uint64_t> buffer(kListingBuffer / sizeof(uint64_t));
  for (FILE_INFO_BY_HANDLE_CLASS info_class = first;; info_class = next) {
    if (!GetFileInformationByHandleEx(folder, info_class, buffer.data(), kListingBuffer)) {
      const int error = LastFileError();
      return error == ERROR_NO_MORE_FILES || error == ERROR_FILE_NOT_FOUND ? 0 : error;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(buffer.data());
    for (size_t offset = 0;;) {
      const Info& info = *reinterpret_cast<const Info*>(bytes + offset);
      on_entry(info);
      if (info.NextEntryOffset == 0) break;
      offset += info.NextEntryOffset;
    }
  }
}

template <typename Info>
std::wstring_view NameOf(const Info& info) {
  return {info.FileName, info.FileNameLength / sizeof(WCHAR)};
}

// The stamp of a file by its record of a folder's listing on `volume`, all but its id, whose
// form depends on the record's class.
template <typename Info>
FileStamp StampOfRecord(const Info& info, uint64_t volume) {
  FileStamp stamp;
  stamp.size = static_cast<uint64_t>(info.EndOfFile.QuadPart);
  stamp.modified_ns = NanosecondsSince1970(info.LastWriteTime.QuadPart);
  stamp.changed_ns = NanosecondsSince1970(info.ChangeTime.QuadPart);
  stamp.volume = volume;
  return stamp;
}

// Lists the opened folder `handle` into *listing with the best class the system serves: the
// 128-bit file ids (FileIdExtdDirectoryInfo, Windows 8 and later, NTFS and ReFS), else the
// 64-bit ones (FileIdBothDirectoryInfo), else FindFirstFileExW, which tells no id and no change
// time. Returns the error of a listing that failed.
int ListStampedInto(HANDLE handle, const std::u16string& folder, uint64_t volume,
                    StampedListing* listing) {
  int error = ForEachRecord<FILE_ID_EXTD_DIR_INFO>(
      handle, FileIdExtdDirectoryRestartInfo, FileIdExtdDirectoryInfo,
      [&](const FILE_ID_EXTD_DIR_INFO& info) {
        FileStamp stamp = StampOfRecord(info, volume);
        PutFileId(info.FileId, &stamp);
        listing->Add(NameOf(info), info.FileAttributes, info.ReparsePointTag, stamp);
      });
  if (!IsRefusedClass(error) || !listing->entries.empty()) return error;
  error = ForEachRecord<FILE_ID_BOTH_DIR_INFO>(
      handle, FileIdBothDirectoryRestartInfo, FileIdBothDirectoryInfo,
      [&](const FILE_ID_BOTH_DIR_INFO& info) {
        FileStamp stamp = StampOfRecord(info, volume);
        stamp.file_id = static_cast<uint64_t>(info.FileId.QuadPart);
        // A reparse point's record holds its tag where the extended attributes' size would be.
        listing->Add(NameOf(info), info.FileAttributes, info.EaSize, stamp);
      });
  if (!IsRefusedClass(error) || !listing->entries.empty()) return error;
  return ForEachEntry(folder, L"*", [&](const WIN32_FIND_DATAW& data) {
    FileStamp stamp;
    stamp.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    stamp.modified_ns = NanosecondsSince1970(TicksOf(data.ftLastWriteTime));
    stamp.volume = volume;
    listing->Add(data.cFileName, data.dwFileAttributes, data.dwReserved0, stamp);
  });
}

// Gives each link of the listing the stamp of the file it leads to; a link that leads nowhere
// now is left out, as a file gone since the listing.
void FollowLinks(const std::u16string& folder, StampedListing& listing) {
  std::vector<char> gone(listing.entries.size(), 0);
  for (const size_t link : listing.links) {
    FileSystem::StampedEntry& stamped = listing.entries[link];
    const std::u16string path = folder + stamped.entry.name;
    const int error = TakeStamp(path, &stamped.stamp);
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      gone[link] = 1;
    } else if (error != 0) {
      throw OsError(path, error);
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    if (gone[i]) continue;
    if (kept != i) listing.entries[kept] = std::move(listing.entries[i]);
    ++kept;
  }
  listing.entries.resize(kept);
}

// True iff `path` (as WidePath makes it) lies on a network share named by its server.
bool IsNetworkPath(const std::wstring& path) {
  constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";
  return path.size() >= kUncPrefix.size() &&
         CompareStringOrdinal(path.data(), static_cast<int>(kUncPrefix.size()), kUncPrefix.data(),
                              static_cast<int>(kUncPrefix.size()), TRUE) == CSTR_EQUAL;
}

// The file systems whose times are kept at 100 ns, with file ids and change times that stay from
// one listing to the next. FAT, FAT32, exFAT and whatever is not named here get the cautious
// traits.
constexpr std::wstring_view kStableFileSystems[] = {L"NTFS", L"ReFS"};

// What the stamps of the volume of `folder` are worth; the cautious traits when it is a network
// share or the system cannot tell.
VolumeTraits TraitsOfVolumeAt(const std::u16string& folder) {
  const std::wstring path = WidePath(folder);
  if (IsNetworkPath(path)) return {};
  std::wstring root(path.size() + 2, L'\0');
  if (!GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size()))) return {};
  if (GetDriveTypeW(root.c_str()) == DRIVE_REMOTE) return {};
  // The file system's name is asked of the folder itself, not of the volume's root, which would
  // open the volume's device (under Wine, a read of the Unix device that it reports on standard
  // error as denied).
  const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  HandleCloser closer{handle};
  wchar_t name[MAX_PATH + 1] = {};
  if (!GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, name,
                                     MAX_PATH + 1)) {
    return {};
  }
  for (const std::wstring_view stable : kStableFileSystems) {
    if (name == stable) return {std::chrono::nanoseconds(100), true};
  }
  return {};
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

  std::vector<Entry> ListEntries(const std::u16string& folder) override {
    std::vector<Entry> entries;
    const int error = ForEachEntry(folder, L"*", [&](const WIN32_FIND_DATAW& data) {
      const std::wstring_view name = data.cFileName;
      if (name == L"." || name == L"..") return;
      entries.push_back({FromWide(name), KindOfAttributes(data.dwFileAttributes)});
    });
    if (error != 0) throw OsError(folder, error);
    SortInFolderOrder(entries);
    return entries;
  }

  // One enumeration of the opened folder gives every entry with its size, times and id.
  std::vector<StampedEntry> ListStampedEntries(const std::u16string& folder) override {
    const HANDLE handle = CreateFileW(WidePath(EntryOfFolder(folder)).c_str(),
                                      FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw OsError(folder, LastFileError());
    HandleCloser closer{handle};
    FileStamp of_folder;
    if (!TakeIdentity(handle, &of_folder)) throw OsError(folder, LastFileError());
    StampedListing listing;
    const int error = ListStampedInto(handle, folder, of_folder.volume, &listing);
    if (error != 0) throw OsError(folder, error);
    FollowLinks(folder, listing);
    SortInFolderOrder(listing.entries);
    return std::move(listing.entries);
  }

  FileStamp StampOf(const std::u16string& path) override {
    FileStamp stamp;
    const int error = TakeStamp(path, &stamp);
    if (error != 0) throw OsError(path, error);
    return stamp;
  }

  VolumeTraits TraitsOfVolume(const std::u16string& folder) noexcept override {
    try {
      return TraitsOfVolumeAt(folder);
    } catch (...) {
      return {};  // a path that cannot even be made
    }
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

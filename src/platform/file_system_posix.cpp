#include "platform/file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>

#include "platform/codec.h"
#include "platform/eintr_posix.h"
#include "platform/entry_in_the_way.h"
#include "platform/file_compare.h"
#include "platform/file_kind_posix.h"
#include "platform/folder_order.h"
#include "platform/native_path_posix.h"
#include "platform/os_error.h"
#include "platform/parallel.h"
#include "platform/pinned_folders_posix.h"
#include "platform/site_lock_at_posix.h"

namespace orvandex {

namespace {

// The calls on a place (PinnedFolders::Locate); nothing is found in a pinned folder that was
// missing when it was pinned.
bool InMissingFolder(const PosixPlace& at) {
  if (at.folder != kMissingFolder) return false;
  errno = ENOENT;
  return true;
}

int OpenAt(const PosixPlace& at, int flags, mode_t mode = 0) {
  if (InMissingFolder(at)) return -1;
  return RetryOnInterrupt(
      [&] { return ::openat(at.folder, at.name.c_str(), flags | O_CLOEXEC, mode); });
}

int StatAt(const PosixPlace& at, struct stat* st, int flags) {
  if (InMissingFolder(at)) return -1;
  return ::fstatat(at.folder, at.name.c_str(), st, flags);
}

int UnlinkAt(const PosixPlace& at) {
  if (InMissingFolder(at)) return -1;
  return ::unlinkat(at.folder, at.name.c_str(), 0);
}

// renameat2() with a flag where the system has it (Linux); elsewhere it fails with ENOSYS and
// the caller falls back to a plain rename.
enum class RenameFlag { kExchange, kNoReplace, kNone };

int RenameAt(const PosixPlace& from, const PosixPlace& to, RenameFlag flag) {
  if (InMissingFolder(from) || InMissingFolder(to)) return -1;
  if (flag == RenameFlag::kNone) {
    return ::renameat(from.folder, from.name.c_str(), to.folder, to.name.c_str());
  }
#ifdef __linux__
  const unsigned flags = flag == RenameFlag::kExchange ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  return ::renameat2(from.folder, from.name.c_str(), to.folder, to.name.c_str(), flags);
#else
  errno = ENOSYS;
  return -1;
#endif
}

// Opens a folder's listing; null with errno set when it cannot be listed.
DIR* OpenListing(const PosixPlace& at) {
  const int fd = OpenAt(at, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return dir;
}

// Bytes are handed to the system in chunks of this size.
constexpr size_t kWriteChunk = 64 * 1024;

// Writes all of `size` bytes, or returns the errno of the failure.
int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = RetryOnInterrupt([&] { return ::write(fd, data, size); });
    if (written < 0) return errno;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return 0;
}

// A temporary file being written; failures name the target it will replace.
class PosixWritableFile : public WritableFile {
 public:
  PosixWritableFile(int fd, std::u16string target) : fd_(fd), target_(std::move(target)) {
    buffer_.reserve(kWriteChunk);
  }
  // A file that is dropped without Close() is closed without writing what is still buffered.
  ~PosixWritableFile() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;

  void Append(std::string_view bytes) override {
    ThrowIfUnusable();
    if (buffer_.size() + bytes.size() <= kWriteChunk) {
      buffer_.append(bytes);
      return;
    }
    Flush();
    if (bytes.size() >= kWriteChunk) {
      Check(WriteAll(fd_, bytes.data(), bytes.size()));
    } else {
      buffer_.append(bytes);
    }
  }

  void Sync() override {
    ThrowIfUnusable();
    Flush();
    if (RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0) Check(errno);
  }

  void Close() override {
    ThrowIfUnusable();
    Flush();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) Check(errno);
  }

 private:
  void Flush() {
    if (buffer_.empty()) return;
    const int error = WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
    Check(error);
  }

  // A failure stays: every later Append or Close reports it again.
  void Check(int error) {
    if (error == 0) return;
    error_ = error;
    throw OsError(target_, error);
  }

  void ThrowIfUnusable() {
    if (error_ != 0) throw OsError(target_, error_);
    if (fd_ < 0) throw Error(Utf8(target_) + ": the file is already closed");
  }

  int fd_;
  std::u16string target_;
  std::string buffer_;
  int error_ = 0;
};

// Closes a descriptor when it goes out of scope.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// Closes a listing when it goes out of scope.
struct DirCloser {
  DIR* dir;
  ~DirCloser() { ::closedir(dir); }
};

// Calls on_entry(entry) for every entry of the listing `dir` of `folder`, "." and ".." but;
// throws Error naming the folder when the listing cannot be read on.
template <typename OnEntry>
void ForEachEntry(DIR* dir, const std::u16string& folder, OnEntry&& on_entry) {
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) throw OsError(folder, errno);
      return;
    }
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") on_entry(*entry);
  }
}

// Opens without waiting: a pipe or a device that no writer feeds would block a plain open.
int OpenWithoutWaiting(const PosixPlace& at, int flags) { return OpenAt(at, flags | O_NONBLOCK); }

// The Error for an opened entry that is no ordinary file, which is never read: a read of a pipe
// could wait for ever.
Error NotOrdinaryFile(const std::u16string& path, mode_t mode) {
  if (S_ISDIR(mode)) return OsError(path, EISDIR);
  return Error(Utf8(path) + ": " + EntryKindText(mode) + ", not an ordinary file");
}

// Reads up to `size` bytes, or returns -1 with errno set.
ssize_t ReadSome(int fd, char* buffer, size_t size) {
  return RetryOnInterrupt([&] { return ::read(fd, buffer, size); });
}

// A file being read; failures name its path.
class PosixReadableFile : public ReadableFile {
 public:
  PosixReadableFile(int fd, std::u16string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixReadableFile() override { ::close(fd_); }
  PosixReadableFile(const PosixReadableFile&) = delete;
  PosixReadableFile& operator=(const PosixReadableFile&) = delete;

  size_t Read(char* buffer, size_t size) override {
    const ssize_t got = ReadSome(fd_, buffer, size);
    if (got < 0) throw OsError(path_, errno);
    return static_cast<size_t>(got);
  }

 private:
  int fd_;
  std::u16string path_;
};

// One entry as the listing read it: its name (NUL-ended, in the listing's buffer of names) and
// the type the listing told.
struct ListedName {
  const char* bytes;
  unsigned char type;
};

// The entries of a listing as it read them; the names are kept in one buffer, since a folder of
// film pages has tens of thousands.
class ListedNames {
 public:
  void Add(const dirent& entry) {
    offsets_.push_back(buffer_.size());
    types_.push_back(entry.d_type);
    buffer_.append(entry.d_name).push_back('\0');
  }
  size_t size() const { return offsets_.size(); }
  ListedName operator[](size_t i) const { return {buffer_.data() + offsets_[i], types_[i]}; }

 private:
  std::string buffer_;
  std::vector<size_t> offsets_;
  std::vector<unsigned char> types_;
};

// The kind of a listed entry: a name beginning with "." is hidden; the listing tells most other
// entries' kind itself, and links and unknown kinds are asked about.
FileSystem::EntryKind KindOf(const ListedName& entry, int dir_fd, const std::u16string& folder) {
  using Kind = FileSystem::EntryKind;
  if (entry.bytes[0] == '.') return Kind::kHidden;
  if (entry.type == DT_REG) return Kind::kOrdinaryFile;
  if (entry.type == DT_DIR) return Kind::kFolder;
  if (entry.type != DT_LNK && entry.type != DT_UNKNOWN) return Kind::kOther;
  struct stat st;
  const auto found = [&](int flags) {
    if (::fstatat(dir_fd, entry.bytes, &st, flags) == 0) return true;
    // A broken link, a link loop or a file removed since the listing began: not a file.
    if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR) return false;
    throw OsError(folder + FromNativeBytes(entry.bytes), errno);
  };
  if (!found(AT_SYMLINK_NOFOLLOW)) return Kind::kOther;
  if (S_ISREG(st.st_mode)) return Kind::kOrdinaryFile;
  if (S_ISDIR(st.st_mode)) return Kind::kFolder;
  if (!S_ISLNK(st.st_mode)) return Kind::kOther;
  // A link counts as the ordinary file it leads to; a link to a folder is no folder of the
  // listing's own, but no ordinary file either.
  return found(0) && S_ISREG(st.st_mode) ? Kind::kOrdinaryFile : Kind::kOther;
}

FileStamp StampOfStat(const struct stat& st) {
  constexpr int64_t kNanosecondsPerSecond = 1'000'000'000;
  FileStamp stamp;
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modified_ns =
      static_cast<int64_t>(st.st_mtim.tv_sec) * kNanosecondsPerSecond + st.st_mtim.tv_nsec;
  stamp.changed_ns =
      static_cast<int64_t>(st.st_ctim.tv_sec) * kNanosecondsPerSecond + st.st_ctim.tv_nsec;
  stamp.file_id = static_cast<uint64_t>(st.st_ino);
  stamp.volume = static_cast<uint64_t>(st.st_dev);
  return stamp;
}

// The entries of one folder: their names, kinds and stamps in the order the listing read them,
// and the places of the entries in folder order.
struct FolderListing {
  std::vector<std::u16string> names;
  std::vector<size_t> order;
  std::vector<FileSystem::EntryKind> kinds;
  std::vector<FileStamp> stamps;  // only when stamps were asked for
  std::vector<char> gone;         // files gone between the listing and their stat
};

// The kinds of the listed entries [begin, end) and, where `stamps` is not null, the stamps of
// the ordinary files, links followed. A file gone since the listing is marked gone; one that is
// no ordinary file any more gets the kind it has now and no stamp.
void TellKinds(const ListedNames& listed, size_t begin, size_t end, int dir_fd,
               const std::u16string& folder, FolderListing& listing, bool stamps) {
  using Kind = FileSystem::EntryKind;
  for (size_t i = begin; i < end; ++i) {
    listing.kinds[i] = KindOf(listed[i], dir_fd, folder);
    if (!stamps || listing.kinds[i] != Kind::kOrdinaryFile) continue;
    struct stat st;
    if (::fstatat(dir_fd, listed[i].bytes, &st, 0) != 0) {
      if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
        throw OsError(folder + FromNativeBytes(listed[i].bytes), errno);
      }
      listing.gone[i] = 1;
    } else if (S_ISREG(st.st_mode)) {
      listing.stamps[i] = StampOfStat(st);
    } else {
      listing.kinds[i] = S_ISDIR(st.st_mode) ? Kind::kFolder : Kind::kOther;
    }
  }
}

// The pieces of a listing that go over the run's threads hold at least this many entries: below
// it, handing a piece to another thread costs more than its names or stats.
constexpr size_t kLeastEntriesInPiece = 512;

// Every entry of the opened listing `dir` of `folder` with its kind and, where `stamps`, the
// stamp of each ordinary file. The names are read in one pass; then the names are decoded and
// put in folder order while the kinds and stamps are told, both spread over the run's threads.
FolderListing ListFolder(DIR* dir, const std::u16string& folder, bool stamps) {
  ListedNames listed;
  ForEachEntry(dir, folder, [&](const dirent& entry) { listed.Add(entry); });
  const size_t count = listed.size();
  FolderListing listing;
  listing.names.resize(count);
  listing.kinds.resize(count);
  listing.gone.resize(count, 0);
  if (stamps) listing.stamps.resize(count);
  const std::vector<size_t> pieces = PieceBounds(count, kLeastEntriesInPiece, SIZE_MAX);
  ThreadPool& pool = ThreadsOfRun();
  const int dir_fd = ::dirfd(dir);
  const auto put_in_order = [&] {
    ForEachPiece(pool, pieces, [&](size_t begin, size_t end) {
      for (size_t i = begin; i < end; ++i) listing.names[i] = FromNativeBytes(listed[i].bytes);
    });
    listing.order =
        FolderOrderOf(count, [&](size_t i) -> const std::u16string& { return listing.names[i]; });
  };
  const auto tell_kinds = [&] {
    ForEachPiece(pool, pieces, [&](size_t begin, size_t end) {
      TellKinds(listed, begin, end, dir_fd, folder, listing, stamps);
    });
  };
  RunTogether(pool, put_in_order, tell_kinds);
  return listing;
}

// The types of file system (statfs) whose stamps are kept at full resolution, with file ids and
// change times that stay from one listing to the next. FAT, exFAT, network shares (NFS, SMB,
// FUSE, 9P), overlays and whatever is not named here get the cautious traits.
constexpr unsigned long kStableFileSystems[] = {
    EXT4_SUPER_MAGIC,  // ext2, ext3 and ext4 alike
    XFS_SUPER_MAGIC,  BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC,
};

// After an exchange, what now stands under the staged name is the old entry of the target.
// Where a folder (or a pipe, a device) came there after the last look, the names are exchanged
// back: a folder put aside would be hidden under a temporary name with all its files. A link is
// put aside as a file is (removing it later touches nothing it leads to), and an entry gone from
// the staged name meanwhile hides nothing there.
void RequireNoFolderPutAside(const PosixPlace& source, const PosixPlace& target,
                             const std::u16string& from, const std::u16string& to) {
  struct stat st;
  if (StatAt(source, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return;
  if (RenameAt(source, target, RenameFlag::kExchange) != 0) {
    const int error = errno;
    throw Error(Utf8(to) + ": " + EntryKindText(st.st_mode) + " stood there and now stands under " +
                Utf8(from) + " (" + OsErrorText(error) + ")");
  }
  throw EntryInTheWay(to, FileKindOf(st.st_mode), FileKind::kOrdinaryFile);
}

// Every call finds its path through the pinned folders first, so that a run works in the
// folders that it opened at its start.
class PosixFileSystem : public FileSystem {
 public:
  bool FolderExists(const std::u16string& path) override {
    struct stat st;
    return StatAt(pinned_.Locate(path), &st, 0) == 0 && S_ISDIR(st.st_mode);
  }

  std::vector<Entry> ListEntries(const std::u16string& folder) override {
    DIR* dir = OpenListing(pinned_.Locate(folder));
    if (dir == nullptr) throw OsError(folder, errno);
    DirCloser closer{dir};
    FolderListing listing = ListFolder(dir, folder, false);
    std::vector<Entry> entries;
    entries.reserve(listing.names.size());
    for (const size_t i : listing.order) {
      entries.push_back({std::move(listing.names[i]), listing.kinds[i]});
    }
    return entries;
  }

  // The same listing as ListEntries, with the ordinary files' stats taken over the cores, each
  // relative to the opened folder.
  std::vector<StampedEntry> ListStampedEntries(const std::u16string& folder) override {
    DIR* dir = OpenListing(pinned_.Locate(folder));
    if (dir == nullptr) throw OsError(folder, errno);
    DirCloser closer{dir};
    FolderListing listing = ListFolder(dir, folder, true);
    std::vector<StampedEntry> entries;
    entries.reserve(listing.names.size());
    for (const size_t i : listing.order) {
      if (!listing.gone[i])
        entries.push_back({{std::move(listing.names[i]), listing.kinds[i]}, listing.stamps[i]});
    }
    return entries;
  }

  FileStamp StampOf(const std::u16string& path) override {
    struct stat st;
    if (StatAt(pinned_.Locate(path), &st, 0) != 0) throw OsError(path, errno);
    return StampOfStat(st);
  }

  // The volume is asked on the entry itself, opened only as a place (O_PATH): nothing is read
  // and a pipe does not wait.
  VolumeTraits TraitsOfVolume(const std::u16string& folder) noexcept override {
    try {
      const int fd = OpenAt(pinned_.Locate(folder), O_PATH);
      if (fd < 0) return {};
      FdCloser closer{fd};
      struct statfs volume;
      if (::fstatfs(fd, &volume) != 0) return {};
      for (const unsigned long type : kStableFileSystems) {
        if (static_cast<unsigned long>(volume.f_type) == type) {
          return {std::chrono::nanoseconds(1), true};
        }
      }
    } catch (...) {
      // A path that cannot even be converted: the cautious traits.
    }
    return {};
  }

  bool Exists(const std::u16string& path) override {
    struct stat st;
    if (StatAt(pinned_.Locate(path), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
    if (errno == ENOENT || errno == ENOTDIR) return false;
    throw OsError(path, errno);  // a name too long, a folder that may not be searched
  }

  // The entry's kind is told by the opened file itself, so that an entry replaced after the
  // listing is seen as it is now.
  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override {
    const int fd = OpenWithoutWaiting(pinned_.Locate(path), O_RDONLY);
    if (fd < 0) throw OsError(path, errno);
    FdCloser closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) throw OsError(path, errno);
    if (!S_ISREG(st.st_mode)) throw NotOrdinaryFile(path, st.st_mode);
    closer.fd = -1;
    return std::make_unique<PosixReadableFile>(fd, path);
  }

  // A folder, a pipe or a device is told apart on the opened entry: comparing a pipe could wait
  // for ever, and putting a file in a folder's place would hide the folder under another name.
  Holding Holds(const std::u16string& path, std::string_view bytes, std::string* kind) override {
    const int fd = OpenWithoutWaiting(pinned_.Locate(path), O_RDONLY);
    if (fd < 0) {
      if (errno != EISDIR) return Holding::kOtherBytes;
      if (kind != nullptr) *kind = EntryKindText(S_IFDIR);
      return Holding::kNoOrdinaryFile;
    }
    FdCloser closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) return Holding::kOtherBytes;
    if (!S_ISREG(st.st_mode)) {
      if (kind != nullptr) *kind = EntryKindText(st.st_mode);
      return Holding::kNoOrdinaryFile;
    }
    if (static_cast<uint64_t>(st.st_size) != bytes.size()) return Holding::kOtherBytes;
    const FileComparison comparison = CompareWithFile(
        bytes, [&](char* buffer, size_t size) { return ReadSome(fd, buffer, size); });
    return comparison == FileComparison::kSame ? Holding::kExactly : Holding::kOtherBytes;
  }

  std::unique_ptr<WritableFile> CreateNew(const std::u16string& path,
                                          const std::u16string& target) override {
    const int fd = OpenAt(pinned_.Locate(path), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) return std::make_unique<PosixWritableFile>(fd, target);
    if (errno == EEXIST) return nullptr;
    throw OsError(target, errno);
  }

  // Exchanging the two names keeps the old file under the temporary name, so that a run that
  // fails while placing its files can put every old file back.
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& /*backup*/, std::u16string* old_file) override {
    const PosixPlace source = pinned_.Locate(from);
    const PosixPlace target = pinned_.Locate(to);
    if (RenameAt(source, target, RenameFlag::kExchange) == 0) {
      RequireNoFolderPutAside(source, target, from, to);
      *old_file = from;
      return Placed::kKeptAside;
    }
    const int exchange_error = errno;
    if (exchange_error == ENOENT) {
      // No old file, or no new one: a plain rename that must not replace anything tells which.
      if (RenameAt(source, target, RenameFlag::kNoReplace) == 0) return Placed::kNew;
      if (errno != EINVAL && errno != ENOSYS) throw OsError(to, errno);
    } else if (exchange_error != EINVAL && exchange_error != ENOSYS) {
      throw OsError(to, exchange_error);
    }
    // A file system that knows neither exchange nor no-replace renames; it refuses to put a
    // file in a folder's place by itself.
    struct stat old_target;
    const bool had_old = StatAt(target, &old_target, AT_SYMLINK_NOFOLLOW) == 0;
    if (RenameAt(source, target, RenameFlag::kNone) != 0) {
      if (errno == EISDIR) throw EntryInTheWay(to, FileKind::kFolder, FileKind::kOrdinaryFile);
      throw OsError(to, errno);
    }
    return had_old ? Placed::kReplaced : Placed::kNew;
  }

  void TryRemove(const std::u16string& path) noexcept override {
    try {
      UnlinkAt(pinned_.Locate(path));
    } catch (...) {
      // Only clean-up: a name that cannot even be converted is left alone.
    }
  }

  void Remove(const std::u16string& path) override {
    if (UnlinkAt(pinned_.Locate(path)) != 0 && errno != ENOENT) throw OsError(path, errno);
  }

  void SyncFolder(const std::u16string& folder) override {
    const int fd = OpenWithoutWaiting(pinned_.Locate(folder), O_RDONLY | O_DIRECTORY);
    if (fd < 0) throw OsError(folder, errno);
    FdCloser closer{fd};
    const int result = RetryOnInterrupt([&] { return ::fsync(fd); });
    // Some file systems cannot sync a folder; their names are as durable as they get.
    if (result != 0 && errno != EINVAL && errno != ENOTSUP) throw OsError(folder, errno);
  }

  SiteLock::Attempt TryLock(const std::u16string& lock_path, SiteLock::Mode mode) override {
    const PosixPlace place = pinned_.Locate(lock_path);
    return LockSiteFileAt(place.folder, place.name, lock_path, mode);
  }

  std::vector<std::u16string> ListFilesNamed(const std::u16string& folder,
                                             std::u16string_view prefix,
                                             std::u16string_view suffix) override {
    DIR* dir = OpenListing(pinned_.Locate(folder));
    if (dir == nullptr) {
      if (errno == ENOENT || errno == ENOTDIR) return {};
      throw OsError(folder, errno);
    }
    DirCloser closer{dir};
    std::vector<std::u16string> names;
    ForEachEntry(dir, folder, [&](const dirent& entry) {
      std::u16string name = FromNativeBytes(entry.d_name);
      if (!name.starts_with(prefix) || !name.ends_with(suffix)) return;
      struct stat st;
      if (::fstatat(::dirfd(dir), entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISREG(st.st_mode)) {
        names.push_back(std::move(name));
      }
    });
    return names;
  }

  std::unique_ptr<FolderPins> PinFolders(const std::u16string& root,
                                         const std::vector<std::u16string>& sub_folders) override {
    return pinned_.Pin(root, sub_folders);
  }

 private:
  PinnedFolders pinned_;
};

}  // namespace

FileSystem& FileSystem::Default() {
  static PosixFileSystem files;
  return files;
}

}  // namespace orvandex

// FileSystem: the core's only way to the disk, the site's lock included, so that tests can use a
// temporary folder or inject a failure at any call. Paths are texts in the platform's form (see
// paths.h); a failure throws Error naming the path and the system's reason.
//
// Threads: a run reads film pages and writes director pages on worker threads, and removes the
// replaced files on several threads, so OpenForReading, HoldsExactly, CreateTempBeside and
// RemoveFile may be called from several threads at once, and each ReadableFile and WritableFile
// is used by one thread at a time (not always the one that opened it). The other calls come
// from one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/site_lock.h"

namespace orvandex {

// A file being read from its start, in pieces of the caller's size.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to `size` bytes into `buffer` and returns how many it read; 0 at the end.
  virtual size_t Read(char* buffer, size_t size) = 0;
};

// A file being written. Close() hands every byte to the system and reports any failure.
class WritableFile {
 public:
  virtual ~WritableFile() = default;
  virtual void Append(std::string_view bytes) = 0;
  // Hands every byte appended so far to the system and waits until the disk holds them.
  virtual void Sync() = 0;
  virtual void Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // True iff `path` names an existing folder.
  virtual bool FolderExists(const std::u16string& path) = 0;

  // True iff there is an entry of any kind (a link that leads nowhere too) named `path`; false
  // when the path leads to nothing. Throws Error when the system cannot tell (a name longer than
  // it allows, a folder on the way that may not be searched).
  virtual bool Exists(const std::u16string& path) = 0;

  // What an entry of a folder is, as a listing of ordinary files tells them apart.
  enum class EntryKind {
    kOrdinaryFile,  // links to ordinary files too; read-only and archived files on Windows
    kHidden,        // a hidden file or folder (a name beginning with "." on POSIX), or a system
                    // file on Windows
    kFolder,
    kOther,  // a link that leads nowhere or to a folder, a pipe, a device
  };
  struct Entry {
    std::u16string name;
    EntryKind kind;
  };

  // Every entry of `folder` (path ending in a separator) but the folder itself and the one
  // above it, in the order NTFS lists a folder, so that every platform gives the same order.
  virtual std::vector<Entry> ListEntries(const std::u16string& folder) = 0;

  // Opens a file for reading.
  virtual std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) = 0;

  // True iff `path` is an ordinary file whose content is exactly `bytes`; false also when there
  // is no such file or it cannot be read, but a momentary failure (another program holds the
  // file) is thrown. A file of another size is not read.
  virtual bool HoldsExactly(const std::u16string& path, std::string_view bytes) = 0;

  // Creates a new, empty file beside `target` (same folder) under a name of its own, which is
  // stored into `temp_path`; the target itself is not touched.
  virtual std::unique_ptr<WritableFile> CreateTempBeside(const std::u16string& target,
                                                         std::u16string* temp_path) = 0;

  // How PutInPlace() left the old file of the target.
  enum class Placed {
    kNew,       // there was no file of that name
    kSwapped,   // the old file now stands aside, under the name *old_file
    kReplaced,  // the platform could not keep the old file: it is gone
  };

  // Puts the file `from` in the place of `to`, in one step for anyone reading `to`. An old file
  // of that name is kept beside it, stored into *old_file, so that putting it back is one more
  // call: under the name `from` itself where the platform exchanges the two names (POSIX), or
  // else under `backup`, a free name in the same folder.
  virtual Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                            const std::u16string& backup, std::u16string* old_file) = 0;

  // Removes a file; a failure is ignored (used for clean-up only).
  virtual void RemoveFile(const std::u16string& path) noexcept = 0;

  // Removes a file that must go; a missing file is no failure.
  virtual void Remove(const std::u16string& path) = 0;

  // Waits until the disk holds the names of the entries of `folder` (path ending in a
  // separator), so that a file put in place there survives a power cut.
  virtual void SyncFolder(const std::u16string& folder) = 0;

  // Tries once, without waiting, to take the site's lock at `lock_path` (SiteLock).
  virtual SiteLock::Attempt TryLock(const std::u16string& lock_path, SiteLock::Mode mode) = 0;

  // Removes from `folder` (path ending in a separator) every file that CreateTempBeside made and
  // that was neither put in place nor removed: what a killed run left. Files of any other name
  // stay, and a failure is ignored (a missing folder has nothing to remove).
  // REQUIRES: no run is writing into `folder` (the caller holds the site's lock).
  virtual void RemoveLeftoverTempFiles(const std::u16string& folder) noexcept = 0;

  // The file system of this platform.
  static FileSystem& Default();
};

}  // namespace orvandex

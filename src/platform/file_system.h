// FileSystem: the core's only way to the disk, the site's lock included, so that tests can use a
// temporary folder or inject a failure at any call. Paths are texts in the platform's form (see
// paths.h); a failure throws Error naming the path and the system's reason.
//
// Threads: a run reads film pages and writes director pages on worker threads, and removes the
// replaced files on several threads, so OpenForReading, Holds, CreateNew and TryRemove may be
// called from several threads at once, and each ReadableFile and WritableFile
// is used by one thread at a time (not always the one that opened it). The other calls come
// from one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stamp.h"
#include "platform/folder_pins.h"
#include "platform/site_lock.h"

namespace orvandex {

// A file being read from its start, in pieces of the caller's size.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  // Reads up to `size` bytes into `buffer` and returns how many it read; 0 at the end. Throws
  // Error naming the file when it cannot be read.
  virtual size_t Read(char* buffer, size_t size) = 0;
};

// A file being written. Close() hands every byte to the system and reports any failure. Each
// call throws Error naming the target that CreateNew() was given; a failure stays, so every later
// call throws it again. Appended bytes may be held back (POSIX), so that a failure to write them
// is reported by a later Append, Sync or Close.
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

  // True iff `path` names an existing folder (or a link to one); false also when the system
  // cannot tell.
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
  // Throws Error naming the folder when it cannot be listed (a missing one too), or naming an
  // entry whose kind the system cannot tell.
  virtual std::vector<Entry> ListEntries(const std::u16string& folder) = 0;

  // ListEntries with the stamp of each ordinary file (other entries have an empty stamp), taken
  // in the same pass over the folder: on Linux getdents64 and fstatat spread over the cores, on
  // Windows one enumeration that returns sizes, times and ids (FileIdExtdDirectoryInfo). Same
  // entries, same order, same errors as ListEntries. A file that vanishes between the listing
  // and its stat is left out.
  struct StampedEntry {
    Entry entry;
    FileStamp stamp;
  };
  virtual std::vector<StampedEntry> ListStampedEntries(const std::u16string& folder) = 0;
  // The stamp of the entry `path` (a link followed). Throws Error naming the path.
  virtual FileStamp StampOf(const std::u16string& path) = 0;
  // What the stamps of the volume that holds `folder` are worth (see VolumeTraits); the
  // cautious traits when the system cannot tell. Never throws.
  virtual VolumeTraits TraitsOfVolume(const std::u16string& folder) noexcept = 0;

  // Opens a file for reading. Throws Error naming the path when it cannot be opened, and at once
  // for an entry that is no ordinary file (a folder, a pipe, a device), which is never read.
  virtual std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) = 0;

  // What stands under the name where a file is to be written, as the opened entry itself tells.
  enum class Holding {
    kExactly,         // an ordinary file whose content is exactly the bytes
    kOtherBytes,      // no entry of that name, an ordinary file of other bytes, or an
                      // unreadable one
    kNoOrdinaryFile,  // a folder, a pipe, a device, or a link to one of these
  };

  // What `path` holds compared with `bytes`; for kNoOrdinaryFile, *kind (when not null) gets
  // what the entry is in words ("a folder", "a pipe (FIFO)"). A file of another size is not
  // read, and nothing is opened that could wait. Throws only a momentary failure (another
  // program holds the file open without sharing, on Windows), so that the caller tries again.
  virtual Holding Holds(const std::u16string& path, std::string_view bytes, std::string* kind) = 0;

  // Creates the new, empty file `path`, which must not exist yet: returns null when an entry of
  // that name exists, so that the caller can take another name. Throws Error naming `target`,
  // the file that the new one is written for, when the file cannot be made.
  virtual std::unique_ptr<WritableFile> CreateNew(const std::u16string& path,
                                                  const std::u16string& target) = 0;

  // How PutInPlace() left the old file of the target.
  enum class Placed {
    kNew,        // there was no file of that name
    kKeptAside,  // the old file now stands aside, under the name *old_file
    kReplaced,   // the platform could not keep the old file: it is gone
  };

  // Puts the file `from` in the place of `to`, in one step for anyone reading `to`. An old file
  // of that name is kept beside it, stored into *old_file, so that putting it back is one more
  // call: under the name `from` itself where the platform exchanges the two names (POSIX), or
  // else under `backup`, a free name in the same folder. Throws Error naming `to` when the file
  // cannot be placed; `to` then holds its old file as before, or, where the platform's replace
  // call failed half-way and even putting the old file back failed (Windows), the message says
  // under which name the old file is kept. Throws EntryInTheWay naming `to` when a folder stands
  // there, even one that came after the last look: nothing is put in a folder's place, and both
  // names are left as they were.
  virtual Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                            const std::u16string& backup, std::u16string* old_file) = 0;

  // Removes a file; a failure is ignored and not tried again (used for tidying only: what stays,
  // a later run removes). Never throws.
  virtual void TryRemove(const std::u16string& path) noexcept = 0;

  // Removes a file that must go; a missing file is no failure. Throws Error naming the path when
  // the file stays (a folder of that name, a file that may not be removed or that another
  // program holds).
  virtual void Remove(const std::u16string& path) = 0;

  // Waits until the disk holds the names of the entries of `folder` (path ending in a
  // separator), so that a file put in place there survives a power cut. Throws Error naming the
  // folder when it cannot be opened or synced (POSIX); on Windows the names are in the file
  // system's journal already, and nothing is done or thrown.
  virtual void SyncFolder(const std::u16string& folder) = 0;

  // Tries once, without waiting, to take the site's lock at `lock_path` (kCreate), or only looks
  // whether a run holds it (kLook); throws as LockSiteFile (site_lock.h) does.
  virtual SiteLock::Attempt TryLock(const std::u16string& lock_path, SiteLock::Mode mode) = 0;

  // The names of the ordinary files of `folder` (path ending in a separator; no links, no
  // folders) that begin with `prefix` and end with `suffix`, in no particular order. A missing
  // folder has none; throws Error naming a folder that cannot be listed.
  virtual std::vector<std::u16string> ListFilesNamed(const std::u16string& folder,
                                                     std::u16string_view prefix,
                                                     std::u16string_view suffix) = 0;

  // Opens the folder `root` (a path ending in a separator) and its folders `sub_folders` (names
  // relative to it in the platform's form, each ending in a separator) once, following no link
  // where one of these folders goes, and holds them open as long as the returned pins live.
  // Meanwhile, on POSIX, every call on an entry directly in one of them (or on the folder itself)
  // works in the folder opened here, whatever stands under its name later: one replaced by a
  // link leads nowhere else. A sub-folder missing then (or no folder) stays missing for those
  // calls. On Windows calls still find their paths from the root, and the folders are held so
  // that no other program renames or removes them meanwhile. Throws EntryInTheWay naming a
  // folder where a symbolic link (on Windows a link or junction) stands, and Error naming one that
  // cannot be opened.
  // REQUIRES: the pins live until the last call on their folders; they are made before the
  // run's worker threads call this file system.
  virtual std::unique_ptr<FolderPins> PinFolders(
      const std::u16string& root, const std::vector<std::u16string>& sub_folders) = 0;

  // The file system of this platform.
  static FileSystem& Default();
};

}  // namespace orvandex

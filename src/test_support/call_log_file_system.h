// CallLogFileSystem: a file system over another one (the platform's by default) that writes
// down every call in the order they come, the calls on the files it hands out too, so that a
// test can check the order of a protocol's steps: "sync <file>" before "place <from> -> <to>".
// Paths in the log are relative to a root folder, with "/" between folders ("." for the root
// itself); others are written whole. Calls may come from several threads.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace orvandex::test_support {

class CallLogFileSystem : public FileSystem {
 public:
  // The lines of the log, one for each call:
  //   "exists <path>", "folder-exists <path>", "list <folder>", "list-stamped <folder>",
  //   "stamp <path>", "volume <folder>", "read <path>",
  //   "holds <path>", "create <path> for <target>", "write <path>", "sync <path>",
  //   "close <path>", "place <from> -> <to>", "remove <path>", "try-remove <path>",
  //   "sync-folder <folder>", "lock <path>", "pin <root>"
  explicit CallLogFileSystem(std::u16string root, FileSystem& inner = FileSystem::Default())
      : root_(std::move(root)), inner_(inner) {}

  // Every call so far, in the order they came.
  std::vector<std::string> log() const;
  // Writes `line` into the log. (For the files that this file system hands out.)
  void Note(std::string line);
  // `path` as the log writes it.
  std::string Shown(const std::u16string& path) const;

  bool FolderExists(const std::u16string& path) override;
  bool Exists(const std::u16string& path) override;
  std::vector<Entry> ListEntries(const std::u16string& folder) override;
  std::vector<StampedEntry> ListStampedEntries(const std::u16string& folder) override;
  FileStamp StampOf(const std::u16string& path) override;
  VolumeTraits TraitsOfVolume(const std::u16string& folder) noexcept override;
  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override;
  Holding Holds(const std::u16string& path, std::string_view bytes, std::string* kind) override;
  std::unique_ptr<WritableFile> CreateNew(const std::u16string& path,
                                          const std::u16string& target) override;
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& backup, std::u16string* old_file) override;
  void TryRemove(const std::u16string& path) noexcept override;
  void Remove(const std::u16string& path) override;
  void SyncFolder(const std::u16string& folder) override;
  SiteLock::Attempt TryLock(const std::u16string& lock_path, SiteLock::Mode mode) override;
  std::vector<std::u16string> ListFilesNamed(const std::u16string& folder,
                                             std::u16string_view prefix,
                                             std::u16string_view suffix) override;
  std::unique_ptr<FolderPins> PinFolders(const std::u16string& root,
                                         const std::vector<std::u16string>& sub_folders) override;

 private:
  std::u16string root_;
  FileSystem& inner_;
  mutable std::mutex mutex_;
  std::vector<std::string> log_;
};

}  // namespace orvandex::test_support

// RetryingFileSystem: a file system over another one that waits out the programs which hold a
// file for a moment (the search indexer, an antivirus, a sync client, a browser). Every call that
// fails with a momentary Error is tried again after a short pause, 5, 10, 20 ... ms, for up to
// kPatience in all per call; after that the call fails with an Error saying that another program
// holds the file open. Lasting failures pass through at once.
//
// The bytes of a file being written are not tried again: the system may have taken part of them,
// and no other program can open a temporary file that the run made for itself. Threads: as the
// file system below it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace orvandex {

class RetryingFileSystem : public FileSystem {
 public:
  // How long one call waits in all before it gives up.
  static constexpr std::chrono::milliseconds kPatience{2000};

  // Waits for the given time; tests put in one that only counts.
  using SleepFn = std::function<void(std::chrono::milliseconds)>;

  // Retries the calls of `inner`, which outlives this object, waiting through `sleep`.
  explicit RetryingFileSystem(FileSystem& inner, SleepFn sleep = SleepFor);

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

  // The platform's file system (FileSystem::Default()) with its momentary failures waited out:
  // the one a run uses.
  static FileSystem& OverDefault();

  // Sleeps on the calling thread.
  static void SleepFor(std::chrono::milliseconds pause);

 private:
  FileSystem& inner_;
  SleepFn sleep_;
};

}  // namespace orvandex

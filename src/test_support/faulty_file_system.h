// FaultyFileSystem: the platform's file system with failures injected, so that a test can make
// any call of a run fail: the first one of a kind on a chosen file, or the N-th call of a kind,
// k times in a row (SQLite's I/O-error loop runs a whole command once per failure point). It
// counts the calls of each kind, so that a test can first count a clean run's calls.
#pragma once

#include <array>
#include <atomic>
#include <mutex>
#include <string>

#include "platform/error.h"
#include "platform/file_system.h"

namespace orvandex::test_support {

class FaultyFileSystem : public FileSystem {
 public:
  // The kinds of calls that can fail. kRead covers opening a file to read and each read; kList
  // every listing of a folder, the stamped one too; kStamp the stamp of one file.
  enum class Fault {
    kNone,
    kList,
    kStamp,
    kRead,
    kCompare,
    kCreate,
    kWrite,
    kSync,
    kPlace,
    kRemove,
    kLock,
  };
  static constexpr size_t kFaultKinds = static_cast<size_t>(Fault::kLock) + 1;

  // Fails nothing.
  FaultyFileSystem() = default;
  // The first call of kind `fault` on a path that contains `path_part` fails.
  FaultyFileSystem(Fault fault, std::u16string path_part)
      : fault_(fault), path_part_(std::move(path_part)) {}

  // From now on the `nth` call (counted from 1 since this call) of kind `fault` fails, and so do
  // the `times` - 1 calls of that kind after it, with an Error of `cause`.
  void FailFrom(Fault fault, int nth, int times = 1, Error::Cause cause = Error::Cause::kLasting);

  // How many calls of kind `fault` there were (those that failed included).
  int calls(Fault fault) const { return calls_[static_cast<size_t>(fault)]; }
  // True iff a failure was injected.
  bool fired() const { return fired_; }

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

  // Counts a call of kind `fault` on `path` and throws the injected Error when it is to fail.
  // (For the files that this file system hands out.)
  void Call(Fault fault, const std::u16string& path);

 private:
  FileSystem& inner_ = FileSystem::Default();
  mutable std::mutex mutex_;
  // The failure by path: the first call of this kind on a matching path.
  Fault fault_ = Fault::kNone;
  std::u16string path_part_;
  // The failure by number.
  Fault nth_fault_ = Fault::kNone;
  int first_failing_ = 0;
  int last_failing_ = 0;
  Error::Cause cause_ = Error::Cause::kLasting;
  std::array<int, kFaultKinds> calls_{};
  std::atomic<bool> fired_{false};
};

}  // namespace orvandex::test_support

/*
 * Puts a counting gate in front of a real file system: an operation that can fail first goes
 * through Call, which counts it and may throw, and only then reaches the inner file system, so an
 * injected failure leaves the disk untouched by that operation. Opened and created files come back
 * in wrappers that pass their later reads, writes and syncs through the same gate, so the counts
 * and the armed failure are shared by the file system and its files. The file system must
 * therefore outlive the files it hands out.
 */
#include "test_support/faulty_file_system.h"

#include "platform/codec.h"

namespace orvandex::test_support {

namespace {

// The reason only makes the message read like a system error; code that must tell failures apart
// gets the Error's cause, which is chosen separately in Call.
std::string_view ReasonOf(FaultyFileSystem::Fault fault) {
  using Fault = FaultyFileSystem::Fault;
  switch (fault) {
    case Fault::kRead: return "Input/output error (injected)";
    case Fault::kWrite: return "No space left on device (injected)";
    case Fault::kLock: return "Resource temporarily unavailable (injected)";
    default: return "Permission denied (injected)";
  }
}

class FaultyReadableFile : public ReadableFile {
 public:
  FaultyReadableFile(std::unique_ptr<ReadableFile> inner, FaultyFileSystem& files,
                     std::u16string path)
      : inner_(std::move(inner)), files_(files), path_(std::move(path)) {}
  size_t Read(char* buffer, size_t size) override {
    // Opening has already counted one kRead, so a file opened and then read in two calls counts
    // three.
    files_.Call(FaultyFileSystem::Fault::kRead, path_);
    return inner_->Read(buffer, size);
  }

 private:
  std::unique_ptr<ReadableFile> inner_;
  FaultyFileSystem& files_;
  std::u16string path_;
};

class FaultyWritableFile : public WritableFile {
 public:
  FaultyWritableFile(std::unique_ptr<WritableFile> inner, FaultyFileSystem& files,
                     std::u16string target)
      : inner_(std::move(inner)), files_(files), target_(std::move(target)) {}
  void Append(std::string_view bytes) override {
    // Counted under the target's name, as in CreateNew, so a failure by path is armed with the
    // final name and not the temporary one.
    files_.Call(FaultyFileSystem::Fault::kWrite, target_);
    inner_->Append(bytes);
  }
  void Sync() override {
    // Shares the kSync count with SyncFolder, so a failure by number may fall on a file or on a
    // folder.
    files_.Call(FaultyFileSystem::Fault::kSync, target_);
    inner_->Sync();
  }
  void Close() override { inner_->Close(); }

 private:
  std::unique_ptr<WritableFile> inner_;
  FaultyFileSystem& files_;
  std::u16string target_;
};

}  // namespace

// Restarts the counts of all kinds, but leaves fired_ and the failure by path as they were. The
// failing range is inclusive: nth 3 with times 2 gives first 3 and last 4, so calls 3 and 4 fail
// and call 5 goes through.
void FaultyFileSystem::FailFrom(Fault fault, int nth, int times, Error::Cause cause) {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_ = {};
  nth_fault_ = fault;
  first_failing_ = nth;
  last_failing_ = nth + times - 1;
  cause_ = cause;
}

// Decides under the mutex, since calls may come from several threads, and throws after releasing
// it. A path failure has the cause kLasting; only a numbered one takes the cause given to
// FailFrom.
void FaultyFileSystem::Call(Fault fault, const std::u16string& path) {
  bool fails = false;
  Error::Cause cause = Error::Cause::kLasting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the decision, so that failed calls are included and the first call has number
    // 1.
    const int n = ++calls_[static_cast<size_t>(fault)];
    if (fault == nth_fault_ && n >= first_failing_ && n <= last_failing_) {
      fails = true;
      // The failure by path happens once, and any earlier injected failure, a numbered one too,
      // uses it up through fired_. An empty path_part_ matches every path.
      cause = cause_;
    } else if (fault == fault_ && !fired_ && path.find(path_part_) != std::u16string::npos) {
      fails = true;
    }
    if (fails) fired_ = true;
  }
  if (fails) throw Error(Utf8(path) + ": " + std::string(ReasonOf(fault)), cause);
}

bool FaultyFileSystem::FolderExists(const std::u16string& path) {
  return inner_.FolderExists(path);
}

bool FaultyFileSystem::Exists(const std::u16string& path) { return inner_.Exists(path); }

std::vector<FileSystem::Entry> FaultyFileSystem::ListEntries(const std::u16string& folder) {
  Call(Fault::kList, folder);
  return inner_.ListEntries(folder);
}

std::vector<FileSystem::StampedEntry> FaultyFileSystem::ListStampedEntries(
    const std::u16string& folder) {
  Call(Fault::kList, folder);
  return inner_.ListStampedEntries(folder);
}

FileStamp FaultyFileSystem::StampOf(const std::u16string& path) {
  Call(Fault::kStamp, path);
  return inner_.StampOf(path);
}

// Not routed through Call: an Error thrown out of a noexcept function would end the program. The
// same holds for TryRemove.
VolumeTraits FaultyFileSystem::TraitsOfVolume(const std::u16string& folder) noexcept {
  return inner_.TraitsOfVolume(folder);
}

std::unique_ptr<ReadableFile> FaultyFileSystem::OpenForReading(const std::u16string& path) {
  Call(Fault::kRead, path);
  return std::make_unique<FaultyReadableFile>(inner_.OpenForReading(path), *this, path);
}

FileSystem::Holding FaultyFileSystem::Holds(const std::u16string& path, std::string_view bytes,
                                            std::string* kind) {
  Call(Fault::kCompare, path);
  return inner_.Holds(path, bytes, kind);
}

std::unique_ptr<WritableFile> FaultyFileSystem::CreateNew(const std::u16string& path,
                                                          const std::u16string& target) {
  Call(Fault::kCreate, target);
  std::unique_ptr<WritableFile> file = inner_.CreateNew(path, target);
  // A null result is passed on as it is, because a wrapper around it would look like a created
  // file to the caller.
  if (!file) return nullptr;
  return std::make_unique<FaultyWritableFile>(std::move(file), *this, target);
}

FileSystem::Placed FaultyFileSystem::PutInPlace(const std::u16string& from,
                                                const std::u16string& to,
                                                const std::u16string& backup,
                                                std::u16string* old_file) {
  Call(Fault::kPlace, to);
  return inner_.PutInPlace(from, to, backup, old_file);
}

void FaultyFileSystem::TryRemove(const std::u16string& path) noexcept { inner_.TryRemove(path); }

void FaultyFileSystem::Remove(const std::u16string& path) {
  Call(Fault::kRemove, path);
  inner_.Remove(path);
}

void FaultyFileSystem::SyncFolder(const std::u16string& folder) {
  Call(Fault::kSync, folder);
  inner_.SyncFolder(folder);
}

SiteLock::Attempt FaultyFileSystem::TryLock(const std::u16string& lock_path, SiteLock::Mode mode) {
  Call(Fault::kLock, lock_path);
  return inner_.TryLock(lock_path, mode);
}

std::vector<std::u16string> FaultyFileSystem::ListFilesNamed(const std::u16string& folder,
                                                             std::u16string_view prefix,
                                                             std::u16string_view suffix) {
  Call(Fault::kList, folder);
  return inner_.ListFilesNamed(folder, prefix, suffix);
}

std::unique_ptr<FolderPins> FaultyFileSystem::PinFolders(
    const std::u16string& root, const std::vector<std::u16string>& sub_folders) {
  return inner_.PinFolders(root, sub_folders);
}

}  // namespace orvandex::test_support

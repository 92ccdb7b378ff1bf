#include "platform/retrying_file_system.h"

#include <thread>

#include "platform/codec.h"
#include "platform/error.h"

namespace orvandex {

namespace {

using std::chrono::milliseconds;

// The pauses double from the first one up to the longest; the last one is cut so that a call
// waits kPatience in all.
constexpr milliseconds kFirstPause{5};
constexpr milliseconds kLongestPause{250};

constexpr std::string_view kHeldOpen = ": another program holds the file open (";

// The pause after momentary failure number `failures` of a call that has waited `waited` so
// far; zero once its patience is spent.
milliseconds PauseAfter(int failures, milliseconds waited) {
  milliseconds pause = kFirstPause;
  for (int k = 1; k < failures && pause < kLongestPause; ++k) pause *= 2;
  if (pause > kLongestPause) pause = kLongestPause;
  const milliseconds left = RetryingFileSystem::kPatience - waited;
  return pause < left ? pause : left;
}

// The system's reason of a failure on `path`: its message without the path in front.
std::string ReasonOf(const std::u16string& path, const Error& failure) {
  std::string_view message = failure.what();
  const std::string prefix = Utf8(path) + ": ";
  if (message.starts_with(prefix)) message.remove_prefix(prefix.size());
  if (message.ends_with('.')) message.remove_suffix(1);
  return std::string(message);
}

// Calls `call` until it returns or fails with a lasting Error, pausing through `sleep` after each
// momentary failure; once the patience is spent, throws an Error that names `path` and says that
// another program holds it.
template <typename Call>
auto Retry(const RetryingFileSystem::SleepFn& sleep, const std::u16string& path, Call&& call)
    -> decltype(call()) {
  milliseconds waited{0};
  for (int failures = 1;; ++failures) {
    try {
      return call();
    } catch (const Error& e) {
      if (!e.momentary()) throw;
      const milliseconds pause = PauseAfter(failures, waited);
      if (pause.count() == 0) {
        throw Error(Utf8(path) + std::string(kHeldOpen) + ReasonOf(path, e) + ")",
                    Error::Cause::kMomentary);
      }
      sleep(pause);
      waited += pause;
    }
  }
}

class RetryingReadableFile : public ReadableFile {
 public:
  RetryingReadableFile(std::unique_ptr<ReadableFile> inner, RetryingFileSystem::SleepFn sleep,
                       std::u16string path)
      : inner_(std::move(inner)), sleep_(std::move(sleep)), path_(std::move(path)) {}

  // A read that failed has taken nothing, so the same read is tried again.
  size_t Read(char* buffer, size_t size) override {
    return Retry(sleep_, path_, [&] { return inner_->Read(buffer, size); });
  }

 private:
  std::unique_ptr<ReadableFile> inner_;
  RetryingFileSystem::SleepFn sleep_;
  std::u16string path_;
};

}  // namespace

RetryingFileSystem::RetryingFileSystem(FileSystem& inner, SleepFn sleep)
    : inner_(inner), sleep_(std::move(sleep)) {}

void RetryingFileSystem::SleepFor(milliseconds pause) { std::this_thread::sleep_for(pause); }

FileSystem& RetryingFileSystem::OverDefault() {
  static RetryingFileSystem files(FileSystem::Default());
  return files;
}

bool RetryingFileSystem::FolderExists(const std::u16string& path) {
  return inner_.FolderExists(path);
}

bool RetryingFileSystem::Exists(const std::u16string& path) { return inner_.Exists(path); }

std::vector<FileSystem::Entry> RetryingFileSystem::ListEntries(const std::u16string& folder) {
  return Retry(sleep_, folder, [&] { return inner_.ListEntries(folder); });
}

std::vector<FileSystem::StampedEntry> RetryingFileSystem::ListStampedEntries(
    const std::u16string& folder) {
  return Retry(sleep_, folder, [&] { return inner_.ListStampedEntries(folder); });
}

FileStamp RetryingFileSystem::StampOf(const std::u16string& path) {
  return Retry(sleep_, path, [&] { return inner_.StampOf(path); });
}

VolumeTraits RetryingFileSystem::TraitsOfVolume(const std::u16string& folder) noexcept {
  return inner_.TraitsOfVolume(folder);
}

std::unique_ptr<ReadableFile> RetryingFileSystem::OpenForReading(const std::u16string& path) {
  std::unique_ptr<ReadableFile> file =
      Retry(sleep_, path, [&] { return inner_.OpenForReading(path); });
  return std::make_unique<RetryingReadableFile>(std::move(file), sleep_, path);
}

FileSystem::Holding RetryingFileSystem::Holds(const std::u16string& path, std::string_view bytes,
                                              std::string* kind) {
  return Retry(sleep_, path, [&] { return inner_.Holds(path, bytes, kind); });
}

std::unique_ptr<WritableFile> RetryingFileSystem::CreateNew(const std::u16string& path,
                                                            const std::u16string& target) {
  return Retry(sleep_, target, [&] { return inner_.CreateNew(path, target); });
}

// A placing that failed for a moment has left both names as they were.
FileSystem::Placed RetryingFileSystem::PutInPlace(const std::u16string& from,
                                                  const std::u16string& to,
                                                  const std::u16string& backup,
                                                  std::u16string* old_file) {
  return Retry(sleep_, to, [&] { return inner_.PutInPlace(from, to, backup, old_file); });
}

void RetryingFileSystem::TryRemove(const std::u16string& path) noexcept { inner_.TryRemove(path); }

void RetryingFileSystem::Remove(const std::u16string& path) {
  Retry(sleep_, path, [&] { inner_.Remove(path); });
}

void RetryingFileSystem::SyncFolder(const std::u16string& folder) {
  Retry(sleep_, folder, [&] { inner_.SyncFolder(folder); });
}

SiteLock::Attempt RetryingFileSystem::TryLock(const std::u16string& lock_path,
                                              SiteLock::Mode mode) {
  return Retry(sleep_, lock_path, [&] { return inner_.TryLock(lock_path, mode); });
}

std::vector<std::u16string> RetryingFileSystem::ListFilesNamed(const std::u16string& folder,
                                                               std::u16string_view prefix,
                                                               std::u16string_view suffix) {
  return Retry(sleep_, folder, [&] { return inner_.ListFilesNamed(folder, prefix, suffix); });
}

// A folder that another program holds open without sharing it is opened again a moment later.
std::unique_ptr<FolderPins> RetryingFileSystem::PinFolders(
    const std::u16string& root, const std::vector<std::u16string>& sub_folders) {
  return Retry(sleep_, root, [&] { return inner_.PinFolders(root, sub_folders); });
}

}  // namespace orvandex

/*
 * Notes a line for a call and then passes the call on to the inner file system, whose result or
 * exception reaches the caller. Because the line comes first, a call that fails is in the log too.
 * New files are handed out inside a wrapper that notes its writes, syncs and closes in the same
 * log, which lets a test compare the order of steps across files and folders. One mutex guards the
 * log lines, and it is not held during the inner call.
 */
#include "test_support/call_log_file_system.h"

#include <algorithm>

#include "platform/codec.h"

namespace orvandex::test_support {

namespace {

// Holds a plain reference to the file system that made it, so that file system has to outlive the
// file.
class CallLogWritableFile : public WritableFile {
 public:
  CallLogWritableFile(std::unique_ptr<WritableFile> inner, CallLogFileSystem& files,
                      std::string shown)
      : inner_(std::move(inner)), files_(files), shown_(std::move(shown)) {}
  void Append(std::string_view bytes) override {
    // One line for each Append, whatever its length; the bytes are not logged.
    files_.Note("write " + shown_);
    inner_->Append(bytes);
  }
  void Sync() override {
    files_.Note("sync " + shown_);
    inner_->Sync();
  }
  void Close() override {
    files_.Note("close " + shown_);
    inner_->Close();
  }

 private:
  std::unique_ptr<WritableFile> inner_;
  CallLogFileSystem& files_;
  std::string shown_;
};

}  // namespace

// Gives a copy made under the lock, so a test can read it while other threads still add lines.
std::vector<std::string> CallLogFileSystem::log() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return log_;
}

// The lock ends before the noted call runs, so with several threads the lines show the order of
// the notes, not the order in which the inner calls ran.
void CallLogFileSystem::Note(std::string line) {
  std::lock_guard<std::mutex> lock(mutex_);
  log_.push_back(std::move(line));
}

// Compares plain text, so the root has to be spelled as in the paths, with its ending separator:
// with root "C:\t\", the path "C:\t\a\b.html" is shown as "a/b.html".
std::string CallLogFileSystem::Shown(const std::u16string& path) const {
  if (!path.starts_with(root_)) return Utf8(path);
  std::u16string relative = path.substr(root_.size());
  if (relative.empty()) return ".";
  std::replace(relative.begin(), relative.end(), u'\\', u'/');
  return Utf8(relative);
}

bool CallLogFileSystem::FolderExists(const std::u16string& path) {
  Note("folder-exists " + Shown(path));
  return inner_.FolderExists(path);
}

bool CallLogFileSystem::Exists(const std::u16string& path) {
  Note("exists " + Shown(path));
  return inner_.Exists(path);
}

std::vector<FileSystem::Entry> CallLogFileSystem::ListEntries(const std::u16string& folder) {
  Note("list " + Shown(folder));
  return inner_.ListEntries(folder);
}

std::vector<FileSystem::StampedEntry> CallLogFileSystem::ListStampedEntries(
    const std::u16string& folder) {
  Note("list-stamped " + Shown(folder));
  return inner_.ListStampedEntries(folder);
}

FileStamp CallLogFileSystem::StampOf(const std::u16string& path) {
  Note("stamp " + Shown(path));
  return inner_.StampOf(path);
}

VolumeTraits CallLogFileSystem::TraitsOfVolume(const std::u16string& folder) noexcept {
  try {
    Note("volume " + Shown(folder));
  } catch (...) {
    // Only the log line is lost: the call itself never throws.
  }
  return inner_.TraitsOfVolume(folder);
}

std::unique_ptr<ReadableFile> CallLogFileSystem::OpenForReading(const std::u16string& path) {
  Note("read " + Shown(path));
  return inner_.OpenForReading(path);
}

FileSystem::Holding CallLogFileSystem::Holds(const std::u16string& path, std::string_view bytes,
                                             std::string* kind) {
  Note("holds " + Shown(path));
  return inner_.Holds(path, bytes, kind);
}

std::unique_ptr<WritableFile> CallLogFileSystem::CreateNew(const std::u16string& path,
                                                           const std::u16string& target) {
  Note("create " + Shown(path) + " for " + Shown(target));
  std::unique_ptr<WritableFile> file = inner_.CreateNew(path, target);
  // No file was made, but the "create" line stays, so each attempt of a caller that retries with
  // new names is seen.
  if (!file) return nullptr;
  return std::make_unique<CallLogWritableFile>(std::move(file), *this, Shown(path));
}

FileSystem::Placed CallLogFileSystem::PutInPlace(const std::u16string& from,
                                                 const std::u16string& to,
                                                 const std::u16string& backup,
                                                 std::u16string* old_file) {
  // The backup path is passed on but is not part of the line.
  Note("place " + Shown(from) + " -> " + Shown(to));
  return inner_.PutInPlace(from, to, backup, old_file);
}

void CallLogFileSystem::TryRemove(const std::u16string& path) noexcept {
  try {
    Note("try-remove " + Shown(path));
  } catch (...) {
    // A log that cannot grow loses the line; the removal is still tried.
  }
  inner_.TryRemove(path);
}

void CallLogFileSystem::Remove(const std::u16string& path) {
  Note("remove " + Shown(path));
  inner_.Remove(path);
}

void CallLogFileSystem::SyncFolder(const std::u16string& folder) {
  Note("sync-folder " + Shown(folder));
  inner_.SyncFolder(folder);
}

SiteLock::Attempt CallLogFileSystem::TryLock(const std::u16string& lock_path, SiteLock::Mode mode) {
  Note("lock " + Shown(lock_path));
  return inner_.TryLock(lock_path, mode);
}

std::vector<std::u16string> CallLogFileSystem::ListFilesNamed(const std::u16string& folder,
                                                              std::u16string_view prefix,
                                                              std::u16string_view suffix) {
  // The same word as for ListEntries, without the prefix and suffix, so the log does not tell the
  // two apart.
  Note("list " + Shown(folder));
  return inner_.ListFilesNamed(folder, prefix, suffix);
}

std::unique_ptr<FolderPins> CallLogFileSystem::PinFolders(
    const std::u16string& root, const std::vector<std::u16string>& sub_folders) {
  Note("pin " + Shown(root));
  return inner_.PinFolders(root, sub_folders);
}

}  // namespace orvandex::test_support

/*
 * Each overridden call goes through Pass before the base class does the work, so a held call has
 * not touched the disk yet. One mutex guards the state and the chosen call, and one condition
 * variable serves both sides: Pass wakes the waiting test, Release wakes the held thread.
 */
#include "test_support/held_file_system.h"

namespace orvandex::test_support {

HeldFileSystem::~HeldFileSystem() { Release(); }

void HeldFileSystem::HoldAt(Fault kind, std::u16string path_part) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = State::kArmed;
  kind_ = kind;
  path_part_ = std::move(path_part);
}

bool HeldFileSystem::holding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_ == State::kHolding;
}

bool HeldFileSystem::WaitUntilHeld(std::chrono::milliseconds most) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, most, [this] { return state_ == State::kHolding; });
}

void HeldFileSystem::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = State::kReleased;
  }
  changed_.notify_all();
}

void HeldFileSystem::Pass(Fault kind, const std::u16string& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Only kArmed holds, so a second matching call passes while the first waits.
  if (state_ != State::kArmed || kind != kind_ || path.find(path_part_) == std::u16string::npos) {
    return;
  }
  state_ = State::kHolding;
  changed_.notify_all();
  // Waiting gives up the mutex, so Release() and calls from other threads can take it.
  changed_.wait_for(lock, kLongestHold, [this] { return state_ == State::kReleased; });
  // After a timeout the state is still kHolding; this ends it.
  state_ = State::kReleased;
}

std::unique_ptr<ReadableFile> HeldFileSystem::OpenForReading(const std::u16string& path) {
  Pass(Fault::kRead, path);
  return FaultyFileSystem::OpenForReading(path);
}

std::unique_ptr<WritableFile> HeldFileSystem::CreateNew(const std::u16string& path,
                                                        const std::u16string& target) {
  // Matches the final target, not the temporary path.
  Pass(Fault::kCreate, target);
  return FaultyFileSystem::CreateNew(path, target);
}

FileSystem::Placed HeldFileSystem::PutInPlace(const std::u16string& from, const std::u16string& to,
                                              const std::u16string& backup,
                                              std::u16string* old_file) {
  Pass(Fault::kPlace, to);
  return FaultyFileSystem::PutInPlace(from, to, backup, old_file);
}

}  // namespace orvandex::test_support

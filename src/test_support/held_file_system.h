// HeldFileSystem: the platform's file system (a FaultyFileSystem that fails nothing) that holds
// one chosen call, on the thread that makes it, until the test lets it go on, so that a test can
// act at a known point of a run that works on another thread. Any call may come from any
// thread; at most one is held.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "test_support/faulty_file_system.h"

namespace orvandex::test_support {

class HeldFileSystem : public FaultyFileSystem {
 public:
  ~HeldFileSystem() override;

  // From now on, the first call of kind `kind` (kRead: opening a file to read, kCreate: creating
  // the temporary file of a target, kPlace: putting a file in the place of its target) on a path
  // that contains `path_part` waits until Release(). It goes on by itself after kLongestHold, so
  // that a test whose other side never comes fails instead of hanging.
  void HoldAt(Fault kind, std::u16string path_part);
  // True iff the chosen call has come and waits now.
  bool holding() const;
  // Waits until the chosen call has come; false when it has not come within `most`.
  bool WaitUntilHeld(std::chrono::milliseconds most);
  // Lets the held call go on; a call that has not come yet will not be held.
  void Release();

  std::unique_ptr<ReadableFile> OpenForReading(const std::u16string& path) override;
  std::unique_ptr<WritableFile> CreateNew(const std::u16string& path,
                                          const std::u16string& target) override;
  Placed PutInPlace(const std::u16string& from, const std::u16string& to,
                    const std::u16string& backup, std::u16string* old_file) override;

  static constexpr std::chrono::seconds kLongestHold{30};

 private:
  enum class State { kNone, kArmed, kHolding, kReleased };

  // Holds the calling thread when this is the chosen call.
  void Pass(Fault kind, const std::u16string& path);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  State state_ = State::kNone;
  Fault kind_ = Fault::kNone;
  std::u16string path_part_;
};

}  // namespace orvandex::test_support

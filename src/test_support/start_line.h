// StartLine: a point at which a known number of threads wait for each other, so that a test
// knows they are all busy at the same moment. It is a latch on a mutex: std::latch of the
// Windows build's standard library may miss a wake-up and wait for ever.
#pragma once

#include <condition_variable>
#include <mutex>

namespace orvandex::test_support {

class StartLine {
 public:
  explicit StartLine(int threads) : waiting_for_(threads) {}
  StartLine(const StartLine&) = delete;
  StartLine& operator=(const StartLine&) = delete;

  // Returns once `threads` calls have been made, this one included.
  void ArriveAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--waiting_for_ == 0) {
      all_arrived_.notify_all();
      return;
    }
    all_arrived_.wait(lock, [&] { return waiting_for_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_arrived_;
  int waiting_for_;
};

}  // namespace orvandex::test_support

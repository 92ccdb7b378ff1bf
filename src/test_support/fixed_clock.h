// FixedClock: a clock that gives the dates it was given, one per reading; the last one stays. Its
// steady time stands still until the test moves it on (Advance), so that a test makes a run last
// as long as it needs without waiting.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/clock.h"

namespace orvandex::test_support {

class FixedClock : public Clock {
 public:
  explicit FixedClock(std::vector<CalendarDate> dates = {CalendarDate{}})
      : dates_(std::move(dates)) {}
  CalendarDate Today() override {
    const CalendarDate date = dates_[std::min(reads_, dates_.size() - 1)];
    ++reads_;
    return date;
  }
  size_t reads() const { return reads_; }

  std::chrono::steady_clock::time_point Now() override { return now_; }
  // Moves the steady time on by `time`.
  void Advance(std::chrono::steady_clock::duration time) { now_ += time; }

 private:
  std::vector<CalendarDate> dates_;
  size_t reads_ = 0;
  std::chrono::steady_clock::time_point now_{};
};

}  // namespace orvandex::test_support

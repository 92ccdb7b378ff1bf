// FixedClock: a clock that gives the dates it was given, one per reading; the last one stays.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/clock.h"

namespace orvandex::test_support {

class FixedClock : public Clock {
 public:
  explicit FixedClock(std::vector<CalendarDate> dates) : dates_(std::move(dates)) {}
  CalendarDate Today() override {
    const CalendarDate date = dates_[std::min(reads_, dates_.size() - 1)];
    ++reads_;
    return date;
  }
  size_t reads() const { return reads_; }

 private:
  std::vector<CalendarDate> dates_;
  size_t reads_ = 0;
};

}  // namespace orvandex::test_support

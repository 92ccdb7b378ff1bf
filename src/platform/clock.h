// Clock: today's date for the home page, and the steady time that measures how long a run has
// lasted. When SOURCE_DATE_EPOCH is set (decimal seconds since 1970, UTC), it stands in for the
// system clock's date and is read in UTC, so runs can be reproduced.
#pragma once

#include <chrono>
#include <optional>

namespace orvandex {

struct CalendarDate {
  int day = 1;    // 1..31
  int month = 1;  // 1..12
  int year = 1970;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual CalendarDate Today() = 0;
  // The system's steady clock, which is never set back: only the time between two readings
  // means anything. Safe to call from any thread.
  virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

  // The system clock in local time, or SOURCE_DATE_EPOCH in UTC when it is set.
  static Clock& Default();
};

// The UTC date of `seconds` since 1970-01-01.
CalendarDate UtcDateOf(long long seconds);

// The seconds that SOURCE_DATE_EPOCH names, or nothing when it is unset or not plain decimal
// digits (a malformed value leaves the system clock in charge).
std::optional<long long> SourceDateEpoch();

}  // namespace orvandex

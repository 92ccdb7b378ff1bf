/*
 * Checks the conversion of seconds to a date, the parsing of SOURCE_DATE_EPOCH, and the choice the
 * default clock makes between that variable and the system's time. The clock tests use the shared
 * Clock::Default(), which reads the variable anew at each Today(), so a value set inside a test
 * takes effect at once.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "test_support/environment_variable.h"

namespace orvandex {
namespace {

// Sets (or, for nullptr, unsets) SOURCE_DATE_EPOCH and restores it afterwards.
class ScopedSourceDateEpoch : public test_support::ScopedEnvironmentVariable {
 public:
  explicit ScopedSourceDateEpoch(const char* value)
      : ScopedEnvironmentVariable("SOURCE_DATE_EPOCH", value) {}
};

TEST(UtcDateTest, KnownDates) {
  struct Case {
    long long seconds;
    int day, month, year;
  };
  // The negative cases pin the rounding: -1 divides to 0 with a negative remainder and is moved to
  // day -1, -86400 divides exactly to -1, and -86401 is moved on to day -2.
  const Case cases[] = {
      {0, 1, 1, 1970},
      {86399, 1, 1, 1970},
      {86400, 2, 1, 1970},
      {951782400, 29, 2, 2000},  // a leap day of a century year divisible by 400
      {951868800, 1, 3, 2000},
      {1167609600, 1, 1, 2007},
      {1709164800, 29, 2, 2024},
      {4107542400, 1, 3, 2100},  // 2100 has no 29 February
      {4107456000, 28, 2, 2100},
      {-1, 31, 12, 1969},  // before 1970, the day before
      {-86400, 31, 12, 1969},
      {-86401, 30, 12, 1969},
      {-2208988800, 1, 1, 1900},
      {253402300799, 31, 12, 9999},
  };
  for (const Case& c : cases) {
    const CalendarDate date = UtcDateOf(c.seconds);
    EXPECT_EQ(date.day, c.day) << c.seconds;
    EXPECT_EQ(date.month, c.month) << c.seconds;
    EXPECT_EQ(date.year, c.year) << c.seconds;
  }
}

TEST(SourceDateEpochTest, ReadsPlainDecimalSeconds) {
  struct Case {
    const char* value;
    std::optional<long long> seconds;
  };
  // The limit is on the value, not the number of digits, so leading zeros pass. The row of nines
  // is refused at its twelfth digit, long before the sum could overflow.
  const Case cases[] = {
      {nullptr, std::nullopt},
      {"", std::nullopt},
      {"0", 0},
      {"1167609600", 1167609600},
      {"0001167609600", 1167609600},
      {"-1", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"12x", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const Case& c : cases) {
    ScopedSourceDateEpoch epoch(c.value);
    EXPECT_EQ(SourceDateEpoch(), c.seconds) << (c.value ? c.value : "(unset)");
  }
}

TEST(ClockTest, SourceDateEpochReplacesTheSystemClock) {
  ScopedSourceDateEpoch epoch("951825600");  // 2000-02-29 12:00 UTC
  const CalendarDate today = Clock::Default().Today();
  EXPECT_EQ(today.day, 29);
  EXPECT_EQ(today.month, 2);
  EXPECT_EQ(today.year, 2000);
}

TEST(ClockTest, MalformedSourceDateEpochLeavesTheSystemClock) {
  ScopedSourceDateEpoch epoch("yesterday");
  const CalendarDate today = Clock::Default().Today();
  // The day of the run is not known here, so only bounds are checked; the year needs a machine
  // whose clock stands at 2024 or later.
  EXPECT_GE(today.year, 2024);
  EXPECT_GE(today.month, 1);
  EXPECT_LE(today.month, 12);
  EXPECT_GE(today.day, 1);
  EXPECT_LE(today.day, 31);
}

}  // namespace
}  // namespace orvandex

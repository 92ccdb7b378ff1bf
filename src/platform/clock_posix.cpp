/*
 * Gives today's date on POSIX systems, from SOURCE_DATE_EPOCH when it is valid and else from local
 * time.
 */
#include "platform/clock.h"

#include <time.h>

namespace orvandex {

namespace {

class SystemClock : public Clock {
 public:
  CalendarDate Today() override {
    if (const std::optional<long long> epoch = SourceDateEpoch()) return UtcDateOf(*epoch);
    const time_t now = ::time(nullptr);
    struct tm local;
    if (::localtime_r(&now, &local) == nullptr) return UtcDateOf(now);
    // tm_mon counts from 0 and tm_year from 1900: 29, 1, 124 is 29 February 2024.
    return CalendarDate{local.tm_mday, local.tm_mon + 1, local.tm_year + 1900};
  }
};

}  // namespace

Clock& Clock::Default() {
  static SystemClock clock;
  return clock;
}

}  // namespace orvandex

/*
 * Gives today's date on Windows, from SOURCE_DATE_EPOCH when it is valid and else from local time.
 */
#include "platform/clock.h"

#include "platform/windows_api.h"

namespace orvandex {

namespace {

class SystemClock : public Clock {
 public:
  CalendarDate Today() override {
    if (const std::optional<long long> epoch = SourceDateEpoch()) return UtcDateOf(*epoch);
    SYSTEMTIME local;
    GetLocalTime(&local);
    // wMonth counts from 1 and wYear is the full year.
    return CalendarDate{local.wDay, local.wMonth, local.wYear};
  }
};

}  // namespace

Clock& Clock::Default() {
  static SystemClock clock;
  return clock;
}

}  // namespace orvandex

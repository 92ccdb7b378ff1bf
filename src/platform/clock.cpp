#include "platform/clock.h"

#include <cstdlib>

namespace orvandex {

CalendarDate UtcDateOf(long long seconds) {
  // Whole days since 1970-01-01, rounded down so that a time before 1970 falls on its own day.
  long long days = seconds / 86400;
  if (seconds % 86400 < 0) --days;
  // The civil date of a day count, in a calendar whose years begin on 1 March, so that the leap
  // day is the last day of its year; eras of 400 years repeat exactly.
  days += 719468;  // days from 0000-03-01 to 1970-01-01
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  // Day of the 400-year era [0, 146096], year of the era [0, 399], day of the year from 1 March
  // [0, 365], month from March [0, 11].
  const long long day_of_era = days - era * 146097;
  const long long year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const long long day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const long long month_from_march = (5 * day_of_year + 2) / 153;
  CalendarDate date;
  date.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  date.month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2 ? 1 : 0));
  return date;
}

std::optional<long long> SourceDateEpoch() {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return std::nullopt;
  // Plain decimal seconds; anything else (a sign, a blank, a time after the year 9999) is no date.
  constexpr long long kMax = 253402300799;  // 9999-12-31 23:59:59
  long long seconds = 0;
  for (const char* p = value; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return std::nullopt;
    seconds = seconds * 10 + (*p - '0');
    if (seconds > kMax) return std::nullopt;
  }
  return seconds;
}

}  // namespace orvandex

/*
 * Builds date and time text from zero-padded fields; a timestamp joins both formatters' results
 * with T.
 */
#include "base/DateTimeText.h"

#include <ctime>
#include <limits>

#include "base/TextHelpers.h"

namespace gesk {

std::string ZeroPadInt(int value, int width) {
  std::string zeros;
  // Each test adds one zero: 7 at width 4 passes all three and gives 0007, 42 at width 3 passes
  // only the second and gives 042.
  if (value < 1000 && width >= 4) zeros += '0';
  if (value < 100 && width >= 3) zeros += '0';
  if (value < 10 && width >= 2) zeros += '0';
  return zeros + IntToString(value);
}

std::string FormatDateText(int year, int month, int day, const std::string& separator) {
  return ZeroPadInt(year, 4) + separator + ZeroPadInt(month, 2) + separator + ZeroPadInt(day, 2);
}

std::string FormatTimeText(int hour, int minute, int second, const std::string& separator) {
  return ZeroPadInt(hour, 2) + ":" + ZeroPadInt(minute, 2) + separator + ZeroPadInt(second, 2);
}

std::string FormatTimestamp(int64_t t) {
  // Tested before the cast, which could alter a value where time_t is narrower than 64 bits.
  if (t < std::numeric_limits<time_t>::min() || t > std::numeric_limits<time_t>::max()) {
    return kInvalidTimestampText;
  }
  const time_t value = static_cast<time_t>(t);
  std::tm local{};
  // Fails when the year does not fit tm_year.
  if (!localtime_r(&value, &local)) return kInvalidTimestampText;
  return FormatDateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, "-") + "T" +
         FormatTimeText(local.tm_hour, local.tm_min, local.tm_sec, ":");
}

}  // namespace gesk

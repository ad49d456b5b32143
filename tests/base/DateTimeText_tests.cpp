/*
 * Checks the padded number, date and time texts against fixed strings, then timestamps, whose
 * inputs are made from local calendar fields because the text is in local time.
 */
#include "base/DateTimeText.h"

#include <gtest/gtest.h>

#include <ctime>

namespace gesk {
namespace {

TEST(DateTimeText, ZeroPadInt) {
  // The width is a minimum, so 123 at width 2 stays whole, but padding stops at four digits: 5 at
  // width 6 gives "0005".
  const struct {
    int value, width;
    const char* text;
  } cases[] = {{7, 2, "07"},    {7, 4, "0007"}, {42, 4, "0042"}, {2024, 4, "2024"},
               {123, 2, "123"}, {5, 1, "5"},    {5, 6, "0005"},  {0, 2, "00"}};
  for (const auto& c : cases) EXPECT_EQ(ZeroPadInt(c.value, c.width), c.text);
  EXPECT_EQ(FormatDateText(2012, 3, 9, "-"), "2012-03-09");
  EXPECT_EQ(FormatDateText(2012, 12, 31, "/"), "2012/12/31");
  EXPECT_EQ(FormatTimeText(9, 5, 3, "."), "09:05.03");
}

std::string TimestampOfLocal(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // With -1, mktime works out itself whether daylight saving applies on that date; a fixed 0 could
  // shift the July case by an hour.
  tm.tm_isdst = -1;
  return FormatTimestamp(static_cast<int64_t>(std::mktime(&tm)));
}

TEST(DateTimeText, TimestampInLocalTime) {
  EXPECT_EQ(TimestampOfLocal(2012, 3, 9, 9, 5, 3), "2012-03-09T09:05:03");
  EXPECT_EQ(TimestampOfLocal(2012, 3, 9, 0, 0, 0), "2012-03-09T00:00:00");
  EXPECT_EQ(TimestampOfLocal(2045, 7, 1, 23, 59, 59), "2045-07-01T23:59:59");  // past 2038
}

TEST(DateTimeText, UnconvertibleTimeGivesFixedText) {
  // The year of these times does not fit the calendar fields.
  EXPECT_EQ(FormatTimestamp(INT64_MAX), kInvalidTimestampText);
  EXPECT_EQ(FormatTimestamp(INT64_MIN), kInvalidTimestampText);
  EXPECT_EQ(std::string(kInvalidTimestampText).size(), 19u);
}

}  // namespace
}  // namespace gesk

#pragma once

#include <cstdint>
#include <string>

namespace gesk {

// IntToString(value) with zeros in front up to `width` digits (widths above 4
// pad like 4); longer text is never cut. For non-negative values.
std::string ZeroPadInt(int value, int width);

// YYYY<sep>MM<sep>DD.
std::string FormatDateText(int year, int month, int day, const std::string& separator);

// hh:mm<sep>ss.
std::string FormatTimeText(int hour, int minute, int second, const std::string& separator);

// The local date and time of `t` (seconds since 1970) as YYYY-MM-DDThh:mm:ss,
// 24-hour, no time zone. A time the local-time conversion cannot turn into a
// date (as a damaged file may hold) gives kInvalidTimestampText.
std::string FormatTimestamp(int64_t t);

inline constexpr const char* kInvalidTimestampText = "0000-00-00T00:00:00";

}  // namespace gesk

#pragma once

// Text helpers of the 3D model readers: strict number conversion of one
// token and the token clean-ups the MQO reader applies.

#include <cstdint>
#include <string>
#include <string_view>

namespace gesk {

// The characters 0 to 9 of the text, in order.
std::string KeepDigits(std::string_view text);
// The text without tab, carriage-return and line-feed characters.
std::string StripTabsAndLineBreaks(std::string_view text);

// The whole token as a decimal number in the "C" form; an empty token gives
// 0. False for anything else: stray characters, a number out of range, and
// for reals also "nan" and "inf".
bool ParseModelInt(std::string_view text, int32_t& value);
bool ParseModelReal(std::string_view text, double& value);

// The most vertices, and the most faces, one model file may hold.
constexpr int32_t kMaxModelElements = 4000000;
// The largest model file read.
constexpr int32_t kMaxModelFileSize = 1 << 30;

}  // namespace gesk

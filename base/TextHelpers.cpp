/*
 * Turns numbers and booleans into text and back without consulting the locale. DoubleText carries
 * the floating-point formats, and RealToFixedString decides how many decimals to ask it for. The
 * parsers report no errors: unrecognised input yields a default or a zero digit.
 */
#include "base/TextHelpers.h"

#include <boost/lexical_cast.hpp>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace gesk {
namespace {

// Formats with std::to_chars, which never consults the process locale.
std::string DoubleText(double value, std::chars_format format, int precision) {
  char buf[400];  // "%.31f" of the largest double fits
  const auto r = std::to_chars(buf, buf + sizeof buf, value, format, precision);
  return std::string(buf, r.ptr);
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

std::string IntToString(int value) {
  // The longest value, "-2147483648", takes 11 characters.
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

std::string ToStringLexical(int value) { return boost::lexical_cast<std::string>(value); }

std::string RealToString(double value) { return DoubleText(value, std::chars_format::general, 6); }

std::string RealToFixedString(double value, int decimals) {
  const double fraction = value - std::trunc(value);
  double threshold = 1.0;
  // Runs decimals + 1 times, so 2 decimals give a threshold of about 0.001.
  for (int i = 0; i <= decimals; ++i) threshold *= 0.1;
  if (std::fabs(fraction) < threshold) {
    const double whole = std::trunc(value);
    // The range test keeps the cast defined. Going through int also writes a tiny negative such as
    // -0.0001 as "0" rather than "-0".
    if (whole >= -2147483648.0 && whole <= 2147483647.0) {
      return IntToString(static_cast<int>(whole));
    }
    return DoubleText(whole, std::chars_format::fixed, 0);
  }
  double factor = 10.0;
  // Looks for the first power of ten that makes the value whole. With 3 decimals, 2.25 gives 22.5,
  // then 225, and is written with two decimals.
  for (int i = 0; i < decimals - 1; ++i) {
    const double scaled = value * factor;
    if (scaled - std::trunc(scaled) == 0.0) {
      return DoubleText(value, std::chars_format::fixed, i + 1);
    }
    factor *= 10.0;
  }
  return DoubleText(value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
}

std::string BoolToString(bool value) { return value ? "true" : "false"; }

bool StringToBoolDef(const std::string& text, bool def) {
  if (text == "true") return true;
  if (text == "false") return false;
  return def;
}

bool StringToBool(const std::string& text) { return StringToBoolDef(text, false); }

std::string ByteToHexString(uint8_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[value >> 4], kDigits[value & 15]};
}

std::string IntToHexString(uint32_t value, int minimum) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (minimum > 32) minimum = 32;
  std::string text;
  // The body runs at least once, so 0 still yields a digit. Digits are added at the front, lowest
  // first: 0x1F with minimum 4 grows "F", "1F", then is padded to "001F".
  do {
    text.insert(text.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  // Comparing as signed int makes a zero or negative minimum add no padding.
  if (static_cast<int>(text.size()) < minimum) text.insert(0, minimum - text.size(), '0');
  return text;
}

int32_t HexToInt(const std::string& text) {
  uint32_t value = 0;  // wraps like the 32-bit sum of digit * 16^position
  // Each step shifts the earlier digits up by four bits, so only the last eight count: "123456789"
  // gives 0x23456789, and "FFFFFFFF" comes back as -1.
  for (const char c : text) value = value * 16 + static_cast<uint32_t>(HexDigitValue(c));
  return static_cast<int32_t>(value);
}

void ToLowerInPlace(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace gesk

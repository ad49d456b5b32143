#include "vector/ModelText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace gesk {

std::string KeepDigits(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

std::string StripTabsAndLineBreaks(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

namespace {

// from_chars takes no plus sign; a single one before the digits is allowed.
std::string_view WithoutPlus(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

bool ParseModelInt(std::string_view text, int32_t& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  text = WithoutPlus(text);
  int32_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = v;
  return true;
}

bool ParseModelReal(std::string_view text, double& value) {
  if (text.empty()) {
    value = 0.0;
    return true;
  }
  text = WithoutPlus(text);
  double v = 0.0;
  const auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (end != text.data() + text.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is refused. Which of the two it
    // was, the C library's conversion tells.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string copy(text);
    v = strtod_l(copy.c_str(), nullptr, cLocale);
    if (std::fabs(v) > 1.0) return false;
    v = 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

}  // namespace gesk

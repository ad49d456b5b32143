#include "base/NumberParse.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

namespace gesk {

namespace {

// A leading '+' is allowed, as the stream conversions of the other readers
// allow it; a second sign is not.
std::string_view SkipPlus(std::string_view text) {
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

bool TryParseDouble(std::string_view text, double& value) {
  if (text.empty()) {
    value = 0.0;
    return true;
  }
  text = SkipPlus(text);
  double v = 0.0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range) {
    // Too small to hold is zero; too large is refused. Which of the two it
    // was, the C library's conversion tells.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const std::string copy(text);
    if (std::fabs(strtod_l(copy.c_str(), nullptr, cLocale)) > 1.0) return false;
    v = 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  if (!std::isfinite(v)) return false;
  value = v;
  return true;
}

bool TryParseInt32(std::string_view text, int32_t& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  text = SkipPlus(text);
  int32_t v = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, v, 10);
  if (ec != std::errc() || ptr != end) return false;
  value = v;
  return true;
}

bool ParseDoubleDef(std::string_view text, double def, double& value) {
  if (text.empty()) {
    value = def;
    return true;
  }
  return TryParseDouble(text, value);
}

}  // namespace gesk

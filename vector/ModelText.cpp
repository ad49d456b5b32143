/*
 * Filters token characters one by one and leaves number conversion to the shared parsers.
 */
#include "vector/ModelText.h"

#include "base/NumberParse.h"

namespace gesk {

// Signs and points go too: "-12.5" gives "125", and text without digits gives an empty string.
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

bool ParseModelInt(std::string_view text, int32_t& value) { return TryParseInt32(text, value); }

bool ParseModelReal(std::string_view text, double& value) { return TryParseDouble(text, value); }

}  // namespace gesk

#pragma once

// Strict, non-throwing number conversions for file readers: the empty text
// reads as 0 (or a given default); any other text must be wholly one finite
// decimal number in the "C" locale, without blanks ("nan" and "inf" are
// malformed); a single leading "+" is allowed, and a real too small to hold
// reads as 0. A malformed text gives false and leaves the value alone.

#include <cstdint>
#include <string_view>

namespace gesk {

bool TryParseDouble(std::string_view text, double& value);
bool TryParseInt32(std::string_view text, int32_t& value);
// The default for the empty text, else TryParseDouble.
bool ParseDoubleDef(std::string_view text, double def, double& value);

}  // namespace gesk

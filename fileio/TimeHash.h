#pragma once

// The check value written beside each time of a layered document: the MD5
// digest, as 32 lower-case hexadecimal digits, of the time's decimal text
// followed by a fixed salt. A time edited by hand no longer matches it.

#include <string>

namespace gesk {

std::string MakeTimeHash(const std::string& timeText);
// Whether hash is exactly MakeTimeHash(timeText) (case counts).
bool CheckTimeHash(const std::string& timeText, const std::string& hash);

}  // namespace gesk

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gesk {

// Base64 (RFC 4648, standard alphabet, "=" padding, no line breaks).
std::string Base64Encode(const void* data, int32_t length);

// Decodes `length` characters into `out`, which is replaced. Returns false,
// leaving `out` untouched, when the text is shorter than 4 characters.
// Nothing is skipped: every character takes the next 6 bits, and one outside
// the alphabet ("=" included) counts as 0, so the text must be one unbroken
// run. The output is 3 bytes per whole group of 4 characters, less one for
// each "=" among the last three characters.
bool Base64Decode(const char* text, int32_t length, std::vector<uint8_t>& out);

}  // namespace gesk

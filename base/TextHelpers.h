#pragma once

#include <cstdint>
#include <string>

namespace gesk {

// Numbers are always written in the "C" locale, whatever the process locale.

// "%d".
std::string IntToString(int value);
// The same text through boost::lexical_cast.
std::string ToStringLexical(int value);
// 6 significant digits, the shorter of fixed and exponent notation, trailing
// zeros dropped ("%g"): 0.5, 1.23457e+06, 100, 1e-05.
std::string RealToString(double value);
// At most `decimals` decimals and no more than the value needs: a fraction
// below 0.1^(decimals + 1) is dropped ("%d" of the truncated value); otherwise
// the fewest decimals from 1 to decimals - 1 that write the value exactly, else
// `decimals` decimals, rounded. 2.0 -> "2", 2.5 -> "2.5", 2.9999999 -> "3.00".
std::string RealToFixedString(double value, int decimals);

// "true" / "false".
std::string BoolToString(bool value);
// True for exactly "true", false for exactly "false", `def` for anything else.
bool StringToBoolDef(const std::string& text, bool def);
bool StringToBool(const std::string& text);

// Two lower-case hexadecimal digits.
std::string ByteToHexString(uint8_t value);
// Upper-case hexadecimal digits, zero-padded to `minimum` (at most 32); at
// least one digit. Colours are written as IntToHexString(rgb & 0xFFFFFF, 6) or
// IntToHexString(colour, 8).
std::string IntToHexString(uint32_t value, int minimum);
// Reads the digits written by IntToHexString (either case; no prefix, sign or
// blanks). Any other byte counts as the digit 0. The empty text gives 0.
int32_t HexToInt(const std::string& text);

// Lower-cases A..Z in place; other bytes are kept.
void ToLowerInPlace(std::string& text);

}  // namespace gesk

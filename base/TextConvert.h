#pragma once

#include <string>

namespace gesk {

// Text inside the engine is Shift_JIS (code page 932); XML files are UTF-8 and
// the window layer works in UTF-16. These never fail: a character that cannot
// be converted becomes "?" (a private-use character going to Shift_JIS is
// dropped).
std::string SjisToUtf8(const std::string& sjis);
std::string Utf8ToSjis(const std::string& utf8);
std::string WideToSjis(const std::u16string& text);

// Makes text well-formed UTF-8 (no overlong forms, no surrogates, nothing
// above U+10FFFF): every byte that does not belong to a well-formed sequence
// becomes the replacement character U+FFFD. True when anything was replaced.
bool RepairUtf8(std::string& text);

// UTF-8 to the window layer's UTF-16.
std::u16string Utf8ToUnicodeString(const std::string& utf8);

// Text in the file system's own encoding, which is UTF-8 here: file names
// handed to libraries that open files themselves.
std::string WideToOem(const std::u16string& text);
std::string Utf8ToOem(const std::string& utf8);

}  // namespace gesk

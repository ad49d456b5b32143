#pragma once

// The sentence a reader adds to the open command's "Open failed" when it
// can name why it refused a file, in the program's language.

#include <string>

namespace gesk {

// The Japanese or the English sentence (UTF-8 in the source) as Shift_JIS,
// by the language choice; empty for the language slot that holds no texts,
// as in the message catalogue.
std::string RefusalText(const char* japanese, const char* english);

}  // namespace gesk

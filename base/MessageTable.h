#pragma once

namespace gesk {

// Number of catalogue texts; ids run from 0 to kMessageCount - 1.
inline constexpr int kMessageCount = 237;

// The raw Shift_JIS texts by id (base/MessageTable.cpp, generated).
extern const char* const kMessageTableJa[kMessageCount];
extern const char* const kMessageTableEn[kMessageCount];

}  // namespace gesk

/*
 * Reads and writes the held-key table behind a range check, so codes outside 0..255 never index
 * the array.
 */
#include "platform/KeyState.h"

namespace gesk {

bool CKeyStateTable::IsKeyDown(int virtualKey) const {
  return virtualKey >= 0 && virtualKey < 256 && down_[virtualKey];
}

void CKeyStateTable::SetKeyDown(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < 256) down_[virtualKey] = down;
}

void CKeyStateTable::ReleaseAll() { down_.fill(false); }

}  // namespace gesk

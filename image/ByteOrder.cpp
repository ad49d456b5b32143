/*
 * Turns a value's byte order around where it lies, one byte at a time.
 */
#include "image/ByteOrder.h"

#include <algorithm>

namespace gesk {

void ByteSwap(void* bytes, int size) {
  if (size != 2 && size != 4 && size != 8) return;
  auto* p = static_cast<unsigned char*>(bytes);
  std::reverse(p, p + size);
}

}  // namespace gesk

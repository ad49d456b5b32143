#include "image/BltTable.h"

#include <cmath>

namespace gesk {

CBltTable::CBltTable() : distance_(new int32_t[kDistanceSize * kDistanceSize]) {
  for (int i = 0; i < kDistanceSize; ++i) {
    for (int j = 0; j < kDistanceSize; ++j) {
      double x = static_cast<double>(i * i + j * j);
      if (x != 0) x = std::sqrt(x);
      distance_[i * kDistanceSize + j] = static_cast<int32_t>(x * 65536.0);
    }
  }
}

CBltTable::~CBltTable() { delete[] distance_; }

const CBltTable& GetBltTable() {
  static const CBltTable table;
  return table;
}

NRECT& GetBltBounds() {
  // One per thread: blits running at once on several threads each leave
  // their own bounds.
  thread_local NRECT bounds;
  return bounds;
}

}  // namespace gesk

#pragma once

#include <cstdint>

#include "image/NRect.h"

namespace gesk {

// The compositor's shared table: 512 x 512 distances in 16.16 fixed point,
// entry i * 512 + j = trunc(sqrt(i * i + j * j) * 65536). The dab
// rasterisers look their radii up here.
class CBltTable {
 public:
  static constexpr int kDistanceSize = 512;

  CBltTable();
  CBltTable(const CBltTable&) = delete;
  CBltTable& operator=(const CBltTable&) = delete;
  ~CBltTable();

  const int32_t* Distances() const { return distance_; }
  int32_t Distance(int i, int j) const { return distance_[i * kDistanceSize + j]; }

 private:
  int32_t* distance_;
};

// The process-wide table, built on first use.
const CBltTable& GetBltTable();

// The area the last marked tile operation or tiled-onto-flat composite
// changed: cleared at the start of such an operation and grown by every row
// it writes. One rectangle per thread; read it right after the call, on the
// thread that made it.
NRECT& GetBltBounds();

}  // namespace gesk

#pragma once

// The ten named parameters of a brush: label, tooltip, value and bounds per
// slot, of which the first `count` are in use.

#include <array>
#include <cstdint>
#include <string>

namespace gesk {

class CBrushProperty {
 public:
  static constexpr int kSlots = 10;

  int32_t count = 0;
  std::array<std::string, kSlots> names;  // Shift_JIS
  std::array<std::string, kSlots> hints;  // Shift_JIS
  std::array<int32_t, kSlots> values{};
  std::array<int32_t, kSlots> mins{};
  std::array<int32_t, kSlots> maxs{};

  CBrushProperty() { Clear(); }

  // count 0 and every slot fresh.
  void Clear();
  // A fresh slot: "name", "hint", value 50, bounds [0, 100]. Indices
  // outside 0..9 are ignored.
  void ResetSlot(int i);
  // Each value raised to its minimum, then lowered to its maximum (the
  // maximum wins where the bounds cross).
  void ClampValues();
};

}  // namespace gesk

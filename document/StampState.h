#pragma once

// The two points of the stamp tool that the canvas input controller keeps:
// the source picked with Alt held and the first target press, which fixes
// the copy offset of the stamp brush. The tool option panel's preview shows
// the copied area only once the offset is fixed.

#include <cstdint>

namespace gesk {

struct TStampState {
  uint8_t sourceSet = 0;
  int32_t sourceX = 0, sourceY = 0;
  int32_t targetX = 0, targetY = 0;
  uint8_t offsetPending = 0;

  // A press with Alt held picks the source; the offset waits for a target.
  void PickSource(int32_t x, int32_t y) {
    sourceX = x;
    sourceY = y;
    sourceSet = 1;
    offsetPending = 1;
  }
  // A press with no key held. While the offset waits, the press becomes the
  // first target and the offset source - target is returned (true); later
  // presses leave the offset as it is (false).
  bool PressTarget(int32_t x, int32_t y, int32_t& offsetX, int32_t& offsetY) {
    if (!offsetPending) return false;
    targetX = x;
    targetY = y;
    offsetX = sourceX - x;
    offsetY = sourceY - y;
    offsetPending = 0;
    return true;
  }
  bool IsStampOffsetPending() const { return offsetPending != 0; }
};

}  // namespace gesk

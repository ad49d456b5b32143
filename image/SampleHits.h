#pragma once

#include <cstdint>

namespace gesk {

// Sub-pixel hit record of the brush's line stepping. A segment is walked in
// steps of 1/20 pixel; each axis keeps one flag per twentieth of the pixel it
// is in (its key), and a dab is placed once enough of a pixel was crossed.
struct TSampleHits {
  static constexpr int kBankSize = 20;
  static constexpr int32_t kNoKey = -99999;

  uint8_t bankX[kBankSize] = {};
  uint8_t bankY[kBankSize] = {};
  int32_t keyX = kNoKey;
  int32_t keyY = kNoKey;
  int32_t threshold = 1;
  int32_t lastX = kNoKey;
  int32_t lastY = kNoKey;

  // Keys and the last pixel forgotten, both banks cleared.
  void Reset();
  void ClearBankX();
  void ClearBankY();
  // Whether the bank holds at least `threshold` set flags.
  bool EnoughX() const;
  bool EnoughY() const;
};

}  // namespace gesk

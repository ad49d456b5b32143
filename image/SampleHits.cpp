/*
 * Returns the hit record to its state before any step, and decides by counting a bank's non-zero
 * flags whether that axis has reached the threshold.
 */
#include "image/SampleHits.h"

#include <cstring>

namespace gesk {
namespace {

int CountFlags(const uint8_t* bank) {
  int n = 0;
  for (int i = 0; i < TSampleHits::kBankSize; ++i) n += bank[i] != 0;
  return n;
}

}  // namespace

// The threshold is kept, so it survives from one use to the next.
void TSampleHits::Reset() {
  keyX = keyY = kNoKey;
  lastX = lastY = kNoKey;
  ClearBankX();
  ClearBankY();
}

void TSampleHits::ClearBankX() { std::memset(bankX, 0, sizeof bankX); }
void TSampleHits::ClearBankY() { std::memset(bankY, 0, sizeof bankY); }
bool TSampleHits::EnoughX() const { return CountFlags(bankX) >= threshold; }
bool TSampleHits::EnoughY() const { return CountFlags(bankY) >= threshold; }

}  // namespace gesk

/*
 * Draws numbers from one process-wide state that all callers advance.
 */
#include "base/CrtRandom.h"

namespace gesk {

namespace {
uint32_t g_state = 1;
}

void CrtSrand(uint32_t seed) { g_state = seed; }

int CrtRand() {
  // State 1 becomes 22695478, whose bits 16..30 give 346.
  g_state = g_state * 22695477u + 1u;
  return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

uint32_t CrtRandState() { return g_state; }

void CrtSetRandState(uint32_t state) { g_state = state; }

}  // namespace gesk

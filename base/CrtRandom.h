#pragma once

#include <cstdint>

namespace gesk {

// The 15-bit linear congruential generator the program's random effects are
// built on. Patterns, noise and brush jitter are reproducible from a seed, so
// this never falls back to the platform's own rand().
//   state = state * 22695477 + 1 (mod 2^32), value = bits 16..30 of state.
inline constexpr int kCrtRandMax = 0x7FFF;

void CrtSrand(uint32_t seed);
int CrtRand();

// The generator's state, for code that must save and restore it.
uint32_t CrtRandState();
void CrtSetRandState(uint32_t state);

}  // namespace gesk

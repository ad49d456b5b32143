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

// The same recurrence on a state of its own: a render that starts from the
// process generator's state and draws only from its copy cannot be disturbed
// by whatever else runs while it works (message processing of a progress
// window, for one).
class CCrtGenerator {
 public:
  explicit CCrtGenerator(uint32_t state) : state_(state) {}
  int Next() {
    state_ = state_ * 22695477u + 1u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }
  // One value / 32767, in [0, 1] (as RandomUnit).
  double Unit() { return Next() * (1.0 / 32767.0); }
  uint32_t State() const { return state_; }

 private:
  uint32_t state_;
};

}  // namespace gesk

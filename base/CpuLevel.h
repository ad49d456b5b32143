#pragma once

// Which vector width the engine's hot loops use: the best the processor has,
// capped by KV_SIMD ("sse2", "avx2", "avx512") or by a test.

#include <atomic>

namespace gesk {

enum class TSimdLevel : int { Sse2 = 0, Avx2 = 1, Avx512 = 2 };

// The processor's best level: AVX-512 means AVX-512F and BW together.
TSimdLevel MachineSimdLevel();

namespace cpulevel {
// The level SimdLevel() gives, or -1 before the first call: hot loops read
// it once per row, so it is a plain load rather than a call.
extern std::atomic<int> g_level;
TSimdLevel FirstSimdLevel();
}  // namespace cpulevel

// The level hot loops dispatch on: the lower of the machine's and the cap.
inline TSimdLevel SimdLevel() {
  const int level = cpulevel::g_level.load(std::memory_order_relaxed);
  return level >= 0 ? static_cast<TSimdLevel>(level) : cpulevel::FirstSimdLevel();
}

// Caps the level (tests force each path the machine has). Not to be changed
// while another thread runs engine work.
void SetSimdCap(TSimdLevel cap);

// Removes the test cap; KV_SIMD still applies.
void ClearSimdCap();

// "sse2", "avx2" or "avx512".
const char* SimdLevelName(TSimdLevel level);

}  // namespace gesk

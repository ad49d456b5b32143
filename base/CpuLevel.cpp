// The engine's vector level: read once from the processor, capped by the
// environment and by tests.

#include "base/CpuLevel.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace gesk {

namespace {

TSimdLevel DetectMachine() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
    return TSimdLevel::Avx512;
  if (__builtin_cpu_supports("avx2")) return TSimdLevel::Avx2;
  return TSimdLevel::Sse2;
}

TSimdLevel EnvironmentCap() {
  const char* v = std::getenv("KV_SIMD");
  if (!v) return TSimdLevel::Avx512;
  if (std::strcmp(v, "sse2") == 0) return TSimdLevel::Sse2;
  if (std::strcmp(v, "avx2") == 0) return TSimdLevel::Avx2;
  return TSimdLevel::Avx512;
}

TSimdLevel Lower(TSimdLevel a, TSimdLevel b) {
  return static_cast<int>(a) < static_cast<int>(b) ? a : b;
}

// The machine's level under KV_SIMD: the level while no test cap is set.
TSimdLevel UncappedLevel() {
  static const TSimdLevel level = Lower(MachineSimdLevel(), EnvironmentCap());
  return level;
}

}  // namespace

namespace cpulevel {

std::atomic<int> g_level{-1};

TSimdLevel FirstSimdLevel() {
  // A cap set meanwhile by another thread stays.
  int expected = -1;
  const int level = static_cast<int>(UncappedLevel());
  return g_level.compare_exchange_strong(expected, level, std::memory_order_relaxed)
             ? static_cast<TSimdLevel>(level)
             : static_cast<TSimdLevel>(expected);
}

}  // namespace cpulevel

TSimdLevel MachineSimdLevel() {
  static const TSimdLevel level = DetectMachine();
  return level;
}

void SetSimdCap(TSimdLevel cap) {
  cpulevel::g_level.store(static_cast<int>(Lower(UncappedLevel(), cap)));
}

void ClearSimdCap() { cpulevel::g_level.store(static_cast<int>(UncappedLevel())); }

const char* SimdLevelName(TSimdLevel level) {
  switch (level) {
    case TSimdLevel::Avx512: return "avx512";
    case TSimdLevel::Avx2: return "avx2";
    default: return "sse2";
  }
}

}  // namespace gesk

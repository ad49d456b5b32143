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

// -1 while no test cap is set.
std::atomic<int> g_testCap{-1};

TSimdLevel Lower(TSimdLevel a, TSimdLevel b) {
  return static_cast<int>(a) < static_cast<int>(b) ? a : b;
}

}  // namespace

TSimdLevel MachineSimdLevel() {
  static const TSimdLevel level = DetectMachine();
  return level;
}

TSimdLevel SimdLevel() {
  static const TSimdLevel base = Lower(MachineSimdLevel(), EnvironmentCap());
  const int cap = g_testCap.load(std::memory_order_relaxed);
  return cap < 0 ? base : Lower(base, static_cast<TSimdLevel>(cap));
}

void SetSimdCap(TSimdLevel cap) { g_testCap.store(static_cast<int>(cap)); }

void ClearSimdCap() { g_testCap.store(-1); }

const char* SimdLevelName(TSimdLevel level) {
  switch (level) {
    case TSimdLevel::Avx512: return "avx512";
    case TSimdLevel::Avx2: return "avx2";
    default: return "sse2";
  }
}

}  // namespace gesk

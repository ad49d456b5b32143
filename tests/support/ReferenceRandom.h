#pragma once

// What the reference comparisons share: the case count, which
// KV_REFERENCE_CASES=n raises for a longer run by hand, and a seeded
// generator of the values they draw.

#include <cstdint>
#include <cstdlib>
#include <random>

namespace gesk::refrandom {

inline int Cases(int normal) {
  const char* env = std::getenv("KV_REFERENCE_CASES");
  return env ? std::atoi(env) : normal;
}

struct Rng {
  std::mt19937 gen;
  explicit Rng(uint32_t seed) : gen(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
  bool Chance(double p) { return Real(0, 1) < p; }
};

}  // namespace gesk::refrandom

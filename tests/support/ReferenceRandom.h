#pragma once

// What the reference comparisons share: the case count, which
// KV_REFERENCE_CASES=n raises for a longer run by hand, and a seeded
// generator of the values they draw.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <utility>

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
  // Two values wanted together (a width and a height, say), drawn first then
  // second: a call's arguments are worked out in an order each compiler
  // chooses, so two draws never share one argument list.
  std::pair<int, int> IntTwo(int lo1, int hi1, int lo2, int hi2) {
    const int first = Int(lo1, hi1);
    const int second = Int(lo2, hi2);
    return {first, second};
  }
  std::pair<double, double> RealTwo(double lo1, double hi1, double lo2, double hi2) {
    const double first = Real(lo1, hi1);
    const double second = Real(lo2, hi2);
    return {first, second};
  }
};

}  // namespace gesk::refrandom

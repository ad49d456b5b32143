#pragma once

// The thread's CPU clock and percentiles of per-event times, for the input
// benchmarks.

#include <time.h>

#include <algorithm>
#include <vector>

namespace gesk {

inline double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The value at fraction q of the sorted times (0.5 the median).
inline double Pct(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[size_t(q * double(v.size() - 1))];
}

}  // namespace gesk

#pragma once

// Timing canvas steps one by one: the wall-clock time and the calling
// thread's processor time of each, reported as medians and 99th
// percentiles.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace gesk {
namespace steptimes {

using Clock = std::chrono::steady_clock;

inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// Per-step times of one kind of step.
struct TSteps {
  std::vector<double> wall, cpu;
  void Time(const std::function<void()>& step) {
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuMs();
    step();
    cpu.push_back(ThreadCpuMs() - c0);
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  void Report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "p50_ms"] = Percentile(wall, 0.5);
    state.counters[prefix + "p99_ms"] = Percentile(wall, 0.99);
    state.counters[prefix + "cpu_p50_ms"] = Percentile(cpu, 0.5);
    state.counters[prefix + "cpu_p99_ms"] = Percentile(cpu, 0.99);
  }
};

// The anchor the step benchmarks run beside: a w x h picture of 32-bit
// pixels copied 200 times, each copy timed.
inline void TimePictureCopies(benchmark::State& state, int w, int h) {
  std::vector<uint32_t> from(size_t(w) * size_t(h), 0xFF808080u), to(from.size(), 0);
  TSteps steps;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i)
      steps.Time([&] {
        std::memcpy(to.data(), from.data(), from.size() * 4);
        benchmark::DoNotOptimize(to.data());
      });
  }
  steps.Report(state, "");
}

}  // namespace steptimes
}  // namespace gesk

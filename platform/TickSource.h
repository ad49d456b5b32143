#pragma once

#include <cstdint>

namespace gesk {

// The millisecond clock. Values are 32 bits and wrap after about 49.7 days;
// callers compare two ticks by unsigned subtraction, which survives the wrap.
class CTickSource {
 public:
  virtual ~CTickSource() = default;
  virtual uint32_t GetTickMs() = 0;
};

// Milliseconds of the monotonic system clock (time since boot), truncated to
// 32 bits. The program's clock.
class CSteadyTickSource : public CTickSource {
 public:
  uint32_t GetTickMs() override;
};

// A clock that moves only when told: headless runs and tests stay repeatable.
class CManualTickSource : public CTickSource {
 public:
  explicit CManualTickSource(uint32_t start = 0) : now_(start) {}
  uint32_t GetTickMs() override { return now_; }

  void Set(uint32_t ms) { now_ = ms; }
  void Advance(uint32_t ms) { now_ += ms; }  // wraps like the real clock

 private:
  uint32_t now_;
};

}  // namespace gesk

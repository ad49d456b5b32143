#pragma once

#include <cstdint>

namespace gesk {

// What a long operation tells its listener: a percentage (kind 0), a pair of
// counts (kind 1) or, for printing only, a bare activity counter (kind 2).
// Fields the kind does not use carry no meaning.
struct TProgressInfo {
  int32_t kind = 0;
  double percent = 0.0;
  int32_t current = 0;
  int32_t count = 0;
  int32_t counter = 0;
};

// The listener answers 1 to go on and 0 to ask the operation to stop. A null
// callback means nobody listens.
using TProgressCallback = int32_t (*)(TProgressInfo info);

// Reports are let through at most once per 100 ms for the whole process: one
// clock (GetTickMs), shared by every operation. ProgressDue reads the clock
// into `now` and says whether a report may pass; when it does, it takes the
// slot.
bool ProgressDue(uint32_t& now);

// The three report functions answer 1 whenever nothing was reported (no
// listener, throttled, or a ratio over 0 steps), otherwise the listener's
// answer.
int32_t ReportProgressRatio(TProgressCallback callback, int32_t done, int32_t total);
int32_t ReportProgressPercent(TProgressCallback callback, double percent);
int32_t ReportProgressSteps(TProgressCallback callback, int32_t current, int32_t count);

// Puts another millisecond clock under the throttle (tests); a null clock
// restores GetTickMs.
using TProgressClock = uint32_t (*)();
void SetProgressClock(TProgressClock clock);

}  // namespace gesk

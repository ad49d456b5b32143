#include "base/Progress.h"

#include "base/SysHelpers.h"

namespace gesk {
namespace {

uint32_t g_lastProgressTime = 0;  // the last report let through
TProgressClock g_clock = &GetTickMs;

}  // namespace

void SetProgressClock(TProgressClock clock) { g_clock = clock ? clock : &GetTickMs; }

bool ProgressDue(uint32_t& now) {
  now = g_clock();
  // Unsigned difference, so a tick that wrapped past 2^32 still measures right.
  if (now - g_lastProgressTime < 100u) return false;
  g_lastProgressTime = now;
  return true;
}

int32_t ReportProgressRatio(TProgressCallback callback, int32_t done, int32_t total) {
  if (!callback) return 1;
  uint32_t now;
  if (!ProgressDue(now)) return 1;
  if (total == 0) return 1;  // the slot is spent all the same
  TProgressInfo info;
  info.kind = 0;
  info.percent = static_cast<double>(done) / static_cast<double>(total) * 100.0;
  return callback(info);
}

int32_t ReportProgressPercent(TProgressCallback callback, double percent) {
  if (!callback) return 1;
  uint32_t now;
  if (!ProgressDue(now)) return 1;
  TProgressInfo info;
  info.kind = 0;
  info.percent = percent;
  return callback(info);
}

int32_t ReportProgressSteps(TProgressCallback callback, int32_t current, int32_t count) {
  if (!callback) return 1;
  uint32_t now;
  if (!ProgressDue(now)) return 1;
  TProgressInfo info;
  info.kind = 1;
  info.current = current;
  info.count = count;
  return callback(info);
}

}  // namespace gesk

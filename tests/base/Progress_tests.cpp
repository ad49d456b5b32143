/*
 * Checks that progress reports reach a listener at least 100 ms apart, and that the listener gets
 * the right record and its answer gets back to the caller. Each test puts the manual clock at a
 * chosen time with StartAt, reports, and reads what Listener collected in g_seen; g_answer is what
 * Listener returns.
 */
#include "base/Progress.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Platform.h"

namespace gesk {
namespace {

std::vector<TProgressInfo> g_seen;
int32_t g_answer = 1;
int32_t Listener(TProgressInfo info) {
  g_seen.push_back(info);
  return g_answer;
}

// The throttle's last-report time is process state; each test starts by
// spending a slot far away from the times it uses. The clock is the headless
// platform's manual one.
class Progress : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen.clear();
    g_answer = 1;
  }
  void StartAt(uint32_t t) {
    uint32_t now;
    // Whether this call passes or is dropped, the last slot then began at t - 1000 or under 100 ms
    // earlier, so a report at t is due.
    clock().Set(t - 1000u);
    ProgressDue(now);
    clock().Set(t);
  }
  CManualTickSource& clock() { return headless_.tick; }
  void Advance(uint32_t ms) { clock().Advance(ms); }

  CHeadlessPlatform headless_;
  // Declared after headless_, so it is destroyed first, while the platform it was given still
  // exists.
  CPlatformScope scope_{headless_.Services()};
};

TEST_F(Progress, ReportsCloserThan100msAreDropped) {
  struct Case {
    uint32_t start, gap;
    size_t calls;
  };
  const Case cases[] = {
      {50000, 99, 1},
      {50000, 100, 2},
      {0xFFFFFFC0u, 99, 1},  // the second report's tick wrapped past 2^32
      {0xFFFFFFC0u, 100, 2},
  };
  for (const Case& c : cases) {
    // The fixture runs SetUp once per test, not per case, so g_seen is cleared by hand here.
    SetUp();
    StartAt(c.start);
    EXPECT_EQ(ReportProgressPercent(&Listener, 10.0), 1);
    // Start 0xFFFFFFC0 plus 99 wraps to 35, yet the unsigned difference is still 99, one short of
    // a new slot.
    clock().Set(c.start + c.gap);
    EXPECT_EQ(ReportProgressPercent(&Listener, 20.0), 1);
    EXPECT_EQ(g_seen.size(), c.calls) << "start " << c.start << " gap " << c.gap;
  }
}

TEST_F(Progress, DroppedReportKeepsTheSlotStart) {
  StartAt(1000);
  ReportProgressPercent(&Listener, 1.0);  // passes at 1000
  clock().Set(1060);
  ReportProgressPercent(&Listener, 2.0);  // dropped, must not restart the slot
  clock().Set(1100);
  // 100 ms after the first report. Had the drop at 1060 restarted the slot, only 40 ms would have
  // passed and this one would be lost.
  ReportProgressPercent(&Listener, 3.0);
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].percent, 3.0);
}

TEST_F(Progress, RecordsCarryKindAndMeasure) {
  StartAt(10000);
  ReportProgressRatio(&Listener, 1, 3);
  Advance(100);
  ReportProgressSteps(&Listener, 4, 0);
  Advance(100);
  ReportProgressPercent(&Listener, 55.5);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].kind, 0);
  EXPECT_NEAR(g_seen[0].percent, 33.333333, 1e-5);
  EXPECT_EQ(g_seen[1].kind, 1);
  EXPECT_EQ(g_seen[1].current, 4);
  EXPECT_EQ(g_seen[1].count, 0);  // passed on unchanged
  EXPECT_EQ(g_seen[2].kind, 0);
  EXPECT_EQ(g_seen[2].percent, 55.5);
}

TEST_F(Progress, RatioOverZeroStepsSpendsTheSlotSilently) {
  StartAt(20000);
  EXPECT_EQ(ReportProgressRatio(&Listener, 0, 0), 1);
  Advance(50);
  ReportProgressPercent(&Listener, 1.0);
  EXPECT_TRUE(g_seen.empty());
  Advance(50);
  // 100 ms after the ratio report, which used up the slot without calling the listener.
  ReportProgressPercent(&Listener, 1.0);
  EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(Progress, NullListenerLeavesTheClockAlone) {
  StartAt(30000);
  EXPECT_EQ(ReportProgressRatio(nullptr, 1, 2), 1);
  EXPECT_EQ(ReportProgressPercent(nullptr, 5.0), 1);
  EXPECT_EQ(ReportProgressSteps(nullptr, 1, 2), 1);
  // Still the same tick, so this passes only if none of the three null calls took the slot.
  ReportProgressPercent(&Listener, 1.0);
  EXPECT_EQ(g_seen.size(), 1u);
}

TEST_F(Progress, CancelAnswerIsPassedOn) {
  g_answer = 0;
  StartAt(40000);
  EXPECT_EQ(ReportProgressRatio(&Listener, 1, 2), 0);
  Advance(100);
  EXPECT_EQ(ReportProgressPercent(&Listener, 1.0), 0);
  Advance(100);
  EXPECT_EQ(ReportProgressSteps(&Listener, 1, 2), 0);
  Advance(10);  // throttled: nothing asked, so go on
  EXPECT_EQ(ReportProgressSteps(&Listener, 1, 2), 1);
}

}  // namespace
}  // namespace gesk

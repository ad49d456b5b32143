/*
 * Drives the progress window through begin, report and end calls on headless services, so that the
 * test itself sets the clock and the keys. Reports travel through the progress callback to the
 * form that the global FormProgress points at, and the tests read back its visibility, status text
 * and bar. A report answers 1 to carry on and 0 once Cancel has been clicked. Each test closes an
 * operation with EndProgress before it begins another.
 */
#include "app/ProgressWin.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QProgressBar>
#include <QPushButton>

#include <cstdlib>
#include <memory>

#include "base/TextConvert.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"

namespace gesk {
namespace {

// A clock that moves on by one millisecond at every reading.
class CCreepingTick : public CTickSource {
 public:
  // Two readings in a row differ by one: with now at 4000 they give 4000 and 4001.
  uint32_t GetTickMs() override { return now++; }
  uint32_t now = 0;
};

class Progress : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the form already exists here. The destructor
  // body clears the global before the form is destroyed, which leaves no dangling pointer.
  Progress() { FormProgress = form.get(); }
  ~Progress() override { FormProgress = nullptr; }

  int32_t Report(double percent) {
    TProgressInfo info;
    info.kind = 0;
    info.percent = percent;
    return GetProgressCallback()(info);
  }
  // The form holds its text in Shift-JIS, while the expected strings are UTF-8.
  std::string Status() const { return SjisToUtf8(form->statusText); }

  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  // QApplication keeps references to argc and argv, so they are members declared before it. The
  // form comes last because a widget needs a living application.
  QApplication app{argc, argv};
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  std::unique_ptr<TFormProgress> form = std::make_unique<TFormProgress>();
};

TEST_F(Progress, ACancellableOperationShowsOnlyAfterASecondAndStopsOnCancel) {
  BeginProgress(true);
  EXPECT_EQ(headless.cursor.Current(), CHeadlessCursorControl::kWaitCursor);
  EXPECT_TRUE(form->BitBtnCancel->isEnabled());
  for (int ms = 100; ms <= 800; ms += 100) {
    headless.tick.Set(ms);
    EXPECT_EQ(Report(ms / 50.0), 1);
  }
  EXPECT_FALSE(form->isVisible());  // an 800 ms operation is never shown
  headless.tick.Set(1001);
  Report(25);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowModality(), Qt::ApplicationModal);

  form->BitBtnCancel->click();
  headless.tick.Set(5000);
  EXPECT_EQ(Report(90), 0);
  EXPECT_EQ(Report(95), 0);
  EndProgress();
  EXPECT_FALSE(form->isVisible());
  EXPECT_EQ(headless.cursor.Current(), CHeadlessCursorControl::kArrowCursor);
  // A new operation forgets the earlier cancel, so its first report answers 1 again.
  BeginProgress(true);
  EXPECT_EQ(Report(10), 1);
  EndProgress();
}

TEST_F(Progress, ShiftOrCtrlKeepsTheWindowHidden) {
  for (int key : {VK_SHIFT, VK_CONTROL}) {
    headless.keys.SetKeyDown(key, true);
    for (bool cancellable : {false, true}) {
      BeginProgress(cancellable);
      EXPECT_TRUE(IsProgressFastMode());
      headless.tick.Advance(5000);
      EXPECT_EQ(Report(50), 1);
      EXPECT_FALSE(form->isVisible());
      EndProgress();
    }
    headless.keys.SetKeyDown(key, false);
  }
  BeginProgress(false);  // not cancellable: shown at once, Cancel disabled
  EXPECT_FALSE(IsProgressFastMode());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->BitBtnCancel->isEnabled());
  EndProgress();
}

TEST_F(Progress, TheRemainingTimeComesFromTheCurrentPass) {
  headless.tick.Set(10000);
  BeginProgress(false);
  headless.tick.Set(12000);
  // 40 % took 2 s, so the other 60 % needs 2 * 60 / 40 = 3 s.
  Report(40);
  EXPECT_EQ(Status(), "40.00 % (残り 3 秒 )");
  EXPECT_EQ(form->ProgressBar->value(), 40);
  if (const char* shot = std::getenv("KV_PROGRESS_SHOT")) form->grab().save(shot);
  // 0, 40, 80, then 10: a second pass restarts the clock at 10.
  for (double p : {0.0, 40.0, 80.0}) Report(p);
  headless.tick.Set(13000);
  Report(10);
  headless.tick.Set(14000);
  Report(50);  // 1 s for 40 % of the new pass: 1 s more
  EXPECT_EQ(Status(), "50.00 % (残り 1 秒 )");
  Report(0);
  EXPECT_EQ(Status(), "");
  EndProgress();
}

TEST_F(Progress, AClockThatMovesBetweenTheTwoReadingsGivesNoTimeLeftAt100) {
  EXPECT_EQ(SjisToUtf8(ProgressPercentText(100.0, 4000, 4001)), "100.00 % (残り 0 秒 )");
  CCreepingTick creeping;
  TPlatform services = headless.Services();
  services.tick = &creeping;
  // The inner scope puts the creeping clock in place for the rest of this test only.
  CPlatformScope creepingScope(services);
  BeginProgress(false);
  creeping.now = 4000;
  Report(100);
  EXPECT_EQ(Status(), "100.00 % (残り 0 秒 )");
  EndProgress();
}

TEST_F(Progress, CountAndActivityReports) {
  BeginProgress(false);
  headless.tick.Advance(4000);
  TProgressInfo info;
  info.kind = 1;
  info.current = 3;
  info.count = 10;
  EXPECT_EQ(ProgressCallback(info), 1);
  EXPECT_EQ(Status(), "3/10 : 4 秒経過");
  EXPECT_EQ(form->ProgressBar->value(), 30);
  info.count = 0;  // no steps counts as one
  ProgressCallback(info);
  EXPECT_EQ(Status(), "3/1 : 4 秒経過");
  info.kind = 2;
  info.counter = 250;
  ProgressCallback(info);
  EXPECT_EQ(form->ProgressBar->value(), 50);
  DisableProgressCancel();
  EXPECT_FALSE(form->BitBtnCancel->isEnabled());
  EndProgress();
}

}  // namespace
}  // namespace gesk

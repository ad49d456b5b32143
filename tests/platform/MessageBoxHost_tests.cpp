/*
 * Checks the message box that stands in for a real one in headless runs, and the list of answers
 * each button set offers. A test queues an answer, shows a box and compares what comes back, so
 * the queue has to be filled before the call it is meant for. The box also keeps a record of its
 * calls, which is read back in the order they were made.
 */
#include "platform/MessageBoxHost.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(CHeadlessMessageBox, AnswersOnlyWithTheButtonsOfTheBox) {
  constexpr int D = CHeadlessMessageBox::kDismiss;
  // A queued answer comes back only if the box has that button; otherwise the result is
  // kMessageAnswerNone. A dismissal gives Cancel where there is one, No for a yes/no box and OK
  // for a box with OK alone.
  const struct {
    int buttons, queued, answer;
  } cases[] = {
      {kMessageButtonsOk, kMessageAnswerOk, kMessageAnswerOk},
      {kMessageButtonsOk, D, kMessageAnswerOk},
      {kMessageButtonsOk, kMessageAnswerCancel, kMessageAnswerNone},
      {7, kMessageAnswerOk, kMessageAnswerOk},  // an unknown set shows OK alone
      {kMessageButtonsOkCancel, kMessageAnswerCancel, kMessageAnswerCancel},
      {kMessageButtonsOkCancel, D, kMessageAnswerCancel},
      {kMessageButtonsYesNo, kMessageAnswerYes, kMessageAnswerYes},
      {kMessageButtonsYesNo, D, kMessageAnswerNo},
      {kMessageButtonsYesNo, kMessageAnswerCancel, kMessageAnswerNone},
      {kMessageButtonsYesNoCancel, kMessageAnswerNo, kMessageAnswerNo},
      {kMessageButtonsYesNoCancel, D, kMessageAnswerCancel},
      {kMessageButtonsRetryCancel, kMessageAnswerRetry, kMessageAnswerRetry},
      {kMessageButtonsRetryCancel, kMessageAnswerCancel, kMessageAnswerCancel},
      {kMessageButtonsRetryCancel, kMessageAnswerOk, kMessageAnswerNone},
  };
  for (const auto& c : cases) {
    // A new box for each case keeps a leftover answer from reaching the next one.
    CHeadlessMessageBox box;
    box.QueueAnswer(c.queued);
    EXPECT_EQ(box.ShowMessageBox(nullptr, "", "text", 0, c.buttons), c.answer)
        << "buttons " << c.buttons << " queued " << c.queued;
  }
}

TEST(CHeadlessMessageBox, UnscriptedBoxIsDismissedAndEveryCallIsRecorded) {
  CHeadlessMessageBox box;
  int owner = 0;
  box.QueueAnswer(kMessageAnswerYes);
  EXPECT_EQ(
      box.ShowMessageBox(&owner, "cap", "first", kMessageIconQuestion, kMessageButtonsYesNoCancel),
      kMessageAnswerYes);
  // The one queued answer was used up by the first call, so this box counts as dismissed and gives
  // Cancel.
  EXPECT_EQ(
      box.ShowMessageBox(nullptr, "", "second", kMessageIconWarning, kMessageButtonsYesNoCancel),
      kMessageAnswerCancel);
  // This has to stop the test on a mismatch, because the lines below index both records.
  ASSERT_EQ(box.Calls().size(), 2u);
  EXPECT_EQ(box.Calls()[0].owner, &owner);
  EXPECT_EQ(box.Calls()[0].caption, "cap");
  EXPECT_EQ(box.Calls()[0].text, "first");
  EXPECT_EQ(box.Calls()[0].icon, kMessageIconQuestion);
  EXPECT_EQ(box.Calls()[1].text, "second");
  EXPECT_EQ(box.Calls()[1].icon, kMessageIconWarning);
  EXPECT_EQ(box.Calls()[1].buttons, kMessageButtonsYesNoCancel);
}

TEST(MessageBoxButtonAnswers, ListsButtonsLeftToRight) {
  using V = std::vector<int>;
  // The braces make a list holding this one answer, not a vector of that length.
  EXPECT_EQ(MessageBoxButtonAnswers(kMessageButtonsOk), V{kMessageAnswerOk});
  EXPECT_EQ(MessageBoxButtonAnswers(-3), V{kMessageAnswerOk});
  // The outer parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(MessageBoxButtonAnswers(kMessageButtonsOkCancel),
            (V{kMessageAnswerOk, kMessageAnswerCancel}));
  EXPECT_EQ(MessageBoxButtonAnswers(kMessageButtonsYesNo),
            (V{kMessageAnswerYes, kMessageAnswerNo}));
  EXPECT_EQ(MessageBoxButtonAnswers(kMessageButtonsYesNoCancel),
            (V{kMessageAnswerYes, kMessageAnswerNo, kMessageAnswerCancel}));
  EXPECT_EQ(MessageBoxButtonAnswers(kMessageButtonsRetryCancel),
            (V{kMessageAnswerRetry, kMessageAnswerCancel}));
}

}  // namespace
}  // namespace gesk

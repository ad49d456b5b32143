/*
 * Lists the answers each button set can give and runs a scripted message box on them. A call is
 * recorded first, then takes one queued answer, which is checked against the set.
 */
#include "platform/MessageBoxHost.h"

#include <algorithm>

namespace gesk {

std::vector<int> MessageBoxButtonAnswers(int buttons) {
  switch (buttons) {
    case kMessageButtonsOkCancel:
      return {kMessageAnswerOk, kMessageAnswerCancel};
    case kMessageButtonsYesNo:
      return {kMessageAnswerYes, kMessageAnswerNo};
    case kMessageButtonsYesNoCancel:
      return {kMessageAnswerYes, kMessageAnswerNo, kMessageAnswerCancel};
    case kMessageButtonsRetryCancel:
      return {kMessageAnswerRetry, kMessageAnswerCancel};
    default:
      return {kMessageAnswerOk};
  }
}

int MessageBoxDismissAnswer(int buttons) {
  switch (buttons) {
    case kMessageButtonsOkCancel:
    case kMessageButtonsYesNoCancel:
    case kMessageButtonsRetryCancel:
      return kMessageAnswerCancel;
    case kMessageButtonsYesNo:
      return kMessageAnswerNo;
    default:
      return kMessageAnswerOk;
  }
}

int CHeadlessMessageBox::ShowMessageBox(void* owner, const std::string& caption,
                                        const std::string& text, int icon, int buttons) {
  calls_.push_back({owner, caption, text, icon, buttons});
  int answer = kDismiss;
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  // Handled before the lookup, because kDismiss is in no button list and would come out as
  // kMessageAnswerNone.
  if (answer == kDismiss) return MessageBoxDismissAnswer(buttons);
  const std::vector<int> offered = MessageBoxButtonAnswers(buttons);
  // For Yes/No, a queued kMessageAnswerOk is not among the answers and gives kMessageAnswerNone.
  // It has already left the queue, so the next box takes the next one.
  if (std::find(offered.begin(), offered.end(), answer) == offered.end()) {
    return kMessageAnswerNone;
  }
  return answer;
}

}  // namespace gesk

#pragma once

#include <deque>
#include <string>
#include <vector>

namespace gesk {

// Icon kinds of a message box; any other value shows no icon.
inline constexpr int kMessageIconNone = 0;
inline constexpr int kMessageIconInformation = 1;
inline constexpr int kMessageIconWarning = 2;
inline constexpr int kMessageIconQuestion = 3;

// Button sets; any other value (kMessageButtonsOk by convention) shows OK alone.
inline constexpr int kMessageButtonsOk = 0;
inline constexpr int kMessageButtonsOkCancel = 1;
inline constexpr int kMessageButtonsYesNo = 2;
inline constexpr int kMessageButtonsYesNoCancel = 3;
inline constexpr int kMessageButtonsRetryCancel = 4;

// Answers; kMessageAnswerNone stands for anything else, a failure included.
inline constexpr int kMessageAnswerNone = 0;
inline constexpr int kMessageAnswerOk = 1;
inline constexpr int kMessageAnswerCancel = 2;
inline constexpr int kMessageAnswerYes = 3;
inline constexpr int kMessageAnswerNo = 4;
inline constexpr int kMessageAnswerRetry = 5;

// The answers of a button set's buttons, left to right; the first is the
// default button.
std::vector<int> MessageBoxButtonAnswers(int buttons);

// The answer of a box dismissed without pressing a button (close box or
// Escape): Cancel where the box has it, OK for OK alone, No for Yes/No.
int MessageBoxDismissAnswer(int buttons);

// Shows a modal message box and returns the answer. Caption and text are
// UTF-8; owner is the owning window of the program (null for none).
class CMessageBoxHost {
 public:
  virtual ~CMessageBoxHost() = default;
  virtual int ShowMessageBox(void* owner, const std::string& caption, const std::string& text,
                             int icon, int buttons) = 0;
};

// Records every box and answers from a queue. A queued answer that the box
// has no button for gives kMessageAnswerNone, as a failed box would; with the
// queue empty the box is dismissed (MessageBoxDismissAnswer), so an unscripted
// question never confirms anything.
class CHeadlessMessageBox : public CMessageBoxHost {
 public:
  // Queue this to answer as if the user closed the box.
  static constexpr int kDismiss = -1;

  struct TCall {
    void* owner;
    std::string caption, text;
    int icon, buttons;
  };

  int ShowMessageBox(void* owner, const std::string& caption, const std::string& text, int icon,
                     int buttons) override;

  void QueueAnswer(int answer) { answers_.push_back(answer); }
  // Forgets the answers no box took.
  void ClearAnswers() { answers_.clear(); }
  const std::vector<TCall>& Calls() const { return calls_; }

 private:
  std::deque<int> answers_;
  std::vector<TCall> calls_;
};

}  // namespace gesk

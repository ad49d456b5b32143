#pragma once

// The progress window of long operations and the callback that drives it.
// An operation brackets its work with BeginProgress and EndProgress and hands
// GetProgressCallback's function to the worker; a cancellable operation shows
// the window only once it has run for more than a second, and Shift or Ctrl
// held at the start keeps the window hidden for the whole operation.

#include <QDialog>

#include <cstdint>
#include <string>

#include "base/Progress.h"
#include "base/ProgressWindow.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace gesk {

class TFormProgress : public QDialog {
 public:
  explicit TFormProgress(QWidget* parent = nullptr);

  void FormCreate();
  // Start time = now, cancelled cleared.
  void ResetClock();
  void BitBtnCancelClick();

  QProgressBar* ProgressBar = nullptr;
  QStatusBar* StatusBar = nullptr;
  QPushButton* BitBtnCancel = nullptr;

  double lastPercent = 0.0;
  uint32_t startTime = 0;
  bool cancelled = false;
  // The status text as last assigned (Shift_JIS).
  std::string statusText;

  // The status line; assigned only when it changed, so it does not flicker.
  void SetStatusText(const std::string& sjis);
  // Shows the window, application-modal while it is visible.
  void ShowProgress();
};

extern TFormProgress* FormProgress;

void BeginProgress(bool cancellable);
void EndProgress();
void DisableProgressCancel();
TProgressCallback GetProgressCallback();
bool IsProgressFastMode();

// The progress window as the engine's long operations reach it
// (base/ProgressWindow.h): the functions above. The program installs one.
class CMainProgressWindow : public CProgressWindow {
 public:
  void BeginProgress(bool cancellable) override { gesk::BeginProgress(cancellable); }
  void EndProgress() override { gesk::EndProgress(); }
  void DisableProgressCancel() override { gesk::DisableProgressCancel(); }
  TProgressCallback GetProgressCallback() override { return gesk::GetProgressCallback(); }
};
int32_t ProgressCallback(TProgressInfo info);

// The status text of a percentage report: "40.00 % (" + the remaining time +
// " )", empty for 0 %. The remaining time is estimated from the time since
// start (elapsed) and the time measured again (elapsedAgain); it never goes
// below 0.
std::string ProgressPercentText(double percent, uint32_t elapsed, uint32_t elapsedAgain);

}  // namespace gesk

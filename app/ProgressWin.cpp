#include "app/ProgressWin.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstdio>

#include "app/QtPlatform.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "platform/VirtualKeys.h"

namespace gesk {

TFormProgress* FormProgress = nullptr;

namespace {

TCursorHandle savedCursor{};
bool fastMode = false;

std::string SecondsText(int messageId, uint32_t seconds) {
  SetMessageArg(0, std::to_string(seconds));
  return GetMessageText(messageId);
}

}  // namespace

TFormProgress::TFormProgress(QWidget* parent) : QDialog(parent) {
  setObjectName("FormProgress");
  setWindowTitle(QString::fromUtf8("処理中です..."));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setRange(0, 100);
  ProgressBar->setTextVisible(false);
  ProgressBar->setGeometry(8, 12, 209, 17);
  BitBtnCancel = new QPushButton(QString::fromUtf8("中断"), this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  BitBtnCancel->setGeometry(228, 8, 85, 25);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  StatusBar->setGeometry(0, 36, 319, 20);
  setFixedSize(319, 56);
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { BitBtnCancelClick(); });
  FormCreate();
}

void TFormProgress::FormCreate() {
  lastPercent = 0.0;
  startTime = 0;
  cancelled = false;
}

void TFormProgress::ResetClock() {
  startTime = GetTickMs();
  cancelled = false;
}

void TFormProgress::BitBtnCancelClick() { cancelled = true; }

void TFormProgress::SetStatusText(const std::string& sjis) {
  if (sjis == statusText) return;
  statusText = sjis;
  StatusBar->showMessage(QString::fromStdString(SjisToUtf8(sjis)));
}

void TFormProgress::ShowProgress() {
  // Nothing else may be used while an operation runs under the window.
  setWindowModality(Qt::ApplicationModal);
  show();
  // The operation holds the event loop between its reports: a window the
  // window manager has not mapped yet would stay blank (or show what lay
  // under it) until the next one, and a short operation would end first.
  WaitUntilExposed(*this, 500);
  repaint();
}

std::string ProgressPercentText(double percent, uint32_t elapsed, uint32_t elapsedAgain) {
  if (percent == 0.0) return {};
  const double total = double(elapsed) * (100.0 / percent);
  double remaining = total - double(elapsedAgain);
  // A report of 100 % (or a clock that moved on between the two readings)
  // gives a negative estimate: that is no time left, not a huge number.
  if (!(remaining > 0.0)) remaining = 0.0;
  if (remaining > 4294967295.0) remaining = 4294967295.0;
  const uint32_t seconds = uint32_t(remaining) / 1000u;
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.2f", percent);
  return std::string(digits) + " % (" + SecondsText(234, seconds) + " )";
}

void BeginProgress(bool cancellable) {
  savedCursor = BeginWaitCursor();
  fastMode = IsKeyDown(VK_SHIFT) || IsKeyDown(VK_CONTROL);
  if (FormProgress == nullptr) return;
  FormProgress->ResetClock();
  FormProgress->BitBtnCancel->setEnabled(cancellable);
  if (!cancellable && !fastMode) FormProgress->ShowProgress();
}

void EndProgress() {
  if (FormProgress != nullptr) FormProgress->hide();
  RestoreCursor(savedCursor);
}

void DisableProgressCancel() {
  if (FormProgress == nullptr || !FormProgress->isVisible()) return;
  FormProgress->BitBtnCancel->setEnabled(false);
  PumpMessages();
}

TProgressCallback GetProgressCallback() { return &ProgressCallback; }

bool IsProgressFastMode() { return fastMode; }

int32_t ProgressCallback(TProgressInfo info) {
  TFormProgress* form = FormProgress;
  if (form == nullptr) return 1;
  if (form->cancelled) return 0;
  if (!form->isVisible() && GetTickMs() - form->startTime > 1000u && !fastMode)
    form->ShowProgress();
  // While hidden only the clock and the bar follow the report: the text is
  // made for a window that shows it.
  const bool visible = form->isVisible();
  std::string text;
  if (info.kind == 0) {
    const double p = info.percent;
    if (p < form->lastPercent) form->startTime = GetTickMs();
    form->lastPercent = p;
    form->ProgressBar->setValue(int(p));
    if (p != 0.0 && visible) {
      const uint32_t elapsed = GetTickMs() - form->startTime;
      const uint32_t elapsedAgain = GetTickMs() - form->startTime;
      text = ProgressPercentText(p, elapsed, elapsedAgain);
    }
  } else if (info.kind == 2) {
    const int maximum = form->ProgressBar->maximum();
    form->ProgressBar->setValue(maximum > 0 ? info.counter % maximum : 0);
    if (visible) text = SecondsText(235, (GetTickMs() - form->startTime) / 1000u);
  } else if (info.kind == 1) {
    const int32_t count = info.count == 0 ? 1 : info.count;
    form->ProgressBar->setValue(int(double(info.current) / double(count) * 100.0));
    if (visible) {
      text = std::to_string(info.current) + "/" + std::to_string(count) + " : " +
             SecondsText(235, (GetTickMs() - form->startTime) / 1000u);
    }
  }
  if (visible) {
    form->SetStatusText(text);
    form->repaint();
    PumpMessages();
  }
  return 1;
}

}  // namespace gesk

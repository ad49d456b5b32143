// The progress calls of the input controller, through the installed progress
// window.

#include "input/InputProgress.h"

#include "base/CallLog.h"
#include "base/ProgressWindow.h"

namespace gesk {

void BeginInputProgress(bool cancellable) {
  if (CProgressWindow* window = GetProgressWindow())
    window->BeginProgress(cancellable);
  else
    StandInCalls().Add("BeginProgress", {cancellable ? 1.0 : 0.0});
}

void EndInputProgress() {
  if (CProgressWindow* window = GetProgressWindow())
    window->EndProgress();
  else
    StandInCalls().Add("EndProgress");
}

TProgressCallback GetInputProgressCallback() {
  CProgressWindow* window = GetProgressWindow();
  return window != nullptr ? window->GetProgressCallback() : nullptr;
}

}  // namespace gesk

// The progress calls of the input controller, through the installed progress
// window.

#include "input/InputProgress.h"

#include "base/ProgressWindow.h"

namespace gesk {

void BeginInputProgress(bool cancellable) {
  if (CProgressWindow* window = GetProgressWindow()) window->BeginProgress(cancellable);
}

void EndInputProgress() {
  if (CProgressWindow* window = GetProgressWindow()) window->EndProgress();
}

TProgressCallback GetInputProgressCallback() {
  CProgressWindow* window = GetProgressWindow();
  return window != nullptr ? window->GetProgressCallback() : nullptr;
}

}  // namespace gesk

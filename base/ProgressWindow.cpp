/*
 * Holds the one installed progress window and brackets long operations with its begin and end
 * calls.
 */
#include "base/ProgressWindow.h"

namespace gesk {

namespace {
CProgressWindow* g_window = nullptr;
}  // namespace

CProgressWindow* GetProgressWindow() { return g_window; }
void SetProgressWindow(CProgressWindow* window) { g_window = window; }

// Keeps the window found here, so EndProgress reaches the one that was begun even if another is
// installed meanwhile.
CProgressScope::CProgressScope(bool cancellable) : window_(g_window) {
  if (window_) window_->BeginProgress(cancellable);
}

CProgressScope::~CProgressScope() {
  if (window_) window_->EndProgress();
}

void CProgressScope::DisableCancel() {
  if (window_) window_->DisableProgressCancel();
}

}  // namespace gesk

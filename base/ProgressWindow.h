#pragma once

// The progress window as the engine's long operations open and close it.
// The main window implements it and installs itself; with nothing installed
// (tests, tools) the calls do nothing. Reports go through the operation's
// progress callback (base/Progress.h).

#include "base/Progress.h"

namespace gesk {

class CProgressWindow {
 public:
  virtual ~CProgressWindow() = default;
  // Prepares the window for a long operation; Cancel is offered only when
  // cancellable.
  virtual void BeginProgress(bool cancellable) = 0;
  virtual void EndProgress() = 0;
  // Greys out Cancel for the rest of the operation.
  virtual void DisableProgressCancel() = 0;
  // The callback the operation hands its worker; null when nobody listens.
  virtual TProgressCallback GetProgressCallback() { return nullptr; }
};

// The installed window, or null. Installing null removes it.
CProgressWindow* GetProgressWindow();
void SetProgressWindow(CProgressWindow* window);

// Brackets an operation: opens the installed window, closes it on leaving.
class CProgressScope {
 public:
  explicit CProgressScope(bool cancellable);
  ~CProgressScope();
  CProgressScope(const CProgressScope&) = delete;
  CProgressScope& operator=(const CProgressScope&) = delete;
  void DisableCancel();

 private:
  CProgressWindow* window_;
};

}  // namespace gesk

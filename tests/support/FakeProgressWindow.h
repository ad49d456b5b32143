#pragma once

// The progress window as the tests see it: installed for its lifetime, it
// notes each call in order ("B+" a cancellable begin, "B-" another, "E" the
// end, "D" Cancel greyed out).

#include <string>

#include "base/ProgressWindow.h"

namespace gesk {

class FakeProgressWindow : public CProgressWindow {
 public:
  FakeProgressWindow() { SetProgressWindow(this); }
  ~FakeProgressWindow() override { SetProgressWindow(nullptr); }
  FakeProgressWindow(const FakeProgressWindow&) = delete;
  FakeProgressWindow& operator=(const FakeProgressWindow&) = delete;
  void BeginProgress(bool cancellable) override { calls += cancellable ? "B+" : "B-"; }
  void EndProgress() override { calls += "E"; }
  void DisableProgressCancel() override { calls += "D"; }
  std::string calls;
};

}  // namespace gesk

#pragma once

// The program's progress window as the input controller reaches it: the
// program installs its own functions; without them each begin and end is
// recorded in the call log and no callback listens.

#include "base/Progress.h"

namespace gesk {

struct TInputProgress {
  void (*begin)(bool cancellable) = nullptr;
  void (*end)() = nullptr;
  TProgressCallback (*callback)() = nullptr;
};

// A struct of nulls puts the recording default back.
void SetInputProgress(const TInputProgress& functions);
void BeginInputProgress(bool cancellable);
void EndInputProgress();
TProgressCallback GetInputProgressCallback();

}  // namespace gesk

#pragma once

// The program's progress window as the input controller reaches it: the
// window the program installs (base/ProgressWindow.h); without one nothing
// opens and no callback listens.

#include "base/Progress.h"

namespace gesk {

void BeginInputProgress(bool cancellable);
void EndInputProgress();
TProgressCallback GetInputProgressCallback();

}  // namespace gesk

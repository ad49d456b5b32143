// The progress functions the input controller calls, as the program installs
// them.

#include "input/InputProgress.h"

#include "base/CallLog.h"

namespace gesk {

namespace {

TInputProgress& Installed() {
  static TInputProgress functions;
  return functions;
}

}  // namespace

void SetInputProgress(const TInputProgress& functions) { Installed() = functions; }

void BeginInputProgress(bool cancellable) {
  if (Installed().begin != nullptr)
    Installed().begin(cancellable);
  else
    StandInCalls().Add("BeginProgress", {cancellable ? 1.0 : 0.0});
}

void EndInputProgress() {
  if (Installed().end != nullptr)
    Installed().end();
  else
    StandInCalls().Add("EndProgress");
}

TProgressCallback GetInputProgressCallback() {
  return Installed().callback != nullptr ? Installed().callback() : nullptr;
}

}  // namespace gesk

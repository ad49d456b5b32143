// Temporary stand-ins (see StandIns_i34.h); deleted when branch i34 meets the
// branches that build the real commands.

#include "app/StandIns_i34.h"

#include "app/main.h"
#include "base/CallLog.h"

namespace gesk {

// Adds the name and the arguments to the call log and does nothing else. The log takes numbers as
// double, so callers convert integers and flags first.
void RunStandIn(const char* name, std::initializer_list<double> args) {
  StandInCalls().Add(name, args);
}

// Returns false and leaves the images and numbers passed in untouched, so the caller must not read
// a result from them.
bool ImportFromScanner(CImage32&, CImage8&, CImage1&, int&, int&) {
  StandInCalls().Add("ImportFromScanner");
  return false;
}

// Logged under the form's own method name; the ten flags keep the caller's values.
bool ShowTabHideDialog(std::array<bool, 10>&) {
  StandInCalls().Add("TFormTab::ShowModal");
  return false;
}

// These commands leave the document unchanged; only their log entry shows that they were reached.
void TMainForm::ChangeResolution() { RunStandIn("TMainForm::ChangeResolution"); }
void TMainForm::ChangeCanvasSize() { RunStandIn("TMainForm::ChangeCanvasSize"); }
void TMainForm::TrimToSelection() { RunStandIn("TMainForm::TrimToSelection"); }
void TMainForm::CombineLayers() { RunStandIn("TMainForm::CombineLayers"); }
void TMainForm::DeleteDraftLayers() { RunStandIn("TMainForm::DeleteDraftLayers"); }
void TMainForm::RotateImage(int kind) { RunStandIn("TMainForm::RotateImage", {double(kind)}); }
void TMainForm::RasterizeToNewDocument() { RunStandIn("TMainForm::RasterizeToNewDocument"); }
void TMainForm::RasterizeToClipboard() { RunStandIn("TMainForm::RasterizeToClipboard"); }
void TMainForm::EditGridSettings() { RunStandIn("TMainForm::EditGridSettings"); }
void TMainForm::SelectExtendCommand() { RunStandIn("TMainForm::SelectExtendCommand"); }
void TMainForm::SelectShrinkCommand() { RunStandIn("TMainForm::SelectShrinkCommand"); }
void TMainForm::SelectGaussCommand() { RunStandIn("TMainForm::SelectGaussCommand"); }
void TMainForm::SelectBorderCommand() { RunStandIn("TMainForm::SelectBorderCommand"); }
void TMainForm::SelectToRectCommand() { RunStandIn("TMainForm::SelectToRectCommand"); }
void TMainForm::SelectFromLayer(int layerIndex, bool add) {
  // The flag is logged as 1 or 0: layer 3 with add set gives the arguments 3 and 1.
  RunStandIn("TMainForm::SelectFromLayer", {double(layerIndex), add ? 1.0 : 0.0});
}
void TMainForm::PatternFill(int pattern) {
  RunStandIn("TMainForm::PatternFill", {double(pattern)});
}

}  // namespace gesk

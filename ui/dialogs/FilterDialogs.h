#pragma once

// The entry points of the filter dialogs, one per item of the Filter menu.
// Each shows its dialog over a preview of the active document window
// (ui/dialogs/FilterHost.h) and applies the filter on OK; without one they
// do nothing.

#include <cstdint>

namespace gesk {

void ShowGaussDialog();
// histogram: the histogram the dialog shows (0 default, 1 RGB); -1 (or any
// other value) keeps the dialog's choice.
void ShowLevelsDialog(int32_t histogram);
void ShowHSVDialog();
void ShowChannelDialog();
void ShowTonecurveDialog();
void ShowBalanceDialog();
void ShowMosaicDialog();
void ShowPosterDialog();
void ShowMotionDialog();
void ShowRadialDialog();
void ShowNoiseDialog();
void ShowConcentDialog();
void ShowRyusenDialog();
void ShowUniDialog();

}  // namespace gesk

#include "ui/dialogs/FilterDialogs.h"

#include "base/CallLog.h"

namespace gesk {

void ShowGaussDialog() { StandInCalls().Add("ShowGaussDialog"); }
void ShowLevelsDialog(int32_t histogram) {
  StandInCalls().Add("ShowLevelsDialog", {double(histogram)});
}
void ShowHSVDialog() { StandInCalls().Add("ShowHSVDialog"); }
void ShowChannelDialog() { StandInCalls().Add("ShowChannelDialog"); }
void ShowTonecurveDialog() { StandInCalls().Add("ShowTonecurveDialog"); }
void ShowBalanceDialog() { StandInCalls().Add("ShowBalanceDialog"); }
void ShowMosaicDialog() { StandInCalls().Add("ShowMosaicDialog"); }
void ShowPosterDialog() { StandInCalls().Add("ShowPosterDialog"); }
void ShowMotionDialog() { StandInCalls().Add("ShowMotionDialog"); }
void ShowRadialDialog() { StandInCalls().Add("ShowRadialDialog"); }
void ShowNoiseDialog() { StandInCalls().Add("ShowNoiseDialog"); }
void ShowConcentDialog() { StandInCalls().Add("ShowConcentDialog"); }
void ShowRyusenDialog() { StandInCalls().Add("ShowRyusenDialog"); }
void ShowUniDialog() { StandInCalls().Add("ShowUniDialog"); }

}  // namespace gesk

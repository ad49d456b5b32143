/*
 * Fills in the grid's defaults and stores each spacing pair clamped. The setter called last
 * decides the unit in use.
 */
#include "document/GridSettings.h"

#include "base/SysHelpers.h"

namespace gesk {

namespace {

void ClampSpacing(double& x, double& y) {
  ClampDoubleInPlace(x, 0.1, 100.0);
  ClampDoubleInPlace(y, 0.1, 100.0);
}

}  // namespace

TGridSettings::TGridSettings() {
  SetPixelSpacing(100, 100);
  SetCmSpacing(1.0, 1.0);
  SetThirdSpacing(1.0, 1.0);
  zoom_ = 8;
  show_ = true;
  zoomEnabled_ = true;
  // Must follow the three setters: the last of them leaves unit 2, while a new grid starts in
  // centimetres.
  unit_ = 1;
}

void TGridSettings::SetPixelSpacing(int32_t x, int32_t y) {
  unit_ = 0;
  ClampIntInPlace(x, 5, 1000);
  ClampIntInPlace(y, 5, 1000);
  pixelX_ = x;
  pixelY_ = y;
}

void TGridSettings::SetCmSpacing(double x, double y) {
  unit_ = 1;
  ClampSpacing(x, y);
  cmX_ = x;
  cmY_ = y;
}

void TGridSettings::SetThirdSpacing(double x, double y) {
  unit_ = 2;
  ClampSpacing(x, y);
  spacing2X_ = x;
  spacing2Y_ = y;
}

}  // namespace gesk

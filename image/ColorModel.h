#pragma once

#include "image/PixelValue.h"

namespace gesk {

// HSV and HLS colour models. Hues are in degrees [0, 360) (tenths of a
// degree in the integer forms) and -1 for a grey. The colour outputs write
// only the B, G and R bytes of the pixel; its alpha byte is kept.

bool RgbToHsv(Pixel32 pixel, double& hue, double& saturation, double& value);
// False, writing nothing, when the saturation is 0 but the hue is not -1.
bool HsvToRgb(double hue, double saturation, double value, Pixel32& pixel);

// hue 0..3599 or -1, saturation 0..1000, value 0..255 (the largest channel).
bool RgbToHsvInt(Pixel32 pixel, int& hue, int& saturation, int& value);
// hue 0..3600 (3600 counts as 0), saturation 0..1000, value 0..255.
bool HsvToRgbInt(int hue, int saturation, int value, Pixel32& pixel);

bool RgbToHls(Pixel32 pixel, double& hue, double& lightness, double& saturation);
bool HlsToRgb(double hue, double lightness, double saturation, Pixel32& pixel);
double HlsValue(double m1, double m2, double hue);

}  // namespace gesk

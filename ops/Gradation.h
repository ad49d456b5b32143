#pragma once

// The gradation tool: a colour ramp along a dragged line, or in circles
// around its start, rendered into the current layer through the current
// selection. The three renderers serve the operation and its tests.

#include <cstdint>

#include "base/Progress.h"
#include "image/DitherRef.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

class CEditHost;
class IWindow;

// Ramp shapes, wraps and colour modes (the tool options' values).
enum : int32_t {
  kGradLinear = 0,
  kGradCircle = 1,
  kGradCircleReversed = 2,
  kGradClamp = 0,
  kGradRepeat = 1,
  kGradMirror = 2,
  kGradToBackground = 0,
  kGradForegroundOnly = 1,
};

// The ramp position 0..255 of a layer pixel for the ramp from (x0, y0) to
// (x1, y1): linear along the line in 16.16 fixed point, or by the distance
// from the start with the line's length as radius. The start must differ
// from the end.
class CGradientRamp {
 public:
  CGradientRamp(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t shape, int32_t wrap);
  int At(int32_t x, int32_t y) const;
  // Linear ramps: the unwrapped position 256 ths of the line, p >> 8 of the
  // fixed-point dot product, and its step per column.
  int64_t LinearPosition(int32_t x, int32_t y) const { return (a_ * x + b_ * y + c_) >> 8; }
  int64_t A() const { return a_; }
  int64_t B() const { return b_; }
  int64_t C() const { return c_; }
  int WrapLinear(int64_t p) const;

 private:
  int32_t shape_, wrap_;
  int64_t x0_, y0_;
  int64_t g_;  // squared length
  double length_;
  int64_t a_ = 0, b_ = 0, c_ = 0;
};

// Each renders over rect (layer pixels), through mask (canvas-sized, read at
// the pixel plus the layer offset) when one is given, and answers false when
// the start equals the end or the progress listener cancelled (rows already
// done stay). The alphas are not used. 32 bits: fill 0 moves c0 toward c1,
// fill 1 fades c0 out; protectAlpha keeps every pixel's alpha. 8 bits: the
// densities likewise; protectAlpha keeps blank (0) pixels blank. 1 bit: the
// level is dithered; fill 1 only adds ink.
bool RenderGradient32(CImageTile32& target, const CImageTile8* mask, const NRECT& rect, int32_t x0,
                      int32_t y0, uint32_t c0, int32_t alpha0, int32_t x1, int32_t y1, uint32_t c1,
                      int32_t alpha1, int32_t offsetX, int32_t offsetY, int32_t shape, int32_t wrap,
                      int32_t fill, bool protectAlpha, TProgressCallback progress);
bool RenderGradient8(CImageTile8& target, const CImageTile8* mask, const NRECT& rect, int32_t x0,
                     int32_t y0, uint8_t d0, int32_t alpha0, int32_t x1, int32_t y1, uint8_t d1,
                     int32_t alpha1, int32_t offsetX, int32_t offsetY, int32_t shape, int32_t wrap,
                     int32_t fill, bool protectAlpha, TProgressCallback progress);
bool RenderGradient1(CImageTile1& target, const CImageTile8* mask, const NRECT& rect, int32_t x0,
                     int32_t y0, uint8_t d0, int32_t x1, int32_t y1, uint8_t d1, int32_t offsetX,
                     int32_t offsetY, int32_t shape, int32_t wrap, int32_t fill, CDitherRef dither,
                     TProgressCallback progress);

// The tool's operation: canvas points of the drag. Renders into the
// document's before-edit copy of the current layer and, unless cancelled,
// records "Gradation" and copies the result into the layer. Nothing happens
// for start = end, while busy, or on a hidden or locked layer.
void DrawGradation(CEditHost* host, IWindow* window, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   TProgressCallback progress);

}  // namespace gesk

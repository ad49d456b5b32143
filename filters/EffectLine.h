#pragma once

// The line-effect record the concentration, speed and flash line generators
// fill and render: targets, clip rectangle, parameters, and the drawing of
// one line's outline into a tiled image of any depth.

#include <cstdint>
#include <vector>

#include "base/CrtRandom.h"
#include "base/Progress.h"
#include "image/ImageTile.h"
#include "image/NRect.h"
#include "image/Shape.h"
#include "image/Vector2.h"

namespace gesk {

// One line a render draws, in target pixels: outer (or start) end a, inner
// (or far) end b, half-width w and its outline.
struct TEffectLineItem {
  int index = 0;  // i of the generator's loop
  Vector2d a, b;
  double w = 0.0;
  CShape outline;
};

// What a generator's walk gives: the lines left by the clip test and the
// progress count trunc(N).
struct TEffectLines {
  int count = 0;
  std::vector<TEffectLineItem> items;
};

// A plain record built on the caller's stack; it owns nothing. A record is
// drawn into one depth: each DrawNN stores its own target and leaves the
// others as they were.
class CEffectLine {
 public:
  CEffectLine() = default;

  // A line whose two end points both lie beyond the same side of this
  // rectangle is skipped; the empty rectangle skips nothing.
  NRECT clipRect;
  // Every line as a one-pixel line between its end points.
  bool fastMode = false;
  CImageTile32* target32 = nullptr;
  CImageTile8* target8 = nullptr;
  CImageTile1* target1 = nullptr;
  uint32_t colour32 = 0;  // 0xAARRGGBB
  uint8_t value8 = 0;
  uint8_t bit1 = 0;
  // When set, the bounds of its non-zero pixels replace the area given.
  CImageTile8* mask = nullptr;
  // The target layer's offset on the canvas.
  int offsetX = 0;
  int offsetY = 0;
  TProgressCallback progress = nullptr;
  bool antiAlias = true;
  double length = 0.5;         // of the radius
  double halfWidth = 10.0;     // at the wide end, canvas pixels
  double density = 0.5;        // lines per half-width of circumference
  double lengthRandom = 0.1;   // share of the length cut off at random
  double spacingRandom = 0.2;  // angular jitter in angular steps
  double widthRandom = 0.0;    // widening up to 1 + 3 x this
  int waveCount = 0;           // 0: no wave
  double waveAmplitude = 0.1;  // of the radius
  double wavePhase = 0.0;      // in turns

  void SetMask(CImageTile8* m, int ofsX, int ofsY) {
    mask = m;
    offsetX = ofsX;
    offsetY = ofsY;
  }
  void SetClipRect(int x, int y, int w, int h) { clipRect.Set(x, y, w, h); }
  void SetFastMode(bool fast) { fastMode = fast; }
  void SetProgress(TProgressCallback callback) { progress = callback; }

 protected:
  // False for a record that would give an infinite or undefined line
  // count or NaN outlines: a half-width or density that is not a positive
  // finite number, a non-finite centre, scale or parameter. Such a record
  // draws nothing.
  bool ParamsUsable(double scale, double cx, double cy) const;
  // Whether a line count can be walked with an int index.
  static bool CountUsable(double n);
  // Whether both ends lie beyond one side of the rectangle (never for an
  // empty one).
  static bool OutsideClip(const NRECT& clip, const Vector2d& a, const Vector2d& b);
  // Fills the outline into every target that is set (32, 8, then 1 bit), or
  // in fast mode draws the one-pixel line a to b.
  void DrawOutline(const CShape& outline, const Vector2d& a, const Vector2d& b) const;
  // The clip rectangle moved by the layer offset.
  NRECT LayerClip() const;
  // Stores the target of one depth with its colour, value or bit.
  void UseTarget(CImageTile32* target, uint32_t colour) {
    target32 = target;
    colour32 = colour;
  }
  void UseTarget(CImageTile8* target, uint8_t value) {
    target8 = target;
    value8 = value;
  }
  void UseTarget(CImageTile1* target, uint8_t bit) {
    target1 = target;
    bit1 = bit;
  }
  // The largest distance from (cx, cy) to a corner of the area (0 at least).
  static double FarthestCorner(const NRECT& area, double cx, double cy);
  // Draws the lines in order, reporting progress after each.
  void DrawLines(const TEffectLines& lines) const;
};

}  // namespace gesk

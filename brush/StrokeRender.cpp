// The stroke renderer: the walk along a stroke with the dab size, opacity
// and spacing of the brush at the pen's pressure, the dabs of every brush
// kind on each depth, and the watercolour pick-up at the start of a stroke.
#include <algorithm>
#include <cmath>

#include "base/CrtRandom.h"
#include "brush/BrushBitmap.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptApi.h"
#include "brush/StampLine.h"
#include "brush/Stroke.h"
#include "brush/TileDab.h"
#include "image/BlendKinds.h"
#include "image/BlendPixel.h"
#include "image/BrushLimits.h"
#include "image/MipLevels.h"
#include "image/NumericHelpers.h"
#include "image/PixelValue.h"
#include "image/Random.h"
#include "image/RotatedImage.h"
#include "image/TileImageCopy.h"

namespace gesk {

// What one dab is drawn with; recomputed at every step of the walk.
struct CMangaBrush::TDab {
  CBrushStroke* stroke = nullptr;
  CBrushInfo* brush = nullptr;
  const TBrushDrawParams* params = nullptr;
  double kmax = 0;  // dab radius at full pressure
  double kmin = 0;  // and at none
  int i = 0;        // segment of the stroke
  double f = 0;     // position within it
  double x = 0, y = 0;
  double pressure = 0;  // as the stroke holds it
  double p = 0;         // after the brush's pressure curve
  double length = 0;    // of the segment, at least 0.1
  double k = 0;         // dab radius
  double r = 0;         // distance from the last drawn dab in dab radii
  int opacity = 0;
  TDabSampling sampling;
  bool first = false;  // first dab of the stroke
  // The dot kinds' line runs from (x, y) to here.
  double x1 = 0, y1 = 0;
  // What the script's drawing calls touched during the segment.
  NRECT scriptArea;
};

namespace {

bool IsDotKind(int kind) { return kind == kBrushDotPen || kind == kBrushDotErase; }

// How far a dot kind's square reaches right of and below the point it is
// stamped at. Squares are clipped to their image, so a side far beyond any
// layer's size is held there and the rect's sums stay in range.
double DotBoundsSide(const CBrushInfo& brush) { return std::clamp(brush.pixelOption, 0, 1 << 20); }

// The smallest distance from the last drawn dab, in dab radii, at which the
// next dab is drawn; the walk goes on in between. 0 for kinds that draw
// nothing (and the dot kinds, which stamp whole segments).
double MinDabDistance(int kind, int depth, const CBrushInfo& brush) {
  switch (kind) {
    case kBrushPen:
    case kBrushErase:
    case kBrushEdge:
      return 0.1;
    case kBrushAirOld:
    case kBrushAir:
    case kBrushWatercolorOld:
    case kBrushWatercolor:
      return depth == 1 ? 0.1 : 0.15;
    case kBrushOffsetCopy:
    case kBrushPattern:
      return 0.15;
    case kBrushBlur:
      return 0.2;
    case kBrushRound:
    case kBrushProgram:
      return 0.01;
    case kBrushBitmap:
      return brush.property.values[0] * 0.02;
    default:
      return 0;
  }
}

// Edge sub-sampling, finest across the direction of travel.
TDabSampling SamplingFor(double dx, double dy, double k) {
  const bool large = 2 * k >= 250;
  TDabSampling s;
  if (dx > dy) {
    s.samples = large ? 16 : 25;
    s.stepX = large ? 4 : 5;
    s.stepY = 1;
  } else if (dy > dx) {
    s.samples = large ? 16 : 25;
    s.stepX = 1;
    s.stepY = large ? 4 : 5;
  } else {
    s.samples = 11;
    s.stepX = s.stepY = 1;
  }
  return s;
}

// The dab opacity of the brush at a pressure. An "alpha" outside 0..1 (a
// brush file may hold anything) gives 0 or 255 rather than wrapping.
int DabOpacity(const CBrushInfo& brush, double p) {
  int opacity = TruncToByte(brush.alpha * 255 + 0.45);
  if (brush.pressTrans) opacity = TruncToByte(opacity * p + 0.45);
  return opacity;
}

// The stroke's position (and pressure) at index i + f, on the curve or
// straight as the stroke says, or always on the curve.
void Interpolate(const CStroke& stroke, bool curve, int i, double f, double& x, double& y,
                 double& pressure, double& length) {
  if (curve) {
    stroke.InterpolateCurve(i, f, x, y, pressure, length);
  } else {
    stroke.InterpolateLinear(i, f, x, y, pressure, length);
  }
}

// The curve position 0.01 further along, into the next segment when the
// fraction passes 1.
void CurveAhead(const CStroke& stroke, int i, double f, double& x, double& y) {
  double pressure = 0, length = 0;
  f += 0.01;
  if (f >= 1) {
    ++i;
    f -= 1;
  }
  stroke.InterpolateCurve(i, f, x, y, pressure, length);
}

// A bounding box of doubles grown dab by dab.
struct TBox {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  void Add(double left, double top, double right, double bottom) {
    x0 = any ? std::min(x0, left) : left;
    y0 = any ? std::min(y0, top) : top;
    x1 = any ? std::max(x1, right) : right;
    y1 = any ? std::max(y1, bottom) : bottom;
    any = true;
  }
  NRECT Rect() const {
    if (!any) return NRECT();
    return NRECT(TruncToInt32Saturated(x0 - 2), TruncToInt32Saturated(y0 - 2),
                 TruncToInt32Saturated(x1 - x0 + 4), TruncToInt32Saturated(y1 - y0 + 4));
  }
};

}  // namespace

void SampleGrid17(std::vector<Vector2d>& points, double x, double y, double side) {
  for (int i = 0; i <= 16; ++i) {
    for (int j = 0; j <= 16; ++j)
      points.emplace_back(x - side / 2 + j * side / 16, y - side / 2 + i * side / 16);
  }
}

uint32_t CMangaBrush::PickColour32(const CImageTile32& image, const std::vector<Vector2d>& points) {
  int64_t red = 0, green = 0, blue = 0, alpha = 0;
  for (const Vector2d& p : points) {
    const uint32_t c = image.GetPixel(TruncToInt32Saturated(p.x), TruncToInt32Saturated(p.y));
    const int a = AlphaOf(c);
    red += a * RedOf(c);
    green += a * GreenOf(c);
    blue += a * BlueOf(c);
    alpha += a;
  }
  if (alpha == 0) return 0;
  const int64_t n = int64_t(points.size());
  return uint32_t(alpha / n) << 24 | uint32_t(red / alpha) << 16 | uint32_t(green / alpha) << 8 |
         uint32_t(blue / alpha);
}

int CMangaBrush::PickValue8(const CImageTile8& image, const std::vector<Vector2d>& points) {
  if (points.empty()) return 0;
  int64_t sum = 0;
  for (const Vector2d& p : points)
    sum += image.GetPixel(TruncToInt32Saturated(p.x), TruncToInt32Saturated(p.y));
  return int(sum / int64_t(points.size()));
}

int CMangaBrush::PickMipLevel(double s, double& levelScale, double& residual) {
  return ChooseMipLevel(s, levelScale, residual);
}

void CMangaBrush::BeginStroke(CBrushStroke& stroke, const TBrushDrawParams& params) {
  if (stroke.GetPoints().empty()) return;
  const TStrokePoint& start = stroke.GetPoints().front();
  CBrushInfo* brush = stroke.GetBrush();
  if (brush != nullptr && (kind == kBrushWatercolorOld || kind == kBrushWatercolor)) {
    const double side = brush->ScaleByPressure(params.width, 1.0) / 2;
    const double keep = 1 - brush->property.values[1] / 100.0;
    std::vector<Vector2d> grid;
    SampleGrid17(grid, start.x, start.y, side);
    if (target32.layer) {
      ColourMix::Start32(brush->colourMix, PickColour32(*target32.layer, grid), params.colour,
                         keep);
    } else if (target8.layer) {
      ColourMix::Start8(brush->colourMix, PickValue8(*target8.layer, grid), params.colour, keep);
    }
  }
  if (kind == kBrushProgram) ++scriptStrokeCount;
  lastDabX = start.x;
  lastDabY = start.y;
  // The dot kinds remember the squares of this stroke only: a stroke whose
  // first segment misses the image must not skip the pixel where the one
  // before it ended.
  stampHistory.Init();
}

bool CMangaBrush::RenderLatest(CBrushStroke& stroke, NRECT& out, const TBrushDrawParams& params,
                               bool resmooth) {
  const int n = int(std::min<size_t>(stroke.GetPoints().size(), INT32_MAX));
  const int behind = stroke.lagOnePoint ? 4 : 3;
  if (n < behind) {
    out.Clear();
    return false;
  }
  const int start = n - behind;
  if (resmooth && stroke.smoothLatest) stroke.SmoothPoint(start + 1);
  return RenderSegment(stroke, out, params, start, start + 1);
}

bool CMangaBrush::RenderSegment(CBrushStroke& stroke, NRECT& out, const TBrushDrawParams& params,
                                int from, int to) {
  if (from < lastEnd) {
    firstDab = 1;
    segmentRect.Clear();
  }
  lastEnd = to;
  out.Clear();
  dabCount = 0;
  CBrushInfo* brush = stroke.GetBrush();
  if (brush == nullptr || stroke.GetPoints().empty()) return false;
  antiAlias = params.antiAlias;
  if (firstDab) BeginStroke(stroke, params);

  TDab d;
  d.stroke = &stroke;
  d.brush = brush;
  d.params = &params;
  d.kmax = brush->ScaleByPressure(params.width, 1.0) / 2;
  d.kmin = brush->ScaleByPressure(params.width, 0.0) / 2;
  const bool dots = IsDotKind(kind);
  const bool script = kind == kBrushProgram;
  const bool live = std::abs(int64_t(to) - from) <= 1;
  const double minDistance = MinDabDistance(kind, depth, *brush);
  TBox box;
  bool drewAny = false;
  for (double t = from; t < to;) {
    d.i = int(t);
    d.f = t - d.i;
    Interpolate(stroke, stroke.lagOnePoint, d.i, d.f, d.x, d.y, d.pressure, d.length);
    d.length = std::max(d.length, 0.1);
    d.p = brush->PressureCurve(d.pressure);
    d.k = std::max(brush->ScaleByPressure(params.width, d.p) / 2, 0.1);
    if (!params.antiAlias) d.k = std::max(d.k, 0.5);
    if (brush->IsSoftKind()) d.k *= 1.4;
    d.opacity = DabOpacity(*brush, d.p);
    const double dx = std::fabs(d.x - lastDabX), dy = std::fabs(d.y - lastDabY);
    d.sampling = SamplingFor(dx, dy, d.k);
    d.first = firstDab;
    d.r = d.first ? 1.0 : Length2D(dx, dy) / d.k;

    const bool drew = (d.first || dots || d.r >= minDistance) && DrawDab(d);

    if (dots) {
      // The squares hang from the line by their top-left corners: the
      // bounds take in their whole side to the right and below, or the
      // finishing would cut them off and the caller would not copy or
      // record what a 1-bit layer took straight in.
      const double side = DotBoundsSide(*brush);
      box.Add(std::min(d.x, d.x1) - 3, std::min(d.y, d.y1) - 3, std::max(d.x, d.x1) + 3 + side,
              std::max(d.y, d.y1) + 3 + side);
    } else {
      double r = d.k;
      if (kind == kBrushRound) {
        r = d.kmax * 1.2 + 2;
      } else if (d.first && params.wideFirstRect) {
        r = d.kmax + 32;
      }
      box.Add(d.x - r, d.y - r, d.x + r, d.y + r);
    }
    firstDab = 0;
    double step = 1.0;
    if (script) {
      step = 0.01;
    } else if (!dots) {
      const double s = live && d.k < 15 && kind != kBrushRound ? 20 : 2;
      step = 0.01 * s * std::max(d.k, 0.2) / d.length;
    }
    if (drew) {
      drewAny = true;
      ++dabCount;
      if (!dots) {
        lastDabX = d.x;
        lastDabY = d.y;
      }
    }
    // A walk that cannot move on (a width or a position that is not a
    // number, or a step lost against a huge index) ends here.
    if (!(t + step > t)) break;
    t += step;
  }

  if (script) {
    out = d.scriptArea;
    out.Inflate(2, 2);
  } else {
    out = box.Rect();
  }
  FinishSegment(out, params, *brush, d.kmax);
  stroke.bounds.Union(out);
  segmentRect = out;
  return drewAny;
}

bool CMangaBrush::DrawDab(TDab& d) {
  switch (kind) {
    case kBrushProgram:
      return ScriptDab(d);
    case kBrushBitmap:
      return BitmapDab(d);
    case kBrushDotPen:
    case kBrushDotErase:
      return DotDab(d);
    default:
      break;
  }
  if (target32.layer) return ColourDab32(d);
  if (target8.layer) return ValueDab8(d);
  if (target1.layer) return BitDab1(d);
  return false;
}

// The bristles of one round dab around (cx, cy): the generator starts from
// the stroke's start time at every dab, so every dab of a stroke lays the
// same bristles and they draw continuous streaks. draw(x, y, radius,
// opacity) paints one bristle; returns the smallest bristle radius.
template <class Draw>
double CMangaBrush::DrawBristles(const TDab& d, double cx, double cy, Draw&& draw) {
  const CBrushProperty& property = d.brush->property;
  CrtSrand(strokeStartTick);
  // No accepted width has a larger full-pressure radius than half the
  // largest width; beyond it a brush file's width would only multiply
  // bristles that the rasterisers refuse.
  const double kmax = std::min(d.kmax, GetMaxBrushRadius() / 2);
  const int64_t count =
      std::max<int64_t>(6, int64_t(TruncToInt32Saturated(kmax / 3)) * property.values[0] / 50);
  double smallest = 0;
  for (int64_t i = 0; i < count; ++i) {
    const double a = RandomUnit();
    double spread = RandomUnit() * 0.65;
    if (i < count / 3) spread += RandomUnit() * 0.35;
    Vector2d offset(1, 0);
    offset.Rotate(a * 2 * M_PI);
    const double q = (RandomUnit() * 0.3 + 0.7) * property.values[1] * 0.01 * 2;
    const double radius = std::max(d.k * q / 12, 1.5);
    int opacity = d.opacity;
    if (RandomUnit() > property.values[2] * 0.01) opacity = int(RandomUnit() * opacity);
    draw(cx + offset.x * spread * d.k, cy + offset.y * spread * d.k, radius, opacity);
    smallest = i == 0 ? radius : std::min(smallest, radius);
  }
  return smallest;
}

// The 8-bit dabs of the kinds that paint coverage into the stroke masks;
// the masks and the selection are canvas-sized, so the dab goes to the
// offset position.
bool CMangaBrush::MaskDab(TDab& d, CImageTile8* mask, CImageTile8* mask2,
                          const CImageTile8* selection) {
  if (mask == nullptr) return false;
  const CBrushInfo& brush = *d.brush;
  TDabParam8 p;
  p.value = 255;
  p.opacity = uint8_t(d.opacity);
  p.antiAlias = d.params->antiAlias;
  p.noise = d.params->noise;
  const double cx = d.x + layerOffsetX, cy = d.y + layerOffsetY;
  switch (kind) {
    case kBrushPen:
    case kBrushEdge:
      p.maxMode = 1;
      p.SetSampling(d.sampling);
      DrawTileDab8(*mask, selection, 0, 0, cx, cy, d.k, p);
      if (kind == kBrushEdge && mask2 != nullptr) {
        const double inner = 1 - brush.property.values[0] / 100.0;
        DrawTileDab8(*mask2, selection, 0, 0, cx, cy, d.k * inner, p);
      }
      return true;
    case kBrushErase:
      p.maxMode = brush.softEdge ? 0 : 1;
      p.softFalloff = brush.softEdge;
      p.SetSampling(d.sampling);
      break;
    case kBrushOffsetCopy:
      p.softFalloff = brush.softEdge;
      p.SetSampling(d.sampling);
      break;
    case kBrushBlur:
      p.grid = 3;
      p.softFalloff = 1;
      p.noise = 0;
      break;
    case kBrushAir:  // 8-bit layers: density builds up in the mask
      p.grid = 5;
      p.softFalloff = 1;
      p.overBlend = 1;
      break;
    case kBrushRound:
      p.maxMode = 1;
      p.grid = 4;
      d.k = DrawBristles(d, cx, cy, [&](double x, double y, double r, int opacity) {
        p.opacity = uint8_t(opacity);
        DrawTileDab8(*mask, selection, 0, 0, x, y, r, p);
      });
      return true;
    default:
      return false;
  }
  DrawTileDab8(*mask, selection, 0, 0, cx, cy, d.k, p);
  return true;
}

namespace {

TDabParam ColourParam(int opacity, const TBrushDrawParams& params, uint32_t colour, int samples,
                      bool soft, bool fullBlend) {
  TDabParam p;
  p.color = colour;
  p.opacity = uint8_t(opacity);
  p.antiAlias = params.antiAlias;
  p.samples = samples;
  p.soft = soft ? 1 : 0;
  p.fullBlend = fullBlend ? 1 : 0;
  p.noise = params.noise;
  return p;
}

// The four corners 0.8 radii from the dab centre where watercolour samples
// what lies under it.
void WatercolourCorners(double x, double y, double k, int cx[4], int cy[4]) {
  const double h = 0.8 * k;
  const double xs[4] = {x - h, x + h, x + h, x - h};
  const double ys[4] = {y - h, y - h, y + h, y + h};
  for (int i = 0; i < 4; ++i) {
    cx[i] = TruncToInt32Saturated(xs[i]);
    cy[i] = TruncToInt32Saturated(ys[i]);
  }
}

double Spread(const CBrushInfo& brush) { return brush.property.values[0] * 0.01 * 0.2; }
double Refill(const CBrushInfo& brush) { return brush.property.values[1] * 0.01 * 0.15; }

}  // namespace

// The pattern brush takes its colour or value from the pattern images.
template <class TParam>
void CMangaBrush::UsePatterns(TParam& p) const {
  p.pattern32 = pattern32;
  p.pattern8 = pattern8;
  p.pattern1 = pattern1;
}

bool CMangaBrush::ColourDab32(TDab& d) {
  TBrushTarget32& g = target32;
  const CBrushInfo& brush = *d.brush;
  const TBrushDrawParams& params = *d.params;
  const int ox = layerOffsetX, oy = layerOffsetY;
  switch (kind) {
    case kBrushPen:
    case kBrushEdge:
    case kBrushErase:
    case kBrushOffsetCopy:
    case kBrushBlur:
    case kBrushRound:
      return MaskDab(d, g.strokeMask, g.strokeMask2, g.selection);
    case kBrushAirOld: {
      const TDabParam p = ColourParam(d.opacity, params, params.colour, 5, true, !protectAlpha);
      DrawTileDab32(*g.layer, g.selection, ox, oy, d.x, d.y, d.k, p);
      return true;
    }
    case kBrushAir: {
      if (g.strokeImage == nullptr) return false;
      const TDabParam p = ColourParam(d.opacity, params, params.colour, 5, true, true);
      DrawTileDab32(*g.strokeImage, g.selection, 0, 0, d.x + ox, d.y + oy, d.k, p);
      return true;
    }
    case kBrushWatercolorOld:
    case kBrushWatercolor: {
      const bool direct = kind == kBrushWatercolorOld;
      if (!direct && g.strokeImage == nullptr) return false;
      int cx[4], cy[4];
      WatercolourCorners(d.x, d.y, d.k, cx, cy);
      uint32_t samples[4];
      for (int i = 0; i < 4; ++i) {
        samples[i] = g.layer->GetPixel(cx[i], cy[i]);
        if (!direct) {
          const uint32_t wet = g.strokeImage->GetPixel(TruncToInt32Saturated(double(cx[i]) + ox),
                                                       TruncToInt32Saturated(double(cy[i]) + oy));
          samples[i] = BlendPixelOver(samples[i], wet, 255);
        }
      }
      ColourMix::Mix32(d.brush->colourMix, samples, Spread(brush), Refill(brush));
      const uint32_t colour = ColourMix::Colour32(d.brush->colourMix);
      const TDabParam p =
          ColourParam(d.opacity, params, colour, 5, brush.softEdge, direct ? !protectAlpha : true);
      if (direct) {
        DrawTileDab32(*g.layer, g.selection, ox, oy, d.x, d.y, d.k, p);
      } else {
        DrawTileDab32(*g.strokeImage, g.selection, 0, 0, d.x + ox, d.y + oy, d.k, p);
      }
      return true;
    }
    case kBrushPattern: {
      TDabParam p = ColourParam(d.opacity, params, params.colour, 5, brush.softEdge, !protectAlpha);
      p.SetSampling(d.sampling);
      UsePatterns(p);
      DrawTileDab32(*g.layer, g.selection, ox, oy, d.x, d.y, d.k, p);
      return true;
    }
    default:
      return false;
  }
}

bool CMangaBrush::ValueDab8(TDab& d) {
  TBrushTarget8& g = target8;
  const CBrushInfo& brush = *d.brush;
  const TBrushDrawParams& params = *d.params;
  const int ox = layerOffsetX, oy = layerOffsetY;
  TDabParam8 p;
  p.opacity = uint8_t(d.opacity);
  p.antiAlias = params.antiAlias;
  p.noise = params.noise;
  switch (kind) {
    case kBrushPen:
    case kBrushEdge:
    case kBrushErase:
    case kBrushBlur:
    case kBrushRound:
    case kBrushAir:
      return MaskDab(d, g.strokeMask, g.strokeMask2, g.selection);
    case kBrushAirOld:
      p.value = uint8_t(255 - LumaOfPixel(params.colour));
      p.grid = 5;
      p.softFalloff = 1;
      break;
    case kBrushWatercolorOld:
    case kBrushWatercolor: {
      int cx[4], cy[4];
      WatercolourCorners(d.x, d.y, d.k, cx, cy);
      int values[4];
      for (int i = 0; i < 4; ++i) values[i] = g.layer->GetPixel(cx[i], cy[i]);
      ColourMix::Mix8(d.brush->colourMix, values, Spread(brush), Refill(brush));
      p.value = uint8_t(ColourMix::Value8(d.brush->colourMix));
      p.grid = 5;
      p.softFalloff = brush.softEdge;
      break;
    }
    case kBrushOffsetCopy:
      p.grid = 4;
      p.softFalloff = brush.softEdge;
      DrawCopyDab8(*g.layer, g.selection, ox, oy, d.x, d.y, d.k, p, brush.copyOffsetX,
                   brush.copyOffsetY);
      return true;
    case kBrushPattern:
      p.value = uint8_t(InkDensity(params.colour));
      p.SetSampling(d.sampling);
      p.softFalloff = brush.softEdge;
      UsePatterns(p);
      break;
    default:
      return false;
  }
  DrawTileDab8(*g.layer, g.selection, ox, oy, d.x, d.y, d.k, p);
  return true;
}

bool CMangaBrush::BitDab1(TDab& d) {
  TBrushTarget1& g = target1;
  const CBrushInfo& brush = *d.brush;
  const TBrushDrawParams& params = *d.params;
  const int ox = layerOffsetX, oy = layerOffsetY;
  TDabParam8 p;
  p.value = IsDarkColour(params.colour) ? 1 : 0;
  p.opacity = uint8_t(d.opacity);
  p.antiAlias = params.antiAlias;
  p.noise = params.noise;
  // Large hard discs without selection or grain go by spans.
  const auto hardOrSampled = [&](double x, double y, double r) {
    if (r > 10 && g.selection == nullptr && !p.noise) {
      FillTileCircle1(*g.layer, nullptr, 0, 0, x, y, r, p);
    } else {
      DrawTileDab1(*g.layer, g.selection, ox, oy, x, y, r, p);
    }
  };
  switch (kind) {
    case kBrushPen:
    case kBrushErase:
      if (kind == kBrushErase) p.value = 0;
      p.SetSampling(d.sampling);
      hardOrSampled(d.x, d.y, d.k);
      return true;
    case kBrushRound:
      p.grid = 4;
      d.k = DrawBristles(d, d.x, d.y,
                         [&](double x, double y, double r, int) { hardOrSampled(x, y, r); });
      return true;
    case kBrushWatercolorOld:
    case kBrushAirOld:
    case kBrushWatercolor:
    case kBrushAir:
      // Grey is dithered against the noise plane.
      p.grid = 5;
      p.softFalloff = 1;
      p.noise = 1;
      break;
    case kBrushEdge:
      return MaskDab(d, g.strokeMask, g.strokeMask2, g.selection);
    case kBrushOffsetCopy:
      p.grid = 4;
      p.softFalloff = brush.softEdge;
      DrawCopyDab1(*g.layer, g.selection, ox, oy, d.x, d.y, d.k, p, brush.copyOffsetX,
                   brush.copyOffsetY);
      return true;
    case kBrushPattern:
      p.SetSampling(d.sampling);
      p.softFalloff = brush.softEdge;
      UsePatterns(p);
      break;
    default:
      return false;
  }
  DrawTileDab1(*g.layer, g.selection, ox, oy, d.x, d.y, d.k, p);
  return true;
}

// The dot kinds stamp each segment as a straight line of squares.
bool CMangaBrush::DotDab(TDab& d) {
  double pressure = 0, length = 0;
  d.stroke->InterpolateLinear(d.i, 0, d.x, d.y, pressure, length);
  d.stroke->InterpolateLinear(d.i + 1, 0, d.x1, d.y1, pressure, length);
  bool first = d.first;
  const int size = d.brush->pixelOption;
  const int ox = layerOffsetX, oy = layerOffsetY;
  CImageTile8* mask = target32.layer ? target32.strokeMask : target8.strokeMask;
  const CImageTile8* selection = target32.layer ? target32.selection : target8.selection;
  if (target32.layer || target8.layer) {
    if (mask == nullptr) return false;
    return StampLine8(*mask, d.x + ox, d.y + oy, d.x1 + ox, d.y1 + oy, size, 255, 255, stampHistory,
                      first, selection, 0, 0);
  }
  if (target1.layer) {
    const int bit = kind == kBrushDotErase ? 0 : (IsDarkColour(d.params->colour) ? 1 : 0);
    return StampLine1(*target1.layer, d.x, d.y, d.x1, d.y1, size, bit, 255, stampHistory, first,
                      target1.selection, ox, oy);
  }
  return false;
}

// A dab of a script brush: the script's main with the dab's position and
// pressure, or, when the script did not load, a red cross now and then.
bool CMangaBrush::ScriptDab(TDab& d) {
  double x0 = 0, y0 = 0, pressure0 = 0, length = 0;
  d.stroke->InterpolateCurve(d.i, d.f, x0, y0, pressure0, length);
  if (d.first) OpenScript(*d.stroke);
  double x1 = 0, y1 = 0;
  CurveAhead(*d.stroke, d.i, d.f, x1, y1);
  direction = Vector2d(x1 - x0, y1 - y0);
  direction.Normalize();
  normal = direction;
  normal.Rotate(M_PI / 2);

  const TBrushDrawParams& params = *d.params;
  foreColour = params.colour;
  backColour = params.colour2;
  opacity = d.brush->alpha;
  antiAlias = params.antiAlias;
  scriptOffsetX = layerOffsetX;
  scriptOffsetY = layerOffsetY;
  width = 2 * d.k;
  maxWidth = 2 * d.kmax;
  minWidth = 2 * d.kmin;
  scriptRect.Clear();

  bool drew = false;
  if (scriptReady) {
    RunScriptMain(x0, y0, pressure0);  // a failing call is ignored
    drew = true;
  } else {
    const double distance = Length2D(d.x - lastDabX, d.y - lastDabY);
    d.k = std::max(d.k, 20.0);
    if (d.first || distance > 1.3 * d.k) {
      const double k = d.k;
      const std::vector<Vector2d> stroke1 = {{x0 + 0.3 * k, y0 - 0.5 * k},
                                             {x0 + 0.5 * k, y0 - 0.3 * k},
                                             {x0 - 0.3 * k, y0 + 0.5 * k},
                                             {x0 - 0.5 * k, y0 + 0.3 * k}};
      const std::vector<Vector2d> stroke2 = {{x0 - 0.3 * k, y0 - 0.5 * k},
                                             {x0 - 0.5 * k, y0 - 0.3 * k},
                                             {x0 + 0.3 * k, y0 + 0.5 * k},
                                             {x0 + 0.5 * k, y0 + 0.3 * k}};
      FillPolygon(stroke1, 0xFFFF0000u, 255);
      FillPolygon(stroke2, 0xFFFF0000u, 255);
      drew = true;
    }
  }
  d.scriptArea.Union(scriptRect);
  return drew;
}

// A dab of a bitmap brush: the tip's mip level nearest the dab's size,
// turned with the stroke when the brush asks for it, laid down as coverage
// in the drawing colour.
bool CMangaBrush::BitmapDab(TDab& d) {
  CMangaBrushBitmap* tip = d.brush->bitmap;
  if (tip == nullptr) return false;
  // From here the dab counts as drawn, whatever fits.
  const CImage8& image = tip->GetImage();
  const int side = std::max(image.Width(), image.Height());
  if (!(d.k > 0) || d.k > GetMaxBrushRadius()) return true;
  double levelScale = 1.0, residual = 1.0;
  const int level = PickMipLevel(2 * d.k / side, levelScale, residual);
  if (level < 0) return true;
  const CImage8* levelImage = tip->GetMipmap().GetLevel(level);
  if (levelImage == nullptr) return true;

  double angle = 0;
  if (d.brush->property.values[1] != 0) {
    double x0 = 0, y0 = 0, pressure = 0, length = 0, x1 = 0, y1 = 0;
    d.stroke->InterpolateCurve(d.i, d.f, x0, y0, pressure, length);
    CurveAhead(*d.stroke, d.i, d.f, x1, y1);
    angle = -AngleOf(y1 - y0, x1 - x0);
  }
  const int levelSide = std::max(levelImage->Width(), levelImage->Height());
  const int n = TruncToInt32Saturated(levelSide * residual * (angle != 0 ? 1.42 : 1.1));
  if (angle != 0) d.k *= 1.42;
  if (n < 1) return true;
  CImage8& work = tip->GetWorkImage();
  if (!work.Resize(n, n)) return true;
  work.Fill(0);
  DrawRotatedImage8(work, *levelImage, angle, residual, d.params->antiAlias);

  const int left = TruncToInt32Saturated(d.x - n / 2);
  const int top = TruncToInt32Saturated(d.y - n / 2);
  const uint32_t colour = d.params->colour;
  const auto clip = [&](CImageTile8* selection) {
    if (selection == nullptr) return;
    TBltParam8 keep;
    keep.kind = BltKind::kSubtractInverse;
    ApplyTileMask8(keep, work, left + layerOffsetX, top + layerOffsetY, *selection);
  };
  if (target32.layer) {
    clip(target32.selection);
    TBltParam32 paint;
    paint.kind = BltKind::kNormal;
    paint.color = colour;
    paint.opacity = uint8_t(d.opacity);
    CompositeCoverage32(paint, *target32.layer, left, top, work);
  } else if (target8.layer) {
    clip(target8.selection);
    TBltParam8 paint;
    paint.kind = BltKind::kPaintValue;
    paint.value = uint8_t(255 - LumaOfPixel(colour));
    paint.opacity = uint8_t(d.opacity);
    BlitImage(paint, *target8.layer, left, top, work);
  } else if (target1.layer) {
    clip(target1.selection);
    TBltParam1 paint;
    paint.kind = LumaOfPixel(colour) > 127 ? BltKind::kSubtract : BltKind::kOr;
    CompositeCoverage1(paint, *target1.layer, left, top, work);
  }
  return true;
}

}  // namespace gesk

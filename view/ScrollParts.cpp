// The scroll image drawn in parts: the parts a drag brings into view, and
// each part's work rect, canvas rect and turn into the image.

#include "view/ScrollParts.h"

#include <algorithm>
#include <cmath>

#include "image/AffineBlit.h"
#include "image/NumericHelpers.h"
#include "image/Vector2.h"
#include "view/RectStrips.h"
#include "view/UprightStretch.h"

namespace gesk {

// Draws only the pieces of the scroll image that a view needs and that are not made yet. PartsFor
// compares the window with the made rect, and DrawWindow sends each missing rect through DrawPart,
// recording the grown rect only if every one succeeds. DrawPart works backwards from image to
// canvas: WorkRectRead finds the work pixels a rect reads, CanvasRectUnder the canvas beneath
// them. It then fills that work rect, and TurnInto carries it forward into the image. Both
// directions must use the same centres, scale, turn and mirror, or a part would read work pixels
// that were not prepared for it.
CScrollParts::TWindowParts CScrollParts::PartsFor(int shiftX, int shiftY, int viewW,
                                                  int viewH) const {
  TWindowParts out;
  const NRECT need = Window(shiftX, shiftY, viewW, viewH);
  const NRECT& made = Made();
  if (need.width < 1 || need.height < 1) return out;
  // A count of zero means nothing to draw, which DrawWindow takes as success.
  if (made.width > 0 && made.height > 0 && made.ContainsRect(need)) return out;
  out.grown = need;
  if (made.width < 1 || made.height < 1) {
    out.parts[out.count++] = need;
    return out;
  }
  // The made part stays a rect: what a drag shows grows it to the bounds
  // of both, drawn as the strips around it.
  out.grown.Union(made);
  // With made (0, 0, 100, 80) and a window (30, 0, 100, 80), grown is 130 wide and only the 30 x
  // 80 strip on the right is left to draw.
  for (const NRECT& r : StripsAround(out.grown, made))
    if (r.width > 0 && r.height > 0) out.parts[out.count++] = r;
  return out;
}

bool CScrollParts::DrawWindow(int shiftX, int shiftY, int viewW, int viewH, const TView& view,
                              ICanvas& canvas) {
  const TWindowParts w = PartsFor(shiftX, shiftY, viewW, viewH);
  if (w.count == 0) return true;
  bool ok = true;
  // A failed part does not stop the others, but the made rect then stays, so they are all drawn
  // again next time.
  for (int k = 0; k < w.count; ++k)
    if (!DrawPart(w.parts[size_t(k)], view, canvas)) ok = false;
  if (ok) SetMade(w.grown);
  return ok;
}

bool CScrollParts::DrawPart(const NRECT& V, const TView& view, ICanvas& canvas) {
  CImage32* work = canvas.WorkImage();
  if (!work) return false;
  const int ww = work->Width(), wh = work->Height();
  const NRECT B = WorkRectRead(V, view, ww, wh);
  if (B.width < 1 || B.height < 1) return true;

  const TRenderScales& t = view.t;
  // Puts the canvas centre at the work centre, moved by the scroll in work pixels. With ww 801, cw
  // 1000, g 0.5 and no scroll: 400 - 250 = 150.
  const double originX = ww / 2 - view.cw / 2.0 * t.g + view.sx / t.l;
  const double originY = wh / 2 - view.ch / 2.0 * t.g + view.sy / t.l;
  const NRECT whole = canvas.WholeRect(originX, originY);
  const NRECT I = CanvasRectUnder(B, whole, originX, originY, view);
  bool ok = true;
  NRECT placed;
  if (I.width > 0 && I.height > 0) {
    const ICanvas::TPlaced how = canvas.PlaceCanvas(I, originX, originY, placed);
    if (how == ICanvas::TPlaced::kRefused) return false;
    // kMissing still draws the part but returns false, so the made rect does not grow over it.
    ok = how == ICanvas::TPlaced::kDone;
  }
  // The rest of B shows what lies around the canvas.
  NRECT in;
  in.Intersect(placed, B);
  if (in.width < 1 || in.height < 1) {
    canvas.FillAround(B, whole);
  } else {
    for (const NRECT& r : StripsAround(B, in))
      if (r.width > 0 && r.height > 0) canvas.FillAround(r, whole);
  }
  // The turn needs the finished work rect, and DrawOver must follow it or its drawing would be
  // overwritten.
  TurnInto(V, *work, view);
  canvas.DrawOver(V);
  return ok;
}

NRECT CScrollParts::WorkRectRead(const NRECT& V, const TView& view, int ww, int wh) const {
  const CImageView& target = Image();
  const TRenderScales& t = view.t;
  const double wcx = ww / 2, wcy = wh / 2;
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  for (const int cx : {V.x, V.x + V.width}) {
    for (const int cy : {V.y, V.y + V.height}) {
      Vector2d d(double(cx) - target.Width() / 2, double(cy) - target.Height() / 2);
      // The mirror acts along the image's own axes, so it is undone before the turn.
      if (view.mx < 0) d.x = -d.x;
      if (view.my < 0) d.y = -d.y;
      d.Scale(1 / t.l);
      d.Rotate(view.angle);
      left = std::min(left, wcx + d.x), right = std::max(right, wcx + d.x);
      top = std::min(top, wcy + d.y), bottom = std::max(bottom, wcy + d.y);
    }
  }
  // For l = 0.5 this is 3 + 4 = 7 work pixels, for l = 2 it is 4.
  const double reach = 3 + std::ceil(2 / t.l);
  const auto clampTo = [](double v, int hi) { return int(std::clamp(v, 0.0, double(hi))); };
  const int bx0 = clampTo(std::floor(left - reach), ww),
            bx1 = clampTo(std::ceil(right + reach), ww);
  const int by0 = clampTo(std::floor(top - reach), wh),
            by1 = clampTo(std::ceil(bottom + reach), wh);
  if (bx1 <= bx0 || by1 <= by0) return NRECT();
  return NRECT(bx0, by0, bx1 - bx0, by1 - by0);
}

NRECT CScrollParts::CanvasRectUnder(const NRECT& B, const NRECT& whole, double originX,
                                    double originY, const TView& view) {
  const TRenderScales& t = view.t;
  if (whole.width < 1 || whole.height < 1) return NRECT();
  const auto canvasAt = [&](double v, double origin) {
    // Clamped while still a double, so that the casts to int below cannot overflow.
    return std::clamp(std::floor((v - std::floor(origin)) / t.g), -1e9, 1e9);
  };
  const double cx0 = canvasAt(B.x, originX) - 2, cx1 = canvasAt(B.x + B.width, originX) + 3;
  const double cy0 = canvasAt(B.y, originY) - 2, cy1 = canvasAt(B.y + B.height, originY) + 3;
  const double x0 = std::max(cx0, double(whole.x)), y0 = std::max(cy0, double(whole.y));
  const double x1 = std::min(cx1, double(whole.x) + whole.width);
  const double y1 = std::min(cy1, double(whole.y) + whole.height);
  if (x1 <= x0 || y1 <= y0) return NRECT();
  NRECT I(int(x0), int(y0), int(x1 - x0), int(y1 - y0));
  if (view.zoom < 1) {
    // With s = 0.25 the grid is 4. Aligning may move an edge past whole, hence the second cut.
    I.AlignToGrid(std::max(1, int(1 / t.s)));
    NRECT in;
    in.Intersect(I, whole);
    I = in;
  }
  return I;
}

void CScrollParts::TurnInto(const NRECT& V, const CImage32& work, const TView& view) {
  CImageView& target = Image();
  const TRenderScales& t = view.t;
  const int ww = work.Width(), wh = work.Height();
  const double wcx = ww / 2, wcy = wh / 2;
  // Off a right angle a cached paint turns without smoothing (`smooth`).
  const bool mirrored = view.mx != 1 || view.my != 1;
  const bool identity = view.angle == 0 && !mirrored && t.l == 1;
  // When the stretch returns false it has written nothing, so the general transform draws all of
  // V.
  if (!identity) {
    // (A cached paint never skips the turn for a plain stretch: the scale
    // alone smooths.) Upright, the same pixels from the upright stretch.
    const bool upright = view.angle == 0 && !mirrored && view.smooth &&
                         StretchUprightBilinear(target, V, work, t.l, wcx, wcy);
    if (!upright)
      TransformImageRect(target, V, work, view.angle, t.l, view.smooth, view.mx, view.my, wcx, wcy);
    return;
  }
  // The floor matters for a work image larger than the target: 800 against 1001 gives -100.5, so
  // -101, where truncation alone would give -100.
  const int ox = TruncToInt32Saturated(std::floor(target.Width() / 2 - ww / 2.0));
  const int oy = TruncToInt32Saturated(std::floor(target.Height() / 2 - wh / 2.0));
  NRECT r;
  r.Intersect(V, NRECT(ox, oy, ww, wh));
  if (r.width > 0 && r.height > 0)
    target.CopyRect(r.x, r.y, work, r.x - ox, r.y - oy, r.width, r.height);
}

}  // namespace gesk

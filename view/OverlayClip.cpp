// The overlays a canvas view draws over part of its picture alone: where
// the grid and guides take their places, where the handles reach, and the
// handles drawn again within a rect.

#include "view/OverlayClip.h"

#include <algorithm>
#include <cmath>

#include "image/NumericHelpers.h"
#include "view/OverlayDrawing.h"
#include "view/RenderScales.h"

namespace gesk {

namespace {

int Trunc(double v) { return TruncToInt32Saturated(v); }
int Floor(double v) { return TruncToInt32Saturated(std::floor(v)); }

}  // namespace

COverlayClip::TFrame COverlayClip::WholeFrame(const NRECT& I, const TRenderScales& t,
                                              double originX, double originY, int workW,
                                              int workH) {
  TFrame frame;
  frame.framed = t.g > 1;
  if (I.width < 1 || I.height < 1) return frame;
  // Placed as a whole render places its composite, from the same canvas
  // origin.
  const int w = std::max(1, Trunc(I.width * t.s)), h = std::max(1, Trunc(I.height * t.s));
  const int Q = Trunc(I.x * t.g) + Floor(originX);
  const int R = Trunc(I.y * t.g) + Floor(originY);
  if (!frame.framed) {
    frame.rect = NRECT(Q, R, w, h);
    return frame;
  }
  frame.rect.Intersect(NRECT(Q, R, Trunc(w * t.g), Trunc(h * t.g)), NRECT(0, 0, workW, workH));
  return frame;
}

COverlayClip::TPart COverlayClip::PartOf(const NRECT& r, const TFrame& frame, int workW,
                                         int workH) {
  TPart p;
  p.part.Intersect(r, frame.rect);
  if (p.part.width < 1 || p.part.height < 1) {
    p.part = NRECT();
    return p;
  }
  const NRECT& whole = frame.rect;
  if (frame.framed) {
    p.fx = whole.x, p.fy = whole.y;
    p.guideFrame = whole;
    p.guideClip = NRECT(0, 0, whole.width, whole.height);
  } else {
    p.guideFrame = NRECT(0, 0, workW, workH);
    p.guideClip = whole;
  }
  return p;
}

void COverlayClip::DrawHandle(CImage32& picture, double x, double y, bool swapped) {
  picture.FillRect(Trunc(x - 2), Trunc(y - 2), 6, 6, swapped ? kOverlayWhite : kOverlayBlack);
  picture.FillRect(Trunc(x - 1), Trunc(y - 1), 4, 4, swapped ? kOverlayBlack : kOverlayWhite);
}

void COverlayClip::DrawHandleEdge(CImage32& picture, double x0, double y0, double x1, double y1) {
  DrawGuideLine(picture, x0, y0, x1, y1, kOverlayBlack, kOverlayWhite, 128);
}

void COverlayClip::TReach::Add(double x, double y) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    finite_ = false;
    return;
  }
  left_ = std::min(left_, x), right_ = std::max(right_, x);
  top_ = std::min(top_, y), bottom_ = std::max(bottom_, y);
}

NRECT COverlayClip::TReach::Rect() const {
  const NRECT whole(0, 0, w_, h_);
  if (!finite_) return whole;
  if (left_ > right_ || top_ > bottom_) return NRECT();
  // Edges run between the points, their second line a pixel right of or
  // below the first, rounded either way; a handle's squares reach 3 pixels
  // left of and above its point and 4 right of and below it.
  constexpr double kMargin = 8;
  const auto within = [](double v, int size) { return std::clamp(v, -1.0, size + 1.0); };
  const int x0 = Trunc(std::floor(within(left_ - kMargin, whole.width)));
  const int y0 = Trunc(std::floor(within(top_ - kMargin, whole.height)));
  const int x1 = Trunc(std::ceil(within(right_ + kMargin, whole.width)));
  const int y1 = Trunc(std::ceil(within(bottom_ + kMargin, whole.height)));
  NRECT reach;
  reach.Intersect(NRECT(x0, y0, x1 - x0, y1 - y0), whole);
  return reach;
}

void COverlayClip::DrawWithin(CImage32& picture, const NRECT& V, const NRECT& reach,
                              const std::function<void()>& draw) {
  NRECT in;
  in.Intersect(V, reach);
  if (in.width < 1 || in.height < 1) return;
  if (!under_.Resize(reach.width, reach.height)) return;
  under_.CopyRect(0, 0, picture, reach.x, reach.y, reach.width, reach.height);
  draw();
  under_.CopyRect(in.x - reach.x, in.y - reach.y, picture, in.x, in.y, in.width, in.height);
  picture.CopyImage(reach.x, reach.y, under_);
}

bool COverlayClip::NoteWholeGrid(const TGrid& grid) {
  const bool same = wholeGrid_ == grid;
  wholeGrid_ = grid;
  return same;
}

}  // namespace gesk

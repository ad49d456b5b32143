// Drawing vector objects into flat pictures: shapes, frames with their
// panel guides, image and text bitmaps, comic page guides, 3D scenes, and
// the objects' thumbnails.

#include "document/VectorRender.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "document/FlatFillCells.h"
#include "document/MangaAlign.h"
#include "document/MangaCore.h"
#include "document/MangaVector.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "image/BlendKinds.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageBuffer.h"
#include "image/NumericHelpers.h"
#include "image/PolyFill.h"
#include "image/RectHelpers.h"
#include "image/RowCompositors.h"
#include "image/ScaledTileBlit.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

constexpr uint32_t kPanelGuideColor = 0xFFFF0000;
constexpr int kPanelGuideLineOpacity = 128;
constexpr int kPanelGuideAreaOpacity = 48;
constexpr uint32_t kComicFrameColor = 0xFF0040FF;
constexpr int kComicFrameOpacity = 96;
constexpr uint32_t kCropMarkColor = 0xFF000000;
constexpr uint32_t k3DBackground = 0xFFFFFFFF;
// Marks the pixels without shadow: Render3D fills the shadow picture with it, and the colour-key
// blit then leaves out whatever still has this value.
constexpr uint32_t kShadowKey = 0xFFFF0000;
constexpr int kShadowOpacity = 16;
constexpr int kThumbnailBox = 40;

// A plain cast of a double outside the int32 range is undefined in C++, so conversions to pixel
// coordinates go through the saturating helper.
int32_t Trunc(double v) { return TruncToInt32Saturated(v); }

// Guide coordinates from files can be anything; lines are clipped to the
// target, so a far end point only has to stay a finite, modest number.
double Bounded(double v) {
  // The negated test also catches NaN, for which every comparison is false; NaN becomes 0 and
  // anything at or below the limit becomes -1.0e7.
  if (!(v > -1.0e7)) return v != v ? 0.0 : -1.0e7;
  return std::min(v, 1.0e7);
}

// The result is used as a divisor, so a missing or negative dpi is replaced by 600.
double UsableDpi(int32_t dpi) { return dpi <= 0 ? 600.0 : double(dpi); }

TPolyFillOptions FillOptions(bool antiAlias) {
  TPolyFillOptions options;
  InitPolyFillOptions(options);
  // Both switches follow the one flag and must be set after InitPolyFillOptions, which gives the
  // options their starting values.
  options.fractionalEnds = options.superSample = antiAlias;
  return options;
}

// The line through a shifted edge, as a point and a direction.
struct TEdgeLine {
  CVector2<double> p, d;
};

// The outline grown by the margins: each edge moves away from the centroid
// (up or down by my when it is at least as wide as high, else left or
// right by mx), and vertex i becomes the crossing of edges i and i + 1.
// False when two neighbouring edges are parallel.
bool GrowPolygon(const std::vector<CVector2<double>>& pts, double mx, double my,
                 std::vector<CVector2<double>>& out) {
  const size_t n = pts.size();
  // Fewer than three points enclose no area, and the caller then paints no margin.
  if (n < 3) return false;
  CVector2<double> c(0, 0);
  for (const auto& p : pts) c.x += p.x, c.y += p.y;
  c.x /= double(n), c.y /= double(n);
  std::vector<TEdgeLine> edges(n);
  for (size_t i = 0; i < n; ++i) {
    const CVector2<double>& a = pts[i];
    const CVector2<double>& b = pts[(i + 1) % n];
    CVector2<double> shift(0, 0);
    const double midX = (a.x + b.x) / 2, midY = (a.y + b.y) / 2;
    // The midpoint's side of the centroid decides which way is outward, so the result does not
    // depend on whether the points run clockwise or counter-clockwise. Only the position moves;
    // the direction stays that of the original edge.
    if (std::fabs(b.x - a.x) >= std::fabs(b.y - a.y))
      shift.y = midY < c.y ? -my : my;
    else
      shift.x = midX < c.x ? -mx : mx;
    edges[i].p = CVector2<double>(a.x + shift.x, a.y + shift.y);
    edges[i].d = CVector2<double>(b.x - a.x, b.y - a.y);
  }
  out.assign(n, CVector2<double>(0, 0));
  for (size_t i = 0; i < n; ++i) {
    const TEdgeLine& e0 = edges[i];
    const TEdgeLine& e1 = edges[(i + 1) % n];
    // Cross product of the two edge directions; zero means parallel edges, or an edge of no
    // length, which have no single crossing.
    const double cross = e0.d.x * e1.d.y - e0.d.y * e1.d.x;
    if (cross == 0.0) return false;
    // Solves for the point e0.p + t * e0.d that also lies on e1. For the square (0,0), (10,0),
    // (10,10), (0,10) with mx 2 and my 3, the top edge moves to y -3 and the right edge to x 12,
    // so out[0] is (12,-3). That is the grown pts[1]: the result starts one vertex later than the
    // input.
    const double t = ((e1.p.x - e0.p.x) * e1.d.y - (e1.p.y - e0.p.y) * e1.d.x) / cross;
    out[i] = CVector2<double>(e0.p.x + t * e0.d.x, e0.p.y + t * e0.d.y);
  }
  return true;
}

void FullHeightLine(CImage32& target, int x, uint32_t color, int opacity) {
  target.BlendVLine(x, 0, target.Height() - 1, color, opacity);
}
void FullWidthLine(CImage32& target, int y, uint32_t color, int opacity) {
  target.BlendHLine(0, target.Width() - 1, y, color, opacity);
}

// A frame drawn as a rect and again one pixel larger on every side.
void DoubleFrame(CImage32& target, double u, double v, double w, double h) {
  // The centre (u, v) is turned into a corner before truncation: u 100 and w 50 give a frame at x
  // 75, and the second frame starts at 74 with width 52.
  const int x = Trunc(Bounded(u - w / 2)), y = Trunc(Bounded(v - h / 2));
  const int iw = Trunc(Bounded(w)), ih = Trunc(Bounded(h));
  target.DrawRectFrame(x, y, iw, ih, kComicFrameColor, kComicFrameOpacity);
  target.DrawRectFrame(x - 1, y - 1, iw + 2, ih + 2, kComicFrameColor, kComicFrameOpacity);
}

// Crop mark lines: 3 pixels thick, end points truncated.
void MarkH(CImage32& t, double x0, double y, double x1) {
  DrawLine3H(t, Trunc(Bounded(x0)), Trunc(Bounded(y)), Trunc(Bounded(x1)), Trunc(Bounded(y)),
             kCropMarkColor, 255);
}
void MarkV(CImage32& t, double x, double y0, double y1) {
  DrawLine3V(t, Trunc(Bounded(x)), Trunc(Bounded(y0)), Trunc(Bounded(x)), Trunc(Bounded(y1)),
             kCropMarkColor, 255);
}

// How PaintFlatFill composites a fill: row kind 0 stores the colour, 2
// composites it source-over.
TBltParamColor32 FlatFillParam(const TFlatFill& fill) {
  TBltParamColor32 param;
  // Storing is enough at full opacity, since nothing of the pixel beneath would remain.
  param.kind = fill.opacity == 255 ? 0 : 2;
  param.opacity = fill.opacity;
  param.color = fill.color;
  return param;
}

// The part of r inside clip, false when there is none.
bool MeetIn(const NRECT& r, const NRECT& clip, NRECT& part) {
  if (r.width <= 0 || r.height <= 0) return false;
  // The edges are computed in 64 bits because x + width of a far rect can exceed int32, as
  // 2000000000 + 1000000000 does. Once cut to the clip, the values fit again.
  const int64_t x0 = std::max<int64_t>(r.x, clip.x), y0 = std::max<int64_t>(r.y, clip.y);
  const int64_t x1 = std::min(int64_t(r.x) + r.width, int64_t(clip.x) + clip.width);
  const int64_t y1 = std::min(int64_t(r.y) + r.height, int64_t(clip.y) + clip.height);
  if (x1 <= x0 || y1 <= y0) return false;
  part = NRECT(int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0));
  return true;
}

// Beyond this many fills the grid of their edges costs more than it saves.
constexpr size_t kMaxCellFills = 64;

}  // namespace

// The second line is shifted across the stroke, here one pixel up, so this form suits mostly
// horizontal lines. On a vertical line the two would fall on almost the same pixels and blend
// there twice; DrawLine2V shifts sideways instead.
void DrawLine2H(CImage32& t, double x0, double y0, double x1, double y1, uint32_t c, int op) {
  t.DrawLine(x0, y0, x1, y1, c, op);
  t.DrawLine(x0, y0 - 1, x1, y1 - 1, c, op);
}
void DrawLine2V(CImage32& t, double x0, double y0, double x1, double y1, uint32_t c, int op) {
  t.DrawLine(x0, y0, x1, y1, c, op);
  t.DrawLine(x0 - 1, y0, x1 - 1, y1, c, op);
}
// The two extra lines lie on either side of the first, so the stroke stays centred on the given
// coordinates, unlike the two-pixel forms, which lean up or left.
void DrawLine3H(CImage32& t, double x0, double y0, double x1, double y1, uint32_t c, int op) {
  t.DrawLine(x0, y0, x1, y1, c, op);
  t.DrawLine(x0, y0 - 1, x1, y1 - 1, c, op);
  t.DrawLine(x0, y0 + 1, x1, y1 + 1, c, op);
}
void DrawLine3V(CImage32& t, double x0, double y0, double x1, double y1, uint32_t c, int op) {
  t.DrawLine(x0, y0, x1, y1, c, op);
  t.DrawLine(x0 - 1, y0, x1 - 1, y1, c, op);
  t.DrawLine(x0 + 1, y0, x1 + 1, y1, c, op);
}

// Passes on to the free function of the same name and drops its third result. The factor is set to
// 1 beforehand, so callers can divide by it even when it is not assigned.
int32_t CMangaVector::ChooseMipLevel(double scale, double& factor) {
  double residual = 0.0;
  factor = 1.0;
  return gesk::ChooseMipLevel(scale, factor, residual);
}

bool CMangaVector::GetFlatFill(const TVectorDrawParam& param, TFlatFill& fill) const {
  // Only an unrotated kind 1 without rounding is a plain rect of one colour. On false the fill is
  // left untouched, so callers must not read it.
  if (prop_.kind != 1 || rotation_ != 0.0 || prop_.round) return false;
  const double x = (rect_.x + param.originX) * param.scaleX + param.offsetX;
  const double y = (rect_.y + param.originY) * param.scaleY + param.offsetY;
  const double w = rect_.width * param.scaleX, h = rect_.height * param.scaleY;
  // Position and size are rounded separately, the position down and the size up: x 2.5 with width
  // 3.2 gives x 2 and width 4. Bounded comes first so that odd input cannot reach the integer
  // conversion as NaN or infinity.
  fill.rect = NRECT(Trunc(std::floor(Bounded(x))), Trunc(std::floor(Bounded(y))),
                    Trunc(std::ceil(Bounded(w))), Trunc(std::ceil(Bounded(h))));
  fill.color = prop_.color;
  fill.opacity = prop_.alpha;
  return true;
}

// Paints one fill over what the target already holds, cut to the clip. The caller must keep the
// clip inside the target when it relies on it as the only limit.
void CMangaVector::PaintFlatFill(CImage32& target, const TFlatFill& fill, const NRECT& clip) {
  const NRECT& f = fill.rect;
  if (f.width <= 0 || f.height <= 0) return;
  // 64-bit edges keep x + width from overflowing before the cut to the clip.
  const int64_t x0 = std::max<int64_t>(f.x, clip.x), y0 = std::max<int64_t>(f.y, clip.y);
  const int64_t x1 = std::min(int64_t(f.x) + f.width, int64_t(clip.x) + clip.width);
  const int64_t y1 = std::min(int64_t(f.y) + f.height, int64_t(clip.y) + clip.height);
  if (x1 <= x0 || y1 <= y0) return;
  target.PaintRect(FlatFillParam(fill), int(x0), int(y0), int(x1 - x0), int(y1 - y0));
}

bool CMangaVector::PaintsFlatFillsByCells(size_t count) { return count <= kMaxCellFills; }

// Replaces the area of the target where the clip meets it: pixels under no fill end as 0, and what
// was there before does not show through. The result tells which way was taken, not whether it
// worked: false means the fills were painted one after another.
bool CMangaVector::PaintFlatFills(CImage32& target, const std::vector<TFlatFill>& fills,
                                  const NRECT& clip) {
  NRECT area;
  if (!MeetIn(clip, NRECT(0, 0, target.Extent().width, target.Extent().height), area))
    return true;
  if (!PaintsFlatFillsByCells(fills.size())) {
    // Clearing first gives the same starting point as the cells, which begin from pixel value 0.
    // The fills then have to go on in list order, later ones over earlier ones.
    target.FillRect(area.x, area.y, area.width, area.height, 0);
    for (const TFlatFill& fill : fills) PaintFlatFill(target, fill, area);
    return false;
  }
  const auto paint = [&](int top, int bottom, const TFlatRun* runs, size_t nr) {
    const auto rows = [&](int first, int last) {
      for (int y = first; y < last; ++y) {
        uint32_t* row = target.RowAddress(y);
        // The runs of a band cover the full width of the area, cleared parts included, so plain
        // stores are enough and the target is never read.
        for (size_t k = 0; k < nr; ++k) std::fill_n(row + runs[k].x, runs[k].width, runs[k].color);
      }
    };
    // Each call writes only the rows from first to last and only reads the runs, so the band can
    // be handed over in pieces.
    ForRowPieces(top, bottom, area.width, true, rows);
  };
  VisitFlatFillCells(fills, area, kMaxCellFills, paint);
  return true;
}

// Cuts the area into a grid along the edges of the fills, finds the final colour of each grid cell
// once, and hands rows one call per horizontal band with its runs from left to right. False means
// that more than most fills meet the area; this is found before the first call of rows, so the
// caller can still take another way.
bool VisitFlatFillCells(const std::vector<TFlatFill>& fills, const NRECT& area, size_t most,
                        TFlatCellRows rows, void* context) {
  if (area.width <= 0 || area.height <= 0) return true;
  // The arrays below have room for kMaxCellFills fills, so a larger request is cut down to that.
  most = std::min(most, kMaxCellFills);
  // Each fill's part of the area, and the edges of those parts.
  std::array<NRECT, kMaxCellFills> parts;
  // Each fill adds two edges per axis, and the area itself adds two more.
  std::array<int, 2 * kMaxCellFills + 2> xs, ys;
  size_t n = 0, nx = 0, ny = 0;
  xs[nx++] = area.x, xs[nx++] = area.x + area.width;
  ys[ny++] = area.y, ys[ny++] = area.y + area.height;
  std::array<uint32_t, kMaxCellFills> index;
  for (size_t i = 0; i < fills.size(); ++i) {
    NRECT r;
    // Fills outside the area neither count towards the limit nor add edges.
    if (!MeetIn(fills[i].rect, area, r)) continue;
    if (n == most) return false;
    parts[n] = r;
    // The parts are packed without gaps, so the index leads back to the fill's colour and opacity.
    // It keeps list order, on which the painting order depends.
    index[n++] = uint32_t(i);
    xs[nx++] = r.x, xs[nx++] = r.x + r.width;
    ys[ny++] = r.y, ys[ny++] = r.y + r.height;
  }
  // The edges must be sorted before unique, which only removes equal neighbours. For an area from
  // 0 to 50 with fills from 10 to 30 and from 20 to 40, the edges are 0, 10, 20, 30, 40, 50, which
  // makes five columns.
  std::sort(xs.begin(), xs.begin() + nx);
  std::sort(ys.begin(), ys.begin() + ny);
  nx = size_t(std::unique(xs.begin(), xs.begin() + nx) - xs.begin());
  ny = size_t(std::unique(ys.begin(), ys.begin() + ny) - ys.begin());

  // Between two neighbouring row edges every column cell keeps one colour:
  // the fills covering it painted over a cleared pixel, found on one pixel.
  std::array<TFlatRun, 2 * kMaxCellFills + 1> runs;
  for (size_t j = 0; j + 1 < ny; ++j) {
    const int top = ys[j], bottom = ys[j + 1];
    size_t nr = 0;
    for (size_t i = 0; i + 1 < nx; ++i) {
      const int left = xs[i], right = xs[i + 1];
      uint32_t pixel = 0;
      for (size_t k = 0; k < n; ++k) {
        const NRECT& r = parts[k];
        // Every part's edges are in the grid, so a part covers a cell wholly or not at all, and
        // comparing the cell's borders decides it. Compositing on one pixel then stands for the
        // whole cell.
        if (r.x <= left && r.x + r.width >= right && r.y <= top && r.y + r.height >= bottom)
          CompositeColorRow32(FlatFillParam(fills[index[k]]), &pixel, 0, 1);
      }
      // Neighbouring cells of equal colour are joined into one run, which leaves fewer stores per
      // row. Cells are visited from left to right without gaps, so widening the last run is
      // enough.
      if (nr > 0 && runs[nr - 1].color == pixel)
        runs[nr - 1].width += right - left;
      else
        runs[nr++] = TFlatRun{left, right - left, pixel};
    }
    rows(context, top, bottom, runs.data(), nr);
  }
  return true;
}

// Draws the object by its kind and refreshes the cached outlines on the way, although it is const.
// Returns 0 only when a 3D scene is drawn and misses the target; renderMs_ then keeps its earlier
// value.
int32_t CMangaVector::Render(CImage32& target, const TVectorDrawParam& param) const {
  const auto start = std::chrono::steady_clock::now();
  bool antiAlias = prop_.aa != 0;
  // Mode 1 forces smoothing on and mode 2 forces it off; with other values the object's own
  // setting stands.
  if (param.aaMode == 1) antiAlias = true;
  if (param.aaMode == 2) antiAlias = false;
  // This has to come before the switch, whose branches paint from fillOutline_ and, for frames,
  // bandOutlines_.
  BuildOutline(target, param);
  const uint32_t color = prop_.color;
  const int opacity = prop_.alpha;
  switch (prop_.kind) {
    case 1:
      if (rotation_ != 0.0 || prop_.round) {
        TPolyFillOptions options = FillOptions(antiAlias);
        FillPolygon(target, fillOutline_, color, opacity, options);
      } else {
        TFlatFill fill;
        // The result can be ignored: the branch above has already taken the rotated and round
        // cases, the ones GetFlatFill refuses for kind 1.
        GetFlatFill(param, fill);
        PaintFlatFill(target, fill, NRECT(0, 0, target.Width(), target.Height()));
      }
      break;
    case 3: {
      TPolyFillOptions options = FillOptions(antiAlias);
      FillPolygon(target, fillOutline_, color, opacity, options);
      break;
    }
    case 2: {
      TPolyFillOptions options = FillOptions(antiAlias);
      // The rules differ where an outline overlaps itself: odd-even leaves a region wound twice
      // empty, while non-zero fills it if both turns go the same way.
      if (prop_.oddEven)
        FillPolygon(target, fillOutline_, color, opacity, options);
      else
        FillPolygonNonZero(target, fillOutline_, color, opacity, options);
      break;
    }
    case 20:
    case 21: {
      TPolyFillOptions options = FillOptions(antiAlias);
      FillPolygonNonZero(target, fillOutline_, color, opacity, options);
      break;
    }
    case 5:
    case 6:
      RenderFrame(target, param, antiAlias);
      break;
    case 11:
    case 12:
      RenderBitmap(target, param);
      break;
    case 30:
      RenderComicGuide(target, param);
      break;
    case 31:
      // For output the scene is passed over without drawing, and the call still ends with 1.
      if (!param.output && Render3D(target, param) == 0) return 0;
      break;
    default:
      break;
  }
  renderMs_ = int32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start)
                          .count());
  return 1;
}

// Paints the frame's bands, and under them the guides of the panel when those are asked for. The
// panel is the second band outline.
void CMangaVector::RenderFrame(CImage32& target, const TVectorDrawParam& param,
                               bool antiAlias) const {
  if (prop_.kind == 6) {
    // Kind 6 and upright rects are drawn without smoothing, so their edges have no partly covered
    // pixels.
    antiAlias = false;
  } else if (points_.size() == 4) {
    double x, y, w, h;
    if (IsAxisAlignedRect(points_.data(), x, y, w, h)) antiAlias = false;
  }
  if (param.panelGuides && bandOutlines_.size() >= 2) {
    const std::vector<CVector2<double>>& panel = bandOutlines_[1];
    double x, y, w, h;
    if (panel.size() == 4 && IsAxisAlignedRect(panel.data(), x, y, w, h)) {
      // The corners may be listed in any direction, which can make the size negative; the rect is
      // turned round so that the edges and margins below lie on the expected sides.
      if (w < 0) x += w, w = -w;
      if (h < 0) y += h, h = -h;
      const int ix = Trunc(Bounded(x)), iy = Trunc(Bounded(y));
      const int iw = Trunc(Bounded(w)), ih = Trunc(Bounded(h));
      // Each edge gets two lines, the pixel column just outside and the one just inside. With ix
      // 100 and iw 50 they are 99 and 100 on the left, 149 and 150 on the right.
      for (const int lx : {ix - 1, ix, ix + iw, ix + iw - 1})
        FullHeightLine(target, lx, kPanelGuideColor, kPanelGuideLineOpacity);
      for (const int ly : {iy - 1, iy, iy + ih, iy + ih - 1})
        FullWidthLine(target, ly, kPanelGuideColor, kPanelGuideLineOpacity);
      TBltParamColor32 area;
      area.kind = 2;  // source-over
      area.color = kPanelGuideColor;
      area.opacity = kPanelGuideAreaOpacity;
      // The tint reaches beyond the panel by the margin on both sides, hence twice the margin in
      // the size: ix 100, iw 50 and a margin of 10 give 90 to 160.
      target.PaintRect(area, ix - param.marginX, iy - param.marginY, iw + 2 * param.marginX,
                       ih + 2 * param.marginY);
    } else {
      const int32_t m = param.markedVertex;
      // An index outside the outline, such as a negative one, means no vertex is marked, and no
      // cross is drawn.
      if (m >= 0 && size_t(m) < panel.size()) {
        const int vx = Trunc(Bounded(panel[size_t(m)].x)), vy = Trunc(Bounded(panel[size_t(m)].y));
        FullHeightLine(target, vx, kPanelGuideColor, kPanelGuideLineOpacity);
        FullHeightLine(target, vx + 1, kPanelGuideColor, kPanelGuideLineOpacity);
        FullWidthLine(target, vy, kPanelGuideColor, kPanelGuideLineOpacity);
        FullWidthLine(target, vy + 1, kPanelGuideColor, kPanelGuideLineOpacity);
      }
      std::vector<CVector2<double>> grown;
      // When the outline cannot be grown, only the tint is left out.
      if (GrowPolygon(panel, param.marginX, param.marginY, grown)) {
        TPolyFillOptions options = FillOptions(false);
        FillPolygon(target, grown, kPanelGuideColor, kPanelGuideAreaOpacity, options);
      }
    }
  }
  if (!bandOutlines_.empty()) {
    TPolyFillOptions options = FillOptions(antiAlias);
    // All bands go into one call, so that they are filled together as a single shape and not
    // blended one over another.
    FillPolygons(target, bandOutlines_, prop_.color, prop_.alpha, options);
  }
}

// Draws the bitmap, repeated for images, from a reduced level when one is at hand and else from
// the full picture, then leaves the outline of the first copy in fillOutline_.
void CMangaVector::RenderBitmap(CImage32& target, const TVectorDrawParam& param) const {
  const int32_t w = rect_.width, h = rect_.height;
  if (w <= 0 || h <= 0) return;
  const CImageTile32* base32 = bitmapDepth_ == 32 ? &tiles32_ : nullptr;
  const CImageTile8* base8 = bitmapDepth_ == 8 ? &tiles8_ : nullptr;
  const CImageTile1* base1 = bitmapDepth_ == 1 ? &tiles1_ : nullptr;
  const int32_t bw = base32 ? base32->Width() : base8 ? base8->Width() : base1->Width();
  const int32_t bh = base32 ? base32->Height() : base8 ? base8->Height() : base1->Height();
  if (bw <= 0 || bh <= 0) return;
  const bool image = prop_.kind == 11;
  // Only kind 11 repeats; a count of zero or less still draws one copy.
  const int64_t copiesX = image ? std::max<int64_t>(1, prop_.repeatx) : 1;
  const int64_t copiesY = image ? std::max<int64_t>(1, prop_.repeaty) : 1;
  const double u = (rect_.x + param.originX) * param.scaleX + param.offsetX;
  const double v = (rect_.y + param.originY) * param.scaleY + param.offsetY;
  double sx = prop_.zoomx * param.scaleX, sy = prop_.zoomy * param.scaleY;
  if (image) {
    // Brings the image to its physical size in the document: with a DocumentDpi() of 600 and an
    // image dpi of 300, k is 2 and each image pixel covers two document pixels per axis.
    const double k = DocumentDpi() / UsableDpi(prop_.dpi);
    sx *= k, sy *= k;
  }
  TBltParam32 blt;
  blt.kind = BltKind::kNormal;
  blt.opacity = prop_.alpha;
  blt.color = prop_.color;

  double f = 1.0;
  // The level is chosen by the horizontal scale alone; the vertical scale only enters later, in
  // the size of the copies.
  const int32_t level = ChooseMipLevel(sx, f);
  // Calls f with the level drawn from (level 0: the pyramid's base), if any.
  const auto withLevel = [&](auto&& f) {
    // Without a level, useLevel stays false and the full picture is scaled directly. The same
    // holds for 1-bit pictures at level 0, since their reduced levels are 8-bit ones starting at
    // 1.
    if (level < 0) return;
    if (base32) {
      mipmap32_.VisitLevel(level, f);
    } else if (base8) {
      mipmap8_.VisitLevel(level, f);
    } else if (CLevelTile8* reduced = level >= 1 ? mipmap1_.GetLevel8(level) : nullptr) {
      f(*reduced);
    }
  };
  bool useLevel = false;
  int32_t Lw = bw, Lh = bh;
  withLevel([&](const auto& tiles) {
    // An empty level counts as missing.
    if (tiles.Width() <= 0) return;
    useLevel = true;
    Lw = tiles.Width();
    Lh = tiles.Height();
  });
  // f is the part of the scale the level already accounts for. If sx, sy and f are all 0.5,
  // nothing is left to scale, and the level can be copied pixel for pixel.
  const bool exact = useLevel && sx / f == 1.0 && sy / f == 1.0;
  // The step between copies and one copy's size in target pixels.
  const double copyW = useLevel ? (exact ? double(Lw) : Lw * sx / f) : bw * sx;
  const double copyH = useLevel ? (exact ? double(Lh) : Lh * sy / f) : bh * sy;

  // The copies to visit along one axis: those that miss the target are
  // skipped by arithmetic, and copies under a pixel apart are visited once
  // per target pixel (the first copy to land there), so counts up to 2^31
  // stay cheap.
  const auto copiesAlong = [](double origin, double step, int64_t count, int size) {
    std::vector<int64_t> list;
    // Without a usable step the copies cannot be placed by division, so only the first is visited.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(origin)) {
      list.push_back(0);
      return list;
    }
    if (step >= 1.0) {
      int64_t first = 0, last = count - 1;
      // One copy more is taken at either end, so rounding in the division cannot lose a visible
      // one. With origin -250, step 100, size 300 and 10 copies, lo is 1 and hi is 7; copies 2 to
      // 5 are the ones in view.
      const double lo = std::floor(-origin / step) - 1;
      const double hi = std::ceil((size - origin) / step) + 1;
      // A start at count or an end at -1 makes the loop below empty, which is right when the whole
      // row of copies lies off the target.
      if (lo > 0) first = lo >= double(count) ? count : int64_t(lo);
      if (hi < double(last)) last = hi < 0 ? -1 : int64_t(hi);
      for (int64_t c = first; c <= last; ++c) list.push_back(c);
      return list;
    }
    int64_t previous = -1;
    for (int p = std::max(0, int(std::max(-1.0, std::floor(origin)))); p < size; ++p) {
      // The first copy that starts at or after pixel p. With origin 0 and step 0.25, pixels 0, 1
      // and 2 give copies 0, 4 and 8.
      const double c = std::max(0.0, std::ceil((p - origin) / step));
      if (c >= double(count)) break;
      const int64_t ci = int64_t(c);
      if (ci != previous) list.push_back(ci);
      previous = ci;
    }
    return list;
  };
  const std::vector<int64_t> columns = copiesAlong(u, copyW, copiesX, target.Width());
  const std::vector<int64_t> rows = copiesAlong(v, copyH, copiesY, target.Height());
  for (const int64_t r : rows) {
    for (const int64_t c : columns) {
      // Each position is computed from the copy's index and not by adding up steps, so errors do
      // not grow along the row.
      const double dx = Bounded(copyW * double(c) + u), dy = Bounded(copyH * double(r) + v);
      const int ix = Trunc(std::floor(dx)), iy = Trunc(std::floor(dy));
      if (useLevel) {
        withLevel([&](auto& tiles) {
          const NRECT all(0, 0, Lw, Lh);
          if (exact) {
            DrawInto32(blt, target, ix, iy, tiles);
          } else if constexpr (std::decay_t<decltype(tiles)>::Depth::kIsColor) {
            BlitScaledTiles32(target, ix, iy, copyW, copyH, tiles, all, blt);
          } else {
            BlitScaledTiles8(target, ix, iy, copyW, copyH, tiles, all, blt);
          }
        });
      } else {
        const NRECT all(0, 0, bw, bh);
        if (base32)
          BlitScaledTiles32(target, ix, iy, copyW, copyH, const_cast<CImageTile32&>(*base32), all,
                            blt);
        else if (base8)
          BlitScaledTiles8(target, ix, iy, copyW, copyH, const_cast<CImageTile8&>(*base8), all,
                           blt);
        else
          BlitScaledTiles1(target, ix, iy, copyW, copyH, const_cast<CImageTile1&>(*base1), all,
                           blt);
      }
    }
  }
  // The handle outline of the first copy.
  const double x0 = std::floor(Bounded(u)), y0 = std::floor(Bounded(v));
  const double x1 = x0 + copyW, y1 = y0 + copyH, xm = (x0 + x1) / 2, ym = (y0 + y1) / 2;
  // Corners and edge midpoints in turn from the top left, with the first point repeated at the end
  // to close the outline.
  fillOutline_ = {{x0, y0}, {xm, y0}, {x1, y0}, {x1, ym}, {x1, y1},
                  {xm, y1}, {x0, y1}, {x0, ym}, {x0, y0}};
}

// Draws the page guide around the centre of the document. The frames and centre crosses are aids
// for the screen and are left out of output, while the crop marks are drawn in both cases.
void CMangaVector::RenderComicGuide(CImage32& target, const TVectorDrawParam& param) const {
  const double W = document_ ? document_->GetWidth() : 0,
               H = document_ ? document_->GetHeight() : 0;
  // Document pixels per centimetre, the unit of the template's sizes: at 600 dpi, about 236.
  const double cm = DocumentDpi() / 2.54;
  const TComicTemplate& t = prop_.comic;
  const double sX = param.scaleX, sY = param.scaleY;
  const double u = Bounded(W * sX / 2 + param.offsetX), v = Bounded(H * sY / 2 + param.offsetY);
  const double iw = Bounded(t.innerWidth * cm * sX), ih = Bounded(t.innerHeight * cm * sY);
  const double ow = Bounded(t.outerWidth * cm * sX), oh = Bounded(t.outerHeight * cm * sY);
  const double c = Bounded(t.cutSize * cm * sX), L = Bounded(2 * cm * sX);
  const double g = Bounded(t.openOffset * cm * sX), arm = Bounded(cm * sX);
  // The frames of one page centred at pu: the inner frame, the trim, and the trim grown by the cut
  // size on each side, with a cross at the centre.
  const auto frames = [&](double pu) {
    DoubleFrame(target, pu, v, iw, ih);
    DoubleFrame(target, pu, v, ow, oh);
    DoubleFrame(target, pu, v, ow + 2 * c, oh + 2 * c);
    DrawLine2H(target, Trunc(pu - arm), Trunc(v), Trunc(pu + arm), Trunc(v), kComicFrameColor,
               kComicFrameOpacity);
    DrawLine2V(target, Trunc(pu), Trunc(v - arm), Trunc(pu), Trunc(v + arm), kComicFrameColor,
               kComicFrameOpacity);
  };
  // The bleed rect's top and bottom, and the trim's.
  const double by0 = v - oh / 2 - c, by1 = v + oh / 2 + c;
  const double ty0 = v - oh / 2, ty1 = v + oh / 2;
  // Corner marks of one corner: (bx, by) the bleed corner, (tx, ty) the trim
  // corner, sx and sy the outward directions.
  const auto corner = [&](double bx, double by, double tx, double ty, double ox, double oy) {
    MarkH(target, bx, by, bx + ox * L);
    MarkV(target, bx, by, by + oy * L);
    MarkH(target, bx, ty, bx + ox * L);
    MarkV(target, tx, by, by + oy * L);
  };
  if (!t.open) {
    if (!param.output) frames(u);
    const double bx0 = u - ow / 2 - c, bx1 = u + ow / 2 + c;
    const double tx0 = u - ow / 2, tx1 = u + ow / 2;
    corner(bx0, by0, tx0, ty0, -1, -1);
    corner(bx1, by0, tx1, ty0, 1, -1);
    corner(bx0, by1, tx0, ty1, -1, 1);
    corner(bx1, by1, tx1, ty1, 1, 1);
    // Centre marks start at the bleed edge and run outwards by L, so they stay clear of the page.
    MarkV(target, u, by0, by0 - L);
    MarkV(target, u, by1, by1 + L);
    MarkH(target, bx0, v, bx0 - L);
    MarkH(target, bx1, v, bx1 + L);
  } else {
    // Centres of the two facing pages, each moved out by half a page and the offset. With u 500,
    // ow 100 and g 10 they are 440 and 560, and the trims end at 490 and start again at 510.
    const double u0 = u - ow / 2 - g, u1 = u + ow / 2 + g;
    if (!param.output) {
      frames(u0);
      frames(u1);
    }
    const double bx0 = u0 - ow / 2 - c, tx0 = u0 - ow / 2;
    const double bx1 = u1 + ow / 2 + c, tx1 = u1 + ow / 2;
    // Corner marks go only on the outer sides of the pair; towards the middle there are none.
    corner(bx0, by0, tx0, ty0, -1, -1);
    corner(bx0, by1, tx0, ty1, -1, 1);
    corner(bx1, by0, tx1, ty0, 1, -1);
    corner(bx1, by1, tx1, ty1, 1, 1);
    MarkH(target, bx0, v, bx0 - L);
    MarkH(target, bx1, v, bx1 + L);
    for (const double pu : {u0, u1}) {
      MarkV(target, pu, by0, by0 - L);
      MarkV(target, pu, by1, by1 + L);
    }
  }
}

// Renders the visible part of the scene into pictures of its own, lays the shadow over the
// colours, and blends the result into the target. It also records where the drawing lies for later
// use of the view. Returns 0 when nothing of the object falls on the target; canvasOrigin_ is
// already changed by then.
int32_t CMangaVector::Render3D(CImage32& target, const TVectorDrawParam& param) const {
  const double ux = rect_.x + param.originX, uy = rect_.y + param.originY;
  canvasOrigin_ = CVector2<double>(ux, uy);
  const NRECT V(Trunc(ux * param.scaleX + param.offsetX), Trunc(uy * param.scaleY + param.offsetY),
                Trunc(rect_.width * param.scaleX), Trunc(rect_.height * param.scaleY));
  // V stays the full rect, which sets the scene's size, while X is cut to the target and sets the
  // size of the pictures.
  NRECT X = V;
  if (!ClipRectToSize({target.Width(), target.Height()}, X)) return 0;
  CImage32 colour(X.width, X.height), shadow(X.width, X.height);
  colour.Fill(k3DBackground);
  shadow.Fill(kShadowKey);
  const bool fade = document_ && document_->GetAlign() && document_->GetAlign()->GetSnapMode() == 3;
  scene_->SetCollectVanishing(param.withHandles != 0);
  scene_->SetFadeOthers(fade);
  // A scene that begins left of or above the target is drawn shifted, so
  // that its visible part stays where it is.
  const int32_t ox = V.x < 0 ? V.x : 0, oy = V.y < 0 ? V.y : 0;
  scene_->Render(colour, shadow, NRECT(ox, oy, V.width, V.height));
  viewOffset3D_ = CVector2<double>(ox, oy);
  cacheOrigin_ = viewOffset3D_;
  if (param.withHandles && param.scaleX > 0 && param.scaleY > 0) {
    // The guides just found lie in the colour image, which goes to X.
    guideShift_ = CVector2<double>(X.x - param.offsetX, X.y - param.offsetY);
    guideScale_ = CVector2<double>(param.scaleX, param.scaleY);
  }
  TBltParam32 key;
  key.kind = BltKind::kColorKey;
  key.key = kShadowKey;
  key.opacity = kShadowOpacity;
  // The shadow goes on before the object's own opacity is applied, so both fade together.
  colour.BlitImage(key, 0, 0, shadow);
  // The background is laid down first, so an object with lowered alpha fades towards it and not
  // towards what the target held.
  target.FillRect(V.x, V.y, V.width, V.height, k3DBackground);
  TBltParam32 normal;
  normal.kind = BltKind::kNormalKeep;
  normal.opacity = prop_.alpha;
  target.BlitImage(normal, X.x, X.y, colour);
  drawnRect_ = NRECT(X.x, X.y, colour.Width(), colour.Height());
  return 1;
}

// ---- text ------------------------------------------------------------------

void CMangaVector::BuildTextImage(const CTextBalloon& balloon) {
  // The function may be called with the object's own balloon to redraw it, which must not be
  // assigned to itself.
  if (&balloon != &balloon_) balloon_.Assign(balloon);
  // The corner is kept here and put back at the end, so that new text may change the size of the
  // object but not its place.
  const int32_t x = rect_.x, y = rect_.y;
  const int32_t dpi = document_ ? document_->GetDpi() : 600;
  bool drawn;
  // Smoothing, an edge or a rotation needs the 32-bit picture; plain text makes do with one bit
  // per pixel.
  if (prop_.aa || balloon_.GetEdgeWidth() != 0 || balloon_.GetRotation() != 0.0) {
    balloon_.SetColor(prop_.color);
    CImage32 image;
    drawn = balloon_.Draw32(image, dpi, prop_.aa != 0);
    if (drawn) SetImage(image, 12);
  } else {
    CImage1 image;
    drawn = balloon_.Draw1(image, dpi);
    if (drawn) SetImage1(image, 12);
  }
  if (!drawn) {
    // Too large to draw: no bitmap at all, so the object draws nothing.
    SetBitmapKind(12, 32, 0, 0);
    tiles32_.FreeAll();
    tiles8_.FreeAll();
    tiles1_.FreeAll();
    RebuildBitmapCaches();
  }
  rect_.x = x;
  rect_.y = y;
  // The order matters: the first call sizes the thumbnails for the new rect and clears them, the
  // second draws into them.
  ResetThumbnail();
  UpdateThumbnail();
}

// ---- thumbnails ------------------------------------------------------------

void CMangaVector::ResetThumbnail() {
  int32_t cw = 1, ch = 1;
  if (prop_.kind == 11 || prop_.kind == 12) {
    cw = rect_.width, ch = rect_.height;
  } else if (prop_.kind == 30) {
    // A guide has no bounds of its own to go by, so it gets a fixed shape: wide for two facing
    // pages, tall for one.
    cw = prop_.comic.open ? 40 : 28;
    ch = prop_.comic.open ? 28 : 40;
  } else {
    const NRECT b = GetBounds();
    cw = b.width, ch = b.height;
  }
  NRECT fit;
  FitAspectRect(kThumbnailBox, kThumbnailBox, std::max(1, cw), std::max(1, ch), fit);
  // Neither side may fall to 0, which a very long and thin object could otherwise cause.
  const int w = std::clamp(fit.width, 1, kThumbnailBox),
            h = std::clamp(fit.height, 1, kThumbnailBox);
  thumbnail32_.Resize(w, h);
  thumbnail8_.Resize(w, h);
  thumbnail32_.Fill(0xFFFFFFFF);
  thumbnail8_.Fill(0);
}

void CMangaVector::UpdateThumbnail() { DrawThumbnail(thumbnail32_, thumbnail8_); }

namespace {

// The whole tiled picture smoothly reduced (or enlarged) into a small
// image: each thumbnail pixel is the mean of the level pixels it covers.
template <class Tiles, class Image, class Mean>
void ReduceInto(Tiles& tiles, Image& out, Mean mean) {
  // Source ranges are found by integer division, in 64 bits because the product can exceed int.
  // With h 100 and th 40, row 1 covers source rows 2 to 4.
  const int w = tiles.Width(), h = tiles.Height();
  const int tw = out.Width(), th = out.Height();
  if (w <= 0 || h <= 0) return;
  for (int y = 0; y < th; ++y) {
    const int y0 = int(int64_t(y) * h / th);
    // When enlarging, start and end can coincide; at least one source row is then taken, so the
    // mean functions never divide by a count of zero.
    const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * h / th));
    for (int x = 0; x < tw; ++x) {
      const int x0 = int(int64_t(x) * w / tw);
      const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * w / tw));
      out.RowAddress(y)[x] = mean(tiles, x0, y0, x1, y1);
    }
  }
}

template <class Tiles>
uint32_t Mean32(const Tiles& t, int x0, int y0, int x1, int y1) {
  uint64_t a = 0, r = 0, g = 0, b = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) {
      const uint32_t p = t.GetPixel(x, y);
      const uint64_t al = p >> 24;
      a += al;
      // Colours are weighted by alpha, so that clear pixels do not darken the mean. One opaque red
      // and one clear pixel give alpha 127 and still full red.
      r += al * ((p >> 16) & 0xFF), g += al * ((p >> 8) & 0xFF), b += al * (p & 0xFF);
    }
  // With no alpha at all there is no colour to average, and the division by a must not happen.
  if (a == 0) return 0;
  return uint32_t((a / n) << 24 | (r / a) << 16 | (g / a) << 8 | (b / a));
}

template <class Tiles>
uint8_t Mean8(const Tiles& t, int x0, int y0, int x1, int y1) {
  uint64_t s = 0, n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) s += t.GetPixel(x, y);
  return uint8_t(s / n);
}

uint8_t Mean1(const CImageTile1& t, int x0, int y0, int x1, int y1) {
  uint64_t s = 0, n = 0;
  // A set pixel counts as 255, so three set out of four give 765 / 4 = 191.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x, ++n) s += t.GetPixel(x, y) ? 255 : 0;
  return uint8_t(s / n);
}

}  // namespace

// Bitmaps fill only one of the two pictures: the 32-bit one for 32-bit pictures, the 8-bit one for
// the others. Other kinds go into the 32-bit picture.
void CMangaVector::DrawThumbnail(CImage32& thumb32, CImage8& thumb8) const {
  const int tw = thumb32.Width(), th = thumb32.Height();
  if (prop_.kind == 11 || prop_.kind == 12) {
    // A level about the thumbnail's size keeps large bitmaps cheap.
    const int32_t bw = std::max(1, rect_.width);
    double f = 1.0;
    int32_t level = ChooseMipLevel(double(tw) / bw, f);
    // No level was chosen for this scale, so the last one is tried; if it is empty, the picture
    // itself is read.
    if (level < 0) level = kMipLevels - 1;
    // From the level when it has pixels, else from the picture itself.
    const auto fromLevel = [&](const auto& mipmap, const auto& picture, auto& thumb, auto mean) {
      bool done = false;
      mipmap.VisitLevel(level, [&](const auto& tiles) {
        if (tiles.Width() <= 0) return;
        ReduceInto(tiles, thumb, mean);
        done = true;
      });
      if (!done) ReduceInto(picture, thumb, mean);
    };
    if (bitmapDepth_ == 32) {
      fromLevel(mipmap32_, tiles32_, thumb32, [](const auto& t, int x0, int y0, int x1, int y1) {
        return Mean32(t, x0, y0, x1, y1);
      });
    } else if (bitmapDepth_ == 8) {
      fromLevel(mipmap8_, tiles8_, thumb8, [](const auto& t, int x0, int y0, int x1, int y1) {
        return Mean8(t, x0, y0, x1, y1);
      });
    } else {
      // Level 0 has no 8-bit version, so the 1-bit picture is averaged directly.
      const CLevelTile8* src = level >= 1 ? mipmap1_.GetLevel8(level) : nullptr;
      if (src && src->Width() > 0)
        ReduceInto(*src, thumb8, Mean8<CLevelTile8>);
      else
        ReduceInto(tiles1_, thumb8, Mean1);
    }
    return;
  }
  if (prop_.kind == 30) {
    thumb32.Fill(0xFFFFFFFF);
    constexpr uint32_t ink = 0xFF000000;
    constexpr int op = 64;
    if (prop_.comic.open) {
      const int half = tw / 2;
      // Each half is drawn as a page of its own with two nested frames; at a width of 40 they
      // start at 0 and 20.
      for (const int px : {0, half}) {
        thumb32.DrawRectFrame(px + 3, 3, half - 6, th - 6, ink, op);
        thumb32.DrawRectFrame(px + 6, 6, half - 12, th - 12, ink, op);
      }
      thumb32.DrawLine(half, 0, half, th - 1, ink, op);
    } else {
      thumb32.DrawRectFrame(4, 4, tw - 8, th - 8, ink, op);
      thumb32.DrawRectFrame(8, 8, tw - 16, th - 16, ink, op);
    }
    return;
  }
  NRECT b = GetBounds();
  // Leaves some room around the object. The division is by whole numbers, so a side under 8 pixels
  // gets none.
  if (prop_.kind != 31) b.Inflate(b.width / 8, b.height / 8);
  thumb32.Fill(0);
  if (b.width <= 0 || b.height <= 0) return;
  TVectorDrawParam param;
  // Each axis is scaled on its own to fill the thumbnail, and the offset takes the bounds' corner
  // to 0. With b.x 100, width 50 and tw 40, the scale is 0.8 and the offset -80, so x 100 lands on
  // 0 and x 150 on 40.
  param.scaleX = double(tw) / b.width;
  param.scaleY = double(th) / b.height;
  param.offsetX = -param.scaleX * b.x;
  param.offsetY = -param.scaleY * b.y;
  param.aaMode = 1;
  Render(thumb32, param);
}

}  // namespace gesk

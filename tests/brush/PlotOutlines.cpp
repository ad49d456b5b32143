// Plots every outline builder into one PNG for review by eye:
//   brush_plot_outlines [out.png]   (default: outlines.png)
// A 4 x 3 sheet of 300-pixel cells, row by row:
//   rectangle and 8-point rectangle (turned) | rounded rectangles |
//   ellipses | stars;
//   triangle and kite | line quads | polyline outline (with a slanted
//   collinear run) | inner frame of a concave polygon;
//   centred frame | stroke outline along a Bezier path with pressure |
//   smooth curves through points (red dots: corners) | closed spline and
//   a path with a hole.
// Outlines are filled translucent, drawn in a darker line, their points
// marked; the input points and polylines are grey.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brush/BezierBrush.h"
#include "image/AALine.h"
#include "image/BezierSpline.h"
#include "image/Image32.h"
#include "image/LineOutline.h"
#include "image/PolyFill.h"
#include "image/Shape.h"
#include "support/DebugPng.h"

namespace gesk {
namespace {

constexpr int kCell = 300;
constexpr uint32_t kGrey = 0xFF909090;
// Outline and Holes pick an entry with colour % 4, so an index from 0 up is valid, while a
// negative one would read before the array.
constexpr uint32_t kColours[] = {0xFF1F5FBF, 0xFFBF3F1F, 0xFF2F8F2F, 0xFF8F2FAF};

// Holds the sheet and the pixel offset of the current cell, which the drawing methods add to the
// points they get. Call Cell before drawing. The class does not clip to the cell, so a shape that
// leaves its 300 pixels runs into the neighbour.
class CSheet {
 public:
  CSheet() : image_(4 * kCell, 3 * kCell) {
    image_.Fill(0xFFFFFFFF);
    for (int i = 1; i < 4; ++i) DrawAALine(image_, i * kCell, 0, i * kCell, 3 * kCell, kGrey, 255);
    for (int i = 1; i < 3; ++i) DrawAALine(image_, 0, i * kCell, 4 * kCell, i * kCell, kGrey, 255);
  }

  // Coordinates of the builders are cell-local; cell runs 0..11.
  void Cell(int cell) {
    // Remainder gives the column and integer quotient the row: cell 6 has 6 % 4 = 2 and 6 / 4 = 1,
    // hence the offset (600, 300).
    ox_ = (cell % 4) * kCell;
    oy_ = (cell / 4) * kCell;
  }

  void Outline(const std::vector<Vector2d>& pts, int colour, bool fill = true) {
    const uint32_t c = kColours[colour % 4];
    // Fewer than three points enclose no area. The fill comes before the line and the dots so that
    // these stay visible on top.
    if (fill && pts.size() >= 3) {
      TPolyFillOptions o;
      InitPolyFillOptions(o);
      o.fractionalEnds = o.superSample = true;
      FillPolygon(image_, Moved(pts), c, 60, o);
    }
    // The points go on unshifted because Line and Dot add the cell offset themselves; passing the
    // moved copy made for the fill would shift them twice.
    Polyline(pts, c, true);
    for (const Vector2d& p : pts) Dot(p, c, 1);
  }

  void Holes(const std::vector<std::vector<Vector2d>>& paths, int colour) {
    std::vector<TPolygon> moved;
    for (const auto& p : paths)
      if (p.size() >= 3) moved.push_back(Moved(p));
    TPolyFillOptions o;
    InitPolyFillOptions(o);
    o.fractionalEnds = o.superSample = true;
    // All loops go into one call, since an inner loop can cut a hole only when it is filled
    // together with the outer one.
    FillPolygons(image_, moved, kColours[colour % 4], 90, o);
    for (const auto& p : paths) Polyline(p, kColours[colour % 4], true);
  }

  void Polyline(const std::vector<Vector2d>& pts, uint32_t c, bool closed) {
    // Written as i + 1 < size because size() - 1 would wrap to a huge number for an empty list.
    for (size_t i = 0; i + 1 < pts.size(); ++i) Line(pts[i], pts[i + 1], c);
    if (closed && pts.size() > 2) Line(pts.back(), pts.front(), c);
  }

  void Input(const std::vector<Vector2d>& pts, bool closed) {
    Polyline(pts, kGrey, closed);
    for (const Vector2d& p : pts) Dot(p, kGrey, 2);
  }

  void Dot(const Vector2d& p, uint32_t c, int r) {
    // A square of side 2r + 1 around the rounded point: x = 30.4 in cell 1 is 330.4, rounds to
    // 330, and with r = 1 covers columns 329 to 331.
    image_.BlendRect(int(std::lround(ox_ + p.x)) - r, int(std::lround(oy_ + p.y)) - r, 2 * r + 1,
                     2 * r + 1, c, 255);
  }

  bool Save(const std::string& path) const { return WriteDebugPng(path, image_); }

 private:
  TPolygon Moved(const std::vector<Vector2d>& pts) const {
    TPolygon out;
    for (const Vector2d& p : pts) out.emplace_back(p.x + ox_, p.y + oy_);
    return out;
  }
  void Line(const Vector2d& a, const Vector2d& b, uint32_t c) {
    DrawAALineRamp(image_, a.x + ox_, a.y + oy_, 255, b.x + ox_, b.y + oy_, 255, c);
  }

  CImage32 image_;
  double ox_ = 0, oy_ = 0;
};

// Takes the base class by reference, so the CBezierBrush of cell 9 can be passed too and shows the
// path its outline was built along.
std::vector<Vector2d> Flattened(const CBezierPath& path) {
  std::vector<Vector2d> out;
  path.Flatten(out);
  return out;
}

void Plot(CSheet& s) {
  CShape shape;
  s.Cell(0);
  shape.SetRect(110, 110, 160, 90, 0.3);
  s.Outline(shape.points, 0);
  shape.SetRect8(200, 220, 120, 60, -0.2);
  s.Outline(shape.points, 1);

  s.Cell(1);
  shape.SetRoundRect(150, 85, 240, 120, 0.2, 0.5);
  s.Outline(shape.points, 0);
  shape.SetRoundRectUnrotated(95, 225, 150, 100, 1);
  s.Outline(shape.points, 1);
  shape.SetRoundRectUnrotated(235, 225, 80, 60, 0);
  s.Outline(shape.points, 2);

  s.Cell(2);
  shape.SetEllipse(150, 110, 250, 130, 0.5);
  s.Outline(shape.points, 0);
  shape.SetEllipse(60, 250, 20, 20, 0);  // the fewest points: 32
  s.Outline(shape.points, 1);
  shape.SetEllipse(190, 245, 160, 40, 0);
  s.Outline(shape.points, 2);

  s.Cell(3);
  shape.SetStar(100, 100, 80, 0.45, 5);
  s.Outline(shape.points, 0);
  shape.SetStar(220, 220, 60, 0.7, 8);
  s.Outline(shape.points, 1);

  s.Cell(4);
  shape.SetTriangle(40, 60, 260, 120, 40);
  s.Outline(shape.points, 0);
  s.Input({{40, 60}, {260, 120}}, false);
  shape.SetKite(40, 240, 260, 180, 35, 0.3);
  s.Outline(shape.points, 1);
  s.Input({{40, 240}, {260, 180}}, false);

  s.Cell(5);
  shape.SetLineQuad(40, 60, 10, 260, 100, 40);
  s.Outline(shape.points, 0);
  s.Input({{40, 60}, {260, 100}}, false);
  shape.SetLineQuad(60, 260, 30, 240, 170, 3);
  s.Outline(shape.points, 1);
  s.Input({{60, 260}, {240, 170}}, false);

  s.Cell(6);
  // A slanted collinear run (joints at the points), a sharp turn and a
  // repeated point.
  const std::vector<Vector2d> poly = {{30, 40},  {90, 110},  {150, 180}, {210, 250},
                                      {250, 60}, {270, 200}, {270, 200}, {180, 270}};
  std::vector<Vector2d> out;
  // The first four points step by (60, 70) each, so they lie exactly on one line; the doubled
  // (270, 200) adds a segment of length zero, which has no direction of its own.
  BuildLineOutline(out, poly, 24);
  s.Outline(out, 0);
  s.Input(poly, false);

  s.Cell(7);
  const std::vector<Vector2d> concave = {{30, 30},   {270, 40}, {200, 150},
                                         {260, 270}, {40, 250}, {100, 150}};
  CShape2 frame;
  // Both loops are first drawn without fill, as Holes then fills them together; a fill in Outline
  // would tint the opening as well.
  frame.SetFrame(concave, 24, true);
  s.Outline(frame.outlines[0], 0, false);
  s.Outline(frame.outlines[1], 1, false);
  s.Holes(frame.outlines, 2);

  s.Cell(8);
  // The same corners in reverse order, so that the frame builder is seen with both running
  // directions.
  std::vector<Vector2d> ccw(concave.rbegin(), concave.rend());
  frame.SetFrame(ccw, 30, false);
  s.Holes(frame.outlines, 3);
  s.Input(ccw, true);

  s.Cell(9);
  CBezierBrush brush;
  brush.SetCurrentPoint(30, 250);
  brush.CurveTo(30, 80, 150, 60, 150, 150);
  brush.CurveTo(150, 240, 270, 220, 270, 60);
  brush.LineTo(200, 30);
  out.clear();
  // Two curves and a line join four path points, the start and three segment ends, as many as
  // there are pressures in the last list.
  brush.BuildOutline(out, 25, 0.15, {0.0, 1.0, 0.6, 0.3});
  s.Outline(out, 0);
  s.Input(Flattened(brush), false);

  s.Cell(10);
  const std::vector<Vector2d> through = {{30, 120}, {90, 40},   {150, 110},
                                         {210, 40}, {270, 120}, {150, 60}};
  const std::vector<Vector2d> lower = {{30, 250},  {90, 200},  {160, 190},
                                       {230, 220}, {270, 170}, {170, 180}};
  s.Input(through, false);
  s.Input(lower, false);
  CBezierPath curve;
  BuildSmoothCurve(curve, through, 1.0);
  s.Polyline(Flattened(curve), kColours[0], false);
  std::vector<bool> corners;
  // The loop below reads corners[i] for every input point, so the builder has to give one flag per
  // point.
  BuildSmoothCurveCorners(curve, lower, 1.0, corners);
  s.Polyline(Flattened(curve), kColours[2], false);
  for (size_t i = 0; i < lower.size(); ++i)
    if (corners[i]) s.Dot(lower[i], 0xFFFF0000, 4);

  s.Cell(11);
  CBezierPath spline;
  const std::vector<Vector2d> loop = {{40, 40}, {140, 20}, {140, 110}, {60, 130}, {20, 90}};
  spline.SetClosedSpline(loop, 1.0);
  s.Outline(Flattened(spline), 1);
  s.Input(loop, true);
  CBezierPath holed;
  holed.MoveTo(160, 160);
  holed.CurveTo(300, 140, 300, 300, 160, 280);
  holed.LineTo(160, 160);
  // The outer loop returns up its left side, while this one starts down its left side. Opposite
  // directions leave a hole under both the winding and the even-odd rule.
  holed.MoveTo(200, 190);
  holed.LineTo(200, 250);
  holed.CurveToV(260, 250, 240, 190);
  holed.LineTo(200, 190);
  std::vector<std::vector<Vector2d>> lists;
  // Each subpath needs a list of its own, since Holes closes every list separately; a single list
  // would join the two loops by a line.
  holed.FlattenSubpaths(lists);
  s.Holes(lists, 3);
}

}  // namespace
}  // namespace gesk

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "outlines.png";
  gesk::CSheet sheet;
  gesk::Plot(sheet);
  if (!sheet.Save(path)) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  std::printf("%s\n", path.c_str());
  return 0;
}

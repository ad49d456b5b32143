/*
 * Draws a list of 3D objects in perspective as wireframes with a horizon, grid lines, handle icons
 * and flat shadows, and finds the object under a point. Corners pass through the object and view
 * matrices into camera space, where lines are cut at the near plane, then through Project into
 * viewport coordinates. SetViewport must run before Project, which reads the scale, focal length
 * and roll it derives; the render and pick methods call it themselves. Render shares one grid
 * budget among its objects, and drawing the selected object also records its perspective guides.
 */
#include "document/Scene3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "image/Image32.h"
#include "image/LineOutline.h"
#include "image/NumericHelpers.h"
#include "image/PolyFill.h"

namespace gesk {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr uint32_t kHorizonColour = 0xFF000000;
constexpr int kHorizonOpacity = 96;
constexpr uint32_t kShadowColour = 0xFF000000;
// How far outside the image lines and polygons are cut before they are
// drawn: far enough that nothing drawn inside changes, near enough that
// every coordinate fits an int.
constexpr double kGuardBand = 64.0;
// Two projected directions closer than this (0.1 degree) count as parallel.
constexpr double kParallelTolerance = 0.1 / 180.0 * kPi;

// Each channel of c moved toward t by a / 255; alpha kept.
uint32_t BlendToward(uint32_t c, uint32_t t, int a) {
  uint32_t out = c & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const int from = int((c >> shift) & 0xFF), to = int((t >> shift) & 0xFF);
    // The division truncates toward zero: moving 100 toward 0 by 32 gives 100 - 3200 / 255 = 88.
    // An a of 0 keeps c and 255 reaches t exactly.
    out |= uint32_t(from + (to - from) * a / 255) << shift;
  }
  return out;
}

bool Finite(const CVector2<double>& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A line one pixel wide, one pixel per column (or row, for a steep line),
// each at the rounded height of the line there, and optionally the pixel
// below (or right of) it as well. Pixels are chosen from the whole line, so
// a picture cut by the image's edge or shifted by whole pixels shows the
// same pixels; coordinates outside the image never become integers.
// Returns the number of columns (or rows) walked inside the image.
int64_t PlotLine(CImage32& image, CVector2<double> p, CVector2<double> q, uint32_t colour,
                 int opacity, bool doubled) {
  if (!Finite(p) || !Finite(q)) return 0;
  double a0 = p.x, b0 = p.y, a1 = q.x, b1 = q.y;
  // The walk follows the axis of greater extent, so the slope stays within -1 to 1 and no gaps
  // appear; a steep line swaps its coordinates here and swaps them back when plotting.
  const bool flat = std::fabs(q.x - p.x) >= std::fabs(q.y - p.y);
  if (!flat) {
    std::swap(a0, b0);
    std::swap(a1, b1);
  }
  if (a1 < a0) {
    std::swap(a0, a1);
    std::swap(b0, b1);
  }
  const double along = flat ? image.Width() : image.Height();
  const double across = flat ? image.Height() : image.Width();
  // Rounding and clamping are done in double, and the int conversion waits until the range is
  // known to lie inside the image.
  const double first = std::max(std::floor(a0 + 0.5), 0.0);
  const double last = std::min(std::floor(a1 + 0.5), along - 1.0);
  if (!(first <= last)) return 0;
  const double slope = a1 == a0 ? 0.0 : (b1 - b0) / (a1 - a0);
  if (!std::isfinite(slope)) return 0;
  const int from = int(first), to = int(last);
  for (int a = from; a <= to; ++a) {
    // The height is measured from the unrounded start a0, not from the first visible pixel, so
    // clamping the range does not shift the line. From (0,0) to (4,2) the rows are 0, 1, 1, 2, 2.
    const double b = std::floor(b0 + slope * (a - a0) + 0.5);
    for (int k = 0; k < (doubled ? 2 : 1); ++k) {
      const double c = b + k;
      if (!(c >= 0.0 && c < across)) continue;
      if (flat)
        image.BlendPixel(a, int(c), colour, opacity);
      else
        image.BlendPixel(int(c), a, colour, opacity);
    }
  }
  return int64_t(to - from) + 1;
}

// Sutherland-Hodgman against one side of the guard-banded image.
TPolygon ClipPolygonSide(const TPolygon& in, int axis, double limit, bool keepBelow) {
  TPolygon out;
  const size_t n = in.size();
  const auto inside = [&](const Vector2d& p) {
    const double v = axis == 0 ? p.x : p.y;
    return keepBelow ? v <= limit : v >= limit;
  };
  for (size_t i = 0; i < n; ++i) {
    const Vector2d& s = in[i];
    const Vector2d& e = in[(i + 1) % n];
    const bool si = inside(s), ei = inside(e);
    if (si) out.push_back(s);
    if (si != ei) {
      const double sv = axis == 0 ? s.x : s.y, ev = axis == 0 ? e.x : e.y;
      // The divisor cannot be 0, because one end is inside the limit and the other is not. With sv
      // = -100, ev = 0 and limit = -64, t is 0.36.
      const double t = (limit - sv) / (ev - sv);
      out.emplace_back(s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t);
    }
  }
  return out;
}

// Cuts the polygon in place and returns false when nothing fillable is left: a coordinate that is
// not finite, or fewer than three points. A polygon already within the guard band is left
// untouched.
bool ClipPolygon(const CImage32& image, TPolygon& polygon) {
  const double w = image.Width() + kGuardBand, h = image.Height() + kGuardBand;
  bool inside = true;
  for (const Vector2d& p : polygon) {
    if (!Finite(p)) return false;
    inside = inside && p.x >= -kGuardBand && p.x <= w && p.y >= -kGuardBand && p.y <= h;
  }
  if (inside) return polygon.size() >= 3;
  polygon = ClipPolygonSide(polygon, 0, -kGuardBand, false);
  polygon = ClipPolygonSide(polygon, 0, w, true);
  polygon = ClipPolygonSide(polygon, 1, -kGuardBand, false);
  polygon = ClipPolygonSide(polygon, 1, h, true);
  for (const Vector2d& p : polygon)
    if (!Finite(p)) return false;
  return polygon.size() >= 3;
}

// A turn of pi or more folded back into (-pi, pi].
double WrapAngle(double a) {
  // std::remainder takes off the nearest multiple of a full turn, so 3.5 becomes about -2.78.
  a = std::remainder(a, 2.0 * kPi);
  return a;
}

// Where the line through a, b meets the line through c, d; false for
// parallel lines.
bool Intersect(const Vector2d& a, const Vector2d& b, const Vector2d& c, const Vector2d& d,
               Vector2d& out) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  if (den == 0.0 || !std::isfinite(den)) return false;
  // t is the position along a-b and is not limited to 0..1, so the lines may meet far beyond
  // either segment, as vanishing points usually do.
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  out = Vector2d(a.x + rx * t, a.y + ry * t);
  return Finite(out);
}

double Length(const CVector3D& v) { return v.Length(); }

int32_t ClampDivisions(int32_t n) { return std::clamp(n, 1, CVertices3D::kMaxDivisions); }

}  // namespace

// The comparisons are strict, so a tie for the largest extent falls through to 2.
int32_t DominantAxis(const CVector3D& a, const CVector3D& b) {
  const double dx = std::fabs(b.x - a.x), dy = std::fabs(b.y - a.y), dz = std::fabs(b.z - a.z);
  if (dx > dy && dx > dz) return 0;
  if (dy > dx && dy > dz) return 1;
  return 2;
}

// Two different axes leave one answer, so 0 and 1 give 2; equal ones leave two and the lower is
// taken, so 0 and 0 give 1.
int32_t ThirdAxis(int32_t p, int32_t q) {
  for (int32_t axis = 0; axis < 3; ++axis)
    if (axis != p && axis != q) return axis;
  return 0;
}

// The view matrix reads the eye, so it is worked out before anything can be drawn.
CScene3D::CScene3D() { camera_.UpdateEye(); }

// The object list, icons, viewport and collected guides stay this scene's own.
void CScene3D::CopyFrom(const CScene3D& source) {
  if (&source == this) return;
  camera_.CopyFrom(source.camera_);
  culling_ = source.culling_;
  shadowing_ = source.shadowing_;
}

// An index outside 0 to 2 is ignored. Only the pointer is kept, so the image must outlive its use
// here.
void CScene3D::SetIcon(const CImage32* image, int32_t index) {
  if (index >= 0 && index < 3) icons_[index] = image;
}

void CScene3D::SetCameraFromObject(const TCameraBlock& block) {
  camera_.rx = block.rx;
  camera_.ry = block.ry;
  camera_.rz = block.rz;
  camera_.angle = block.angle;
  camera_.target = block.target;
  camera_.distance = block.distance;
  // This comes last because the eye has to reflect the values just copied; GetViewMatrix uses the
  // eye and the turns, not the target or distance.
  camera_.UpdateEye();
}

bool CScene3D::CameraEquals(const TCameraBlock& block) const {
  return camera_.distance == block.distance && camera_.rx == block.rx && camera_.ry == block.ry &&
         camera_.rz == block.rz && camera_.target == block.target && camera_.angle == block.angle;
}

void CScene3D::SetViewport(const NRECT& rect) {
  viewport_ = rect;
  const double w = rect.width * 0.1, h = rect.height * 0.1;
  // This is the rectangle's diagonal: 640 by 480 gives 64 and 48, whose root of squares is 80,
  // times 10 is 800.
  scale_ = (rect.width == 0 && rect.height == 0) ? 0.0 : std::sqrt(w * w + h * h) * 10.0;
  focal_ = 1.0;
  if (camera_.angle > 0.0 && camera_.angle < 180.0)
    focal_ = std::tan(kPi / 2.0 - DegToRad(camera_.angle / 2.0));
  // The roll is copied from the camera here, so a camera change reaches Project only after the
  // next SetViewport.
  roll_ = camera_.rz;
}

CVector2<double> CScene3D::Project(const CVector3D& p) const {
  double x = 0.0, y = 0.0;
  if (focal_ != 0.0 && p.z != 0.0) {
    x = p.x * focal_ / p.z;
    y = p.y * focal_ / p.z;
  }
  // Roll is applied to the projected point because the view matrix leaves it out.
  if (roll_ != 0.0) {
    const double c = std::cos(roll_), s = std::sin(roll_);
    const double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
  }
  const NRECT& v = viewport_;
  // The optical axis lands at the viewport's centre, and y is subtracted because it points up in
  // camera space but down in the image. With a 640 by 480 viewport at the origin, focal length 1
  // and no roll, (1, 0, 10) lands at (400, 240).
  return {v.x + v.width / 2.0 + x * scale_, v.y + v.height / 2.0 - y * scale_};
}

int32_t CScene3D::ClipToNear(CVector3D& a, CVector3D& b) const {
  const bool aIn = a.z >= nearZ_, bIn = b.z >= nearZ_;
  if (!aIn && !bIn) return 0;
  if (aIn && bIn) return 1;
  CVector3D& near = aIn ? b : a;
  const CVector3D& far = aIn ? a : b;
  // One end is before the plane and the other on or past it, so the divisor is above 0. With the
  // plane at 2 and ends at z 0 and 8, t is 0.25.
  const double t = (nearZ_ - near.z) / (far.z - near.z);
  near.x += (far.x - near.x) * t;
  near.y += (far.y - near.y) * t;
  near.z = nearZ_;
  return 1;
}

CMatrix3D CScene3D::GetViewMatrix() const {
  // Matrices apply from left to right: move the eye to the origin, then undo the camera's ry and
  // then its rx.
  return CMatrix3D::Translation(camera_.eye * -1.0) * CMatrix3D::RotationY(-camera_.ry) *
         CMatrix3D::RotationX(-camera_.rx);
}

CMatrix3D CScene3D::GetObjectMatrix(const CObject3D& o) const {
  // A billboard takes the camera's turn about y instead of its own, so it keeps facing along with
  // the camera.
  const double ry = o.billboard ? camera_.ry : o.ry;
  if (o.type == CObject3D::kMesh)
    return CMatrix3D::ObjectMatrixScaled(o.position, o.rx, ry, o.rz, o.mesh.scaleX, o.mesh.scaleY,
                                         o.mesh.scaleZ);
  return CMatrix3D::ObjectMatrix(o.position, o.rx, ry, o.rz);
}

// ---- drawing steps ---------------------------------------------------------

void CScene3D::DrawLine3D(CImage32& image, CVector3D a, CVector3D b, uint32_t colour,
                          int32_t thickness) const {
  // The ends are taken by value, so the cut does not reach the caller's points.
  if (ClipToNear(a, b) == 0) return;
  PlotLine(image, Project(a), Project(b), colour, 255, thickness == 2);
}

void CScene3D::FillPolygon3D(CImage32& image, const std::vector<CVector3D>& points,
                             uint32_t colour) const {
  if (points.size() < 3) return;
  TPolygon polygon;
  polygon.reserve(points.size());
  for (const CVector3D& p : points) {
    // Polygons are not cut at the near plane: one corner before it, or a z that is not a number,
    // drops the whole polygon.
    if (!(p.z >= nearZ_)) return;
    polygon.push_back(Project(p));
  }
  if (!ClipPolygon(image, polygon)) return;
  TPolyFillOptions options;
  FillPolygon(image, polygon, colour, 255, options);
}

void CScene3D::DrawIcon(CImage32& image, const CVector3D& a, const CVector3D& b, int32_t k) const {
  if (k < 0 || k > 2 || icons_[k] == nullptr) return;
  // The middle is taken in camera space before projecting, so perspective places the icon off the
  // screen midpoint when one end is farther away.
  const CVector3D m = (a + b) * 0.5;
  if (!(m.z > nearZ_)) return;
  const CVector2<double> p = Project(m);
  // Icons far outside the image are not drawn (nor converted to pixels).
  if (!Finite(p) || p.x < -icons_[k]->Width() - kGuardBand || p.x > image.Width() + kGuardBand ||
      p.y < -icons_[k]->Height() - kGuardBand || p.y > image.Height() + kGuardBand)
    return;
  TBltParam32 key;
  key.kind = BltKind::kColorKey;
  key.key = kIconKey;
  image.BlitImage(key, int(std::floor(p.x)), int(std::floor(p.y)), *icons_[k]);
}

// The lines join side a-b to side c-d, so c must be the corner opposite a, and d the one opposite
// b. A count of n draws n - 1 lines: 4 gives lines at 0.25, 0.5 and 0.75. Stepping in camera space
// makes the spacing shrink with distance.
void CScene3D::DrawGridLines(CImage32& image, const CVector3D& a, const CVector3D& b,
                             const CVector3D& c, const CVector3D& d, uint32_t colour,
                             int32_t n) const {
  const uint32_t tenth = BlendToward(colour, 0xFF000000u, 32);
  for (int32_t i = 1; i < n && gridWorkLeft_ > 0; ++i) {
    const double t = double(i) / n;
    CVector3D p = a + (b - a) * t, q = c + (d - c) * t;
    // The fixed cost is charged before the near cut, so lines that draw nothing also use up the
    // budget and a huge count still ends. The pixels walked are charged afterwards, which may take
    // the budget below 0.
    gridWorkLeft_ -= kGridLineWork;
    if (ClipToNear(p, q) == 0) continue;
    gridWorkLeft_ -=
        PlotLine(image, Project(p), Project(q), i % 10 == 0 ? tenth : colour, 255, false);
  }
}

// ---- the scene -------------------------------------------------------------

void CScene3D::Render(CImage32& colour, CImage32& shadow, const NRECT& viewport) {
  if (objects_ == nullptr) return;
  gridWorkLeft_ = kGridWorkBudget;
  // While this is set, RenderObject leaves the budget alone, so all objects of the scene draw on
  // the same one.
  rendering_ = true;
  RenderScene(colour, shadow, viewport);
  rendering_ = false;
  gridWorkLeft_ = kGridWorkBudget;
}

void CScene3D::RenderScene(CImage32& colour, CImage32& shadow, const NRECT& viewport) {
  SetViewport(viewport);
  // The guides are emptied once per scene; RenderObject only appends, so calling it directly adds
  // to what is already there.
  if (collect_) {
    vanishing_.clear();
    directions_.clear();
  }
  const CMatrix3D V = GetViewMatrix();

  // The horizon: the height of a point far ahead, drawn across the picture
  // and turned with the camera's roll.
  {
    const double roll = roll_;
    // The height is wanted without roll, so roll is switched off around this one projection; the
    // line's ends are turned below instead.
    roll_ = 0.0;
    const double h = Project(V.TransformPoint(CVector3D(kFarAway, 0.0, kFarAway))).y;
    roll_ = roll;
    const double H = colour.Height();
    if (std::isfinite(h) && h >= -2.0 * H && h < 2.0 * H) {
      const double cx = double(viewport.x) + viewport.width / 2;
      const double cy = double(viewport.y) + viewport.height / 2;
      // The angle is negated because y points down here, while Project turns the point with y up.
      const double c = std::cos(-roll), s = std::sin(-roll);
      // The ends lie two viewport widths to either side of the centre, so the line still spans the
      // picture when it is turned.
      const auto end = [&](double x) {
        const double y = h - cy;
        return CVector2<double>(cx + x * c - y * s, cy + x * s + y * c);
      };
      PlotLine(colour, end(-2.0 * viewport.width), end(2.0 * viewport.width), kHorizonColour,
               kHorizonOpacity, true);
    }
  }

  // Back to front by one key per object: the stage first, then by depth.
  const int32_t n = objects_->GetObject3DCount();
  std::vector<int32_t> order(size_t(std::max(n, 0)));
  std::vector<double> keys(order.size());
  for (int32_t i = 0; i < n; ++i) {
    order[size_t(i)] = i;
    const CObject3D& o = *objects_->GetObject3DAt(i);
    keys[size_t(i)] =
        o.IsStage() ? kFarAway : (GetObjectMatrix(o) * V).TransformPoint(o.position).z;
  }
  // A bubble sort into descending keys, moving each index with its key. Keys 5, 9, 7 give the
  // order 1, 2, 0; equal keys do not swap, so they keep their list order.
  for (int32_t pass = 0; pass < n; ++pass)
    for (int32_t i = 0; i + 1 < n; ++i)
      if (keys[size_t(i)] < keys[size_t(i) + 1]) {
        std::swap(keys[size_t(i)], keys[size_t(i) + 1]);
        std::swap(order[size_t(i)], order[size_t(i) + 1]);
      }

  const int32_t current = objects_->GetActiveIndex();
  for (const int32_t i : order) {
    const CObject3D& o = *objects_->GetObject3DAt(i);
    const bool selected = i == current;
    RenderObject(colour, viewport, o, selected);
    // The selected mesh also gets its bounds drawn as a second selected object, whose faces can
    // supply the guides.
    if (selected && o.type == CObject3D::kMesh) {
      CObject3D box;
      const CObject3D::TMeshBlock& m = o.mesh;
      box.position = o.position;
      box.rx = o.rx;
      box.ry = o.ry;
      box.rz = o.rz;
      box.billboard = o.billboard;
      box.color = o.color;
      // The copied fields do not include the mesh scale, so it is multiplied into the bounds: a
      // minimum of -2 with scale 3 becomes -6.
      box.BuildBoundsBox(m.minX * m.scaleX, m.maxX * m.scaleX, m.minY * m.scaleY, m.maxY * m.scaleY,
                         m.minZ * m.scaleZ, m.maxZ * m.scaleZ);
      RenderObject(colour, viewport, box, true);
    }
    if (shadowing_) RenderShadow(shadow, viewport, o, selected);
  }
}

void CScene3D::RenderObject(CImage32& image, const NRECT& viewport, const CObject3D& object,
                            bool selected) {
  if (objects_ == nullptr || !object.IsVisible() || object.type == CObject3D::kCamera) return;
  // Drawn on its own, the object has the whole grid budget.
  if (!rendering_) gridWorkLeft_ = kGridWorkBudget;
  SetViewport(viewport);
  const CMatrix3D M = GetObjectMatrix(object) * GetViewMatrix();
  const CVertices3D& vertices = object.GetVertices();
  const CMesh3D& faces = object.GetFaces();
  const int32_t type = object.type;
  const bool mesh = type == CObject3D::kMesh;
  // Only these types have faces dropped by orientation; planes and stairways draw each fitting
  // face.
  const bool cull = culling_ && (type == CObject3D::kBox || type == CObject3D::kRoof || mesh);

  uint32_t colour = object.color;
  // Other objects fade toward white while the fade is on: a black channel becomes 196.
  if (!selected && fade_) colour = BlendToward(colour, 0xFFFFFFFFu, 196);

  // Handle edges are gathered during the face loop and drawn after it, so the icons lie over the
  // wireframe. A later face setting the same handle replaces the earlier edge.
  bool anchored[3] = {false, false, false};
  CVector3D anchors[3][2];
  const auto anchor = [&](int k, const CVector3D& a, const CVector3D& b) {
    anchored[k] = true;
    anchors[k][0] = a;
    anchors[k][1] = b;
  };

  std::vector<CVector2<double>> projected;
  for (int32_t f = 0; f < faces.Count(); ++f) {
    const CFace3D& face = faces[f];
    // This test has to come before the corners are read; the loop below relies on it for both num
    // and the vertex indexes.
    if (!CMesh3D::FaceFits(face, vertices.Count())) continue;
    const int num = face.num;
    CVector3D p[4];
    for (int k = 0; k < num; ++k) p[k] = M.TransformPoint(vertices[face.idx[k]].pos);

    if (selected && num == 4) {
      if (type == CObject3D::kPlane) {
        anchor(0, p[0], p[1]);
        anchor(2, p[1], p[2]);
      } else if (type == CObject3D::kBox && f == 0) {
        anchor(0, p[0], p[1]);
        anchor(2, p[1], p[2]);
      } else if (type == CObject3D::kBox && f == 1) {
        anchor(1, p[0], p[1]);
      } else if ((type == CObject3D::kRoof || type == CObject3D::kStairway) && f == 1) {
        anchor(0, p[0], p[1]);
        anchor(2, p[1], p[2]);
      }
    }

    if (cull) {
      projected = {Project(p[0]), Project(p[1]), Project(p[2])};
      // The winding on screen decides which way a face looks, and the first three corners are
      // enough to tell.
      if (PolygonOrientation(projected) == 1) continue;
    }

    for (int k = 0; k < num; ++k) DrawLine3D(image, p[k], p[(k + 1) % num], colour, mesh ? 1 : 2);

    if (num == 4 && !mesh) {
      // nL divides side 0-1 and nS side 1-2, and the swap gives the long count to the longer one.
      // With counts 8 and 3 and sides 4 and 10, nL becomes 3 and nS 8.
      int32_t nL = ClampDivisions(object.divlong), nS = ClampDivisions(object.divshort);
      const double l01 = Length(p[0] - p[1]), l12 = Length(p[1] - p[2]);
      if (l12 > l01) std::swap(nL, nS);
      if (std::fabs(l01 - l12) < 0.1) {
        // A square face: its long side is ambiguous. The face across a solid's
        // thin axis takes the long count, every other the short one.
        const CVector3D& v0 = vertices[face.idx[0]].pos;
        const CVector3D& v1 = vertices[face.idx[1]].pos;
        const CVector3D& v2 = vertices[face.idx[2]].pos;
        // The vertices are read before any transform, so the axes are the object's own and turning
        // it does not change the grid. Two adjacent edges span the face, and the axis left over is
        // its normal.
        const int32_t normalAxis = ThirdAxis(DominantAxis(v0, v1), DominantAxis(v1, v2));
        const int32_t both = normalAxis == vertices.GetShortAxis() && vertices.GetFlatAxis() == -1
                                 ? ClampDivisions(object.divlong)
                                 : ClampDivisions(object.divshort);
        nL = nS = both;
      }
      // Corners run around the face, so side 0-1 is matched with 3-2, not 2-3; the other order
      // would cross the lines.
      if (nL > 1) DrawGridLines(image, p[0], p[1], p[3], p[2], colour, nL);
      if (nS > 1) DrawGridLines(image, p[1], p[2], p[0], p[3], colour, nS);
    }

    if (selected && collect_ && num == 4) CollectGuides(p);
  }

  if (selected)
    for (int k = 0; k < 3; ++k)
      if (anchored[k]) DrawIcon(image, anchors[k][0], anchors[k][1], k);
}

// Expects four corners in camera space, in order around the face, and tests both pairs of opposite
// sides.
void CScene3D::CollectGuides(const CVector3D* p) {
  const Vector2d a = Project(p[0]), b = Project(p[1]), c = Project(p[2]), d = Project(p[3]);
  const auto direction = [](const Vector2d& from, const Vector2d& to) {
    return std::atan2(to.y - from.y, to.x - from.x);
  };
  // One pair of opposite sides: parallel on screen gives a direction, else
  // their meeting point is a vanishing point.
  const auto pair = [&](const Vector2d& s0, const Vector2d& s1, const Vector2d& t0,
                        const Vector2d& t1) {
    if (!Finite(s0) || !Finite(s1) || !Finite(t0) || !Finite(t1)) return;
    const double ds = direction(s0, s1);
    // Opposite sides may run the same or contrary ways, so both are tried. Wrapping handles the
    // jump at half a turn: 179.96 and -179.98 degrees differ by 359.94, which wraps to -0.06 and
    // counts as parallel.
    if (std::fabs(WrapAngle(ds - direction(t0, t1))) < kParallelTolerance ||
        std::fabs(WrapAngle(ds - direction(t1, t0))) < kParallelTolerance) {
      directions_.push_back(ds);
      return;
    }
    Vector2d meet;
    if (Intersect(s0, s1, t1, t0, meet)) vanishing_.push_back(meet);
  };
  pair(a, b, c, d);
  pair(b, c, a, d);
}

void CScene3D::RenderShadow(CImage32& shadow, const NRECT& viewport, const CObject3D& object,
                            bool selected) {
  if (objects_ == nullptr || !object.IsVisible() || object.type == CObject3D::kCamera ||
      object.IsStage())
    return;
  SetViewport(viewport);
  // Flattening sits between the object and view matrices, so the object is pressed flat after its
  // own turns and before the camera looks at it.
  const CMatrix3D M = GetObjectMatrix(object) * CMatrix3D::FlattenY() * GetViewMatrix();
  const uint32_t colour =
      !selected && fade_ ? BlendToward(kShadowColour, 0xFFFFFFFFu, 128) : kShadowColour;
  const CVertices3D& vertices = object.GetVertices();
  const CMesh3D& faces = object.GetFaces();
  std::vector<CVector3D> points;
  for (int32_t f = 0; f < faces.Count(); ++f) {
    const CFace3D& face = faces[f];
    if (!CMesh3D::FaceFits(face, vertices.Count())) continue;
    points.clear();
    for (int k = 0; k < face.num; ++k)
      points.push_back(M.TransformPoint(vertices[face.idx[k]].pos));
    // Faces are filled without regard to orientation; together they form the silhouette.
    FillPolygon3D(shadow, points, colour);
  }
}

int32_t CScene3D::Pick(const NRECT& viewport, int32_t x, int32_t y) {
  if (objects_ == nullptr) return -1;
  SetViewport(viewport);
  const CMatrix3D V = GetViewMatrix();
  double best = std::numeric_limits<double>::max();
  int32_t found = -1;
  const double px = x, py = y;
  for (int32_t i = 0; i < objects_->GetObject3DCount(); ++i) {
    const CObject3D& o = *objects_->GetObject3DAt(i);
    if (!o.IsVisible() || !o.IsPickable()) continue;
    const CMatrix3D M = GetObjectMatrix(o) * V;
    const CVertices3D& vertices = o.GetVertices();
    const CMesh3D& faces = o.GetFaces();
    for (int32_t f = 0; f < faces.Count(); ++f) {
      const CFace3D& face = faces[f];
      if ((face.num != 3 && face.num != 4) || !CMesh3D::FaceFits(face, vertices.Count())) continue;
      CVector2<double> q[4];
      double depth = 0.0;
      for (int k = 0; k < face.num; ++k) {
        const CVector3D c = M.TransformPoint(vertices[face.idx[k]].pos);
        depth += c.z;
        q[k] = Project(c);
      }
      depth /= face.num;
      // Depth is the mean z of the corners. Faces no nearer than the best hit are skipped, so on a
      // tie the earlier one stays.
      if (!(depth < best) || !(depth >= nearZ_)) continue;
      int positive = 0, negative = 0;
      for (int k = 0; k < face.num; ++k) {
        const Vector2d& a = q[k];
        const Vector2d& b = q[(k + 1) % face.num];
        // The sign tells on which side of the edge the point lies. For the edge (0,0) to (10,0)
        // and the point (5,5) it is 50.
        const double cross = (a.x - px) * (b.y - a.y) - (a.y - py) * (b.x - a.x);
        if (cross > 0)
          ++positive;
        else if (cross < 0)
          ++negative;
      }
      // The point is inside when all edges agree in sign, whichever way the face winds. A point
      // exactly on an edge gives 0, counts for neither side and misses that face.
      if (positive == face.num || negative == face.num) {
        best = depth;
        found = i;
      }
    }
  }
  return found != -1 ? found : objects_->GetStageIndex();
}

}  // namespace gesk

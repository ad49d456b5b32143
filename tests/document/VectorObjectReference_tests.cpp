// Seeded random objects of every kind, each put through the engine's vector
// object and through the plain restatement in support/VectorObjectReference.h,
// field by field. KV_VECTOR_REF_CASES raises the number of cases for a long
// run by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <sstream>

#include "document/GridSettings.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaVector.h"
#include "image/LineOutline.h"
#include "image/Shape.h"
#include "support/VectorObjectReference.h"

namespace gesk {
namespace {

using vref::Obj;
using vref::Pt;

// The kinds that random cases draw from. Changing the list changes which kind each random number
// picks, so the seeded runs then cover other cases.
constexpr int kKinds[] = {0, 1, 2, 3, 5, 6, 11, 12, 20, 21, 30, 31};

// The variable replaces the test's own count, so it can lower it too. Text that isn't a number
// reads as 0 and is raised to 1, which keeps a test from passing without running a case.
int Cases(int normal) {
  if (const char* e = std::getenv("KV_VECTOR_REF_CASES")) return std::max(1, std::atoi(e));
  return normal;
}

// The engine gets the address of system, so system has to be declared first in order to be built
// first and destroyed last.
struct Page {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  Page(int w, int h, int dpi) {
    engine.NewCanvas(w, h, kLayer32);
    engine.SetDpi(dpi);
  }
};

// A few documents; the last slot stands for "no document" (600 dpi, no
// canvas).
struct Pages {
  // Resolutions below, at and above 600 make image sizes shrink, stay or grow, and the unequal
  // sides reveal a swapped width and height.
  Page a{300, 200, 600}, b{1000, 700, 350}, c{64, 900, 1200};
  CMangaEngine* Get(int i) {
    switch (i) {
      case 0:
        return &a.engine;
      case 1:
        return &b.engine;
      case 2:
        return &c.engine;
      default:
        return nullptr;
    }
  }
};
// The reference takes plain numbers instead of a document. These three helpers supply them, with
// the values that the engine's object has to fall back on when its document is null.
double DocD(CMangaEngine* d) { return d ? d->GetDpi() : 600.0; }
int DocW(CMangaEngine* d) { return d ? d->GetWidth() : 0; }
int DocH(CMangaEngine* d) { return d ? d->GetHeight() : 0; }

// Reals with a fraction, sometimes whole, sometimes negative.
double Coord(std::mt19937& rng) {
  std::uniform_real_distribution<double> u(-500.0, 3000.0);
  double v = u(rng);
  if (rng() % 4 == 0) v = std::trunc(v);
  return v;
}

// Draws one object of the given kind, with edge values mixed in on purpose: sizes from -3 up,
// resolutions of 0 and -20, empty rectangles and empty point lists. A run repeats exactly from its
// seed as long as the order of the draws stays the same, so inserting a draw changes the cases
// after it.
Obj RandomObj(std::mt19937& rng, int kind) {
  Obj o;
  o.kind = kind;
  std::uniform_int_distribution<int> pos(-400, 2500), size(-3, 1500), small(0, 40);
  o.name = "n" + std::to_string(rng() % 1000);
  o.color = rng();
  o.alpha = rng() % 256;
  o.aa = rng() % 2;
  o.visible = rng() % 2;
  o.oddEven = rng() % 2;
  o.width = small(rng);
  o.round = rng() % 2;
  o.roundRate = std::uniform_real_distribution<double>(0.0, 2.0)(rng);
  o.minRatio = std::uniform_real_distribution<double>(0.0, 1.0)(rng);
  o.pressWidth = rng() % 2;
  const int dpis[] = {600, 350, 72, 1200, 0, -20, 400};
  o.dpi = dpis[rng() % 7];
  o.zoomx = std::uniform_real_distribution<double>(0.05, 4.0)(rng);
  o.zoomy = std::uniform_real_distribution<double>(0.05, 4.0)(rng);
  o.repeatx = 1 + rng() % 5;
  o.repeaty = 1 + rng() % 5;
  // Draws inside braces are evaluated from left to right, which a function call with the same
  // arguments would not guarantee. This keeps the sequence of cases fixed.
  o.rect = {pos(rng), pos(rng), size(rng), size(rng)};
  if (rng() % 10 == 0) o.rect = {};
  o.rotation = rng() % 3 == 0 ? 0.0 : std::uniform_real_distribution<double>(-7, 7)(rng);
  o.pendingRotation = std::uniform_real_distribution<double>(-7, 7)(rng);
  // Other kinds keep the depth of 32, and no number is drawn for them.
  o.bitmapDepth = (kind == 11 || kind == 12) ? std::array{1, 8, 32}[rng() % 3] : 32;
  // About one object in seven has no points, so the operations also meet empty lists. The same
  // count serves for points and samples.
  const int n = rng() % 7 == 0 ? 0 : 1 + rng() % 12;
  // One time in eight, kinds that don't use points get some anyway. This shows whether leftover
  // data disturbs a result or survives a copy.
  if (vref::IsPointPath(kind) || rng() % 8 == 0)
    for (int i = 0; i < n; ++i) o.points.push_back({Coord(rng), Coord(rng)});
  if (kind == 20 || rng() % 8 == 0)
    for (int i = 0; i < n; ++i)
      o.samples.push_back(
          {Coord(rng), Coord(rng), std::uniform_real_distribution<double>(0, 1)(rng)});
  return o;
}

// Makes the engine's object by writing the fields directly instead of calling the setters of each
// kind, so that odd values such as a negative size or a resolution of 0 arrive unchanged. The
// comic fields are not written and keep their defaults. A field added to Obj has to be added here
// and in Read, or it won't be compared.
std::unique_ptr<CMangaVector> Build(const Obj& o, CMangaEngine* doc) {
  auto v = std::make_unique<CMangaVector>();
  v->SetDocument(doc);
  TMangaVectorProp& p = v->GetProp();
  p.kind = o.kind;
  p.visible = uint8_t(o.visible);
  p.name = o.name;
  p.color = o.color;
  p.alpha = uint8_t(o.alpha);
  p.aa = uint8_t(o.aa);
  p.oddEven = uint8_t(o.oddEven);
  p.width = o.width;
  p.round = uint8_t(o.round);
  p.roundRate = o.roundRate;
  p.minRatio = o.minRatio;
  p.pressWidth = uint8_t(o.pressWidth);
  p.dpi = o.dpi;
  p.zoomx = o.zoomx;
  p.zoomy = o.zoomy;
  p.repeatx = o.repeatx;
  p.repeaty = o.repeaty;
  v->GetRect() = NRECT(o.rect.x, o.rect.y, o.rect.w, o.rect.h);
  for (const Pt& q : o.points) v->GetPoints().push_back({q.x, q.y});
  for (const auto& s : o.samples) v->GetStrokePoints().push_back({s.x, s.y, s.w});
  v->SetRotation(o.rotation);
  // A new object starts with a pending rotation of 0, so adding the value sets it exactly.
  v->AddPendingRotation(o.pendingRotation);
  // Only the depth is set; the size of an image comes from the rectangle written above, so no
  // bitmap is needed for the geometry.
  v->SetImageBpp(o.bitmapDepth);
  return v;
}

// What the engine's object holds, in the reference's terms.
Obj Read(const CMangaVector& v) {
  Obj o;
  const TMangaVectorProp& p = v.GetProp();
  o.kind = p.kind;
  o.visible = p.visible;
  o.name = p.name;
  o.color = p.color;
  o.alpha = p.alpha;
  o.aa = p.aa;
  o.oddEven = p.oddEven;
  o.width = p.width;
  o.round = p.round;
  o.roundRate = p.roundRate;
  o.minRatio = p.minRatio;
  o.pressWidth = p.pressWidth;
  o.dpi = p.dpi;
  o.zoomx = p.zoomx;
  o.zoomy = p.zoomy;
  o.repeatx = p.repeatx;
  o.repeaty = p.repeaty;
  o.innerWidth = p.comic.innerWidth;
  o.innerHeight = p.comic.innerHeight;
  o.outerWidth = p.comic.outerWidth;
  o.outerHeight = p.comic.outerHeight;
  o.cutSize = p.comic.cutSize;
  o.open = p.comic.open;
  o.openOffset = p.comic.openOffset;
  const NRECT& r = v.GetRect();
  o.rect = {r.x, r.y, r.width, r.height};
  for (const auto& q : v.GetPoints()) o.points.push_back({q.x, q.y});
  for (const auto& s : v.GetStrokePoints()) o.samples.push_back({s.x, s.y, s.pressure});
  o.rotation = v.GetRotation();
  o.pendingRotation = v.GetPendingRotation();
  o.bitmapDepth = v.GetImageBpp();
  return o;
}

// Describes a failing case well enough to rebuild it by hand. Rotation and pressure are left out,
// but the fixed seed brings the same object up again.
std::string Show(const Obj& o) {
  std::ostringstream s;
  // Seventeen digits are enough to read a double back as the very same value, which matters where
  // results are compared exactly.
  s.precision(17);
  s << "kind " << o.kind << " rect (" << o.rect.x << ", " << o.rect.y << ", " << o.rect.w << ", "
    << o.rect.h << ") width " << o.width << " round " << o.round << " dpi " << o.dpi << " zoom "
    << o.zoomx << "/" << o.zoomy << " repeat " << o.repeatx << "/" << o.repeaty << " points "
    << o.points.size() << " samples " << o.samples.size();
  for (const Pt& p : o.points) s << " (" << p.x << ", " << p.y << ")";
  for (const auto& p : o.samples) s << " [" << p.x << ", " << p.y << "]";
  return s.str();
}

// The geometry fields that the transforms may change: compared exactly. The
// points of kinds that do not use them are left out (they are not drawn).
void ExpectSameGeometry(const Obj& want, const Obj& got, const std::string& what) {
  EXPECT_EQ(got.rect, want.rect) << what;
  if (vref::IsPointPath(want.kind)) {
    EXPECT_EQ(got.points, want.points) << what;
  }
  // Leftover samples on kinds other than 20 are ignored in the same way as unused points.
  if (want.kind == 20) {
    EXPECT_EQ(got.samples, want.samples) << what;
  }
  EXPECT_EQ(got.width, want.width) << what;
  EXPECT_EQ(got.zoomx, want.zoomx) << what;
  EXPECT_EQ(got.zoomy, want.zoomy) << what;
  EXPECT_EQ(got.repeatx, want.repeatx) << what;
  EXPECT_EQ(got.repeaty, want.repeaty) << what;
  EXPECT_EQ(got.rotation, want.rotation) << what;
  EXPECT_EQ(got.pendingRotation, want.pendingRotation) << what;
}

NRECT ToN(vref::Rect r) { return NRECT(r.x, r.y, r.w, r.h); }

TEST(VectorObjectReference, DefaultsAndKindPredicates) {
  // An Obj as constructed states the defaults the engine's object must start with. The random
  // tests rely on them, because Build leaves some fields untouched.
  const Obj want;
  CMangaVector v;
  const Obj got = Read(v);
  EXPECT_EQ(got.kind, want.kind);
  EXPECT_EQ(got.visible, want.visible);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.color, want.color);
  EXPECT_EQ(got.alpha, want.alpha);
  EXPECT_EQ(got.aa, want.aa);
  EXPECT_EQ(got.oddEven, want.oddEven);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.round, want.round);
  EXPECT_EQ(got.roundRate, want.roundRate);
  EXPECT_EQ(got.minRatio, want.minRatio);
  EXPECT_EQ(got.pressWidth, want.pressWidth);
  EXPECT_EQ(got.dpi, want.dpi);
  EXPECT_EQ(got.zoomx, want.zoomx);
  EXPECT_EQ(got.zoomy, want.zoomy);
  EXPECT_EQ(got.repeatx, want.repeatx);
  EXPECT_EQ(got.repeaty, want.repeaty);
  EXPECT_EQ(got.innerWidth, want.innerWidth);
  EXPECT_EQ(got.innerHeight, want.innerHeight);
  EXPECT_EQ(got.outerWidth, want.outerWidth);
  EXPECT_EQ(got.outerHeight, want.outerHeight);
  EXPECT_EQ(got.cutSize, want.cutSize);
  EXPECT_EQ(got.open, want.open);
  EXPECT_EQ(got.openOffset, want.openOffset);
  EXPECT_EQ(got.rect, want.rect);
  EXPECT_TRUE(got.points.empty());
  EXPECT_TRUE(got.samples.empty());
  EXPECT_EQ(got.rotation, 0.0);
  EXPECT_EQ(got.pendingRotation, 0.0);
  EXPECT_EQ(v.GetDocument(), nullptr);
  EXPECT_EQ(v.GetObjects3D(), nullptr);

  // The range goes past both ends of the known kinds and through the gaps between them, so unknown
  // numbers must get the same answers from both sides as well.
  for (int k = -3; k <= 40; ++k) {
    TMangaVectorProp p;
    p.kind = k;
    EXPECT_EQ(p.IsPathKind(), vref::IsPathKind(k)) << k;
    EXPECT_EQ(p.HasRect(), vref::HasRect(k)) << k;
    EXPECT_EQ(p.IsBoxShape(), vref::IsBoxShape(k)) << k;
    EXPECT_EQ(p.IsBoxOr3D(), vref::IsBoxOr3D(k)) << k;
    EXPECT_EQ(p.IsPointPath(), vref::IsPointPath(k)) << k;
    EXPECT_EQ(p.IsStroke(), vref::IsStroke(k)) << k;
    EXPECT_EQ(p.HasLineWidth(), vref::HasLineWidth(k)) << k;
    EXPECT_EQ(p.CanRound(), vref::CanRound(k)) << k;
    EXPECT_EQ(p.IsShapeKind(), vref::IsShapeKind(k)) << k;
    EXPECT_EQ(p.IsMovableKind(), vref::IsMovableKind(k)) << k;
    // The object has a predicate of its own besides the one in its properties, and the two must
    // agree.
    CMangaVector o;
    o.GetProp().kind = k;
    EXPECT_EQ(o.IsMovableKind(), vref::IsMovableKind(k)) << k;
  }

  std::mt19937 rng(5150);
  for (int i = 0; i < Cases(300); ++i) {
    // The sizes may be negative and have fractions, so this also covers frames given from right to
    // left or bottom to top. The line width lies between -30 and 30 and loses its fraction towards
    // zero: -2.7 is stored as -2.
    std::uniform_real_distribution<double> u(-300, 300);
    const double x = u(rng), y = u(rng), w = u(rng), h = u(rng), width = u(rng) / 10;
    CMangaVector o;
    o.SetFrameRect(x, y, w, h, width);
    EXPECT_EQ(o.GetRect(), ToN(vref::FrameRect(x, y, w, h)))
        << x << " " << y << " " << w << " " << h;
    EXPECT_EQ(o.GetProp().width, vref::Trunc(width));
    EXPECT_EQ(o.GetType(), 6);
  }
}

TEST(VectorObjectReference, BoundsCentreAndHandles) {
  Pages pages;
  std::mt19937 rng(1001);
  for (int i = 0; i < Cases(3000); ++i) {
    const int kind = kKinds[rng() % std::size(kKinds)];
    // One choice in four is no document at all.
    CMangaEngine* doc = pages.Get(rng() % 4);
    const Obj o = RandomObj(rng, kind);
    const auto v = Build(o, doc);
    const std::string what = Show(o);
    const double D = DocD(doc);
    EXPECT_EQ(v->GetBounds(), ToN(vref::Bounds(o, D, DocW(doc), DocH(doc)))) << what;
    double cx = 0, cy = 0;
    v->GetCenter(cx, cy);
    const Pt c = vref::Center(o, D, DocW(doc), DocH(doc));
    EXPECT_EQ(cx, c.x) << what;
    EXPECT_EQ(cy, c.y) << what;
    // Numbers outside 0..7 give the point (0, 0) for each kind, with or without a rectangle.
    for (int h : {-1, 8, 9, -100}) {
      const CVector2<double> got = v->GetHandlePoint(h);
      EXPECT_EQ(got.x, 0.0) << what << " handle " << h;
      EXPECT_EQ(got.y, 0.0) << what << " handle " << h;
    }
    // Handles of kinds without a rectangle are not compared, as the reference defines them for
    // rectangles alone.
    if (vref::HasRect(kind)) {
      for (int h = 0; h < 8; ++h) {
        const CVector2<double> got = v->GetHandlePoint(h);
        const Pt want = vref::Handle(o, h, D);
        EXPECT_EQ(got.x, want.x) << what << " handle " << h;
        EXPECT_EQ(got.y, want.y) << what << " handle " << h;
      }
    }
  }
}

TEST(VectorObjectReference, OffsetScaleAndRotate) {
  Pages pages;
  std::mt19937 rng(2002);
  for (int i = 0; i < Cases(3000); ++i) {
    const int kind = kKinds[rng() % std::size(kKinds)];
    CMangaEngine* doc = pages.Get(rng() % 4);
    // The three blocks below each start from this same object, so a fault in one operation can't
    // spoil the result of the next.
    const Obj o = RandomObj(rng, kind);
    const std::string what = Show(o);
    {
      // The casts matter: the generator returns unsigned numbers, and subtracting 1000 from a
      // small one would wrap around instead of going negative.
      const int dx = int(rng() % 2001) - 1000, dy = int(rng() % 2001) - 1000;
      Obj want = o;
      vref::Offset(want, dx, dy);
      const auto v = Build(o, doc);
      v->Offset(dx, dy);
      ExpectSameGeometry(want, Read(*v), "offset " + what);
    }
    {
      std::uniform_real_distribution<double> s(0.05, 3.0);
      double sx = s(rng), sy = s(rng);
      // A negative factor turns the object over, and a factor of exactly 1 leaves one axis alone
      // while the other changes.
      if (rng() % 10 == 0) sx = -sx;
      if (rng() % 10 == 0) sy = 1.0;
      const bool keep = rng() % 2;
      Obj want = o;
      vref::Scale(want, sx, sy, keep);
      const auto v = Build(o, doc);
      v->Scale(sx, sy, keep);
      ExpectSameGeometry(want, Read(*v),
                         "scale " + std::to_string(sx) + " " + std::to_string(sy) + " keep " +
                             std::to_string(keep) + " " + what);
    }
    {
      // Seven is more than a full turn of about 6.28, so angles beyond one round are covered in
      // both directions.
      const double a = std::uniform_real_distribution<double>(-7, 7)(rng);
      const double cx = Coord(rng), cy = Coord(rng);
      Obj want = o;
      vref::RotatePath(want, a, cx, cy);
      const auto v = Build(o, doc);
      v->RotatePath(a, cx, cy);
      ExpectSameGeometry(want, Read(*v), "rotate " + what);
    }
  }
}

TEST(VectorObjectReference, SnapToGrid) {
  Pages pages;
  std::mt19937 rng(3003);
  CMangaAlign align;
  TGridSettings grid;
  for (int i = 0; i < Cases(1000); ++i) {
    const int kind = kKinds[rng() % std::size(kKinds)];
    const Obj o = RandomObj(rng, kind);
    const int dpi = std::array{600, 350, 72, 0}[rng() % 4];
    // The reference calls the engine's own grid function here. The test therefore checks which
    // points of each kind are snapped and how the result is stored, not the grid arithmetic.
    // Starting x and y from the input keeps the point in place if the call leaves them unwritten.
    const auto snap = [&](Pt p) {
      double x = p.x, y = p.y;
      CMangaAlign::SnapToGrid(&align, &grid, dpi, p.x, p.y, x, y);
      return Pt{x, y};
    };
    Obj want = o;
    vref::SnapToGrid(want, snap);
    // The document is random and the reference isn't told of it: snapping must depend on the dpi
    // passed in and not on the document's.
    const auto v = Build(o, pages.Get(rng() % 4));
    v->SnapToGrid(&align, &grid, dpi);
    ExpectSameGeometry(want, Read(*v), "snap " + Show(o));
  }
}

TEST(VectorObjectReference, CanvasTurns) {
  Pages pages;
  std::mt19937 rng(4004);
  const vref::Turn turns[] = {vref::Turn::CW90, vref::Turn::CCW90, vref::Turn::Mirror,
                              vref::Turn::Flip, vref::Turn::R180};
  for (int i = 0; i < Cases(3000); ++i) {
    const int kind = kKinds[rng() % std::size(kKinds)];
    CMangaEngine* doc = pages.Get(rng() % 4);
    const Obj o = RandomObj(rng, kind);
    // The canvas size is drawn apart from the document's own, so the turn has to work from its
    // arguments. The document matters just for its resolution, which sets how large an image is
    // drawn.
    const int W = 1 + int(rng() % 4000), H = 1 + int(rng() % 4000);
    const int t = int(rng() % 5);
    Obj want = o;
    vref::TurnCanvas(want, turns[t], DocD(doc), W, H);
    const auto v = Build(o, doc);
    // The case numbers must match the order of the turns array above, because the same index
    // selects the reference's turn.
    switch (t) {
      case 0:
        v->RotateCanvasCW90(W, H);
        break;
      case 1:
        v->RotateCanvasCCW90(W, H);
        break;
      case 2:
        v->MirrorCanvas(W, H);
        break;
      case 3:
        v->FlipCanvas(W, H);
        break;
      default:
        v->RotateCanvas180(W, H);
        break;
    }
    ExpectSameGeometry(want, Read(*v),
                       "turn " + std::to_string(t) + " on " + std::to_string(W) + " x " +
                           std::to_string(H) + " " + Show(o));
  }
}

TEST(VectorObjectReference, PointListsAndAxisAlignedRects) {
  std::mt19937 rng(5005);
  for (int i = 0; i < Cases(2000); ++i) {
    std::vector<Pt> list;
    std::vector<CVector2<double>> got;
    for (int n = int(rng() % 6); n > 0; --n) {
      list.push_back({Coord(rng), Coord(rng)});
      got.push_back({list.back().x, list.back().y});
    }
    const double ox = Coord(rng), oy = Coord(rng), dx = Coord(rng), dy = Coord(rng);
    const double sx = std::uniform_real_distribution<double>(-3, 3)(rng);
    // Scales may be negative, which mirrors the list as well as resizing it.
    const double sy = std::uniform_real_distribution<double>(-3, 3)(rng);
    vref::TransformPointList(list, ox, oy, dx, dy, sx, sy);
    TransformPointList(got, ox, oy, dx, dy, sx, sy);
    ASSERT_EQ(got.size(), list.size());
    for (size_t k = 0; k < list.size(); ++k) {
      EXPECT_EQ(got[k].x, list[k].x);
      EXPECT_EQ(got[k].y, list[k].y);
    }

    // Rectangles in both orders, with a corner moved now and then.
    const double x0 = std::trunc(Coord(rng)), y0 = std::trunc(Coord(rng));
    const double x1 = std::trunc(Coord(rng)), y1 = std::trunc(Coord(rng));
    Pt q[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Swapping the second and fourth corners gives the same rectangle walked down first instead of
    // across first.
    if (rng() % 2) q[1] = {x0, y1}, q[3] = {x1, y0};
    // Moving a corner by a single pixel must be enough for the rectangle to be refused.
    if (rng() % 3 == 0) q[rng() % 4].x += 1;
    if (rng() % 3 == 0) q[rng() % 4].y -= 1;
    // Swapping two corners can make the path cross itself although the four points still form a
    // rectangle. The two indexes may be equal, and then nothing changes.
    if (rng() % 5 == 0) {
      const auto i = rng() % 4;
      const auto j = rng() % 4;
      std::swap(q[i], q[j]);
    }
    CVector2<double> p[4];
    for (int k = 0; k < 4; ++k) p[k] = {q[k].x, q[k].y};
    // Values that differ from a normal result show if an accepted rectangle leaves one of its
    // outputs unwritten.
    double x = -1, y = -1, w = -1, h = -1;
    const vref::AxisRect want = vref::IsAxisAlignedRect(q);
    ASSERT_EQ(IsAxisAlignedRect(p, x, y, w, h), want.ok);
    if (want.ok) {
      EXPECT_EQ(x, want.x);
      EXPECT_EQ(y, want.y);
      EXPECT_EQ(w, want.w);
      EXPECT_EQ(h, want.h);
    }
  }
}

// Brings engine outlines into the reference's point type, so whole lists can be compared for
// length, order and exact values.
std::vector<Pt> FromV(const std::vector<CVector2<double>>& list) {
  std::vector<Pt> out;
  for (const auto& p : list) out.push_back({p.x, p.y});
  return out;
}

TEST(VectorObjectReference, OutlinePointLists) {
  Pages pages;
  std::mt19937 rng(6006);
  for (int i = 0; i < Cases(2000); ++i) {
    const int kind = kKinds[rng() % std::size(kKinds)];
    if (kind == 30 || kind == 31) continue;  // drawn by their own renderers
    CMangaEngine* doc = pages.Get(rng() % 4);
    Obj o = RandomObj(rng, kind);
    vref::Placement pl;
    std::uniform_real_distribution<double> off(-300, 300), sc(0.05, 3);
    pl.offsetX = off(rng), pl.offsetY = off(rng);
    pl.originX = off(rng), pl.originY = off(rng);
    pl.scaleX = sc(rng), pl.scaleY = sc(rng);
    // For example, a width of 3 at 0.25 comes to 0.75, which falls under the least band width of
    // one pixel.
    if (rng() % 4 == 0) pl.scaleX = 0.25;  // narrow bands at small scales
    const int targetWidth = 1 + int(rng() % 400);
    const int targetHeight = 1 + int(rng() % 400);
    const CImage32 target(targetWidth, targetHeight);
    if (kind == 20 && rng() % 2) {
      // Samples along the top or bottom edge, within a few half widths of
      // it, where the "wholly outside" test has to weigh the width.
      const double r = o.width * pl.scaleX * 0.5;
      const double edge = rng() % 2 ? 0.0 : double(target.Height());
      std::uniform_real_distribution<double> near(edge - 2 * r - 1, edge + 2 * r + 1);
      // The samples share one narrow band instead of spreading over the whole range, so that
      // strokes entirely outside the target come up often. The swap is needed because the
      // distribution requires its lower limit first.
      double lo = near(rng), hi = near(rng);
      if (hi < lo) std::swap(lo, hi);
      std::uniform_real_distribution<double> band(lo, hi);
      // Runs the placement backwards to find the page position for a chosen target row. With row
      // 10, offset 4, scale 2 and origin 1 this gives (10 - 4) / 2 - 1 = 2, and forwards (2 + 1) *
      // 2 + 4 = 10 again.
      for (auto& smp : o.samples) smp.y = (band(rng) - pl.offsetY) / pl.scaleY - pl.originY;
    }
    const auto v = Build(o, doc);
    TVectorDrawParam param;
    param.offsetX = pl.offsetX, param.offsetY = pl.offsetY;
    param.originX = pl.originX, param.originY = pl.originY;
    param.scaleX = pl.scaleX, param.scaleY = pl.scaleY;
    param.withHandles = 1;
    const std::string what = Show(o);
    const int32_t result = v->BuildOutline(target, param);

    EXPECT_EQ(FromV(v->GetHandles()), vref::HandleOutline(o, pl, DocD(doc))) << what;
    // Rounded polygons have more points than their corners, so just the plain ones are compared
    // list by list.
    if (kind == 2 && !o.round) {
      EXPECT_EQ(FromV(v->GetFillOutline()), vref::PolygonFill(o, pl)) << what;
    }
    if (kind == 6) {
      std::vector<CVector2<double>> corners;
      for (const Pt& p : vref::FrameRectCorners(o, pl)) corners.push_back({p.x, p.y});
      CShape2 band;
      // The expected band comes from the same shape class, fed with the reference's corners and
      // width. What is checked is the input that the engine gives it, including the least width,
      // and not the band calculation itself.
      band.SetFrame(corners, vref::BandWidth(o, pl), true);
      ASSERT_EQ(v->GetBandOutlines().size(), band.outlines.size()) << what;
      for (size_t k = 0; k < band.outlines.size(); ++k)
        EXPECT_EQ(FromV(v->GetBandOutlines()[k]), FromV(band.outlines[k])) << what;
    }
    if (kind == 5) {
      // Kind 5 is placed point by point before the band is made, so the width is measured in
      // target pixels and isn't scaled a second time.
      std::vector<CVector2<double>> mapped;
      for (const Pt& p : o.points) {
        const Pt m = vref::Map(pl, p);
        mapped.push_back({m.x, m.y});
      }
      CShape2 band;
      band.SetFrame(mapped, vref::BandWidth(o, pl), true);
      ASSERT_EQ(v->GetBandOutlines().size(), band.outlines.size()) << what;
      for (size_t k = 0; k < band.outlines.size(); ++k)
        EXPECT_EQ(FromV(v->GetBandOutlines()[k]), FromV(band.outlines[k])) << what;
    }
    if (kind == 1 && !o.round) {
      // The shape is placed by its centre, so the corner is mapped first and half the scaled size
      // is added. The angle goes in unchanged.
      const Pt corner = vref::Map(pl, {double(o.rect.x), double(o.rect.y)});
      const double w = o.rect.w * pl.scaleX, h = o.rect.h * pl.scaleY;
      CShape shape;
      shape.SetRect(corner.x + w / 2, corner.y + h / 2, w, h, o.rotation);
      EXPECT_EQ(FromV(v->GetFillOutline()), FromV(shape.points)) << what;
    }
    if (kind == 20) {
      // At angle 0 either answer will do; otherwise only a stroke wholly
      // above or below the target is left unbuilt.
      const bool skipped = vref::StrokeSkippedForSure(o, pl, target.Height());
      // The reference answers yes just where the stroke is outside beyond doubt. Turned strokes
      // that it doesn't rule out must be built, even if they turn out to lie just past the edge.
      if (skipped) {
        EXPECT_EQ(result, 0) << what;
        EXPECT_TRUE(v->GetFillOutline().empty()) << what;
      } else if (o.rotation != 0) {
        EXPECT_EQ(result, 1) << what;
      }
    } else {
      // Other kinds report 1 even with an empty point list or an empty rectangle.
      EXPECT_EQ(result, 1) << what;
    }
  }
}

TEST(VectorObjectReference, Copies) {
  Pages pages;
  std::mt19937 rng(7007);
  for (int i = 0; i < Cases(1500); ++i) {
    const int kind = kKinds[rng() % std::size(kKinds)];
    const Obj src = RandomObj(rng, kind);
    const auto s = Build(src, pages.Get(rng() % 4));
    s->SetCutMark(rng() % 2);
    // The copy gets a document of its own choosing, which may differ from the source's or be null.
    // It must end up with this one and not with the source's.
    CMangaEngine* doc = pages.Get(rng() % 4);
    const std::string what = Show(src);

    // Into a new object: every rule applies.
    {
      CMangaVector c;
      c.CopyFrom(*s, doc);
      // The reference copies over what c holds after the real copy, so a field that CopyInto
      // leaves alone compares equal to itself. The fields it does write are the ones tested here.
      const Obj want = vref::CopyInto(src, Read(c));
      const Obj got = Read(c);
      EXPECT_EQ(c.GetDocument(), doc);
      EXPECT_EQ(c.GetCutMark(), s->GetCutMark());
      EXPECT_EQ(got.name, want.name) << what;
      EXPECT_EQ(got.color, want.color) << what;
      EXPECT_EQ(got.alpha, want.alpha) << what;
      EXPECT_EQ(got.aa, want.aa) << what;
      EXPECT_EQ(got.visible, want.visible) << what;
      EXPECT_EQ(got.oddEven, want.oddEven) << what;
      EXPECT_EQ(got.round, want.round) << what;
      EXPECT_EQ(got.roundRate, want.roundRate) << what;
      EXPECT_EQ(got.minRatio, want.minRatio) << what;
      EXPECT_EQ(got.pressWidth, want.pressWidth) << what;
      EXPECT_EQ(got.dpi, want.dpi) << what;
      EXPECT_EQ(got.points, want.points) << what;
      EXPECT_EQ(got.samples, want.samples) << what;
      EXPECT_EQ(got.bitmapDepth, want.bitmapDepth) << what;
      ExpectSameGeometry(want, got, "copy " + what);
      const Obj fresh;
      // The source may carry leftover samples of another kind, and they must not reach the copy.
      if (kind != 20) {
        EXPECT_TRUE(got.samples.empty()) << what;
      }
      if (kind == 11 || kind == 12) {
        EXPECT_EQ(got.bitmapDepth, src.bitmapDepth) << what;
      }
      (void)fresh;
    }
    // Into a used object: the fields every copy writes.
    {
      // The target usually has another kind and its own points, which shows whether old data is
      // replaced or left behind. Here the reference starts from the state before the copy, so
      // fields that must stay as they were are tested too.
      const Obj old = RandomObj(rng, kKinds[rng() % std::size(kKinds)]);
      const auto c = Build(old, doc);
      c->CopyFrom(*s, doc);
      const Obj want = vref::CopyInto(src, old);
      const Obj got = Read(*c);
      EXPECT_EQ(got.kind, want.kind) << what;
      EXPECT_EQ(got.name, want.name) << what;
      EXPECT_EQ(got.points, want.points) << what;
      ExpectSameGeometry(want, got, "copy over " + what);
      if (kind == 20) {
        EXPECT_EQ(got.samples, want.samples) << what;
      }
    }
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// Values a hostile file may hold: non-finite reals, reals far beyond 32 bits
// and integers at their ends. Every operation runs without a sanitizer report.
TEST(VectorObjectReference, ExtremeValuesStayDefined) {
  Page page(300, 200, 600);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double reals[] = {nan, inf, -inf, 1e300, -1e300, 3e9, -3e9, 0.0};
  const int32_t ints[] = {INT32_MAX, INT32_MIN, 0, -1};
  for (int kind : kKinds) {
    for (double r : reals) {
      for (int32_t n : ints) {
        CMangaVector v;
        v.SetDocument(&page.engine);
        TMangaVectorProp& p = v.GetProp();
        p.kind = kind;
        p.width = n;
        p.dpi = n;
        p.zoomx = r, p.zoomy = r;
        p.repeatx = n, p.repeaty = n;
        p.roundRate = r;
        // Rounding is switched on so that the extreme rate is actually used where a kind can be
        // rounded.
        p.round = 1;
        v.GetRect() = NRECT(n, n, n, n);
        // Zeros next to the extreme value make differences and edge lengths extreme too, rather
        // than having equal points cancel out.
        v.GetPoints() = {{r, r}, {0, r}, {r, 0}};
        v.GetStrokePoints() = {{r, r, r}, {0, 0, 1}};
        v.SetRotation(r);
        (void)v.GetBounds();
        double cx = 0, cy = 0;
        v.GetCenter(cx, cy);
        for (int h = 0; h < 8; ++h) (void)v.GetHandlePoint(h);
        // From here on the calls change the same object, so each one also has to cope with what
        // the one before left, such as coordinates already at their limit.
        v.Offset(n, n);
        v.Scale(r, r, true);
        v.Scale(r, 2, false);
        v.RotatePath(r, r, 0);
        v.RotateCanvasCW90(300, 200);
        v.RotateCanvasCCW90(300, 200);
        v.MirrorCanvas(300, 200);
        v.FlipCanvas(300, 200);
        v.RotateCanvas180(300, 200);
        TVectorDrawParam param;
        param.withHandles = 1;
        param.scaleX = 1;
        const CImage32 target(64, 64);
        // Kinds 30 and 31 are drawn by their own renderers and stay out, as in the outline test
        // above.
        if (kind != 30 && kind != 31) (void)v.BuildOutline(target, param);
      }
    }
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// A turned rectangle or ellipse follows the canvas as a picture: after each
// turn or mirror its fill outline is the old outline carried by the same map
// (the rectangle with a rough 64 x 32 size has its corners on whole pixels).
TEST(VectorObjectReference, TurnedShapesFollowTheCanvasAsAPicture) {
  const int W = 300, H = 200;
  // These shapes are outlined whatever the target's size, so a single pixel is enough. The default
  // placement is used so that outline points are canvas coordinates, which the map below needs.
  const CImage32 target(1, 1);
  const TVectorDrawParam param;
  const vref::Turn turns[] = {vref::Turn::CW90, vref::Turn::CCW90, vref::Turn::Mirror,
                              vref::Turn::Flip, vref::Turn::R180};
  for (int kind : {1, 3}) {
    for (int t = 0; t < 5; ++t) {
      CMangaVector v;
      if (kind == 1)
        v.SetRect(40, 30, 64, 32);
      else
        v.SetEllipse(40, 30, 64, 32);
      // An angle that isn't a multiple of a quarter turn makes a wrong sign or a forgotten change
      // of rotation visible after the canvas turns.
      v.SetRotation(0.4);
      v.BuildOutline(target, param);
      // The wanted points are taken before the turn and carried by the map. For the clockwise turn
      // the centre (72, 46) goes to (200 - 46, 72) = (154, 72).
      std::vector<Pt> want;
      for (const auto& p : v.GetFillOutline())
        want.push_back(vref::TurnPoint(turns[t], {p.x, p.y}, W, H));
      switch (t) {
        case 0:
          v.RotateCanvasCW90(W, H);
          break;
        case 1:
          v.RotateCanvasCCW90(W, H);
          break;
        case 2:
          v.MirrorCanvas(W, H);
          break;
        case 3:
          v.FlipCanvas(W, H);
          break;
        default:
          v.RotateCanvas180(W, H);
          break;
      }
      v.BuildOutline(target, param);
      const std::vector<Pt> got = FromV(v.GetFillOutline());
      // Equal counts matter because the search below looks from the drawn points to the wanted
      // ones, and would not notice points missing from the drawn outline.
      ASSERT_EQ(got.size(), want.size());
      // The same closed outline, possibly from another start and the other way
      // round: every drawn point lies on the wanted one.
      for (const Pt& g : got) {
        double best = 1e9;
        for (const Pt& w : want) best = std::min(best, std::hypot(g.x - w.x, g.y - w.y));
        EXPECT_LT(best, 1e-6) << "kind " << kind << " turn " << t << " at " << g;
      }
    }
  }
}

}  // namespace
}  // namespace gesk

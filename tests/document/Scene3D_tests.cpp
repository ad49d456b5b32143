#include "document/Scene3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "document/MangaVector.h"
#include "image/Image32.h"
#include "image/LineOutline.h"
#include "image/NumericHelpers.h"
#include "support/Scene3DFixture.h"

namespace gesk {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kShadowKey = 0xFFFF0000;
const double kPi = std::acos(-1.0);

// A scene over its own list, camera at its defaults.
struct Scene {
  CObjects3DList list;
  CScene3D scene;
  Scene() {
    scene.SetObjects(&list);
    scene.GetCamera().Reset();
  }
  CObject3D& AddBox(double size, uint32_t colour = 0xFFFF0000) {
    CObject3D& o = *list.Add();
    o.SetColor(colour);
    o.SetBox(size, size, size);
    return o;
  }
  CObject3D& AddStage() { return scene3d_test::AddStage(list); }
  // Where a world point lands in the viewport.
  CVector2<double> Screen(const CVector3D& world, const NRECT& viewport) {
    scene.SetViewport(viewport);
    return scene.Project(scene.GetViewMatrix().TransformPoint(world));
  }
};

int CountPixels(const CImage32& image, uint32_t colour) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) n += image.GetPixel(x, y) == colour;
  return n;
}

TEST(TCamera3D, ResetPutsTheEyeAboveAndBehindTheTarget) {
  TCamera3D camera;
  camera.distance = 10;
  camera.Reset();
  EXPECT_EQ(camera.distance, 600);
  EXPECT_NEAR(camera.eye.x, 0, 1e-9);
  EXPECT_NEAR(camera.eye.y, 300, 1e-9);
  EXPECT_NEAR(camera.eye.z, -519.6152, 1e-4);
}

TEST(CScene3D, ViewportGivesScaleAndFocal) {
  CScene3D scene;
  scene.SetViewport(NRECT(0, 0, 640, 480));
  EXPECT_DOUBLE_EQ(scene.GetScale(), 800);
  EXPECT_NEAR(scene.GetFocal(), 1.0, 1e-12);
  const struct {
    double angle, focal;
  } cases[] = {{0, 1.0}, {180, 1.0}, {-20, 1.0}, {60, std::sqrt(3.0)}, {120, 1 / std::sqrt(3.0)}};
  for (const auto& c : cases) {
    scene.GetCamera().angle = c.angle;
    scene.SetViewport(NRECT(0, 0, 640, 480));
    EXPECT_NEAR(scene.GetFocal(), c.focal, 1e-12) << c.angle;
  }
  scene.SetViewport(NRECT(5, 5, 0, 0));
  EXPECT_EQ(scene.GetScale(), 0);
}

TEST(CScene3D, ProjectsThroughTheViewportCentreWithRoll) {
  CScene3D scene;
  scene.SetViewport(NRECT(10, 20, 640, 480));
  const CVector2<double> centre(330, 260);
  const CVector2<double> c = scene.Project(CVector3D(5, 7, 0));  // z = 0: the centre
  EXPECT_EQ(c.x, centre.x);
  EXPECT_EQ(c.y, centre.y);
  const CVector2<double> p = scene.Project(CVector3D(1, 1, 10));
  EXPECT_DOUBLE_EQ(p.x, 330 + 80);
  EXPECT_DOUBLE_EQ(p.y, 260 - 80);
  // A quarter roll turns right into up.
  scene.GetCamera().rz = kPi / 2;
  scene.SetViewport(NRECT(10, 20, 640, 480));
  const CVector2<double> r = scene.Project(CVector3D(1, 0, 10));
  EXPECT_NEAR(r.x, 330, 1e-9);
  EXPECT_NEAR(r.y, 260 - 80, 1e-9);
}

TEST(CScene3D, ClipToNearCutsAtTheNearPlane) {
  CScene3D scene;
  CVector3D a(0, 0, 1), b(4, 2, 3);
  EXPECT_EQ(scene.ClipToNear(a, b), 1);
  EXPECT_EQ(a, CVector3D(2, 1, 2));
  EXPECT_EQ(b, CVector3D(4, 2, 3));
  CVector3D c(0, 0, 1), d(1, 1, 1.99);
  EXPECT_EQ(scene.ClipToNear(c, d), 0);
  CVector3D e(0, 0, 2), f(1, 1, 5);
  EXPECT_EQ(scene.ClipToNear(e, f), 1);
  EXPECT_EQ(e, CVector3D(0, 0, 2));

  CImage32 image(64, 64);
  image.Fill(kWhite);
  scene.SetViewport(NRECT(0, 0, 64, 64));
  scene.DrawLine3D(image, CVector3D(-1, 0, 1), CVector3D(1, 0, 1.5), 0xFF000000, 2);
  EXPECT_TRUE(image.IsAll(kWhite));
  scene.DrawLine3D(image, CVector3D(-1, 0, 1), CVector3D(1, 0, 3), 0xFF000000, 2);
  EXPECT_FALSE(image.IsAll(kWhite));
}

TEST(CScene3D, PolygonWithAVertexBehindTheNearPlaneIsNotFilled) {
  CScene3D scene;
  scene.SetViewport(NRECT(0, 0, 64, 64));
  CImage32 image(64, 64);
  image.Fill(kWhite);
  std::vector<CVector3D> quad = {{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 1.5}};
  scene.FillPolygon3D(image, quad, 0xFF000000);
  EXPECT_TRUE(image.IsAll(kWhite));
  quad[3].z = 10;
  scene.FillPolygon3D(image, quad, 0xFF000000);
  EXPECT_EQ(image.GetPixel(32, 32), 0xFF000000u);
}

// Points a file can hold but no camera can show sensibly: nothing may reach
// a pixel conversion unchecked, and lines still arrive where they should.
TEST(CScene3D, HugeAndNonFiniteCoordinatesDrawSafely) {
  CScene3D scene;
  scene.SetViewport(NRECT(0, 0, 64, 64));
  CImage32 image(64, 64);
  image.Fill(kWhite);
  const double big = 1e300;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  scene.DrawLine3D(image, CVector3D(-big, 0, 10), CVector3D(big, 0, 10), 0xFF000000, 2);
  EXPECT_EQ(image.GetPixel(10, 32), 0xFF000000u);  // the visible middle of it
  image.Fill(kWhite);
  scene.DrawLine3D(image, CVector3D(nan, 0, 10), CVector3D(1, 0, 10), 0xFF000000, 2);
  scene.FillPolygon3D(image, {{-big, -big, 3}, {big, -big, 3}, {0, big, 3}}, 0xFF000000);
  scene.FillPolygon3D(image, {{nan, 0, 3}, {1, 0, 3}, {0, 1, 3}}, 0xFF000000);
  scene.DrawIcon(image, CVector3D(big, big, 3), CVector3D(big, big, 3), 0);
  EXPECT_EQ(image.GetPixel(32, 5), 0xFF000000u);  // the huge triangle covers everything

  // A whole scene placed absurdly far away.
  Scene s;
  CObject3D& box = s.AddBox(100);
  box.position = CVector3D(1e300, -1e300, 1e300);
  CImage32 colour(64, 64), shadow(64, 64);
  colour.Fill(kWhite);
  shadow.Fill(kShadowKey);
  s.scene.Render(colour, shadow, NRECT(0, 0, 64, 64));
  EXPECT_EQ(s.scene.Pick(NRECT(0, 0, 64, 64), 32, 32), -1);
}

TEST(CScene3D, HorizonLiesWhereTheCameraLooks) {
  Scene s;
  // The viewport sits 400 pixels down a tall image so that the horizon,
  // 461.9 pixels above its centre, is still inside the image.
  CImage32 colour(640, 1000), shadow(640, 1000);
  const auto rows = [&](double rx) {
    s.scene.GetCamera().rx = rx;
    s.scene.GetCamera().UpdateEye();
    colour.Fill(kWhite);
    shadow.Fill(kShadowKey);
    s.scene.Render(colour, shadow, NRECT(0, 400, 640, 480));
    std::vector<int> marked;
    for (int y = 0; y < colour.Height(); ++y)
      if (colour.GetPixel(5, y) != kWhite) marked.push_back(y);
    return marked;
  };
  // 400 + 240 - 461.88: the line and the second line below it.
  EXPECT_EQ(rows(-kPi / 6), (std::vector<int>{178, 179}));
  const uint32_t grey = colour.GetPixel(5, 178);
  EXPECT_EQ(grey >> 24, 0xFFu);
  EXPECT_NEAR(int(grey & 0xFF), 255 - 96, 2);
  EXPECT_EQ(rows(0), (std::vector<int>{640, 641}));

  // In the plain 640 x 480 picture the default horizon is above it: clipped.
  CImage32 small(640, 480), smallShadow(640, 480);
  small.Fill(kWhite);
  s.scene.GetCamera().Reset();
  s.scene.Render(small, smallShadow, NRECT(0, 0, 640, 480));
  EXPECT_TRUE(small.IsAll(kWhite));
}

TEST(CScene3D, PickFindsTheNearestObjectElseTheStage) {
  Scene s;
  const NRECT viewport(0, 0, 640, 480);
  EXPECT_EQ(s.scene.Pick(viewport, 320, 240), -1);  // empty list
  CObject3D& box = s.AddBox(100);
  box.position.z = -200;  // nearer the camera
  CObject3D& back = s.AddBox(100);
  back.position.z = 200;
  const CVector2<double> front = s.Screen(CVector3D(0, 50, -200), viewport);
  const CVector2<double> behind = s.Screen(CVector3D(0, 100, 200), viewport);
  EXPECT_EQ(s.scene.Pick(viewport, int(front.x), int(front.y)), 0);
  EXPECT_EQ(s.scene.Pick(viewport, int(behind.x), int(behind.y) - 5), 1);
  EXPECT_EQ(s.scene.Pick(viewport, 5, 5), -1);
  // Hidden objects are not found; the stage answers for empty space.
  box.SetVisible(false);
  EXPECT_EQ(s.scene.Pick(viewport, int(front.x), int(front.y)), -1);
  s.AddStage();
  EXPECT_EQ(s.scene.Pick(viewport, 5, 5), 2);
  EXPECT_EQ(s.scene.Pick(viewport, 320, 470), 2);  // on the stage itself, too
}

TEST(CScene3D, FadeLightensUnselectedObjects) {
  Scene s;
  s.AddBox(100, 0xFF0000FF);
  s.AddBox(10, 0xFF00FF00).position.x = 1000;  // current, off to the side
  CImage32 colour(640, 480), shadow(640, 480);
  const auto render = [&](bool fade) {
    s.scene.SetFadeOthers(fade);
    colour.Fill(kWhite);
    shadow.Fill(kShadowKey);
    s.scene.Render(colour, shadow, NRECT(0, 0, 640, 480));
  };
  render(false);
  EXPECT_GT(CountPixels(colour, 0xFF0000FF), 100);
  EXPECT_GT(CountPixels(shadow, 0xFF000000), 100);
  render(true);
  EXPECT_EQ(CountPixels(colour, 0xFF0000FF), 0);
  EXPECT_GT(CountPixels(colour, 0xFFC4C4FF), 100);  // 196 / 255 of the way to white
  EXPECT_EQ(CountPixels(shadow, 0xFF000000), 0);
  EXPECT_GT(CountPixels(shadow, 0xFF808080), 100);
  // Shadows off: the shadow image stays untouched.
  s.scene.SetShadowing(false);
  render(true);
  EXPECT_TRUE(shadow.IsAll(kShadowKey));
}

TEST(CScene3D, GridLinesFollowTheLongAndShortCounts) {
  Scene s;
  CObject3D& plane = *s.list.Add();
  plane.SetColor(0xFF000000);
  plane.SetPlane(400, 200, 1, 1);
  const auto lines = [&](int32_t divlong, int32_t divshort) {
    plane.divlong = divlong;
    plane.divshort = divshort;
    s.scene.GetCamera().rx = -kPi / 2;  // straight down: the plane as drawn
    s.scene.GetCamera().UpdateEye();
    CImage32 colour(640, 480), shadow(640, 480);
    colour.Fill(kWhite);
    s.scene.Render(colour, shadow, NRECT(0, 0, 640, 480));
    // Crossings of the middle row and of the middle column.
    int across = 0, down = 0;
    for (int x = 1; x < 640; ++x)
      across += colour.GetPixel(x, 240) != kWhite && colour.GetPixel(x - 1, 240) == kWhite;
    for (int y = 1; y < 480; ++y)
      down += colour.GetPixel(300, y) != kWhite && colour.GetPixel(300, y - 1) == kWhite;
    return std::make_pair(across, down);
  };
  // The long side (x) is cut by divlong, the short side by divshort;
  // each count is the two edges plus the grid lines inside.
  EXPECT_EQ(lines(4, 3), std::make_pair(2 + 3, 2 + 2));
  EXPECT_EQ(lines(1, 1), std::make_pair(2, 2));
  EXPECT_EQ(lines(-5, 0), std::make_pair(2, 2));  // counts below 1 act as 1
}

TEST(CScene3D, SelectedFaceRecordsVanishingPointsAndDirections) {
  Scene s;
  s.AddBox(100);
  CImage32 colour(640, 480), shadow(640, 480);
  colour.Fill(kWhite);
  s.scene.Render(colour, shadow, NRECT(0, 0, 640, 480));
  // Looking down along z without turning: the verticals and the x edges
  // stay parallel on screen, the depth edges meet at one point.
  EXPECT_FALSE(s.scene.GetDirections().empty());
  ASSERT_FALSE(s.scene.GetVanishingPoints().empty());
  const CVector2<double> vp = s.Screen(CVector3D(0, 0, 1e12), NRECT(0, 0, 640, 480));
  bool near = false;
  for (const auto& p : s.scene.GetVanishingPoints())
    near |= std::hypot(p.x - vp.x, p.y - vp.y) < 1.0;
  EXPECT_TRUE(near);
  EXPECT_TRUE(s.scene.GetLines().empty());

  s.scene.SetCollectVanishing(false);
  s.scene.GetVanishingPoints().clear();
  s.scene.Render(colour, shadow, NRECT(0, 0, 640, 480));
  EXPECT_TRUE(s.scene.GetVanishingPoints().empty());
}

TEST(CScene3D, HelpersOnAxesAndOrientation) {
  EXPECT_EQ(DominantAxis({0, 0, 0}, {5, 1, -1}), 0);
  EXPECT_EQ(DominantAxis({0, 0, 0}, {1, -5, 1}), 1);
  EXPECT_EQ(DominantAxis({0, 0, 0}, {1, 1, 5}), 2);
  EXPECT_EQ(DominantAxis({0, 0, 0}, {5, 5, 0}), 2);  // a tie counts as z
  EXPECT_EQ(ThirdAxis(0, 1), 2);
  EXPECT_EQ(ThirdAxis(2, 0), 1);
  using P = std::vector<CVector2<double>>;
  EXPECT_EQ(PolygonOrientation(P{{0, 0}, {10, 0}, {10, 10}}), -1);
  EXPECT_EQ(PolygonOrientation(P{{0, 0}, {10, 10}, {10, 0}}), 1);
  EXPECT_EQ(PolygonOrientation(P{{0, 0}, {10, 0}}), 0);
  EXPECT_EQ(PolygonOrientation(P{{0, 0}, {5, 0}, {10, 0}}), 0);
}

TEST(CScene3D, CullingSkipsBackFacesOfSolids) {
  Scene s;
  s.AddBox(100);
  CImage32 a(640, 480), b(640, 480), shadow(640, 480);
  a.Fill(kWhite);
  b.Fill(kWhite);
  s.scene.Render(a, shadow, NRECT(0, 0, 640, 480));
  s.scene.SetCulling(true);
  s.scene.Render(b, shadow, NRECT(0, 0, 640, 480));
  // The hidden bottom edges go; the silhouette stays.
  EXPECT_LT(CountPixels(b, 0xFFFF0000), CountPixels(a, 0xFFFF0000));
  EXPECT_GT(CountPixels(b, 0xFFFF0000), CountPixels(a, 0xFFFF0000) / 2);
}

TEST(CScene3D, IconsMarkTheSelectedObject) {
  Scene s;
  s.AddBox(100);
  CImage32 icon(5, 5);
  icon.Fill(0xFF00FF00);
  icon.SetPixel(0, 0, CScene3D::kIconKey);
  s.scene.SetIcon(&icon, 0);
  s.scene.SetIcon(&icon, 1);
  CImage32 colour(640, 480), shadow(640, 480);
  colour.Fill(kWhite);
  s.scene.Render(colour, shadow, NRECT(0, 0, 640, 480));
  // Two icons of 24 pixels each (the keyed corner left out).
  EXPECT_EQ(CountPixels(colour, 0xFF00FF00), 48);
  s.list.Add();  // another object becomes current
  colour.Fill(kWhite);
  s.scene.Render(colour, shadow, NRECT(0, 0, 640, 480));
  EXPECT_EQ(CountPixels(colour, 0xFF00FF00), 0);
}

// The scene as a vector object: a part scrolled off the left edge shows the
// same pixels as the matching part of the whole scene.
TEST(CScene3D, SceneHalfOffTheLeftMatchesTheWholeScene) {
  CMangaVector object;
  object.Set3DScene("scene");
  CObjects3DList& list = *object.GetObjects3D();
  scene3d_test::AddStage(list);
  CObject3D& box = *list.Add();
  box.SetBox(100, 100, 100);
  box.position.x = 60;
  object.GetRect() = NRECT(0, 0, 320, 240);
  TVectorDrawParam param;
  CImage32 whole(320, 240), half(160, 240);
  whole.Fill(0);
  half.Fill(0);
  ASSERT_EQ(object.Render(whole, param), 1);
  object.GetRect().x = -160;
  ASSERT_EQ(object.Render(half, param), 1);
  EXPECT_EQ(object.GetCacheOrigin().x, -160);
  EXPECT_EQ(object.GetCacheOrigin().y, 0);
  int differ = 0;
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 160; ++x) differ += half.GetPixel(x, y) != whole.GetPixel(x + 160, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(CountPixels(half, kWhite), 100);
  EXPECT_LT(CountPixels(half, kWhite), 160 * 240);
}

// A file may ask for 10,000 steps divided 1,000 times each way: forty
// million grid lines. The render leaves out what passes its budget, keeps
// the edges, and the next render of the same scene object draws in full.
TEST(CScene3D, GridLinesOfOneRenderAreBounded) {
  Scene hostile;
  CObject3D& stairs = *hostile.list.Add();
  stairs.SetColor(0xFF0000FF);
  stairs.SetStairway(600, 0.05, 0.05, 10000);
  stairs.divlong = stairs.divshort = 1000;
  const NRECT viewport(0, 0, 320, 240);
  CImage32 image(320, 240), shadow(320, 240);
  image.Fill(kWhite);
  hostile.scene.SetShadowing(false);
  hostile.scene.Render(image, shadow, viewport);
  EXPECT_GT(CountPixels(image, 0xFF0000FF), 1000);

  // The same scene object, now with an ordinary box, draws every grid line.
  hostile.list.Clear();
  CObject3D& box = hostile.AddBox(150);
  box.divlong = box.divshort = 7;
  image.Fill(kWhite);
  hostile.scene.Render(image, shadow, viewport);
  Scene fresh;
  CObject3D& same = fresh.AddBox(150);
  same.divlong = same.divshort = 7;
  CImage32 want(320, 240), wantShadow(320, 240);
  want.Fill(kWhite);
  fresh.scene.SetShadowing(false);
  fresh.scene.Render(want, wantShadow, viewport);
  EXPECT_EQ(CountPixels(image, 0xFFFF0000), CountPixels(want, 0xFFFF0000));
  EXPECT_GT(CountPixels(want, 0xFFFF0000), 500);
}

}  // namespace
}  // namespace gesk

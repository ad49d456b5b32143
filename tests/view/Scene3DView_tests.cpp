/*
 * Drives a 3D scene view with synthetic keys and mouse drags, then checks the outcome in three
 * places: the scene's objects and camera, the result codes, and the pixels of a fake window. Each
 * test but the table of step sizes starts from a fresh Editor, which wires object list, scene,
 * view and window together and lays the view out once. Tests that use the arrows, sliders or
 * moving must first choose the matching mode. Since the tests write angles straight into the
 * objects, they call Draw before reading pixels that depend on them.
 */
#include "view/Scene3DView.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/Scene3D.h"
#include "image/NumericHelpers.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/Scene3DFixture.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

const double kPi = std::acos(-1.0);
constexpr uint32_t kRed = 0xFFFF0000;

// An 800 x 600 editor window over a scene with a stage and a box, the box
// current.
struct Editor {
  CHeadlessPlatform platform;
  // Built from the platform's services, so it has to be declared after platform; members are
  // constructed in declaration order.
  CPlatformScope scope{platform.Services()};
  CObjects3DList list;
  CScene3D scene;
  CScene3DView view{&scene};
  CFakeWindowSurface window{800, 600};
  // Both point at objects obtained through list and are not deleted here. The stage is added
  // first, so it has index 0 and the box index 1.
  CObject3D* stage;
  CObject3D* box;

  Editor() {
    scene.SetObjects(&list);
    scene.GetCamera().Reset();
    stage = &scene3d_test::AddStage(list);
    box = list.Add();
    box->SetBox(100, 100, 100);
    // Comes last because it renders: the list, camera and box must be in place by then.
    view.Resize(window, 800, 600);
  }
  // A left drag from one point to another, released.
  int32_t Drag(int x0, int y0, int x1, int y1, int button = 0) {
    // Button 0 is the left one and 1 the right. The whole distance arrives in a single move, and
    // the result returned is that of the move; what the press returns is dropped.
    view.MouseDown(window, x0, y0, button);
    const int32_t result = view.MouseMove(window, x1, y1);
    view.MouseUp();
    return result;
  }
};

TEST(CScene3DView, StepsFollowTheDistance) {
  // Rows sit on both sides of a limit where they can: 599.5 still zooms by 15 while 600 zooms by
  // 20, and 1999 moves by 2 as 2000 does.
  const struct {
    double d, zoom, pan, move;
  } cases[] = {{5, 1, 0.1, 0.25}, {10, 2, 0.25, 0.25}, {99.9, 5, 0.5, 0.25}, {300, 10, 1, 1},
               {599.5, 15, 2, 1}, {600, 20, 2, 1},     {999, 40, 2, 1},      {1999, 40, 5, 2},
               {2000, 100, 5, 2}, {3000, 100, 5, 5}};
  for (const auto& c : cases) {
    EXPECT_EQ(CScene3DView::ZoomStep(c.d), c.zoom) << c.d;
    EXPECT_EQ(CScene3DView::PanStep(c.d), c.pan) << c.d;
    EXPECT_EQ(CScene3DView::MoveStep(c.d), c.move) << c.d;
  }
}

TEST(CScene3DView, KeysZoomByTheStep) {
  Editor e;
  const struct {
    int key;
    double from, to;
  } cases[] = {{VK_PRIOR, 600, 580}, {VK_ADD, 599.5, 584.5},      {VK_OEM_PLUS, 5, 4},
               {VK_NEXT, 600, 620},  {VK_SUBTRACT, 599.5, 614.5}, {VK_OEM_MINUS, -600, -580}};
  for (const auto& c : cases) {
    e.scene.GetCamera().distance = c.from;
    e.view.KeyDown(e.window, c.key);
    EXPECT_EQ(e.scene.GetCamera().distance, c.to) << c.key;
  }
  e.scene.GetCamera().distance = 600;
  e.view.ZoomIn(e.window);
  EXPECT_EQ(e.scene.GetCamera().distance, 580);
  // The step is taken anew from the current distance, so out does not undo in: 600 - 20 = 580,
  // where the step is 15, giving 595.
  e.view.ZoomOut(e.window);
  EXPECT_EQ(e.scene.GetCamera().distance, 595);
}

TEST(CScene3DView, ArrowsSnapToFifteenDegrees) {
  Editor e;
  e.view.SetMode(CScene3DView::kModeRotate);
  const struct {
    int key;
    // An angle already on a multiple of 15 goes on to the next one (30 to 45), and one in between
    // goes to the nearest multiple in the key's direction (44.9 down to 30).
    double from, to;  // degrees
  } cases[] = {{VK_UP, 20, 30},   {VK_UP, 30, 45},     {VK_DOWN, -10, -15}, {VK_UP, -10, 0},
               {VK_DOWN, 0, -15}, {VK_UP, -15, 0},     {VK_DOWN, 44.9, 30}, {VK_RIGHT, 7, 15},
               {VK_LEFT, 7, 0},   {VK_LEFT, -30, -45}, {VK_RIGHT, -16, -15}};
  for (const auto& c : cases) {
    // Up and down turn rx, left and right turn ry. The reference lets one line set the start angle
    // and read the result.
    double& angle = c.key == VK_UP || c.key == VK_DOWN ? e.box->rx : e.box->ry;
    angle = DegToRad(c.from);
    e.view.KeyDown(e.window, c.key);
    EXPECT_NEAR(RadToDeg(angle), c.to, 1e-9) << c.key << " from " << c.from;
  }
  // Outside rotate mode the arrows do nothing.
  e.view.SetMode(CScene3DView::kModeMove);
  e.box->rx = DegToRad(20);
  e.view.KeyDown(e.window, VK_UP);
  EXPECT_NEAR(RadToDeg(e.box->rx), 20, 1e-9);
}

TEST(CScene3DView, RySliderTurnsTheOtherWayAndMarksTheAngle) {
  Editor e;
  e.view.SetMode(CScene3DView::kModeRotate);
  const NRECT r = e.view.GetSliderRect(CScene3DView::kSliderY);
  EXPECT_EQ(r, NRECT(590, 10, 180, 20));
  const int centre = r.x + 90;
  EXPECT_EQ(e.Drag(centre, 20, centre + 45, 20), CScene3DView::kTurned);
  // The 180 pixels of the slider span a full turn, 2 degrees each: 45 pixels right of the centre
  // is 90 degrees, stored negated.
  EXPECT_NEAR(e.box->ry, -kPi / 2, 1e-12);
  // The marker stays under the pointer although the stored angle is negative, and it has left the
  // centre, so the drag itself repainted the window.
  EXPECT_EQ(e.window.PixelAt(centre + 45, 20), kRed);
  EXPECT_NE(e.window.PixelAt(centre, 20), kRed);
  // Past the end the angle stops at pi.
  EXPECT_EQ(e.Drag(centre, 20, centre + 200, 20), CScene3DView::kTurned);
  EXPECT_NEAR(e.box->ry, -kPi, 1e-12);

  // The upright rx slider: down is positive.
  const NRECT x = e.view.GetSliderRect(CScene3DView::kSliderX);
  EXPECT_EQ(e.Drag(x.x + 10, x.y + 90, x.x + 10, x.y + 60), CScene3DView::kTurned);
  // 30 pixels above the middle at 2 degrees each is -60 degrees.
  EXPECT_NEAR(e.box->rx, -kPi / 3, 1e-12);
  EXPECT_EQ(e.window.PixelAt(x.x + 10, x.y + 60), kRed);
}

TEST(CScene3DView, BillboardRySliderIsShadedAndRefuses) {
  Editor e;
  e.view.SetMode(CScene3DView::kModeRotate);
  e.box->billboard = 1;
  e.box->ry = 0.5;
  // The billboard flag and angle were set directly on the object, so the window must be redrawn
  // before its pixels are read.
  e.view.Draw(e.window);
  const NRECT r = e.view.GetSliderRect(CScene3DView::kSliderY);
  // Shaded white, no marker anywhere along it.
  EXPECT_EQ(e.window.PixelAt(r.x + 30, r.y + 15), 0xFFBFBFBFu);
  for (int x = r.x; x < r.x + r.width; ++x) EXPECT_NE(e.window.PixelAt(x, r.y + 15), kRed);
  EXPECT_EQ(e.Drag(r.x + 90, 20, r.x + 135, 20), CScene3DView::kRefused);
  EXPECT_EQ(e.box->ry, 0.5);
  // The rx slider still turns it.
  const NRECT x = e.view.GetSliderRect(CScene3DView::kSliderX);
  EXPECT_EQ(e.Drag(x.x + 5, x.y + 90, x.x + 5, x.y + 135), CScene3DView::kTurned);
}

TEST(CScene3DView, RightClickOnASliderZeroesItsAngle) {
  Editor e;
  e.view.SetMode(CScene3DView::kModeRotate);
  e.box->rx = 0.7;
  e.box->rz = 0.3;
  const NRECT r = e.view.GetSliderRect(CScene3DView::kSliderX);
  // The press is near the top end, where a left drag would give an angle close to -pi, so the zero
  // does not come from the pointer's place. The result is kNothing even though rx changes.
  EXPECT_EQ(e.view.MouseDown(e.window, r.x + 5, r.y + 5, 1), CScene3DView::kNothing);
  e.view.MouseUp();
  EXPECT_EQ(e.box->rx, 0);
  EXPECT_EQ(e.box->rz, 0.3);
}

TEST(CScene3DView, SlidersOnlyForObjectsThatTurn) {
  Editor e;
  e.view.SetMode(CScene3DView::kModeRotate);
  EXPECT_TRUE(e.view.CanTurnX() && e.view.CanTurnY() && e.view.CanTurnZ());
  e.list.SetCurrent(0);  // the stage
  EXPECT_FALSE(e.view.CanTurnX() || e.view.CanTurnY() || e.view.CanTurnZ());
  e.view.Draw(e.window);
  // The rectangle is available even while no slider is shown, so the same pixel can be compared
  // before and after the box becomes current.
  const NRECT r = e.view.GetSliderRect(CScene3DView::kSliderZ);
  EXPECT_NE(e.window.PixelAt(r.x + 90, r.y + 10), kRed);  // no slider, no marker
  EXPECT_EQ(e.Drag(r.x + 90, r.y + 10, r.x + 120, r.y + 10), CScene3DView::kRefused);
  e.list.SetCurrent(1);
  e.view.Draw(e.window);
  // The box's rz is still 0, which puts the marker in the middle, 90 pixels along.
  EXPECT_EQ(e.window.PixelAt(r.x + 90, r.y + 10), kRed);
  e.view.SetMode(CScene3DView::kModeSelect);
  EXPECT_FALSE(e.view.CanTurnX());
}

TEST(CScene3DView, ClickPicksAndEmptySpaceGivesTheStage) {
  Editor e;
  // The box stands at the centre of the picture.
  e.list.SetCurrent(0);
  e.view.MouseDown(e.window, 400, 280, 0);
  e.view.MouseUp();
  EXPECT_EQ(e.list.GetActiveIndex(), 1);
  e.view.MouseDown(e.window, 60, 60, 0);
  e.view.MouseUp();
  EXPECT_EQ(e.list.GetActiveIndex(), 0);
  // With Alt held a click orbits instead of picking.
  e.platform.keys.SetKeyDown(VK_MENU, true);
  const double rx = e.scene.GetCamera().rx, ry = e.scene.GetCamera().ry;
  EXPECT_EQ(e.Drag(400, 280, 410, 300), CScene3DView::kNothing);
  EXPECT_EQ(e.list.GetActiveIndex(), 0);
  // Orbiting turns 0.01 radian per pixel: 20 pixels down takes 0.2 from rx, 10 pixels right takes
  // 0.1 from ry.
  EXPECT_NEAR(e.scene.GetCamera().rx, rx - 0.2, 1e-12);
  EXPECT_NEAR(e.scene.GetCamera().ry, ry - 0.1, 1e-12);
  // The right button pans the target sideways and up.
  e.scene.GetCamera().Reset();
  e.Drag(400, 280, 410, 280, 1);
  EXPECT_NEAR(e.scene.GetCamera().target.x, -20, 1e-9);  // pan step 2 at distance 600
  e.platform.keys.SetKeyDown(VK_MENU, false);
}

TEST(CScene3DView, MoveModeMovesOnTheFloorAndUp) {
  Editor e;
  e.view.SetMode(CScene3DView::kModeMove);
  e.scene.GetCamera().ry = kPi / 2;
  // Right on screen is +x turned by the camera's quarter turn: +z.
  EXPECT_EQ(e.Drag(400, 300, 410, 300), CScene3DView::kMoved);
  EXPECT_NEAR(e.box->position.x, 0, 1e-9);
  // At distance 600 the move step is 1, so 10 pixels make 10 units.
  EXPECT_NEAR(e.box->position.z, 10, 1e-9);
  // The right button lifts instead: 20 pixels up the screen raise y by 20.
  EXPECT_EQ(e.Drag(400, 300, 400, 280, 1), CScene3DView::kMoved);
  EXPECT_NEAR(e.box->position.y, 20, 1e-9);
  e.list.SetCurrent(0);
  EXPECT_EQ(e.Drag(400, 300, 410, 300), CScene3DView::kRefused);
  EXPECT_EQ(e.stage->position, CVector3D());
}

TEST(CScene3DView, DrawShowsTheSceneCentredOnTheChecker) {
  Editor e;
  // 640 x 480 fitted into 800 x 600 fills it; a taller window leaves
  // checker bands above and below.
  EXPECT_EQ(e.view.GetRenderImage().Width(), 800);
  e.window.SetClientSize(800, 800);
  // Resize repaints the window, so the pixels below are read without a Draw. The picture is 800 x
  // 600 in 800 x 800, leaving 100 rows of checker above and below; row 150 is inside the picture.
  e.view.Resize(e.window, 800, 800);
  EXPECT_EQ(e.view.GetRenderImage().Height(), 600);
  EXPECT_EQ(e.window.PixelAt(0, 0), 0xFFD0D0D0u);
  EXPECT_EQ(e.window.PixelAt(8, 0), 0xFFE8E8E8u);
  EXPECT_EQ(e.window.PixelAt(5, 150), 0xFFFFFFFFu);    // white picture
  EXPECT_NE(e.window.PixelAt(400, 400), 0xFFFFFFFFu);  // the box in its middle
  // Without a current object nothing is drawn.
  CObjects3DList empty;
  e.scene.SetObjects(&empty);
  const int presents = e.window.PresentCount();
  e.view.Draw(e.window);
  EXPECT_EQ(e.window.PresentCount(), presents);
}

}  // namespace
}  // namespace gesk

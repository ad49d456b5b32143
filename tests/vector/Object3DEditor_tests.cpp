/*
 * Calls the 3D scene editor directly and checks the current object, menu states, status text and
 * parameter page that result. NewScene leaves the stage as the sole object; an add then makes its
 * new object current, and edits, conversions and Params act on that current object. Store and Load
 * carry the object list and the scene from one editor to another. Heights are checked through
 * LowestY, which looks at placed vertices, so a wrong position or scale shows up too. Model files
 * are written to a temporary folder before they are imported.
 */
#include "vector/Object3DEditor.h"

#include <gtest/gtest.h>

#include <cmath>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "tests/support/TempDir.h"

namespace gesk {
namespace {

// Spans 2 x 2 x 4 units, with z from -1 to 3. The longer z makes a swapped axis visible, and the
// lowest y of -1 means an import has to lift the model to put it on the ground.
constexpr const char* kCubeObj =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 3\nv 1 -1 3\nv 1 1 3\nv -1 1 3\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// The lowest height the object's vertices reach, as placed.
double LowestY(const CObject3D& o) {
  const CMatrix3D m = o.GetMatrix();
  // Starts above any real height, so an object without vertices returns 1e300 and fails the checks
  // against 0.
  double low = 1e300;
  for (int32_t i = 0; i < o.GetVertexCount(); ++i) {
    const CVector3D v = m.TransformPoint(o.GetVertices()[i].pos);
    low = std::min(low, v.y);
  }
  return low;
}

TEST(CObject3DEditor, NewSceneHoldsOnlyTheStageOnTheGround) {
  CObject3DEditor e;
  // The extra box and the changed distance give NewScene something to clear; without them the
  // checks below could pass on a fresh editor's defaults.
  e.AddBox();
  e.Scene().GetCamera().distance = 50;
  // Width and height must reach the scene's viewport as 300 x 200, although the placement is set
  // before NewScene runs.
  e.placement = NRECT(10, 20, 300, 200);
  e.NewScene();
  ASSERT_EQ(e.Objects().GetObject3DCount(), 1);
  const CObject3D& stage = *e.Current();
  EXPECT_TRUE(stage.IsStage());
  EXPECT_EQ(stage.GetName(), "Stage");
  EXPECT_EQ(stage.plane.x, 364);
  EXPECT_EQ(stage.plane.z, 273);
  EXPECT_EQ(stage.divlong, 4);
  EXPECT_EQ(stage.divshort, 3);
  EXPECT_EQ(stage.GetColor(), 0xFFD0D0D0u);
  EXPECT_NEAR(LowestY(stage), 0.0, 1e-9);
  EXPECT_EQ(e.Scene().GetCamera().distance, 600);
  EXPECT_EQ(e.Scene().GetViewport().width, 300);
  EXPECT_EQ(e.Scene().GetViewport().height, 200);
  // A refused move of the stage names it.
  EXPECT_EQ(e.StatusText(false, CObject3DEditor::kHoverRefused, 1),
            "ステージは移動・回転させられません");
  // With a box current the same refusal no longer mentions the stage, so the text depends on the
  // current object as well as on the hover code.
  e.AddBox();
  EXPECT_EQ(e.StatusText(false, CObject3DEditor::kHoverRefused, 1), "移動・回転させられません");
}

TEST(CObject3DEditor, StatusLineAndCursorFollowAltModeAndObject) {
  CObject3DEditor e;
  e.NewScene();
  // Both numbers are cut, not rounded: 612.9 shows as 612, and 0.5 rad, about 28.65 degrees, shows
  // as 28.
  e.Scene().GetCamera().distance = 612.9;
  e.Scene().GetCamera().ry = 0.5;  // 28.6 degrees
  const std::string camera = "Distance: 612[cm] / Rot: 28[deg]";
  // With the first argument true the camera text wins over the hover code in all three modes, and
  // CursorFor gives the hand when its second argument is true.
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_EQ(e.StatusText(true, CObject3DEditor::kHoverRefused, mode), camera);
    EXPECT_EQ(e.CursorFor(true, true, mode), CObject3DEditor::kCursorHand);
  }
  EXPECT_EQ(e.StatusText(false, CObject3DEditor::kHoverCamera, 0), camera);
  EXPECT_EQ(e.StatusText(false, CObject3DEditor::kHoverCamera, 1), "");
  // The stage and cameras refuse moves; other objects take the size-all cursor.
  EXPECT_EQ(e.CursorFor(true, false, 1), CObject3DEditor::kCursorNo);
  EXPECT_EQ(e.CursorFor(true, false, 0), CObject3DEditor::kCursorDefault);
  // The hand needs both flags: with the first one false the second has no effect.
  EXPECT_EQ(e.CursorFor(false, true, 1), CObject3DEditor::kCursorDefault);
  e.AddBox();
  // Negative angles are cut toward zero: -0.3 rad is about -17.19 degrees and shows as -17, where
  // rounding down would give -18. The 1.0 rad below is about 57.3 and shows as 57.
  e.Current()->ry = -0.3;
  e.Current()->rx = 1.0;
  EXPECT_EQ(e.CursorFor(true, false, 1), CObject3DEditor::kCursorSizeAll);
  EXPECT_EQ(e.CursorFor(true, false, 2), CObject3DEditor::kCursorDefault);
  EXPECT_EQ(e.StatusText(false, CObject3DEditor::kHoverTurn, 2),
            "回転: -17 [deg] / 前後傾き: 57 [deg] / 左右傾き: 0 [deg] (右クリックでリセット)");
  CObject3DEditor empty;
  EXPECT_EQ(empty.StatusText(true, 0, 0), "");
}

TEST(CObject3DEditor, MenuEnablingFollowsTheCurrentObject) {
  // One row per object kind, holding the menu flags expected while such an object is current.
  // Types that convert into each other leave out their own kind, so a box offers plane and roof
  // but not box.
  struct Case {
    const char* what;
    int type;  // 0 stage
    bool convert, remove, ground, duplicate, billboard, toBox, toPlane, toRoof, meshOnly;
  };
  const Case cases[] = {
      {"stage", 0, false, false, false, false, false, false, false, false, false},
      {"camera", CObject3D::kCamera, true, true, false, false, false, false, false, false, false},
      {"box", CObject3D::kBox, true, true, true, true, true, false, true, true, false},
      {"plane", CObject3D::kPlane, true, true, true, true, true, true, false, true, false},
      {"roof", CObject3D::kRoof, true, true, true, true, true, true, true, false, false},
      {"stairway", CObject3D::kStairway, true, true, true, true, true, false, false, false, false},
      {"model", CObject3D::kMesh, true, true, true, true, true, false, false, false, true},
  };
  // A box's vertices with an empty face list are enough here, since the menu row for a model
  // depends on the object's type and not on its shape.
  CVertices3D v;
  v.BuildBox(10, 10, 10, 0);
  CMesh3D f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh editor per row keeps objects and the camera mark of one case from affecting the
    // next.
    CObject3DEditor e;
    e.NewScene();
    switch (c.type) {
      case CObject3D::kCamera:
        e.SaveCamera();
        break;
      case CObject3D::kBox:
        e.AddBox();
        break;
      case CObject3D::kPlane:
        e.AddPlane();
        break;
      case CObject3D::kRoof:
        e.AddRoof();
        break;
      case CObject3D::kStairway:
        e.AddStairway();
        break;
      case CObject3D::kMesh:
        e.AddModel(v, f, "m");
        break;
      // The stage row adds nothing, so the stage made by NewScene stays current.
      default:
        break;
    }
    const auto m = e.ObjectMenu();
    EXPECT_TRUE(m.add && m.addFile);
    EXPECT_EQ(m.convert, c.convert);
    EXPECT_EQ(m.remove, c.remove);
    EXPECT_EQ(m.ground, c.ground);
    EXPECT_EQ(m.duplicate, c.duplicate);
    EXPECT_EQ(m.billboard, c.billboard);
    EXPECT_EQ(m.toBox, c.toBox);
    EXPECT_EQ(m.toPlane, c.toPlane);
    EXPECT_EQ(m.toRoof, c.toRoof);
    EXPECT_EQ(m.meshOnly, c.meshOnly);
    EXPECT_EQ(e.CameraMenu().useDefault, c.type == CObject3D::kCamera);
  }
  // A full list adds nothing and disables every add and the duplicate.
  CObject3DEditor e;
  // The ASSERT inside the fill loop also ends it: if AddBox were refused early, the count would
  // never reach the maximum.
  e.NewScene();
  while (e.Objects().GetObject3DCount() < CObjects3DList::kMaxObjects) ASSERT_TRUE(e.AddBox());
  const auto m = e.ObjectMenu();
  EXPECT_FALSE(m.add || m.addFile || m.duplicate || e.CameraMenu().save);
  // All four calls run only while each returns false, as || stops at the first success. The count
  // check after it confirms that a refused call left no object behind.
  EXPECT_FALSE(e.AddPlane() || e.SaveCamera() || e.Duplicate() || e.AddModel(v, f, "m"));
  EXPECT_EQ(e.Objects().GetObject3DCount(), CObjects3DList::kMaxObjects);
}

TEST(CObject3DEditor, AddsCountTheirNamesAndStandOnTheGround) {
  CObject3DEditor e;
  e.NewScene();
  e.newColor = 0xFF123456;
  for (int i = 1; i <= 3; ++i) {
    ASSERT_TRUE(e.AddBox());
    // Looked up again on each pass because AddBox changes which object is current.
    const CObject3D& box = *e.Current();
    EXPECT_EQ(box.GetName(), "Box" + std::to_string(i));
    EXPECT_EQ(box.box.x, 100);
    EXPECT_EQ(box.box.y, 100);
    EXPECT_EQ(box.box.z, 100);
    EXPECT_EQ(box.GetColor(), 0xFF123456u);
    EXPECT_NEAR(LowestY(box), 0.0, 1e-9);
  }
  // Numbers run per kind: after three boxes the first plane is still Plane1.
  e.AddPlane();
  EXPECT_EQ(e.Current()->GetName(), "Plane1");
  e.AddRoof();
  EXPECT_EQ(e.Current()->GetName(), "Roof1");
  EXPECT_EQ(e.Current()->roof.m, 0.5);
  e.AddStairway();
  EXPECT_EQ(e.Current()->GetName(), "Stairway1");
  EXPECT_EQ(e.Current()->stairway.n, 5);
  EXPECT_NEAR(LowestY(*e.Current()), 0.0, 1e-9);
  // The counters travel with the scene.
  CObjects3DList stored;
  CScene3D scene;
  // The first editor made three boxes, so the loaded one must continue with Box4. A counter
  // restarted by Load would give Box1 a second time.
  e.Store(stored, scene);
  CObject3DEditor again;
  again.Load(stored, scene, NRECT(0, 0, 100, 50));
  again.AddBox();
  EXPECT_EQ(again.Current()->GetName(), "Box4");
}

TEST(CObject3DEditor, TheStageCannotBeRemovedConvertedDuplicatedOrGrounded) {
  CObject3DEditor e;
  e.NewScene();
  // Lifting the stage off the ground gives Ground a reason to act, so the unchanged 5 at the end
  // proves a refusal and not merely a stage that was already in place.
  e.Current()->position.y = 5;  // as a file may hold it
  EXPECT_FALSE(e.Remove());
  EXPECT_FALSE(e.ConvertToBox() || e.ConvertToPlane() || e.ConvertToRoof());
  EXPECT_FALSE(e.Duplicate());
  EXPECT_FALSE(e.Ground());
  EXPECT_FALSE(e.ToggleBillboard());
  ASSERT_EQ(e.Objects().GetObject3DCount(), 1);
  EXPECT_TRUE(e.Current()->IsStage());
  EXPECT_EQ(e.Current()->position.y, 5);
}

TEST(CObject3DEditor, ConversionsKeepTheSizes) {
  CObject3DEditor e;
  e.NewScene();
  e.AddPlane();
  // The width 120 and depth 80 must survive the whole chain plane, roof, box, plane, box. A plane
  // has no height to pass on, so the roof made from it gets 10, which the box then takes over.
  e.Current()->SetPlane(120, 80, 1, 1);
  ASSERT_TRUE(e.ConvertToRoof());
  EXPECT_EQ(e.Current()->GetType(), CObject3D::kRoof);
  EXPECT_EQ(e.Current()->roof.y, 10);
  EXPECT_EQ(e.Current()->roof.z, 80);
  ASSERT_TRUE(e.ConvertToBox());
  EXPECT_EQ(e.Current()->box.x, 120);
  EXPECT_EQ(e.Current()->box.y, 10);
  ASSERT_TRUE(e.ConvertToPlane());
  EXPECT_EQ(e.Current()->plane.x, 120);
  EXPECT_EQ(e.Current()->plane.z, 80);
  // The earlier height of 10 was lost on the way through the plane. A box made straight from a
  // plane gets 1.
  ASSERT_TRUE(e.ConvertToBox());
  EXPECT_EQ(e.Current()->box.y, 1);
  EXPECT_FALSE(e.ConvertToBox());  // already one
  // These three work on models alone and refuse a box, matching the meshOnly flag of the menu.
  EXPECT_FALSE(e.FlipNormals() || e.Mirror(0) || e.Rotate90(1));
}

TEST(CObject3DEditor, PagesShowCountsAndCellSizes) {
  CObject3DEditor e;
  e.NewScene();
  e.AddBox();  // a cube
  // A cube has no longer side to divide, so this count is not valid for it. Params is more than a
  // read: it also sets the object's own divlong back to 1.
  e.Current()->divlong = 5;
  auto p = e.Params();
  EXPECT_EQ(p.page, CObject3DEditor::kPageBox);
  EXPECT_EQ(p.divLong, 1);
  EXPECT_FALSE(p.longEnabled);
  EXPECT_EQ(e.Current()->divlong, 1);
  EXPECT_EQ(p.x, "100");

  e.AddPlane();
  // The counts belong to the longer and shorter side, not to x and z. Here z is the longer one:
  // 300 / 4 gives 75 cm and 100 / 3 gives 33.33 cm.
  e.Current()->SetPlane(100, 300, 1, 1);
  e.Current()->divlong = 4;
  e.Current()->divshort = 3;
  p = e.Params();
  EXPECT_EQ(p.page, CObject3DEditor::kPagePlane);
  EXPECT_TRUE(p.longEnabled);
  EXPECT_EQ(p.planeLong, "75 cm");
  EXPECT_EQ(p.planeShort, "33.33 cm");
  // Equal sides turn the long count off again, as with the cube.
  e.Current()->SetPlane(200, 200, 1, 1);
  p = e.Params();
  EXPECT_EQ(p.planeLong, "");
  EXPECT_FALSE(p.longEnabled);

  // The stage's template: "六畳".
  ASSERT_TRUE(e.ApplyPlaneTemplate(1));
  // The template sets sizes and counts together, which makes square cells: 364 / 4 and 273 / 3 are
  // both 91.
  EXPECT_EQ(e.Current()->plane.x, 364);
  EXPECT_EQ(e.Current()->plane.z, 273);
  EXPECT_EQ(e.Current()->divlong, 4);
  EXPECT_EQ(e.Current()->divshort, 3);
  EXPECT_FALSE(e.ApplyPlaneTemplate(5));
}

TEST(CObject3DEditor, PageEditsStopAtTheFirstValueThatDoesNotParse) {
  CObject3DEditor e;
  e.NewScene();
  e.AddBox();
  // Fields are taken in the order x, y, z, long count, short count. The 120 is stored, "abc" stops
  // the edit, and the valid 40 after it is never reached. The call still returns true because the
  // object is a box.
  ASSERT_TRUE(e.ApplyBox("120", "abc", "40", "2", "2"));
  EXPECT_EQ(e.Current()->box.x, 120);  // taken before the bad one
  EXPECT_EQ(e.Current()->box.y, 100);
  EXPECT_EQ(e.Current()->box.z, 100);
  ASSERT_TRUE(e.ApplyBox("120", "60", "", "2", "2"));  // an emptied edit
  EXPECT_EQ(e.Current()->box.z, 100);
  // All sizes parse this time, so the stop comes at the last field: the long count becomes 3 and
  // the short count keeps its 1.
  ASSERT_TRUE(e.ApplyBox("120", "60", "40", "3", "x"));
  EXPECT_EQ(e.Current()->box.z, 40);
  EXPECT_EQ(e.Current()->divlong, 3);
  EXPECT_EQ(e.Current()->divshort, 1);
  // Counts stay within 1..1024 whatever is typed.
  ASSERT_TRUE(e.ApplyBox("120", "60", "40", "99999", "0"));
  EXPECT_EQ(e.Current()->divlong, 1024);
  EXPECT_EQ(e.Current()->divshort, 1);
  EXPECT_FALSE(e.ApplyPlane("1", "1", "1", "1"));  // not a plane
  // A decimal point typed waits for the next digit.
  EXPECT_FALSE(CObject3DEditor::AppliesOnKeyUp(190));
  EXPECT_FALSE(CObject3DEditor::AppliesOnKeyUp(110));
  EXPECT_TRUE(CObject3DEditor::AppliesOnKeyUp('2'));
}

TEST(CObject3DEditor, StepCountStaysWithinItsRange) {
  // The step is made before the limits are applied: "5000" down by one is 4999 and ends at 1024,
  // not 1023, and "-7" up by one is -6 and ends at 1, not 2.
  struct Case {
    const char* text;
    int delta, expected;
  } cases[] = {{"1", -1, 1},       {"1", 1, 2},  {"1024", 1, 1024}, {"1023", 1, 1024},
               {"5000", -1, 1024}, {"-7", 1, 1}, {"", 1, 2},        {"x", -1, 1}};
  for (const Case& c : cases)
    EXPECT_EQ(CObject3DEditor::StepCount(c.text, c.delta), c.expected) << c.text << c.delta;
}

TEST(CObject3DEditor, ModelImportTakesObjAnyCaseAndRejectsTheRest) {
  TempDir dir;
  TempDir::Write(dir / "cube.OBJ", kCubeObj);
  TempDir::Write(dir / "bad.obj", "v 1 abc 2\n");
  TempDir::Write(dir / "cube.txt", kCubeObj);
  CObject3DEditor e;
  e.NewScene();
  // Three ways to fail: a number that does not parse, valid content under a wrong extension, and a
  // file that does not exist. Each must leave the stage alone in the list.
  for (const char* name : {"bad.obj", "cube.txt", "missing.mqo"}) {
    EXPECT_EQ(e.ImportModel(dir / name), CObject3DEditor::kImportUnsupported) << name;
    EXPECT_EQ(e.Objects().GetObject3DCount(), 1);
  }
  e.newColor = 0xFF000001;
  ASSERT_EQ(e.ImportModel(dir / "cube.OBJ"), CObject3DEditor::kImportDone);
  const CObject3D& o = *e.Current();
  EXPECT_EQ(o.GetName(), "cube.OBJ");
  EXPECT_EQ(o.GetColor(), 0xFF40FF40u);  // not the new-object colour
  // An import scales the model to a height of 30 and keeps its proportions: 2 units become 30, a
  // factor of 15, so the depth of 4 becomes 60.
  EXPECT_DOUBLE_EQ(o.mesh.sizeY, 30);
  EXPECT_DOUBLE_EQ(o.mesh.sizeX, 30);
  EXPECT_DOUBLE_EQ(o.mesh.sizeZ, 60);
  EXPECT_NEAR(LowestY(o), 0.0, 1e-9);
  const auto p = e.Params();
  EXPECT_EQ(p.page, CObject3DEditor::kPageObj);
  EXPECT_EQ(p.y, "30");
  // Typing one size with the aspect kept moves the other two.
  std::string shown[3];
  // Index 1 is the height. Going from 30 to 15 halves the others: x from 30 to 15 and z from 60 to
  // 30. The new texts come back in shown.
  ASSERT_TRUE(e.EditMeshSize(1, "15", true, shown));
  EXPECT_EQ(shown[0], "15");
  EXPECT_EQ(shown[2], "30");
  EXPECT_DOUBLE_EQ(e.Current()->mesh.sizeZ, 30);
}

// Coordinates whose span no double holds, or a model so flat that 30 cm of
// height would make it endlessly wide, are refused like an unreadable file:
// sized to infinity they would show nothing and the saved scene could not be
// read back. A typed size the others cannot follow is not taken either.
TEST(CObject3DEditor, ModelsThatCannotBeSizedAreRefused) {
  TempDir dir;
  // The first two span 2e308, above the largest double of about 1.8e308. In the flat one the
  // height of 1e-10 needs a factor of 3e11, which would take the width of 1e300 to 3e311.
  const struct {
    const char* name;
    const char* text;
  } kFiles[] = {
      {"wide.obj", "v -1e308 0 0\nv 1e308 1 0\nv 0 0 1\nf 1 2 3\n"},
      {"tall.obj", "v 0 -1e308 0\nv 1 1e308 0\nv 0 0 1\nf 1 2 3\n"},
      {"flat.obj", "v 0 0 0\nv 1e300 1e-10 0\nv 0 0 1\nf 1 2 3\n"},
  };
  CObject3DEditor e;
  e.NewScene();
  for (const auto& f : kFiles) {
    TempDir::Write(dir / f.name, f.text);
    EXPECT_EQ(e.ImportModel(dir / f.name), CObject3DEditor::kImportUnsupported) << f.name;
    EXPECT_EQ(e.Objects().GetObject3DCount(), 1) << f.name;
  }
  // Just as wide, but with a height of 1 the factor is 30 and the width of 3e301 still fits.
  TempDir::Write(dir / "long.obj", "v 0 0 0\nv 1e300 1 0\nv 0 0 1\nf 1 2 3\n");
  ASSERT_EQ(e.ImportModel(dir / "long.obj"), CObject3DEditor::kImportDone);
  EXPECT_DOUBLE_EQ(e.Current()->mesh.sizeX, 3e301);
  // The letters are markers: an entry that still holds its letter was not written by EditMeshSize.
  std::string shown[3] = {"a", "b", "c"};
  // A height of 1e10 is about 3.3e8 times the present 30 and would push the width to 1e310, so no
  // size changes, though the call returns true.
  ASSERT_TRUE(e.EditMeshSize(1, "1e10", true, shown));
  EXPECT_DOUBLE_EQ(e.Current()->mesh.sizeX, 3e301);
  EXPECT_DOUBLE_EQ(e.Current()->mesh.sizeY, 30);
  EXPECT_EQ(shown[0], "a");
}

TEST(CObject3DEditor, AQuarterTurnKeepsTheModelsShape) {
  TempDir dir;
  TempDir::Write(dir / "tall.obj", kCubeObj);  // 2 x 2 x 4
  // The model comes in as 30 x 30 x 60. A turn about an axis swaps the sizes of the other two, so
  // axis 2 swaps two equal values and shows no change.
  struct Case {
    int axis;
    double x, y, z;  // sizes after the turn
  } cases[] = {{0, 30, 60, 30}, {1, 60, 30, 30}, {2, 30, 30, 60}};
  for (const Case& c : cases) {
    CObject3DEditor e;
    e.NewScene();
    ASSERT_EQ(e.ImportModel(dir / "tall.obj"), CObject3DEditor::kImportDone);
    ASSERT_TRUE(e.Rotate90(c.axis));
    const CObject3D& o = *e.Current();
    EXPECT_DOUBLE_EQ(o.mesh.sizeX, c.x) << c.axis;
    EXPECT_DOUBLE_EQ(o.mesh.sizeY, c.y) << c.axis;
    EXPECT_DOUBLE_EQ(o.mesh.sizeZ, c.z) << c.axis;
    // The placed vertices span the sizes: the scale per axis went with its axis.
    const CMatrix3D m = o.GetMatrix();
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (int32_t i = 0; i < o.GetVertexCount(); ++i) {
      const CVector3D v = m.TransformPoint(o.GetVertices()[i].pos);
      const double p[3] = {v.x, v.y, v.z};
      for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], p[k]), hi[k] = std::max(hi[k], p[k]);
    }
    // Comparing spans leaves the object's position out of it and catches sizes that were swapped
    // without the vertices, or the reverse.
    EXPECT_NEAR(hi[0] - lo[0], c.x, 1e-9) << c.axis;
    EXPECT_NEAR(hi[1] - lo[1], c.y, 1e-9) << c.axis;
    EXPECT_NEAR(hi[2] - lo[2], c.z, 1e-9) << c.axis;
  }
}

TEST(CObject3DEditor, TheDefaultCameraMarkMovesButIsNeverLost) {
  CObject3DEditor e;
  e.NewScene();
  ASSERT_TRUE(e.SaveCamera());
  // The first saved camera gets the default mark by itself; the second one below must not take it.
  const int32_t first = e.Objects().GetActiveIndex();
  EXPECT_EQ(e.Current()->GetName(), "Camera1");
  EXPECT_EQ(e.Objects().GetDefaultCameraIndex(), first);
  auto p = e.Params();
  EXPECT_TRUE(p.defaultCamera);
  EXPECT_FALSE(p.defaultEnabled);  // the only camera
  e.Scene().GetCamera().distance = 300;
  ASSERT_TRUE(e.SaveCamera());
  const int32_t second = e.Objects().GetActiveIndex();
  EXPECT_EQ(e.Objects().GetDefaultCameraIndex(), first);
  p = e.Params();
  EXPECT_FALSE(p.defaultCamera);
  EXPECT_TRUE(p.defaultEnabled);
  // The check box moves the mark here; clearing it on the default does nothing.
  e.ApplyCamera(90, 0, true);
  EXPECT_EQ(e.Objects().GetDefaultCameraIndex(), second);
  e.ApplyCamera(90, 0, false);
  EXPECT_EQ(e.Objects().GetDefaultCameraIndex(), second);
  // Deleting the default passes the mark on.
  ASSERT_TRUE(e.Remove());
  EXPECT_EQ(e.Objects().GetDefaultCameraIndex(), first);
  // The view angle and roll change only the scene camera; the button sees it.
  e.Objects().SetCurrent(first);
  // Brings the scene camera to the saved placement, so there is no difference left to save and the
  // button is off.
  e.UseDefaultCamera();
  EXPECT_FALSE(e.CameraButtonEnabled());
  e.ApplyCamera(60, -45, false);
  EXPECT_EQ(e.Scene().GetCamera().angle, 60);
  EXPECT_EQ(e.Current()->GetPlacement().angle, 90);
  EXPECT_TRUE(e.CameraButtonEnabled());
  // Writes the scene camera's 60 and -45 into the current camera object, which makes both equal
  // again.
  e.UpdateSavedCamera();
  EXPECT_FALSE(e.CameraButtonEnabled());
  p = e.Params();
  EXPECT_EQ(p.cameraAngle, 60);
  EXPECT_EQ(p.cameraRoll, -45);
  // Storing leaves a current camera for object 0.
  CObjects3DList stored;
  CScene3D scene;
  e.Store(stored, scene);
  EXPECT_EQ(stored.GetActiveIndex(), 0);
}

TEST(CObject3DEditor, OverlaySamplesThePageAndWhiteOutsideIt) {
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  doc.NewCanvas(100, 80, kLayer32);
  doc.GetLayer(0)->GetTile32().FillAll(0xFFFF0000);
  CImage32 overlay;
  // 640 x 480 fitted into 800 x 400: 533 x 400.
  CObject3DEditor::BuildOverlay(doc, NRECT(0, 0, 640, 480), 800, 400, overlay);
  EXPECT_EQ(overlay.Width(), 533);
  EXPECT_EQ(overlay.Height(), 400);
  // The rect hangs over the right and bottom edge of the page by half.
  CObject3DEditor::BuildOverlay(doc, NRECT(50, 40, 100, 80), 100, 80, overlay);
  ASSERT_EQ(overlay.Width(), 100);
  const uint32_t* px = overlay.Pixels();
  EXPECT_EQ(px[0], 0xFFFF0000u);
  EXPECT_EQ(px[49 + 39 * 100], 0xFFFF0000u);
  EXPECT_EQ(px[50], 0xFFFFFFFFu);
  EXPECT_EQ(px[40 * 100], 0xFFFFFFFFu);
  EXPECT_EQ(px[99 + 79 * 100], 0xFFFFFFFFu);
}

}  // namespace
}  // namespace gesk

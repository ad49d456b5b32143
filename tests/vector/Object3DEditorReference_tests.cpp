// A plain second reading of the 3D editor's rules, run against
// CObject3DEditor on seeded random scenes: the menus' enabling, the names
// and counters of new objects, what each page shows, how typed values apply,
// the up-down steps, the plane templates, model import sizing, the default
// camera mark, the status line, the cursor and the page picture under the
// view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/NumberParse.h"
#include "base/TextHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "tests/support/ReferenceRandom.h"
#include "vector/Object3DEditor.h"

namespace gesk {
namespace {

using refrandom::Cases;
using refrandom::Rng;

constexpr double kPi = 3.14159265358979323846;

// The stage is a plane by type and differs from an added plane by its flag alone, so a test for
// kPlane lets it through too.
bool IsStage(const CObject3D& o) { return o.type == CObject3D::kPlane && o.plane.stage != 0; }

int CameraCount(const CObjects3DList& list) {
  int n = 0;
  for (int i = 0; i < list.GetObject3DCount(); ++i)
    if (list.GetObject3DAt(i)->type == CObject3D::kCamera) ++n;
  return n;
}

int DefaultCount(const CObjects3DList& list) {
  int n = 0;
  for (int i = 0; i < list.GetObject3DCount(); ++i) {
    const CObject3D* o = list.GetObject3DAt(i);
    if (o->type == CObject3D::kCamera && o->camera.defaultCamera) ++n;
  }
  return n;
}

// Takes the vertices through the object's own matrix, so the result is a height in the scene.
// Without vertices it returns 1e300, so a caller has to know that the object has some.
double LowestY(const CObject3D& o) {
  const CMatrix3D m = o.GetMatrix();
  double low = 1e300;
  for (int32_t i = 0; i < o.GetVertexCount(); ++i)
    low = std::min(low, m.TransformPoint(o.GetVertices()[i].pos).y);
  return low;
}

// The object menu as the rules give it.
CObject3DEditor::TObjectMenu ReferenceObjectMenu(const CObjects3DList& list) {
  // With no current object the two add items are the only ones set here. A camera can be removed
  // and its convert item is on, although none of the three conversions accepts it.
  CObject3DEditor::TObjectMenu m;
  const bool room = list.GetObject3DCount() < CObjects3DList::kMaxObjects;
  m.add = m.addFile = room;
  const CObject3D* o = list.GetCurrent();
  if (!o) return m;
  const bool stage = IsStage(*o), camera = o->type == CObject3D::kCamera;
  m.convert = m.remove = !stage;
  m.ground = !stage && !camera;
  m.duplicate = room && !stage && !camera;
  m.billboard = !stage && !camera;
  m.billboardChecked = o->billboard != 0;
  // The stage, being a plane, gets toBox and toRoof here as well; ExpectMenu leaves these out when
  // convert is off.
  m.toBox = o->type == CObject3D::kPlane || o->type == CObject3D::kRoof;
  m.toPlane = o->type == CObject3D::kBox || o->type == CObject3D::kRoof;
  m.toRoof = o->type == CObject3D::kBox || o->type == CObject3D::kPlane;
  m.meshOnly = o->type == CObject3D::kMesh;
  return m;
}

void ExpectMenu(const CObject3DEditor& ed, const std::string& where) {
  SCOPED_TRACE(where);
  const auto want = ReferenceObjectMenu(ed.Objects());
  const auto got = ed.ObjectMenu();
  EXPECT_EQ(got.add, want.add);
  EXPECT_EQ(got.addFile, want.addFile);
  EXPECT_EQ(got.convert, want.convert);
  EXPECT_EQ(got.remove, want.remove);
  EXPECT_EQ(got.ground, want.ground);
  EXPECT_EQ(got.duplicate, want.duplicate);
  EXPECT_EQ(got.billboard, want.billboard);
  if (want.billboard) {
    EXPECT_EQ(got.billboardChecked, want.billboardChecked);
  }
  // The convert items matter only while their submenu opens.
  if (want.convert) {
    EXPECT_EQ(got.toBox, want.toBox);
    EXPECT_EQ(got.toPlane, want.toPlane);
    EXPECT_EQ(got.toRoof, want.toRoof);
    EXPECT_EQ(got.meshOnly, want.meshOnly);
  }
  EXPECT_EQ(got.properties, ed.Current() != nullptr);
  const auto cam = ed.CameraMenu();
  EXPECT_EQ(cam.useDefault, DefaultCount(ed.Objects()) > 0);
  EXPECT_EQ(cam.save, ed.Objects().GetObject3DCount() < CObjects3DList::kMaxObjects);
}

std::string Cell(double side, int32_t count) { return RealToFixedString(side / count, 2) + " cm"; }

// What the page of the current object shows.
void ExpectParams(const CObject3DEditor& ed, const std::string& where) {
  SCOPED_TRACE(where);
  const CObject3D* o = ed.Current();
  const auto p = ed.Params();
  if (!o) {
    EXPECT_EQ(p.page, -1);
    return;
  }
  const auto f2 = [](double v) { return RealToFixedString(v, 2); };
  switch (o->type) {
    case CObject3D::kCamera: {
      EXPECT_EQ(p.page, CObject3DEditor::kPageCamera);
      const bool def = o->camera.defaultCamera != 0;
      EXPECT_EQ(p.defaultCamera, def);
      // The choice is locked on the default camera itself and on a lone camera: the mark moves by
      // choosing another camera and cannot be taken away.
      EXPECT_EQ(p.defaultEnabled, CameraCount(ed.Objects()) > 1 && !def);
      // The cast cuts the fraction before the clamp, so 129.9 shows 129. The roll below is turned
      // into degrees and rounded, so 29.6 degrees shows 30.
      EXPECT_EQ(p.cameraAngle, std::clamp(int32_t(o->camera.angle), 30, 130));
      EXPECT_EQ(p.cameraRoll,
                std::clamp(int32_t(std::round(o->camera.rz * 180.0 / kPi)), -180, 180));
      break;
    }
    case CObject3D::kBox:
    case CObject3D::kRoof:
    case CObject3D::kStairway: {
      double x, y, z;
      if (o->type == CObject3D::kBox) {
        EXPECT_EQ(p.page, CObject3DEditor::kPageBox);
        x = o->box.x, y = o->box.y, z = o->box.z;
      } else if (o->type == CObject3D::kRoof) {
        EXPECT_EQ(p.page, CObject3DEditor::kPageRoof);
        x = o->roof.x, y = o->roof.y, z = o->roof.z;
        // Whole percent, the fraction dropped; a ridge the bar set (k * 0.01)
        // reads back as k.
        EXPECT_EQ(p.roofCenter, int32_t(std::floor(o->roof.m * 100.0 + 1e-7)));
      } else {
        EXPECT_EQ(p.page, CObject3DEditor::kPageStairway);
        x = o->stairway.x, y = o->stairway.y, z = o->stairway.z;
        EXPECT_EQ(p.steps, o->stairway.n);
      }
      EXPECT_EQ(p.x, f2(x));
      EXPECT_EQ(p.y, f2(y));
      EXPECT_EQ(p.z, f2(z));
      // With three equal sides there is no longer side to divide, so the long count is shown as 1
      // and locked, whatever divlong holds.
      const bool cube = x == y && y == z;
      EXPECT_EQ(p.longEnabled, !cube);
      EXPECT_EQ(p.divLong, cube ? 1 : o->divlong);
      EXPECT_EQ(p.divShort, o->divshort);
      break;
    }
    case CObject3D::kPlane: {
      EXPECT_EQ(p.page, CObject3DEditor::kPagePlane);
      const double x = o->plane.x, z = o->plane.z;
      EXPECT_EQ(p.x, f2(x));
      EXPECT_EQ(p.z, f2(z));
      const bool square = x == z;
      EXPECT_EQ(p.longEnabled, !square);
      const int32_t divLong = square ? 1 : o->divlong;
      EXPECT_EQ(p.divLong, divLong);
      EXPECT_EQ(p.divShort, o->divshort);
      const double longSide = std::max(x, z), shortSide = std::min(x, z);
      // The long count belongs to the longer side, be it x or z. A plane of 273 by 364 with counts
      // 4 and 3 has cells of 91 cm both ways; a square shows no long cell at all.
      EXPECT_EQ(p.planeLong, square ? std::string() : Cell(longSide, divLong));
      EXPECT_EQ(p.planeShort, Cell(shortSide, o->divshort));
      break;
    }
    case CObject3D::kMesh:
      EXPECT_EQ(p.page, CObject3DEditor::kPageObj);
      EXPECT_EQ(p.x, RealToFixedString(o->mesh.sizeX, 1));
      EXPECT_EQ(p.y, RealToFixedString(o->mesh.sizeY, 1));
      EXPECT_EQ(p.z, RealToFixedString(o->mesh.sizeZ, 1));
      break;
    default:
      ADD_FAILURE() << "unexpected type " << o->type;
  }
}

// A small model with the given extents (any may be 0).
void MakeModel(Rng& rng, double ex, double ey, double ez, CVertices3D& v, CMesh3D& f) {
  v.Clear();
  f.Clear();
  // The random offset moves the model away from the origin, so its size has to come from the
  // difference of its coordinates, not from their values.
  const double ox = rng.Real(-50, 50), oy = rng.Real(-50, 50), oz = rng.Real(-50, 50);
  // The bits of i choose the side on x, y and z: corner 5 (binary 101) lies at ox + ex, oy, oz +
  // ez. The quads below use this numbering, so 0 1 3 2 walks round one side where 0 1 2 3 would
  // cross it.
  for (int i = 0; i < 8; ++i)
    v.AddVertex(ox + ((i & 1) ? ex : 0), oy + ((i & 2) ? ey : 0), oz + ((i & 4) ? ez : 0));
  f.AddQuad(0, 1, 3, 2);
  f.AddQuad(4, 6, 7, 5);
  f.AddTriangle(0, 4, 5);
  f.AddTriangle(2, 3, 7);
}

TEST(Object3DEditorReference, RandomEditsKeepMenusNamesPagesAndTheDefaultCamera) {
  const int cases = Cases(60);
  for (int c = 0; c < cases; ++c) {
    Rng rng(uint32_t(1000 + c));
    CObject3DEditor ed;
    const int w = rng.Int(1, 900);
    const int h = rng.Int(1, 900);
    ed.placement = NRECT(0, 0, w, h);
    ed.NewScene();
    // The expected name counters. They go up with an add and do not come down on a removal, so
    // after Box1 is deleted the next box is Box2. The stage does not count: the first added plane
    // is Plane1.
    int counters[5] = {0, 0, 0, 0, 0};  // camera, box, plane, roof, stairway
    // Sixty steps add at most sixty objects, far below kMaxObjects, so the adds below may be
    // asserted to succeed.
    const int steps = rng.Int(20, 60);
    for (int s = 0; s < steps; ++s) {
      const std::string where = "case " + std::to_string(c) + " step " + std::to_string(s);
      CObjects3DList& list = ed.Objects();
      const int before = list.GetObject3DCount();
      // These are taken before the edit. An edit may delete the object or move the selection, so
      // what a check needs from the old one is copied out first, as with wasDefault, name and type
      // below.
      const CObject3D* cur = ed.Current();
      const bool stage = cur && IsStage(*cur);
      const int op = rng.Int(0, 13);
      switch (op) {
        case 0:
        case 1:
        case 2:
        case 3: {
          static const char* const kNames[] = {"Box", "Plane", "Roof", "Stairway"};
          static const int32_t kTypes[] = {CObject3D::kBox, CObject3D::kPlane, CObject3D::kRoof,
                                           CObject3D::kStairway};
          if (rng.Chance(0.3)) ed.newColor = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
          const bool ok = op == 0   ? ed.AddBox()
                          : op == 1 ? ed.AddPlane()
                          : op == 2 ? ed.AddRoof()
                                    : ed.AddStairway();
          ASSERT_TRUE(ok) << where;
          ++counters[op + 1];
          const CObject3D* o = ed.Current();
          ASSERT_NE(o, nullptr);
          EXPECT_EQ(list.GetObject3DCount(), before + 1) << where;
          // A new object goes to the end of the list and becomes current, so its index is the old
          // count.
          EXPECT_EQ(list.GetActiveIndex(), before) << where;
          EXPECT_EQ(o->type, kTypes[op]) << where;
          EXPECT_EQ(o->name, kNames[op] + std::to_string(counters[op + 1])) << where;
          EXPECT_EQ(o->color, ed.newColor) << where;
          EXPECT_NEAR(LowestY(*o), 0.0, 1e-9) << where;
          const bool sizes[] = {
              o->box.x == 100 && o->box.y == 100 && o->box.z == 100,
              o->plane.x == 200 && o->plane.z == 200 && o->plane.divX == 1 && o->plane.divZ == 1 &&
                  !o->plane.stage,
              o->roof.x == 100 && o->roof.y == 20 && o->roof.z == 30 && o->roof.m == 0.5,
              o->stairway.x == 100 && o->stairway.y == 20 && o->stairway.z == 20 &&
                  o->stairway.n == 5};
          EXPECT_TRUE(sizes[op]) << where;
          break;
        }
        case 4: {  // save the camera
          const int camerasBefore = CameraCount(list);
          const int defBefore = list.GetDefaultCameraIndex();
          ASSERT_TRUE(ed.SaveCamera()) << where;
          ++counters[0];
          const CObject3D* o = ed.Current();
          EXPECT_EQ(o->type, CObject3D::kCamera);
          EXPECT_EQ(o->name, "Camera" + std::to_string(counters[0])) << where;
          // The first camera takes the default mark by itself; later ones leave it where it is.
          EXPECT_EQ(o->camera.defaultCamera != 0, camerasBefore == 0) << where;
          if (camerasBefore > 0) {
            EXPECT_EQ(list.GetDefaultCameraIndex(), defBefore) << where;
          }
          EXPECT_FALSE(ed.CameraButtonEnabled()) << where;
          break;
        }
        case 5: {  // delete
          const bool wasDefault =
              cur && cur->type == CObject3D::kCamera && cur->camera.defaultCamera;
          const bool ok = ed.Remove();
          EXPECT_EQ(ok, cur && !stage) << where;
          EXPECT_EQ(list.GetObject3DCount(), before - (ok ? 1 : 0)) << where;
          // If the default camera goes while others remain, the mark passes to the first camera in
          // list order, not to the object that becomes current.
          if (ok && wasDefault && CameraCount(list) > 0) {
            int first = -1;
            for (int i = 0; i < list.GetObject3DCount() && first < 0; ++i)
              if (list.GetObject3DAt(i)->type == CObject3D::kCamera) first = i;
            EXPECT_EQ(list.GetDefaultCameraIndex(), first) << where;
          }
          if (ok && ed.Current() && ed.Current()->type == CObject3D::kCamera) {
            EXPECT_FALSE(ed.CameraButtonEnabled()) << where;
          }
          break;
        }
        case 6: {  // duplicate keeps the name
          const std::string name = cur ? cur->name : "";
          const bool ok = ed.Duplicate();
          EXPECT_EQ(ok, cur && !stage && cur->type != CObject3D::kCamera) << where;
          if (ok) {
            EXPECT_EQ(ed.Current()->name, name);
            EXPECT_EQ(list.GetObject3DCount(), before + 1);
          }
          break;
        }
        case 7:  // pick another object
          list.SetCurrent(rng.Int(0, before - 1));
          break;
        case 8: {  // ground after a lift
          if (cur && !stage && cur->type != CObject3D::kCamera && cur->GetVertexCount() > 0) {
            // The lift goes either way, so the object has to come down from above the floor or up
            // from below it.
            const double lift = rng.Real(-100, 100);
            ed.Current()->MoveY(lift);
            ASSERT_TRUE(ed.Ground());
            EXPECT_NEAR(LowestY(*ed.Current()), 0.0, 1e-9) << where;
          } else {
            EXPECT_FALSE(ed.Ground()) << where;
          }
          break;
        }
        case 9: {  // conversions
          if (!cur) break;
          const int32_t type = cur->type;
          const int k = rng.Int(0, 2);
          const bool ok = k == 0   ? ed.ConvertToBox()
                          : k == 1 ? ed.ConvertToPlane()
                                   : ed.ConvertToRoof();
          // Converting to the type the object already has is refused, as is any conversion of a
          // stairway, mesh or camera.
          const bool allowed =
              !stage && (k == 0   ? type == CObject3D::kPlane || type == CObject3D::kRoof
                         : k == 1 ? type == CObject3D::kBox || type == CObject3D::kRoof
                                  : type == CObject3D::kBox || type == CObject3D::kPlane);
          EXPECT_EQ(ok, allowed) << where;
          break;
        }
        case 10: {  // make the saved camera differ, then store it
          if (!cur || cur->type != CObject3D::kCamera) break;
          // At least 1 is added to the distance, so the view differs from the saved camera even if
          // the drawn roll changes nothing.
          ed.Scene().GetCamera().distance += rng.Real(1, 50);
          ed.Scene().GetCamera().rz = rng.Real(-kPi, kPi);
          EXPECT_TRUE(ed.CameraButtonEnabled()) << where;
          EXPECT_TRUE(ed.UpdateSavedCamera());
          EXPECT_FALSE(ed.CameraButtonEnabled()) << where;
          break;
        }
        case 11: {  // the default mark can move here, never be cleared
          if (!cur || cur->type != CObject3D::kCamera) break;
          const int idx = list.GetActiveIndex();
          const bool set = rng.Chance(0.5);
          const bool wasDefault = cur->camera.defaultCamera != 0;
          const int defBefore = list.GetDefaultCameraIndex();
          const int angle = rng.Int(30, 130);
          const int roll = rng.Int(-180, 180);
          // Passing false on the default camera does not clear its mark, and passing false on
          // another leaves the mark where it was. So the mark moves in one case: true on a camera
          // that lacks it.
          ed.ApplyCamera(angle, roll, set);
          const int want = set || wasDefault ? idx : defBefore;
          EXPECT_EQ(list.GetDefaultCameraIndex(), want) << where;
          break;
        }
        case 12: {  // a model
          CVertices3D v;
          CMesh3D f;
          const double ex = rng.Real(0.5, 80), ey = rng.Real(0.5, 80), ez = rng.Real(0.5, 80);
          MakeModel(rng, ex, ey, ez, v, f);
          ed.newColor = 0xFF123456;
          ASSERT_TRUE(ed.AddModel(v, f, "m.obj"));
          const CObject3D* o = ed.Current();
          EXPECT_EQ(o->type, CObject3D::kMesh);
          // newColor was set just before to show that a mesh ignores it and gets its own colour.
          EXPECT_EQ(o->color, 0xFF40FF40u) << where;
          EXPECT_EQ(o->name, "m.obj");
          EXPECT_NEAR(o->mesh.sizeY, 30.0, 1e-9);
          // An imported model is scaled evenly to a height of 30: with ex 20 and ey 10 the factor
          // is 3 and sizeX is 60. The tolerance grows with the size, which can reach 4800 for 80
          // over 0.5.
          EXPECT_NEAR(o->mesh.sizeX, 30.0 * ex / ey, 1e-6 * (1 + 30.0 * ex / ey)) << where;
          EXPECT_NEAR(o->mesh.sizeZ, 30.0 * ez / ey, 1e-6 * (1 + 30.0 * ez / ey)) << where;
          EXPECT_NEAR(LowestY(*o), 0.0, 1e-6) << where;
          break;
        }
        case 13: {  // billboard
          const bool ok = ed.ToggleBillboard();
          EXPECT_EQ(ok, cur && !stage && cur->type != CObject3D::kCamera) << where;
          break;
        }
      }
      // Exactly one default camera while there are cameras; the stage stays.
      EXPECT_EQ(DefaultCount(list), CameraCount(list) > 0 ? 1 : 0) << where;
      EXPECT_GE(list.GetStageIndex(), 0) << where;
      ExpectMenu(ed, where);
      ExpectParams(ed, where);
    }
  }
}

// What a typed value gives: the rules read the edits in order and stop at
// the first that does not parse; a count stays in 1..1024.
struct TTyped {
  std::string text;
  bool ok = false;
  double value = 0.0;
};

TTyped RandomText(Rng& rng, bool integer) {
  TTyped t;
  switch (rng.Int(0, 9)) {
    // Three draws in ten return at once with ok false, so the page must stop at these texts
    // whatever the parse functions say. For the others ok and value come from parsing the text
    // itself, since a real is rounded to two decimals there.
    case 0:
      t.text = "";
      return t;
    case 1:
      t.text = "abc";
      return t;
    case 2:
      t.text = "12.";
      break;
    case 3:
      t.text = "1e3x";
      return t;
    default:
      if (integer)
        t.text = std::to_string(rng.Int(-5, 2000));
      else
        t.text = RealToFixedString(rng.Real(0.5, 900), 2);
  }
  double v = 0;
  if (integer) {
    int32_t i = 0;
    t.ok = TryParseInt32(t.text, i);
    // The counts drawn run from -5 to 2000 to pass both limits: -5 becomes 1 and 2000 becomes
    // 1024.
    v = std::clamp(i, 1, 1024);
  } else {
    t.ok = TryParseDouble(t.text, v);
  }
  t.value = v;
  return t;
}

TEST(Object3DEditorReference, PageEditsTakeValuesInOrderUntilOneFails) {
  const int cases = Cases(300);
  for (int c = 0; c < cases; ++c) {
    Rng rng(uint32_t(5000 + c));
    CObject3DEditor ed;
    ed.NewScene();
    const int kind = rng.Int(0, 3);  // box, plane, roof, stairway
    if (kind == 0) ed.AddBox();
    if (kind == 1) ed.AddPlane();
    if (kind == 2) ed.AddRoof();
    if (kind == 3) ed.AddStairway();
    CObject3D& o = *ed.Current();
    // Two different starting counts help to show an edit applied that should not have been
    // reached, or the two counts swapped.
    o.divlong = 7;
    o.divshort = 5;
    const std::string where = "case " + std::to_string(c);
    // The values and where each goes, in the order they are read.
    std::vector<TTyped> texts;
    // The lists run side by side: entry i is the text of an edit and its target, a real or a
    // count, with nullptr in the other list. The targets point into the current object, so they
    // show the values after the apply too.
    std::vector<double*> reals;
    std::vector<int32_t*> ints;
    const auto real = [&](double* target) {
      texts.push_back(RandomText(rng, false));
      reals.push_back(target);
      ints.push_back(nullptr);
    };
    const auto count = [&](int32_t* target) {
      texts.push_back(RandomText(rng, true));
      reals.push_back(nullptr);
      ints.push_back(target);
    };
    int32_t center = rng.Int(0, 100);
    switch (kind) {
      case 0:
        real(&o.box.x), real(&o.box.y), real(&o.box.z);
        break;
      case 1:
        real(&o.plane.x), real(&o.plane.z);
        break;
      case 2:
        real(&o.roof.x), real(&o.roof.y), real(&o.roof.z);
        break;
      case 3:
        real(&o.stairway.x), real(&o.stairway.y), real(&o.stairway.z);
        count(&o.stairway.n);
        break;
    }
    count(&o.divlong), count(&o.divshort);
    std::vector<double> wantReal;
    std::vector<int32_t> wantInt;
    // The wanted values start as the present ones, so whatever follows a failed edit is expected
    // unchanged.
    for (size_t i = 0; i < texts.size(); ++i) {
      wantReal.push_back(reals[i] ? *reals[i] : 0);
      wantInt.push_back(ints[i] ? *ints[i] : 0);
    }
    double wantM = o.roof.m;
    for (size_t i = 0; i < texts.size(); ++i) {
      // The ridge is set once the three sizes have parsed, before the long count is looked at: a
      // bad count still leaves the new ridge in place, a bad size does not.
      if (kind == 2 && i == 3) wantM = center * 0.01;  // the ridge comes before the counts
      if (!texts[i].ok) break;
      if (reals[i])
        wantReal[i] = texts[i].value;
      else
        wantInt[i] = int32_t(texts[i].value);
    }
    const auto& T = texts;
    switch (kind) {
      case 0:
        ed.ApplyBox(T[0].text, T[1].text, T[2].text, T[3].text, T[4].text);
        break;
      case 1:
        ed.ApplyPlane(T[0].text, T[1].text, T[2].text, T[3].text);
        break;
      case 2:
        ed.ApplyRoof(T[0].text, T[1].text, T[2].text, center, T[3].text, T[4].text);
        break;
      case 3:
        ed.ApplyStairway(T[0].text, T[1].text, T[2].text, T[3].text, T[4].text, T[5].text);
        break;
    }
    std::string typed;
    for (const auto& t : texts) typed += "'" + t.text + "' ";
    SCOPED_TRACE(where + ": " + typed);
    const CObject3D& after = *ed.Current();
    for (size_t i = 0; i < texts.size(); ++i) {
      if (reals[i]) {
        EXPECT_EQ(*reals[i], wantReal[i]) << "value " << i;
      }
      // A cube's long count may be forced to 1 by the page.
      if (ints[i] && !(ints[i] == &o.divlong && after.divlong == 1)) {
        EXPECT_EQ(*ints[i], wantInt[i]) << "value " << i;
      }
    }
    if (kind == 2) {
      EXPECT_EQ(after.roof.m, wantM);
    }
    ExpectParams(ed, where);
  }
}

// At 1024 objects nothing more is added, and the menus say so.
TEST(Object3DEditorReference, AFullListTakesNoMore) {
  Rng rng(99);
  CObject3DEditor ed;
  ed.NewScene();
  ed.AddBox();
  ed.SaveCamera();
  while (ed.Objects().GetObject3DCount() < CObjects3DList::kMaxObjects) {
    const int k = rng.Int(0, 4);
    ASSERT_TRUE(k == 0   ? ed.AddBox()
                : k == 1 ? ed.AddPlane()
                : k == 2 ? ed.AddRoof()
                : k == 3 ? ed.AddStairway()
                         : ed.SaveCamera());
  }
  // A refused add must not use up a number, or the next name would skip one.
  const int32_t counters[5] = {ed.Objects().counters[0], ed.Objects().counters[1],
                               ed.Objects().counters[2], ed.Objects().counters[3],
                               ed.Objects().counters[4]};
  // The stage is at 0, so 1 is the box and 2 the camera added first; 1023 is the last place of a
  // full list. The menus are thus checked on different kinds of current object.
  for (int32_t i : {1, 2, 700, 1023}) {
    ed.Objects().SetCurrent(i);
    ExpectMenu(ed, "full, object " + std::to_string(i));
    EXPECT_FALSE(ed.AddBox());
    EXPECT_FALSE(ed.AddPlane());
    EXPECT_FALSE(ed.AddRoof());
    EXPECT_FALSE(ed.AddStairway());
    EXPECT_FALSE(ed.SaveCamera());
    EXPECT_FALSE(ed.Duplicate());
    CVertices3D v;
    CMesh3D f;
    MakeModel(rng, 1, 2, 3, v, f);
    EXPECT_FALSE(ed.AddModel(v, f, "m.obj"));
    EXPECT_EQ(ed.Objects().GetObject3DCount(), CObjects3DList::kMaxObjects);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(ed.Objects().counters[k], counters[k]) << k;
  }
}

// The camera commands: the reset camera (yaw 0, pitch -30 degrees, roll 0,
// view angle 90, distance 600) at the origin or at the current object, and
// the default camera taken back; the stored list never keeps a camera current.
TEST(Object3DEditorReference, CameraCommandsAndStore) {
  Rng rng(5);
  for (int c = 0; c < Cases(20); ++c) {
    CObject3DEditor ed;
    ed.NewScene();
    TCamera3D& cam = ed.Scene().GetCamera();
    const auto scramble = [&] {
      cam.ry = rng.Real(-3, 3), cam.rx = rng.Real(-1, 1), cam.rz = rng.Real(-3, 3);
      cam.angle = rng.Int(30, 130), cam.distance = rng.Real(10, 3000);
      // Drawn one by one, since the order in which function arguments are evaluated is not fixed
      // and the same seed could otherwise give different points.
      const double x = rng.Real(-500, 500);
      const double y = rng.Real(-500, 500);
      const double z = rng.Real(-500, 500);
      cam.target = CVector3D(x, y, z);
      // The eye is worked out from the other fields, so this has to come after they are set.
      cam.UpdateEye();
    };
    const auto expectReset = [&](const CVector3D& target) {
      EXPECT_EQ(cam.ry, 0.0);
      EXPECT_NEAR(cam.rx, -30.0 * kPi / 180.0, 1e-12);
      EXPECT_EQ(cam.rz, 0.0);
      EXPECT_EQ(cam.angle, 90.0);
      EXPECT_EQ(cam.distance, 600.0);
      EXPECT_EQ(cam.target, target);
      // The expected eye is recomputed on a copy from the fields just checked; an eye left over
      // from the scramble would differ.
      TCamera3D want = cam;
      want.UpdateEye();
      EXPECT_EQ(cam.eye, want.eye);
    };
    scramble();
    ed.InitCamera();
    expectReset(CVector3D());
    ed.AddBox();
    const double x = rng.Real(-99, 99);
    const double y = rng.Real(-99, 99);
    const double z = rng.Real(-99, 99);
    ed.Current()->position = CVector3D(x, y, z);
    const CVector3D at = ed.Current()->position;
    scramble();
    ASSERT_TRUE(ed.LookAtCurrent());
    expectReset(at);

    EXPECT_FALSE(ed.UseDefaultCamera());
    scramble();
    const TCamera3D saved = cam;
    ed.SaveCamera();
    // The view is scrambled before the second save, so the two saved cameras differ and the test
    // can tell which one comes back.
    scramble();
    ed.SaveCamera();
    scramble();
    ASSERT_TRUE(ed.UseDefaultCamera());  // the first saved one
    EXPECT_EQ(cam.target, saved.target);
    EXPECT_EQ(cam.distance, saved.distance);
    EXPECT_EQ(cam.ry, saved.ry);
    EXPECT_EQ(cam.rx, saved.rx);
    EXPECT_EQ(cam.rz, saved.rz);
    EXPECT_EQ(cam.angle, saved.angle);
    EXPECT_EQ(cam.eye, saved.eye);

    CObjects3DList stored;
    CScene3D scene;
    ASSERT_EQ(ed.Current()->type, CObject3D::kCamera);
    ed.Store(stored, scene);
    // The list holds the stage, the box and two cameras, with the second camera current at 3. The
    // stored copy has the stage at 0 selected instead.
    EXPECT_EQ(stored.GetActiveIndex(), 0);
    EXPECT_EQ(stored.GetObject3DCount(), ed.Objects().GetObject3DCount());
    EXPECT_EQ(scene.GetCamera().eye, cam.eye);
    EXPECT_EQ(ed.Objects().GetActiveIndex(), 3);  // the editor's own list is left as it was
  }
}

// Every position of the ridge bar survives a round through the page: the
// page shows it, and applying the page again keeps the ridge.
TEST(Object3DEditorReference, TheRidgeBarReadsBackEveryPosition) {
  CObject3DEditor ed;
  ed.NewScene();
  ed.AddRoof();
  for (int32_t k = 0; k <= 100; ++k) {
    ASSERT_TRUE(ed.ApplyRoof("100", "20", "30", k, "1", "1"));
    const int32_t shown = ed.Params().roofCenter;
    EXPECT_EQ(shown, k);
    // Applied with the value just shown, the ridge must stay exactly k * 0.01; losing a percent in
    // a round would make it creep down at repeated edits.
    ed.ApplyRoof("100", "20", "30", shown, "1", "1");
    EXPECT_EQ(ed.Current()->roof.m, k * 0.01) << k;
  }
  ed.Current()->roof.m = 0.295;
  EXPECT_EQ(ed.Params().roofCenter, 29);
}

TEST(Object3DEditorReference, StepsTypedPointsAndTemplates) {
  Rng rng(77);
  for (int c = 0; c < Cases(500); ++c) {
    const int32_t v = rng.Int(-3000, 3000);
    const int32_t d = rng.Chance(0.5) ? 1 : -1;
    // The step is added before the limits apply: 2000 and -1 give 1024, and -5 and 1 give 1.
    EXPECT_EQ(CObject3DEditor::StepCount(std::to_string(v), d), std::clamp(v + d, 1, 1024)) << v;
  }
  EXPECT_EQ(CObject3DEditor::StepCount("1024", 1), 1024);
  EXPECT_EQ(CObject3DEditor::StepCount("1", -1), 1);
  // Only the full stop and the keypad's decimal point hold the apply back.
  for (int32_t key = 0; key < 256; ++key)
    EXPECT_EQ(CObject3DEditor::AppliesOnKeyUp(key), key != 190 && key != 110) << key;

  struct {
    double x, z;
    int32_t a, b;
  } const kTemplates[] = {
      {273, 273, 3, 3}, {364, 273, 4, 3}, {364, 364, 4, 4}, {400, 400, 4, 4}, {1600, 1600, 16, 16}};
  for (int32_t i = 0; i < 5; ++i) {
    CObject3DEditor ed;
    ed.NewScene();
    ed.AddPlane();
    ed.Current()->divlong = 9;
    ASSERT_TRUE(ed.ApplyPlaneTemplate(i));
    const CObject3D& o = *ed.Current();
    EXPECT_EQ(o.plane.x, kTemplates[i].x);
    EXPECT_EQ(o.plane.z, kTemplates[i].z);
    // The stored long count is 3, 4 or 16 on the square planes too, although the page shows 1 for
    // a square.
    EXPECT_EQ(o.divlong, kTemplates[i].a);
    EXPECT_EQ(o.divshort, kTemplates[i].b);
    EXPECT_EQ(o.plane.divX, 1);
    EXPECT_EQ(o.plane.divZ, 1);
    ExpectParams(ed, "template " + std::to_string(i));
    // Not on a box.
    ed.AddBox();
    EXPECT_FALSE(ed.ApplyPlaneTemplate(i));
  }
}

TEST(Object3DEditorReference, StatusLineAndCursor) {
  Rng rng(31);
  CObject3DEditor ed;
  EXPECT_EQ(ed.StatusText(true, 0, 0), "");  // no current object
  ed.NewScene();
  for (int c = 0; c < Cases(300); ++c) {
    const int pick = rng.Int(0, 2);
    if (pick == 1) ed.AddBox();
    if (pick == 2) ed.SaveCamera();
    if (pick == 0) ed.Objects().SetCurrent(ed.Objects().GetStageIndex());
    CObject3D& o = *ed.Current();
    if (o.IsPickable()) {
      o.ry = rng.Real(-kPi, kPi), o.rx = rng.Real(-kPi, kPi), o.rz = rng.Real(-kPi, kPi);
    }
    TCamera3D& cam = ed.Scene().GetCamera();
    cam.distance = rng.Real(1, 3000);
    cam.ry = rng.Real(-7, 7);
    const bool alt = rng.Chance(0.3);
    const int32_t hover = rng.Int(0, 2), mode = rng.Int(0, 2);
    // The cast cuts toward zero, so -0.5 radians, about -28.6 degrees, reads -28.
    const auto deg = [](double r) { return std::to_string(int32_t(r * 180.0 / kPi)); };
    // Stays empty for hover 0 while a mode is on and alt is not held; the other combinations fill
    // it.
    std::string want;
    if (alt || (hover == 0 && mode == 0))
      want = "Distance: " + std::to_string(int32_t(cam.distance)) + "[cm] / Rot: " + deg(cam.ry) +
             "[deg]";
    else if (hover == 1)
      want = "回転: " + deg(o.ry) + " [deg] / 前後傾き: " + deg(o.rx) +
             " [deg] / 左右傾き: " + deg(o.rz) + " [deg] (右クリックでリセット)";
    else if (hover == 2)
      want = o.IsStage() ? "ステージは移動・回転させられません" : "移動・回転させられません";
    EXPECT_EQ(ed.StatusText(alt, hover, mode), want) << alt << hover << mode;

    // Being outside the view comes before alt, and alt before the mode. A pickable object gets the
    // move cursor in mode 1 and the plain one in mode 2; one that cannot be picked gets the no
    // cursor in both.
    int32_t cursor = CObject3DEditor::kCursorDefault;
    const bool over = rng.Chance(0.8);
    if (!over)
      cursor = CObject3DEditor::kCursorDefault;
    else if (alt)
      cursor = CObject3DEditor::kCursorHand;
    else if (mode != 0 && o.IsPickable())
      cursor = mode == 1 ? CObject3DEditor::kCursorSizeAll : CObject3DEditor::kCursorDefault;
    else if (mode != 0)
      cursor = CObject3DEditor::kCursorNo;
    EXPECT_EQ(ed.CursorFor(over, alt, mode), cursor) << over << alt << mode << o.type;
  }
}

TEST(Object3DEditorReference, OverlaySamplesEachPixelAtItsCanvasPoint) {
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  ASSERT_TRUE(doc.NewCanvas(61, 47, kLayer32));
  Rng rng(4242);
  for (int y = 0; y < 47; ++y)
    for (int x = 0; x < 61; ++x)
      doc.GetLayer(0)->GetTile32().SetPixel(x, y, 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
  for (int c = 0; c < Cases(40); ++c) {
    // The placement may reach beyond the 61 by 47 canvas on any side. There too the expected
    // colour comes from PickColorAt, so the overlay must agree with it outside as well.
    const int placeX = rng.Int(-80, 80);
    const int placeY = rng.Int(-80, 80);
    const int placeW = rng.Int(1, 300);
    const int placeH = rng.Int(1, 300);
    const NRECT place(placeX, placeY, placeW, placeH);
    const int32_t w = rng.Int(1, 200), h = rng.Int(1, 200);
    CImage32 overlay;
    CObject3DEditor::BuildOverlay(doc, place, w, h, overlay);
    // The view's fit: the placement's aspect, the free side cut to whole pixels.
    const double g = double(place.width) / place.height, r = double(w) / h;
    int32_t ow, oh;
    if (r > g)
      ow = int32_t(h * g), oh = h;
    else
      ow = w, oh = int32_t(w / g);
    SCOPED_TRACE(std::to_string(c));
    // A narrow placement can cut a side to 0: 1 by 300 in a view of 1 by 200 gives a width of 200
    // / 300, which is cut to 0 and becomes 1.
    ASSERT_EQ(overlay.Width(), std::max(ow, 1));
    ASSERT_EQ(overlay.Height(), std::max(oh, 1));
    for (int32_t j = 0; j < overlay.Height(); ++j)
      for (int32_t i = 0; i < overlay.Width(); ++i) {
        // Integer division picks the canvas pixel at or left of the exact point: with a placement
        // at 0, 300 wide, and an overlay of 200, column 199 gives 199 * 300 / 200 = 298.
        const int64_t cx = place.x + int64_t(i) * place.width / overlay.Width();
        const int64_t cy = place.y + int64_t(place.height) * j / overlay.Height();
        ASSERT_EQ(overlay.Pixels()[size_t(j) * overlay.Width() + i],
                  doc.PickColorAt(int32_t(cx), int32_t(cy)))
            << i << "," << j;
      }
  }
  // The worked case: 640 x 480 in 800 x 400 draws 533 x 400.
  CImage32 overlay;
  // The view is 2 to 1 and the placement 4 to 3, so the height stays 400 and the width is 400 *
  // 640 / 480 = 533.3, cut to 533.
  CObject3DEditor::BuildOverlay(doc, NRECT(0, 0, 640, 480), 800, 400, overlay);
  EXPECT_EQ(overlay.Width(), 533);
  EXPECT_EQ(overlay.Height(), 400);
}

}  // namespace
}  // namespace gesk

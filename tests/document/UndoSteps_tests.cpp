/*
 * Checks that the undo history brings a document back exactly, and forward again. A fixture builds
 * a canvas with raster layers, vector layers and a selection; a test records a step with a Push
 * call, makes the matching change itself, then runs UndoRedo, where 0 undoes and 1 redoes. StateOf
 * turns the document into a string, so whole states are compared and not single values. The
 * history does not make the change when a step is recorded, so an edit must do both, and the order
 * of the two matters: most steps take the old content and come before the change.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document/MangaUndo.h"
#include "document/UndoSteps.h"
#include "document/UndoView.h"
#include "image/TileBlit.h"
#include "support/DocumentFixture.h"
#include "support/DocumentState.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;
using testing_doc::StateOf;

// Notes what undo and redo asked of the view.
class CFakeView : public CUndoView {
 public:
  void UpdateVectorLayers(int32_t index) override { vectorLayers.push_back(index); }
  void Redraw() override { ++redraws; }
  void Render(int32_t x, int32_t y, int32_t w, int32_t h) override {
    rendered.emplace_back(x, y, w, h);
  }
  void CenterCanvas() override { ++centred; }
  // Begin counts up and End counts down, so a balanced undo or redo leaves 0. A missing End would
  // stay visible as a positive number.
  void BeginProgress() override { ++progress; }
  void EndProgress() override { --progress; }

  std::vector<int32_t> vectorLayers;
  std::vector<NRECT> rendered;
  int redraws = 0, centred = 0, progress = 0;
};

// Appends the object at the end of the layer's list. The name uses the count after the insertion,
// so the first object of a layer is "obj1".
CMangaVector* AddObject(CMangaEngine& e, CMangaLayer* layer, int kind, NRECT rect) {
  CMangaVector* o = e.InsertVectorObject(layer, layer->GetVectorList().GetCount());
  o->GetProp().kind = kind;
  o->GetProp().name = "obj" + std::to_string(layer->GetVectorList().GetCount());
  o->GetRect() = rect;
  // Path kinds also need points, since the rectangle alone gives them no shape. NRECT(50, 60, 0,
  // 0) leads to the points (50, 60) and (60.5, 63.25).
  if (TMangaVectorProp::IsPathKind(kind))
    o->GetPoints() = {{double(rect.x), double(rect.y)}, {rect.x + 10.5, rect.y + 3.25}};
  return o;
}

// Layers: 0 and 1 32-bit, 2 and 3 8-bit (3 inked red), 4 1-bit, 5 vector
// with three objects, 6 vector with one; a rectangle selected; layer 0
// current.
struct Fixture {
  Doc d;
  // Binds to the engine inside d, so d must stay declared above it: members are set up in the
  // order of declaration.
  CMangaEngine& e = d.engine;
  CMangaUndo undo;
  CFakeView view;

  Fixture() {
    // With tiles of 128 pixels this canvas is 3 tiles wide and 2 high, and the last column and row
    // are partly outside it. The shapes below cross tile borders on purpose of the steps that save
    // whole tiles.
    e.NewCanvas(300, 200, kLayer32);
    FillRect(e.GetLayer(0)->GetTile32(), 20, 20, 200, 100, 0xFF3366CC);
    // A half-transparent pixel outside the filled area but inside the rectangle (130, 10, 20, 20)
    // that the first brush case paints over. That case thus has to restore filled, empty and
    // translucent pixels together.
    e.GetLayer(0)->GetTile32().SetPixel(140, 15, 0x80FFFFFF);
    FillRect(InsertLayer(e, kLayer32)->GetTile32(), 100, 50, 150, 120, 0xC0102030);
    FillRect(InsertLayer(e, kLayer8)->GetTile8(), 0, 0, 130, 90, 90);
    CMangaLayer* l3 = InsertLayer(e, kLayer8);
    FillRect(l3->GetTile8(), 60, 60, 100, 100, 200);
    l3->SetColor(0xFFFF0000);
    FillRectValue(InsertLayer(e, kLayer1)->GetTile1(), 10, 150, 280, 30, 1);
    CMangaLayer* v5 = InsertLayer(e, kLayerVector);
    AddObject(e, v5, 1, NRECT(5, 5, 40, 30));
    AddObject(e, v5, 2, NRECT(50, 60, 0, 0));
    AddObject(e, v5, 20, NRECT(70, 80, 0, 0));
    AddObject(e, InsertLayer(e, kLayerVector), 1, NRECT(200, 100, 20, 20));
    CMangaSelect& s = *e.GetSelection(0);
    FillRect(s.GetMask(), 30, 40, 100, 60, 255);
    s.SetShapeKind(CMangaSelect::kShapeRect);
    // Set last, after the insertions, so that the tests start from a known current layer. Edits
    // that work on the current layer, such as the conversion to gray, depend on it.
    e.SetCurrentLayer(0);
  }
  CMangaLayer& Layer(int i) { return *e.GetLayer(i); }
  CVectorList& Objects(int i) { return Layer(i).GetVectorList(); }
  // Returns the refresh flags that the step asked for, which the tests compare with the value
  // listed for its type.
  TRefreshFlags Undo() { return undo.UndoRedo(0, e, &view); }
  TRefreshFlags Redo() { return undo.UndoRedo(1, e, &view); }
};

struct TStepCase {
  const char* name;
  TRefreshFlags flags;
  std::function<void(Fixture&)> edit;  // records the step and makes the change
  // Passed to StateOf for the coordinates of points. The turn by 0.7 sets it to 9, because
  // rotating there and back in floating point need not give the very same doubles; the other cases
  // keep the default.
  int pointDecimals = -1;
};

const std::vector<TStepCase>& StepCases() {
  static const std::vector<TStepCase> cases = {
      {"0 rect 32", 0x11,
       [](Fixture& f) {
         // Must run before the fill, because it takes the old pixels from the layer's own tiles.
         // After the fill it would save the green paint as the state to return to.
         f.undo.PushRect32(f.Layer(0).GetTile32(), NRECT(130, 10, 20, 20), 0, "Brush (Layer1)");
         FillRect(f.Layer(0).GetTile32(), 130, 10, 20, 20, 0xFF00FF00);
         f.e.OnLayerRectChanged(&f.Layer(0), 130, 10, 20, 20);
       }},
      {"0 rect 32 recorded after painting", 0x11,
       [](Fixture& f) {
         FillRect(f.Layer(0).GetTile32(), 0, 0, 300, 5, 0x40FF0000);
         // The paint is already on the layer here, so the old pixels come from the engine's
         // before-edit image. The layer's own tiles would hand the new stroke to the history as
         // old content.
         f.undo.PushRect32(f.e.GetBeforeEditImage32(), NRECT(0, 0, 300, 5), 0, "Brush (Layer1)");
         f.e.OnLayerRectChanged(&f.Layer(0), 0, 0, 300, 5);
       }},
      {"1 rect 8", 0x11,
       [](Fixture& f) {
         f.undo.PushRect8(f.Layer(2).GetTile8(), NRECT(100, 80, 60, 60), 2, "Fill (Rect)");
         FillRect(f.Layer(2).GetTile8(), 100, 80, 60, 60, 0);
         f.e.OnLayerRectChanged(&f.Layer(2), 100, 80, 60, 60);
       }},
      {"2 rect 1", 0x11,
       [](Fixture& f) {
         f.undo.PushRect1(f.Layer(4).GetTile1(), NRECT(0, 0, 300, 200), 4, "Clear (Selected)");
         f.Layer(4).GetTile1().FreeAllTiles();
         f.e.OnLayerRectChanged(&f.Layer(4), 0, 0, 300, 200);
       }},
      {"3 selection", 0x100,
       [](Fixture& f) {
         CMangaSelect& s = *f.e.GetSelection(0);
         // Mask and shape kind are both read before the mask is emptied. The recorded rectangle is
         // the whole canvas, so it covers the old selection and the new one at (150, 20), which
         // lies outside the old.
         f.undo.PushSelectionRect(s.GetMask(), NRECT(0, 0, 300, 200), 0, s.GetShapeKind(),
                                  "Select (Rect)");
         s.GetMask().FreeAllTiles();
         FillRect(s.GetMask(), 150, 20, 40, 170, 255);
         f.e.OnSelectionReplaced(&s, 150, 20, 40, 170);
       }},
      {"4 layer", 0x8A0,
       [](Fixture& f) {
         f.undo.PushLayer(f.Layer(0), 0, "Layer (to 8bpp)");
         f.e.ConvertToGray(false, nullptr);
       }},
      {"5 layer add", 0x8A0,
       [](Fixture& f) {
         f.e.SetCurrentLayer(3);
         int32_t index;
         f.e.InsertLayer1(index)->GetTile1().SetPixel(3, 3, 1);
         // Recorded after the insertion, since the index is not known earlier. The step gets no
         // pixels, so the dot at (3, 3) can return on redo only if undo keeps the layer it takes
         // out.
         f.undo.PushLayerAdd(index, "Layer Add (1bpp)");
       }},
      {"6 layer delete", 0x8A0,
       [](Fixture& f) {
         // The layer is handed over while it still exists; after DeleteLayer the index 3 would
         // name the layer that used to be above it.
         f.undo.PushLayerDelete(f.Layer(3), 3, "Layer (Delete)");
         f.e.DeleteLayer(3);
         f.e.SetCurrentLayer(2);
       }},
      {"7 layer move", 0x21,
       [](Fixture& f) {
         f.undo.PushLayerMove(1, 4, "Layer (Insert)");
         f.e.GetLayers().Move(1, 4);
       }},
      {"8 layer property", 0x8A0,
       [](Fixture& f) {
         f.undo.PushLayerProperty(2, f.Layer(2).GetProperties(), "Layer Property");
         TMangaLayerProp p = f.Layer(2).GetProperties();
         p.alpha = 99, p.name = "renamed", p.halftoneType = 2, p.halftoneLine = 30, p.mode = 1;
         f.Layer(2).AssignProperties(p);
         f.Layer(2).SetHalftoneFromProperties();
         f.Layer(2).RebuildHalftone();
       }},
      {"9 combine by colour", 0x820,
       [](Fixture& f) {
         f.e.SetCurrentLayer(3);
         // A failed ASSERT inside a lambda leaves the lambda and not the test, so the step is then
         // neither recorded nor carried out and the caller goes on.
         ASSERT_TRUE(f.e.CanMergeDownByColour());
         // Both layers are handed over: the merge removes the upper one and changes the pixels of
         // the lower one, so undo has to bring back the two of them.
         f.undo.PushLayerCombine(f.Layer(3), 3, f.Layer(2), 2, true, "Layer (Combine)");
         f.e.MergeDownByColour(3);
       }},
      {"10 move layer", 0x11,
       [](Fixture& f) {
         f.undo.PushMoveLayers(f.Layer(1), 1, 37, -20, "Move Layer");
         f.Layer(1).ShiftAndTrim(37, -20);
         f.e.OnLayerChanged(&f.Layer(1));
       }},
      {"11 move selected", 0x11,
       [](Fixture& f) {
         CMangaSelect& s = *f.e.GetSelection(0);
         // The rectangle must enclose source and target together. The source spans 30 to 130 by 40
         // to 100 and the target 40 to 140 by 50 to 110, which makes (30, 40, 110, 70).
         f.undo.PushMoveSelected(f.Layer(0), 0, s, NRECT(30, 40, 110, 70), "Move Selected");
         // Clearing comes before painting because the two areas overlap. In the other order the
         // clear would wipe most of the moved copy.
         FillRect(f.Layer(0).GetTile32(), 30, 40, 100, 60, 0);
         FillRect(f.Layer(0).GetTile32(), 40, 50, 100, 60, 0xFF3366CC);
         s.GetMask().FreeAllTiles();
         FillRect(s.GetMask(), 40, 50, 100, 60, 255);
         f.e.OnLayerRectChanged(&f.Layer(0), 30, 40, 110, 70);
       }},
      {"12 copy selected", 0x11,
       [](Fixture& f) {
         f.undo.PushCopySelected(f.Layer(4), 4, NRECT(0, 140, 300, 60), "Copy Selected");
         FillRectValue(f.Layer(4).GetTile1(), 0, 140, 300, 60, 0);
         f.e.OnLayerRectChanged(&f.Layer(4), 0, 140, 300, 60);
       }},
      {"13 move layers", 0x91,
       [](Fixture& f) {
         f.undo.PushMoveLayersData(f.e, {0, 2, 5}, 5, 7, "Move Layers");
         // Raster layers 0 and 2 shift their tiles, while vector layer 5 is moved object by
         // object. One step covers both sorts, so its undo must treat a layer by its type.
         for (int i : {0, 2}) f.Layer(i).ShiftAndTrim(5, 7);
         for (int k = 0; k < 3; ++k) f.Objects(5).GetItem(k)->Offset(5, 7);
         for (int i : {0, 2, 5}) f.e.OnLayerChangedEx(&f.Layer(i), i == 0);
       }},
      {"14 cut and paste objects", 0x8A0,
       [](Fixture& f) {
         f.undo.PushVectorCutPaste(f.Layer(5), f.Layer(6), 5, 6, "Cut/Paste Vector");
         // The copy is made before the deletion. Once object 1 is deleted, index 1 names the
         // object that followed it, and the wrong one would be pasted.
         f.Objects(6).InsertAt(0)->CopyFrom(*f.Objects(5).GetItem(1), &f.e);
         f.Objects(5).Delete(1);
       }},
      {"15 links", 0x800,
       [](Fixture& f) {
         f.undo.PushLayerLinks(f.e, "Link");
         f.e.ToggleLayerLink(3);
       }},
      {"16 object", 0x80A1,
       [](Fixture& f) {
         CMangaVector& o = *f.Objects(5).GetItem(1);
         // The whole object is recorded, since the edit changes its kind and also its points. The
         // property step further down gets no points and could not bring them back.
         f.undo.PushVectorObject(o, 5, 1, "Vector Convert");
         o.GetProp().kind = 20;
         o.GetPoints().push_back({1.0, 2.0});
       }},
      {"17 object add", 0x8080,
       [](Fixture& f) {
         AddObject(f.e, &f.Layer(5), 3, NRECT(1, 1, 9, 9));
         // The new object is appended at index 3, behind the three existing ones, and then moved
         // to 1. The step names the place where it ends up, so it is recorded after the move.
         f.Objects(5).Move(1, 3);
         f.undo.PushVectorAdd(5, 1, "Vector (Add)");
       }},
      {"18 object delete", 0x8080,
       [](Fixture& f) {
         f.undo.PushVectorDelete(*f.Objects(5).GetItem(0), 5, 0, "Vector (Delete)");
         f.Objects(5).Delete(0);
       }},
      {"19 object property", 0x80A1,
       [](Fixture& f) {
         CMangaVector& o = *f.Objects(5).GetItem(2);
         f.undo.PushVectorProperty(o.GetProp(), 5, 2, "Vector Property");
         o.GetProp().color = 0xFF00FF00;
         o.GetProp().name = "green";
       }},
      {"20 object reorder", 0x80A1,
       [](Fixture& f) {
         f.undo.PushVectorReorder(5, 0, 2, "Vector (Insert)");
         f.Objects(5).Move(0, 2);
       }},
      {"21 objects moved", 0x80A1,
       [](Fixture& f) {
         // The marks must be set before the push. It receives the layer but no list of objects, so
         // the marks are what tells it that 0 and 2 move and 1 stays.
         f.Layer(5).SetMarkedObjects({0, 2});
         f.undo.PushVectorMove(f.Layer(5), 5, 3.0, -2.0, "Move Vector");
         for (int k : {0, 2}) f.Objects(5).GetItem(k)->Offset(3, -2);
       }},
      {"22 objects turned", 0x80A1,
       [](Fixture& f) {
         f.Layer(5).SetMarkedObjects({1, 2});
         f.undo.PushRotateLayer(f.Layer(5), 5, 0.7, 60.0, 70.0, "Rotate Layer");
         // Angle and centre must equal those recorded. Undo turns the marked objects back from
         // these numbers, so a different centre here would leave them displaced.
         for (int k : {1, 2}) f.Objects(5).GetItem(k)->RotatePath(0.7, 60.0, 70.0);
       },
       9},
      {"23 rotate right", 0xA1,
       [](Fixture& f) {
         // A turn is recorded as a type and a direction with no pixels, because it loses nothing:
         // undo applies the inverse turn. The same holds for the four cases that follow.
         f.undo.PushTyped(kUndoCanvasTurn, kTurnRight, CanvasTurnLabel(kTurnRight));
         f.e.RotateCanvas(CanvasTurnCode(kTurnRight), nullptr);
       }},
      {"23 rotate left", 0xA1,
       [](Fixture& f) {
         f.undo.PushTyped(kUndoCanvasTurn, kTurnLeft, CanvasTurnLabel(kTurnLeft));
         f.e.RotateCanvas(CanvasTurnCode(kTurnLeft), nullptr);
       }},
      {"23 rotate 180", 0xA1,
       [](Fixture& f) {
         f.undo.PushTyped(kUndoCanvasTurn, kTurn180, CanvasTurnLabel(kTurn180));
         f.e.RotateCanvas(CanvasTurnCode(kTurn180), nullptr);
       }},
      {"23 mirror", 0xA1,
       [](Fixture& f) {
         f.undo.PushTyped(kUndoCanvasTurn, kTurnMirror, CanvasTurnLabel(kTurnMirror));
         f.e.RotateCanvas(CanvasTurnCode(kTurnMirror), nullptr);
       }},
      {"23 upside down", 0xA1,
       [](Fixture& f) {
         f.undo.PushTyped(kUndoCanvasTurn, kTurnUpsideDown, CanvasTurnLabel(kTurnUpsideDown));
         f.e.RotateCanvas(CanvasTurnCode(kTurnUpsideDown), nullptr);
       }},
      {"24 document", 0xAA0,
       [](Fixture& f) {
         // A resize changes the canvas size and affects the layers and the selection together, so
         // the step is given the whole engine and not a single layer.
         f.undo.PushDocument(f.e, "Resize");
         f.e.ResizeCanvas(200, 260, 4, nullptr);
       }},
      {"25 resolution", 0x200,
       [](Fixture& f) {
         // The first number is the resolution undo returns to, the second the one redo sets. The
         // case therefore relies on a new canvas starting at 600.
         f.undo.PushResolution(600, 350, "Resolution");
         f.e.SetDpi(350);
         f.e.RefreshHalftonesAndText();
       }},
  };
  return cases;
}

// Every step type, recorded before its change: undo gives back the document
// as it was, redo the document as the change left it, and both ask for the
// type's refresh; a second undo and redo do the same again.
TEST(UndoSteps, EveryStepTypeUndoesAndRedoesItsChange) {
  for (const TStepCase& c : StepCases()) {
    SCOPED_TRACE(c.name);
    // A new fixture per case keeps a single step in the history, so one undo reaches the start and
    // one redo the end.
    Fixture f;
    const std::string before = StateOf(f.e, c.pointDecimals);
    c.edit(f);
    const std::string after = StateOf(f.e, c.pointDecimals);
    // Without this check an edit that changes nothing would pass, because undo and redo would then
    // have nothing to get wrong.
    ASSERT_NE(before, after);
    // The second round catches a step that uses up its stored content, or that saves the wrong
    // content for the opposite direction while it is applied.
    for (int round = 0; round < 2; ++round) {
      EXPECT_EQ(f.Undo(), c.flags);
      EXPECT_EQ(StateOf(f.e, c.pointDecimals), before);
      EXPECT_EQ(f.Redo(), c.flags);
      EXPECT_EQ(StateOf(f.e, c.pointDecimals), after);
    }
    EXPECT_EQ(f.view.progress, 0);
  }
}

TEST(UndoSteps, ABrushStepRestoresOnlyTheTilesOfItsRect) {
  Fixture f;
  CImageTile32& tiles = f.Layer(1).GetTile32();
  f.e.SetCurrentLayer(1);
  f.undo.PushRect32(tiles, NRECT(130, 10, 20, 20), 1, "Brush (Layer2)");
  // Paints the top tile row across all three columns, far beyond the recorded rectangle. That
  // rectangle spans x 130 to 149 and so lies within tile (1, 0), which covers 128 to 255.
  FillRect(tiles, 0, 0, 300, 128, 0xFFFFFFFF);
  // Emptied so that the check below sees the area reported by the undo alone and not what was
  // gathered while the fixture was built.
  f.e.GetDirtyRect()->Clear();
  EXPECT_EQ(f.Undo(), 0x11u);
  // Tile (1, 0) is as it was, also outside the stroke's rect ...
  EXPECT_EQ(tiles.GetPixel(130, 10), 0u);
  // This pixel was painted but lies outside the recorded rectangle. It returns to 0 because the
  // step keeps the whole tile it touches.
  EXPECT_EQ(tiles.GetPixel(250, 10), 0u);
  EXPECT_EQ(tiles.GetPixel(130, 60), 0xC0102030u);
  // ... and its neighbours keep the paint.
  EXPECT_TRUE(tiles.GetTile(0, 0)->IsAll(0xFFFFFFFF));
  // The first pixel of tile (2, 0), just past the restored tile, which shows that the restore
  // stops at the border.
  EXPECT_EQ(tiles.GetPixel(256, 0), 0xFFFFFFFFu);
  EXPECT_EQ(tiles.GetPixel(299, 127), 0xFFFFFFFFu);
  // The dirty area is the full tile and not the 20 by 20 stroke, since pixels anywhere in the tile
  // may have changed. The view is asked to render the same area.
  EXPECT_EQ(*f.e.GetDirtyRect(), NRECT(128, 0, 128, 128));
  ASSERT_EQ(f.view.rendered.size(), 1u);
  EXPECT_EQ(f.view.rendered[0], NRECT(128, 0, 128, 128));
  EXPECT_EQ(f.undo.PeekRedo()->label, "Brush (Layer2)");
}

// Gives the object the kind through its own setter, with some content.
void MakeKind(CMangaVector& o, int kind) {
  const std::vector<CVector2<double>> points = {{20.5, 30}, {60, 35.25}, {40, 70}};
  // There is no default branch: a kind not listed here stays as the list created it. The kinds
  // looped over in the test below must therefore have a case.
  switch (kind) {
    case 1:
      o.SetRect(20, 30, 40, 25);
      break;
    case 2:
      o.SetPolygon(points, true, 0.5);
      break;
    case 3:
      o.SetEllipse(25, 35, 30, 20);
      break;
    case 5:
      o.SetFramePath(points, 4);
      break;
    case 6:
      o.SetFrameRect(20, 30, 50, 40, 3);
      break;
    case 11: {
      CImage8 picture(9, 5);
      picture.Fill(0);
      // A single pixel of 180 on an otherwise empty picture, placed off centre, so that a lost or
      // shifted picture would show in the comparison.
      picture.SetPixel(3, 2, 180);
      o.SetImage8(picture, 11);
      o.SetPosition(40, 50);
      o.GetProp().dpi = 300;
      break;
    }
    case 12:
      o.GetTextBalloon().AddLine("text");
      o.SetText("text");
      o.SetPosition(15, 25);
      break;
    case 20:
      o.SetStroke({{20, 30, 0.25}, {40, 45.5, 1}, {60, 50, 0.5}}, 5, 0.1, true);
      break;
    case 21:
      o.SetLine(points, false, 1, 2);
      break;
    case 30:
      o.SetComicGuide("guide");
      break;
    case 31:
      o.Set3DScene("scene");
      o.GetObjects3D()->Add()->name = "Box";
      o.SetPosition(5, 6);
      break;
  }
}

// Object steps 16 to 22 on an object of every kind made by its setters:
// undo gives the layer back as it was, redo as the change left it.
TEST(UndoSteps, ObjectStepsOnEveryKind) {
  using TEdit = std::function<void(Fixture&, int)>;
  // The edits take the index of the object under test. The second character of a name is read
  // further down to tell steps 21 and 22 apart, so the leading numbers are more than a label.
  const std::pair<const char*, TEdit> steps[] = {
      {"16 object",
       [](Fixture& f, int k) {
         CMangaVector& o = *f.Objects(5).GetItem(k);
         f.undo.PushVectorObject(o, 5, k, "Vector Convert");
         // Moves, scales and recolours in one step, so geometry and properties must both come back
         // from the recorded object.
         o.Offset(7, -3);
         o.Scale(2, 1.5, true);
         o.SetColor(0xFF00FF00);
       }},
      {"17 object add",
       [](Fixture& f, int k) {
         CMangaVector* copy = f.Objects(5).InsertAt(1);
         // Inserting at 1 has pushed the object under test up by one place, so it is now found at
         // k + 1. With k = 3 the source is object 4.
         copy->CopyFrom(*f.Objects(5).GetItem(k + 1), &f.e);
         f.undo.PushVectorAdd(5, 1, "Vector (Add)");
       }},
      {"18 object delete",
       [](Fixture& f, int k) {
         f.undo.PushVectorDelete(*f.Objects(5).GetItem(k), 5, k, "Vector (Delete)");
         f.Objects(5).Delete(k);
       }},
      {"19 object property",
       [](Fixture& f, int k) {
         CMangaVector& o = *f.Objects(5).GetItem(k);
         f.undo.PushVectorProperty(o.GetProp(), 5, k, "Vector Property");
         o.SetAlpha(77);
         o.SetAntiAlias(1);
         o.SetName("renamed");
       }},
      {"20 object reorder",
       [](Fixture& f, int k) {
         f.undo.PushVectorReorder(5, 0, k, "Vector (Insert)");
         f.Objects(5).Move(0, k);
       }},
      {"21 objects moved",
       [](Fixture& f, int k) {
         f.Layer(5).SetMarkedObjects({k});
         f.undo.PushVectorMove(f.Layer(5), 5, 3.0, -2.0, "Move Vector");
         f.Objects(5).GetItem(k)->Offset(3, -2);
       }},
      {"22 objects turned",
       [](Fixture& f, int k) {
         f.Layer(5).SetMarkedObjects({k});
         f.undo.PushRotateLayer(f.Layer(5), 5, 0.7, 60.0, 70.0, "Rotate Layer");
         f.Objects(5).GetItem(k)->RotatePath(0.7, 60.0, 70.0);
       }},
  };
  for (int kind : {1, 2, 3, 5, 6, 11, 12, 20, 21, 30, 31}) {
    for (const auto& [name, edit] : steps) {
      SCOPED_TRACE(std::string(name) + " on kind " + std::to_string(kind));
      Fixture f;
      // Layer 5 already holds objects 0 to 2, so the new one lands at index 3, the value of k
      // below.
      CMangaVector* o = f.Objects(5).InsertAt(3);
      o->SetDocument(&f.e);
      MakeKind(*o, kind);
      const int k = 3;
      const std::string before = StateOf(f.e, 9);
      edit(f, k);
      const std::string after = StateOf(f.e, 9);
      // Guides stay put; only paths and strokes turn.
      const bool still = (name[1] == '1' && kind == 30) ||
                         (name[1] == '2' && !TMangaVectorProp::IsPathKind(kind));
      // Among these steps, '1' as second character fits 21 alone and '2' fits 22 alone. Moving a
      // guide or turning a kind without a path must leave the state equal; in all other pairs it
      // has to differ, or the rounds below would prove nothing.
      EXPECT_EQ(before == after, still);
      for (int round = 0; round < 2; ++round) {
        f.Undo();
        EXPECT_EQ(StateOf(f.e, 9), before);
        f.Redo();
        EXPECT_EQ(StateOf(f.e, 9), after);
      }
    }
  }
}

TEST(UndoSteps, LayerStepsLeaveTheExpectedLayerCurrent) {
  Fixture f;
  f.undo.PushLayerDelete(f.Layer(3), 3, "Layer (Delete)");
  f.e.DeleteLayer(3);
  f.e.SetCurrentLayer(2);
  f.Undo();
  f.Redo();
  // The fixture starts with seven layers, 0 to 6. After the redo, index 3 is gone again and the
  // layer below it is current, as after the deletion itself.
  EXPECT_EQ(f.e.GetLayerCount(), 6);
  EXPECT_EQ(f.e.GetCurrentLayerIndex(), 2);

  // Undoing an add at 0 leaves the other layer, clamped to index 0.
  Doc d;
  d.engine.NewCanvas(10, 10, kLayer8);
  d.engine.SetCurrentLayer(-1);
  CMangaUndo undo;
  int32_t index;
  d.engine.GetLayers().SetCurrent(0);
  // Inserting at 0 pushes the existing 8-bit layer up to 1. When undo removes the new layer, the
  // old one drops back to 0 and must be the current one.
  d.engine.GetLayers().InsertAt(0)->SetDocument(&d.engine);
  index = 0;
  undo.PushLayerAdd(index, "Layer Add (32bpp)");
  // A null view is allowed: the history then changes the document without asking anyone to redraw.
  undo.UndoRedo(0, d.engine, nullptr);
  EXPECT_EQ(d.engine.GetLayerCount(), 1);
  EXPECT_EQ(d.engine.GetCurrentLayerIndex(), 0);

  // Undoing a combine makes the upper layer current again.
  Fixture g;
  g.e.SetCurrentLayer(3);
  g.undo.PushLayerCombine(g.Layer(3), 3, g.Layer(2), 2, true, "Layer (Combine)");
  g.e.MergeDownByColour(3);
  // The merge removed layer 3 and left the lower one current, so the 3 expected after the undo
  // comes from the step and not from a leftover index.
  EXPECT_EQ(g.e.GetCurrentLayerIndex(), 2);
  g.Undo();
  EXPECT_EQ(g.e.GetCurrentLayerIndex(), 3);
}

// A shift lays a layer's store out anew from what it holds. Undoing and
// redoing a move put the store back where it lay, so that the steps before
// and after the move, which name pixels of the store, meet them there.
TEST(UndoSteps, MovesPutTheStoreBackWhereItLay) {
  Doc d;
  CMangaEngine& e = d.engine;
  e.NewCanvas(200, 100, kLayer32);
  CMangaLayer& layer = *e.GetLayer(0);
  FillRect(layer.GetTile32(), 60, 10, 20, 20, 0xFF0000FF);
  layer.ShiftAndTrim(-100, 0);  // now partly left of the canvas
  // The blue square moved from x 60 to -40, so the store had to gain a tile on the left. Store x
  // is now canvas x + 128, and the fill at 178 below appears at canvas x 50.
  ASSERT_EQ(layer.GetOffsetX(), -128);
  FillRect(layer.GetTile32(), 178, 50, 5, 5, 0xFF00FF00);
  e.OnLayerChanged(&layer);
  const std::string start = StateOf(e);
  CMangaUndo undo;
  // Erase what lies left of the canvas, then move the layer.
  undo.PushRect32(layer.GetTile32(), NRECT(0, 0, 128, 100), 0, "Clear (Selected)");
  FillRect(layer.GetTile32(), 0, 0, 128, 100, 0);
  e.OnLayerRectChanged(&layer, 0, 0, 128, 100);
  undo.PushMoveLayers(layer, 0, 7, 3, "Move Layer");
  layer.ShiftAndTrim(7, 3);
  e.OnLayerChanged(&layer);
  // With the left part erased, the shift has trimmed the empty tile away, and store and canvas
  // coordinates agree again. The stroke below is recorded in this layout, the erase above in the
  // one with -128, so undoing the move must switch between them.
  ASSERT_EQ(layer.GetOffsetX(), 0);
  // A stroke on the moved layer.
  undo.PushRect32(layer.GetTile32(), NRECT(140, 40, 60, 30), 0, "Brush (Layer1)");
  FillRect(layer.GetTile32(), 140, 40, 60, 30, 0xFFFFFFFF);
  e.OnLayerRectChanged(&layer, 140, 40, 60, 30);
  const std::string end = StateOf(e);

  for (int round = 0; round < 2; ++round) {
    // Takes back the stroke, the move and the erase, in that order. If the move left the offset at
    // 0, the erase's rectangle would fall on canvas x 0 to 127 and overwrite the green square.
    for (int k = 0; k < 3; ++k) undo.UndoRedo(0, e, nullptr);
    EXPECT_EQ(StateOf(e), start);
    EXPECT_EQ(e.PickColorAt(0, 10), 0xFFFFFFFFu);  // the erased part is off the canvas
    for (int k = 0; k < 3; ++k) undo.UndoRedo(1, e, nullptr);
    EXPECT_EQ(StateOf(e), end);
  }
}

TEST(UndoSteps, ObjectMovesUndoAndRedoByWholePixelsTruncated) {
  Fixture f;
  f.Layer(5).SetMarkedObjects({0});
  f.undo.PushVectorMove(f.Layer(5), 5, 2.7, -1.5, "Move Vector");
  f.Undo();
  // No move was made before, so the undo shifts the object away from (5, 5). The distances 2.7 and
  // -1.5 are cut to 2 and -1, which gives 5 - 2 = 3 and 5 + 1 = 6; rounding down would give 7 for
  // y.
  EXPECT_EQ(f.Objects(5).GetItem(0)->GetRect(), NRECT(3, 6, 40, 30));
  f.Redo();
  EXPECT_EQ(f.Objects(5).GetItem(0)->GetRect(), NRECT(5, 5, 40, 30));
  // The redo marks the objects it moved, so the selection of objects matches the step again.
  EXPECT_TRUE(f.Objects(5).IsFlagged(0));
  EXPECT_FALSE(f.Objects(5).IsFlagged(1));
}

TEST(UndoSteps, AWholeCanvasSelectionComesBackWithoutItsPackedTiles) {
  Fixture f;
  CMangaSelect& s = *f.e.GetSelection(0);
  s.GetMask().FillAll(255);
  s.SetShapeKind(CMangaSelect::kShapeAll);
  f.undo.PushSelectionRect(s.GetMask(), NRECT(0, 0, 300, 200), 0, CMangaSelect::kShapeAll,
                           "Select (Rect)");
  s.GetMask().FreeAllTiles();
  FillRect(s.GetMask(), 10, 10, 5, 5, 255);
  s.SetShapeKind(CMangaSelect::kShapeRect);
  EXPECT_EQ(f.Undo(), 0x100u);
  EXPECT_EQ(s.GetShapeKind(), CMangaSelect::kShapeAll);
  // All tiles must exist after the undo, although the mask was freed and the step was recorded by
  // its shape kind. For this canvas that means 3 by 2, or 6 tiles.
  EXPECT_EQ(s.GetMask().CountTiles(), s.GetMask().TileCount());
  EXPECT_TRUE(s.GetMask().GetTile(2, 1)->IsAll(255));
  // The outline runs once around the canvas: 2 * (300 + 200) = 1000 entries.
  EXPECT_EQ(s.GetAnts().GetCount(), 2 * (300 + 200));
  // The redo puts back the rectangle as a mask of any shape.
  EXPECT_EQ(f.undo.PeekRedo()->shapeKind, CMangaSelect::kShapeOther);
  f.Redo();
  EXPECT_EQ(s.GetShapeKind(), CMangaSelect::kShapeOther);
  EXPECT_EQ(s.GetMask().GetPixel(12, 12), 255);
  EXPECT_EQ(s.GetMask().GetPixel(20, 12), 0);
}

// A whole-canvas selection stays whole only while the canvas does not grow:
// after a larger canvas it covers the old part, and a later selection step
// must bring back that part rather than the whole new canvas.
TEST(UndoSteps, AWholeCanvasSelectionGrownWithTheCanvasComesBackAsItWas) {
  Doc d;
  CMangaEngine& e = d.engine;
  e.NewCanvas(100, 80, kLayer8);
  CMangaSelect& s = *e.GetSelection(0);
  s.GetMask().FillAll(255);
  s.SetShapeKind(CMangaSelect::kShapeAll);
  e.ResizeCanvas(300, 200, 0, nullptr);
  EXPECT_EQ(s.GetShapeKind(), CMangaSelect::kShapeOther);
  const std::string grown = StateOf(e);
  CMangaUndo undo;
  // The shape kind is read from the selection after the resize. Passing kShapeAll here would make
  // undo fill all 300 by 200 pixels instead of the old 100 by 80.
  undo.PushSelectionRect(s.GetMask(), NRECT(0, 0, 300, 200), 0, s.GetShapeKind(), "Select (Rect)");
  s.GetMask().FreeAllTiles();
  FillRect(s.GetMask(), 10, 10, 5, 5, 255);
  s.SetShapeKind(CMangaSelect::kShapeRect);
  undo.UndoRedo(0, e, nullptr);
  EXPECT_EQ(StateOf(e), grown);
  // (99, 79) is the last pixel of the old canvas and (100, 79) the first one beyond it, so this
  // pair finds a selection that has grown by even one column.
  EXPECT_EQ(s.GetMask().GetPixel(99, 79), 255);
  EXPECT_EQ(s.GetMask().GetPixel(100, 79), 0);
  // Cut down, it stays whole.
  s.GetMask().FillAll(255);
  s.SetShapeKind(CMangaSelect::kShapeAll);
  // A smaller canvas lies fully inside the old selection, so the whole-canvas kind remains true.
  e.ResizeCanvas(50, 40, 4, nullptr);
  EXPECT_EQ(s.GetShapeKind(), CMangaSelect::kShapeAll);
}

TEST(UndoSteps, TheTurnStepsHaveTheirLabelsAndInverseTurns) {
  const struct {
    int32_t sub;
    const char* label;
    int32_t code, undoCode;
  } turns[] = {
      {kTurnRight, "Rotate (Right)", kCanvasRotateCW, kCanvasRotateCCW},
      {kTurnLeft, "Rotate (Left)", kCanvasRotateCCW, kCanvasRotateCW},
      {kTurn180, "Rotate (180deg)", kCanvasRotate180, kCanvasRotate180},
      {kTurnMirror, "Rotate (Mirror)", kCanvasMirror, kCanvasMirror},
      {kTurnUpsideDown, "Rotate (Upside Down)", kCanvasFlip, kCanvasFlip},
  };
  // Right and left undo each other, while the half turn, the mirror and the flip are their own
  // inverses. Swapping the first two would still pass for the other three.
  for (const auto& t : turns) {
    EXPECT_STREQ(CanvasTurnLabel(t.sub), t.label);
    EXPECT_EQ(CanvasTurnCode(t.sub), t.code);
    EXPECT_EQ(CanvasTurnUndoCode(t.sub), t.undoCode);
  }
  // Values that name no turn give an empty label and the code -1, so a caller can tell that there
  // is nothing to turn.
  EXPECT_STREQ(CanvasTurnLabel(5), "");
  EXPECT_EQ(CanvasTurnCode(-1), -1);
}

// A step whose layer, selection or object is gone (its list changed without
// a step) changes nothing and asks for no refresh; so does a type the
// history does not know.
TEST(UndoSteps, AStepWhoseTargetIsGoneDoesNothing) {
  // The steps name targets the fixture lacks. Its layers are 0 to 6, so 7, 9, 12, 40 and -1 miss;
  // layer 5 ends at object 2 and layer 6 at object 0. Others name a layer of the wrong sort, such
  // as a 32-bit rectangle for 8-bit layer 2 or an object move on 1-bit layer 4. The last two are a
  // turn with an unknown direction and a type beyond 25.
  const std::vector<std::function<void(Fixture&)>> steps = {
      [](Fixture& f) { f.undo.PushRect8(f.Layer(2).GetTile8(), NRECT(0, 0, 9, 9), 9, "x"); },
      [](Fixture& f) { f.undo.PushRect32(f.Layer(2).GetTile32(), NRECT(0, 0, 9, 9), 2, "x"); },
      [](Fixture& f) {
        f.undo.PushSelectionRect(f.e.GetSelection(0)->GetMask(), NRECT(), 3, 2, "x");
      },
      [](Fixture& f) { f.undo.PushLayer(f.Layer(1), 40, "x"); },
      [](Fixture& f) { f.undo.PushLayerAdd(12, "x"); },
      [](Fixture& f) { f.undo.PushLayerMove(1, 7, "x"); },
      [](Fixture& f) { f.undo.PushLayerProperty(-1, TMangaLayerProp(), "x"); },
      [](Fixture& f) { f.undo.PushMoveLayers(f.Layer(1), 7, 1, 1, "x"); },
      [](Fixture& f) { f.undo.PushVectorObject(*f.Objects(5).GetItem(0), 5, 3, "x"); },
      [](Fixture& f) { f.undo.PushVectorObject(*f.Objects(5).GetItem(0), 2, 0, "x"); },
      [](Fixture& f) { f.undo.PushVectorAdd(5, 9, "x"); },
      [](Fixture& f) { f.undo.PushVectorProperty(TMangaVectorProp(), 6, 1, "x"); },
      [](Fixture& f) { f.undo.PushVectorReorder(5, 0, 3, "x"); },
      [](Fixture& f) { f.undo.PushVectorMove(f.Layer(5), 4, 1.0, 1.0, "x"); },
      [](Fixture& f) { f.undo.PushTyped(23, 7, "x"); },
      [](Fixture& f) { f.undo.PushTyped(26, 0, "x"); },
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    Fixture f;
    steps[i](f);
    // Read after the step is recorded, with no edit in between, so any difference at the end comes
    // from the undo or the redo.
    const std::string before = StateOf(f.e);
    EXPECT_EQ(f.Undo(), 0u);
    EXPECT_EQ(f.Redo(), 0u);
    EXPECT_EQ(StateOf(f.e), before);
  }
}

}  // namespace
}  // namespace gesk

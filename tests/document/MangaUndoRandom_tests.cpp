// A long run of random edits, undos and redos on a small document. Every
// undo and redo must give back exactly the document as it was at that point
// of the history, and at the end undoing everything the history holds
// restores the oldest state it can reach, redoing everything the newest.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "document/MangaUndo.h"
#include "document/UndoSteps.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "support/DocumentFixture.h"
#include "support/DocumentState.h"
#include "support/RandomDocument.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// Object turns round in the last bits when undone.
std::string State(const CMangaEngine& e) { return testing_doc::StateOf(e, 6); }

// A document with its history and the one generator that every random choice draws from, so a seed
// fixes the whole run. The standard leaves the distributions' algorithms open, so another standard
// library may turn the same seed into other edits.
struct TSession {
  Doc d;
  CMangaEngine& e = d.engine;
  CMangaUndo undo;
  std::mt19937 rng;

  // Puts raster layers of three depths and two vector layers in place, so that nearly every kind
  // of edit applies from the first roll; moving an object between layers needs two vector layers.
  // None of this is recorded, which makes it the oldest state.
  explicit TSession(uint32_t seed) : rng(seed) {
    e.NewCanvas(200, 150, kLayer32);
    FillRect(e.GetLayer(0)->GetTile32(), 10, 10, 120, 80, 0xFF204080);
    FillRect(InsertLayer(e, kLayer8)->GetTile8(), 50, 40, 100, 100, 120);
    FillRectValue(InsertLayer(e, kLayer1)->GetTile1(), 0, 100, 200, 30, 1);
    for (int v = 0; v < 2; ++v) {
      CMangaLayer* layer = InsertLayer(e, kLayerVector);
      for (int k = 0; k < 3; ++k) AddObject(layer, k);
    }
    e.SetCurrentLayer(0);
  }

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  bool Coin() { return Int(0, 1) == 1; }
  uint32_t Colour() {
    // Drawn in a statement of its own because C++ does not fix which operand of | is evaluated
    // first. The same goes for function arguments, hence the separate draws before each NRECT in
    // this struct.
    const uint32_t alpha = uint32_t(Int(0, 255)) << 24;
    return alpha | uint32_t(Int(0, 0xFFFFFF));
  }
  // The rect is never empty but may lie partly or wholly outside: x = -20 with width 5 ends before
  // column 0, and x = w starts past the last one. Painting and recording both have to cope with
  // that.
  NRECT Rect(int w, int h) {
    const int x = Int(-20, w), y = Int(-20, h);
    const int rectW = Int(1, 140);
    const int rectH = Int(1, 140);
    return NRECT(x, y, rectW, rectH);
  }

  // `index` may be anything from 0 to the object count, the count itself meaning the end of the
  // list. Nothing is recorded here; a caller that wants a step pushes it.
  void AddObject(CMangaLayer* layer, int index) {
    CMangaVector* o = e.InsertVectorObject(layer, index);
    static const int kinds[] = {1, 2, 3, 20, 21};
    o->GetProp().kind = kinds[Int(0, 4)];
    o->GetProp().color = Colour();
    // One object in five is hidden, so that moving marked objects also meets some it must leave
    // alone.
    o->GetProp().visible = Int(0, 4) != 0;
    o->GetProp().name = std::string("o").append(std::to_string(Int(0, 999)));
    const int x = Int(0, 180);
    const int y = Int(0, 130);
    const int w = Int(1, 50);
    const int h = Int(1, 50);
    o->GetRect() = NRECT(x, y, w, h);
    for (int n = Int(0, 4); n > 0; --n) o->GetPoints().push_back({Real(0, 200), Real(0, 150)});
  }

  CMangaLayer* Current() { return e.GetCurrentLayer(); }
  // Needs at least one layer, as a range of 0 to -1 is not allowed for the distribution. Edit
  // keeps to this by refusing to delete the last layer.
  int RandomLayer() { return Int(0, e.GetLayerCount() - 1); }
  std::vector<int> VectorLayers() {
    std::vector<int> v;
    for (int i = 0; i < e.GetLayerCount(); ++i)
      if (e.GetLayer(i)->GetType() == kLayerVector) v.push_back(i);
    return v;
  }
  // A vector layer with at least `n` objects, or -1.
  int VectorLayerWith(int n) {
    std::vector<int> v;
    for (int i : VectorLayers())
      if (e.GetLayer(i)->GetVectorList().GetCount() >= n) v.push_back(i);
    // The empty case is handled first because the draw needs a valid range.
    return v.empty() ? -1 : v[size_t(Int(0, int(v.size()) - 1))];
  }

  // Paint into a raster layer's rect: a colour, value or bit, by kind.
  void Paint(CMangaLayer& layer, const NRECT& r) {
    // A vector layer matches no case and stays as it is, without a random draw.
    switch (layer.GetType()) {
      case kLayer32:
        FillRect(layer.GetTile32(), r.x, r.y, r.width, r.height, Colour());
        break;
      case kLayer8:
        FillRect(layer.GetTile8(), r.x, r.y, r.width, r.height, uint8_t(Int(0, 255)));
        break;
      case kLayer1:
        FillRectValue(layer.GetTile1(), r.x, r.y, r.width, r.height, Int(0, 1));
        break;
    }
  }
  // Records the old pixels of a rect. They come from the layer itself if it is not painted yet, or
  // from the engine's before-edit copy if it is. Passing false after painting would store the new
  // pixels as the old ones, and the undo would change nothing.
  void PushRect(CMangaLayer& layer, bool fromCopy, const NRECT& r, int index) {
    switch (layer.GetType()) {
      case kLayer32:
        undo.PushRect32(fromCopy ? e.GetBeforeEditImage32() : layer.GetTile32(), r, index, "Brush");
        break;
      case kLayer8:
        undo.PushRect8(fromCopy ? e.GetBeforeEditImage8() : layer.GetTile8(), r, index, "Brush");
        break;
      case kLayer1:
        undo.PushRect1(fromCopy ? e.GetBeforeEditImage1() : layer.GetTile1(), r, index, "Brush");
        break;
    }
  }

  // One random edit as the program would make it: the step recorded, then
  // the change. Some edits do not apply to the document as it is; they
  // record nothing.
  bool Edit(int kind);
};

// Both tests ignore the result and compare the history's change counter instead, so what counts is
// that an edit which records nothing also changes nothing. Most cases push before they change the
// document; a late push works only where the old data is still to be had or the step needs none.
bool TSession::Edit(int kind) {
  CMangaLayer* cur = Current();
  const int ci = e.GetCurrentLayerIndex();
  CMangaSelect& sel = *e.GetSelection(0);
  switch (kind) {
    case 0: {  // a stroke, recorded before it
      if (!cur || !cur->IsRaster()) return false;
      const NRECT r = Rect(cur->GetWidth(), cur->GetHeight());
      // The layer still holds the old pixels here. The report to the engine follows the paint, and
      // it matters for later edits too: the next case takes its old pixels from the before-edit
      // copy, which must match the layer by then.
      PushRect(*cur, false, r, ci);
      Paint(*cur, r);
      e.OnLayerRectChanged(cur, r.x, r.y, r.width, r.height);
      return true;
    }
    case 1: {  // a stroke, recorded after it from the before-edit copy
      if (!cur || !cur->IsRaster()) return false;
      const NRECT r = Rect(cur->GetWidth(), cur->GetHeight());
      Paint(*cur, r);
      // The copy must still hold the pixels from before the paint, so this comes ahead of
      // OnLayerRectChanged.
      PushRect(*cur, true, r, ci);
      e.OnLayerRectChanged(cur, r.x, r.y, r.width, r.height);
      return true;
    }
    case 2: {  // a filled shape through the selection
      if (!cur || !cur->IsRaster()) return false;
      CImageTile8 coverage;
      coverage.Resize(e.GetWidth(), e.GetHeight());
      const NRECT r = Rect(e.GetWidth(), e.GetHeight());
      // Coverage is at least 1, so the shape itself is never blank, but the rect can miss the
      // canvas and leave nothing to paint.
      FillRect(coverage, r.x, r.y, r.width, r.height, uint8_t(Int(1, 255)));
      const uint32_t colour = Colour() | 0xFF000000;
      // The paint functions are handed the history and record their own step, so there is no push
      // in this case. They return the rect they changed, which is then reported to the engine.
      NRECT changed;
      if (cur->GetType() == kLayer32)
        changed = CMangaCore::PaintMask32(colour, coverage, e, undo, "Fill (Rect)");
      else if (cur->GetType() == kLayer8)
        changed = CMangaCore::PaintMask8(colour, coverage, e, undo, "Fill (Rect)");
      else if (Coin())
        changed = CMangaCore::PaintMask1(colour, coverage, e, undo, "Fill (Rect)");
      else
        changed = CMangaCore::PaintMaskHalftone1(colour, coverage, 70, e.GetDpi(), e, undo, "Fill");
      e.OnLayerRectChanged(cur, changed.x, changed.y, changed.width, changed.height);
      return !changed.IsEmpty();
    }
    case 3: {  // a selection command
      CImageTile8& mask = sel.GetMask();
      // All three commands replace the whole selection, so the whole mask is recorded, together
      // with the shape kind as it is before SetShapeKind runs below.
      undo.PushSelectionRect(mask, NRECT(0, 0, mask.Width(), mask.Height()), 0, sel.GetShapeKind(),
                             "Select (Rect)");
      const int what = Int(0, 2);
      if (what == 0) {
        mask.FreeAllTiles();
        sel.SetShapeKind(CMangaSelect::kShapeNone);
        e.OnSelectionCleared(&sel);
      } else if (what == 1) {
        mask.FillAll(255);
        sel.SetShapeKind(CMangaSelect::kShapeAll);
        e.OnSelectAll(&sel);
      } else {
        mask.FreeAllTiles();
        // If this rect misses the mask, the kind becomes kShapeRect over an empty mask; undo and
        // redo have to carry that pair as well.
        const NRECT r = Rect(mask.Width(), mask.Height());
        FillRect(mask, r.x, r.y, r.width, r.height, 255);
        sel.SetShapeKind(CMangaSelect::kShapeRect);
        e.OnSelectionReplaced(&sel, r.x, r.y, r.width, r.height);
      }
      return true;
    }
    case 4: {  // a whole-layer command on the current layer
      if (!cur || !cur->IsRaster()) return false;
      // Saves the complete layer, since a conversion can change its type along with its pixels.
      undo.PushLayer(*cur, ci, "Layer (Convert)");
      // The meaning depends on the type. A 1-bit layer goes to colour, gray or colour for 0, 1 and
      // 2; an 8-bit layer to mono, colour or colour; a 32-bit layer is made opaque, gets alpha
      // from luma, or is sent through ConvertToColor though it is colour already.
      const int what = Int(0, 2);
      if (cur->GetType() == kLayer32 && what == 0)
        e.MakeOpaqueOnWhite(nullptr);
      else if (cur->GetType() == kLayer32 && what == 1)
        e.LumaToAlpha(Colour(), nullptr);
      else if (what == 0 && cur->GetType() != kLayer1)
        e.ConvertToMono(nullptr);
      else if (what == 1 && cur->GetType() != kLayer8)
        e.ConvertToGray(Coin(), nullptr);
      else
        e.ConvertToColor(nullptr);
      return true;
    }
    case 5: {  // a new layer above the current one
      // The cap keeps the document small, so that comparing its full state after each operation
      // stays affordable.
      if (e.GetLayerCount() >= 8) return false;
      int32_t index;
      CMangaLayer* layer = InsertLayer(e, Int(0, 3));
      index = e.GetCurrentLayerIndex();
      if (layer->IsRaster()) {  // a pasted layer
        Paint(*layer, Rect(e.GetWidth(), e.GetHeight()));
        e.OnLayerChanged(layer);
      }
      // Only the index is handed over, so this can follow the insertion and the paint. The layer's
      // content has to be taken from the document when the step is undone, or a redo could not
      // bring it back.
      undo.PushLayerAdd(index, "Layer Add");
      return true;
    }
    case 6: {  // the current layer deleted
      if (e.GetLayerCount() < 2) return false;
      // The layer must be handed over while it still exists; after DeleteLayer `cur` no longer
      // points to a layer of the document.
      undo.PushLayerDelete(*cur, ci, "Layer (Delete)");
      e.DeleteLayer(ci);
      e.SetCurrentLayer(ci - 1);
      return true;
    }
    case 7: {  // a layer dragged to another place
      const int from = RandomLayer(), to = RandomLayer();
      if (from == to) return false;
      undo.PushLayerMove(to, from, "Layer (Insert)");
      e.GetLayers().Move(to, from);
      // Setting the index it already has is not idle: after the move that index can name a
      // different layer.
      e.SetCurrentLayer(e.GetCurrentLayerIndex());
      return true;
    }
    case 8: {  // layer properties
      const int i = RandomLayer();
      CMangaLayer& layer = *e.GetLayer(i);
      undo.PushLayerProperty(i, layer.GetProperties(), "Layer Property");
      // A copy, changed freely and handed back whole by AssignProperties. The push above has
      // already taken the old values.
      TMangaLayerProp p = layer.GetProperties();
      p.alpha = uint8_t(Int(0, 255));
      p.visible = uint8_t(Int(0, 1));
      p.mode = Int(0, 5);
      p.color = Colour();
      p.name = "L" + std::to_string(Int(0, 99));
      p.halftoneType = Int(0, 3);
      p.halftoneLine = Int(5, 120);
      p.protectAlpha = uint8_t(Int(0, 1));
      layer.AssignProperties(p);
      // The halftone is derived from the properties, so its settings are taken over first and the
      // pattern rebuilt from them second.
      layer.SetHalftoneFromProperties();
      layer.RebuildHalftone();
      return true;
    }
    case 9: {  // combine into the layer below
      if (!e.CanMergeDown()) return false;
      const bool byColour = e.CanMergeDownByColour() && Coin();
      // Merging uses up the upper layer and alters the lower one, so the step gets both.
      // CanMergeDown has made sure that ci - 1 is a layer, and `byColour` is stored because a redo
      // has to merge the same way.
      undo.PushLayerCombine(*cur, ci, *e.GetLayer(ci - 1), ci - 1, byColour, "Layer (Combine)");
      if (byColour)
        e.MergeDownByColour(ci);
      else
        e.MergeDown(ci);
      return true;
    }
    case 10: {  // a layer moved
      const int i = RandomLayer();
      const int dx = Int(-150, 150), dy = Int(-150, 150);
      // Takes the layer as well as the distance: pixels trimmed off at the edge could not be
      // regained by shifting back.
      undo.PushMoveLayers(*e.GetLayer(i), i, dx, dy, "Move Layer");
      e.GetLayer(i)->ShiftAndTrim(dx, dy);
      e.OnLayerChanged(e.GetLayer(i));
      return true;
    }
    case 11:
    case 12: {  // the selected pixels moved or copied
      if (!cur || !cur->IsRaster()) return false;
      const NRECT r = Rect(cur->GetWidth(), cur->GetHeight());
      if (kind == 11)
        undo.PushMoveSelected(*cur, ci, sel, r, "Move Selected");
      else
        undo.PushCopySelected(*cur, ci, r, "Copy Selected");
      // The paint must stay inside the recorded rect. For a width of 7 it starts at 7 / 4 = 1 and
      // covers (7 + 1) / 2 = 4 columns, 1 to 4 of 0 to 6; for a width of 1 it covers just that
      // column.
      Paint(*cur,
            NRECT(r.x + r.width / 4, r.y + r.height / 4, (r.width + 1) / 2, (r.height + 1) / 2));
      if (kind == 11) {
        sel.GetMask().FreeAllTiles();
        // The new selection lies 5 pixels right of and below `r`, so it reaches outside the rect
        // recorded for the pixels, and the old one is dropped everywhere. The step therefore has
        // to restore the selection beyond `r` too.
        FillRect(sel.GetMask(), r.x + 5, r.y + 5, r.width, r.height, 255);
        sel.SetShapeKind(CMangaSelect::kShapeOther);
        e.OnSelectionReplaced(&sel, 0, 0, e.GetWidth(), e.GetHeight());
      }
      e.OnLayerRectChanged(cur, r.x, r.y, r.width, r.height);
      return true;
    }
    case 13: {  // several layers moved
      // Each layer joins on a coin toss, so the list can be empty or name every layer; the push is
      // made either way.
      std::vector<int32_t> list;
      for (int i = 0; i < e.GetLayerCount(); ++i)
        if (Coin()) list.push_back(i);
      const int dx = Int(-90, 90), dy = Int(-90, 90);
      undo.PushMoveLayersData(e, list, dx, dy, "Move Layers");
      for (int i : list) {
        CMangaLayer& layer = *e.GetLayer(i);
        if (layer.IsRaster()) layer.ShiftAndTrim(dx, dy);
        for (int k = 0; k < layer.GetVectorList().GetCount(); ++k)
          layer.GetVectorList().GetItem(k)->Offset(dx, dy);
        // The second argument is true for the current layer alone.
        e.OnLayerChangedEx(&layer, &layer == e.GetCurrentLayer());
      }
      return true;
    }
    case 14: {  // an object cut from one vector layer and pasted into another
      const std::vector<int> v = VectorLayers();
      const int a = VectorLayerWith(1);
      if (v.size() < 2 || a < 0) return false;
      int b = v[size_t(Int(0, int(v.size()) - 1))];
      if (b == a) return false;
      CVectorList& from = e.GetLayer(a)->GetVectorList();
      CVectorList& to = e.GetLayer(b)->GetVectorList();
      if (to.GetCount() >= 12) return false;
      undo.PushVectorCutPaste(*e.GetLayer(a), *e.GetLayer(b), a, b, "Cut/Paste Vector");
      const int k = Int(0, from.GetCount() - 1);
      // The copy is made before the source object is deleted, as CopyFrom still reads it. Since
      // the two layers differ, the insertion cannot shift index k in the source list.
      e.InsertVectorObject(e.GetLayer(b), Int(0, to.GetCount()))->CopyFrom(*from.GetItem(k), &e);
      from.Delete(k);
      return true;
    }
    case 15:  // link or unlink
      undo.PushLayerLinks(e, "Link");
      e.ToggleLayerLink(RandomLayer());
      return true;
    case 16: {  // an object's geometry changed
      const int li = VectorLayerWith(1);
      if (li < 0) return false;
      const int k = Int(0, e.GetLayer(li)->GetVectorList().GetCount() - 1);
      CMangaVector& o = *e.GetLayer(li)->GetVectorList().GetItem(k);
      // The whole object is recorded because both the rect and the number of points change.
      undo.PushVectorObject(o, li, k, "Vector Convert");
      const int rectX = Int(0, 150);
      const int rectY = Int(0, 100);
      const int w = Int(1, 60);
      const int h = Int(1, 60);
      o.GetRect() = NRECT(rectX, rectY, w, h);
      o.GetPoints().push_back({Real(0, 200), Real(0, 150)});
      return true;
    }
    case 17: {  // an object added
      const std::vector<int> v = VectorLayers();
      if (v.empty()) return false;
      const int li = v[size_t(Int(0, int(v.size()) - 1))];
      CMangaLayer& layer = *e.GetLayer(li);
      if (layer.GetVectorList().GetCount() >= 12) return false;
      const int k = Int(0, layer.GetVectorList().GetCount());
      AddObject(&layer, k);
      // The object is already in the list; the step needs only its place, as with an added layer.
      undo.PushVectorAdd(li, k, "Vector (Add)");
      return true;
    }
    case 18: {  // an object deleted
      const int li = VectorLayerWith(1);
      if (li < 0) return false;
      CVectorList& list = e.GetLayer(li)->GetVectorList();
      const int k = Int(0, list.GetCount() - 1);
      // Recorded first, since Delete ends the life of the object being passed.
      undo.PushVectorDelete(*list.GetItem(k), li, k, "Vector (Delete)");
      list.Delete(k);
      return true;
    }
    case 19: {  // an object's properties
      const int li = VectorLayerWith(1);
      if (li < 0) return false;
      CVectorList& list = e.GetLayer(li)->GetVectorList();
      const int k = Int(0, list.GetCount() - 1);
      undo.PushVectorProperty(list.GetItem(k)->GetProp(), li, k, "Vector Property");
      list.GetItem(k)->GetProp().color = Colour();
      list.GetItem(k)->GetProp().visible = uint8_t(Int(0, 1));
      list.GetItem(k)->GetProp().name = "p" + std::to_string(Int(0, 99));
      return true;
    }
    case 20: {  // an object dragged in the list
      const int li = VectorLayerWith(2);
      if (li < 0) return false;
      CVectorList& list = e.GetLayer(li)->GetVectorList();
      const int from = Int(0, list.GetCount() - 1), to = Int(0, list.GetCount() - 1);
      if (from == to) return false;
      // The destination comes before the source, here and in Move, as for layers. Swapping two of
      // these arguments would still compile.
      undo.PushVectorReorder(li, to, from, "Vector (Insert)");
      list.Move(to, from);
      return true;
    }
    case 21:
    case 22: {  // marked objects moved or turned
      const int li = VectorLayerWith(1);
      if (li < 0) return false;
      CMangaLayer& layer = *e.GetLayer(li);
      std::vector<int32_t> marked;
      for (int k = 0; k < layer.GetVectorList().GetCount(); ++k)
        if (Coin()) marked.push_back(k);
      // The marks are set before the push, which gets no list of its own and has to find the
      // affected objects through the layer. No object may be marked at all.
      layer.SetMarkedObjects(marked);
      // The three numbers serve both kinds: an offset (a, b) for 21, and for 22 a turn by a / 20,
      // from -2 to 2, about the point (b + 100, c).
      const double a = Real(-40, 40), b = Real(-40, 40), c = Real(0, 150);
      if (kind == 21)
        undo.PushVectorMove(layer, li, a, b, "Move Vector");
      else
        undo.PushRotateLayer(layer, li, a / 20, b + 100, c, "Rotate Layer");
      // Hidden objects keep their place even when marked, so the recorded step must pick its
      // objects by the same rule.
      for (int k : VisibleMarkedObjects(layer)) {
        CMangaVector& o = *layer.GetVectorList().GetItem(k);
        // The cast cuts toward zero, so -3.7 moves by -3. The push received the uncut value, so a
        // redo has to cut it in the same way to land on the same spot.
        if (kind == 21)
          o.Offset(int32_t(a), int32_t(b));
        else
          o.RotatePath(a / 20, b + 100, c);
      }
      return true;
    }
    case 23: {  // the whole canvas turned or mirrored
      const int sub = Int(0, 4);
      // Stores just the number of the turn and no pixels: a turn or mirroring loses nothing and
      // can be undone by its opposite.
      undo.PushTyped(kUndoCanvasTurn, sub, CanvasTurnLabel(sub));
      e.RotateCanvas(CanvasTurnCode(sub), nullptr);
      return true;
    }
    case 24: {  // resampled or resized
      // Resampling and shrinking lose pixels for good, so the entire document is saved. From here
      // on the canvas may have another size, which is why the other cases ask the engine or the
      // layer for it.
      undo.PushDocument(e, "Resize");
      const bool resample = Coin();
      const int w = Int(90, 220);
      const int h = Int(70, 180);
      if (resample)
        e.ResampleDocument(w, h, nullptr);
      else
        e.ResizeCanvas(w, h, Int(0, 8), nullptr);
      return true;
    }
    case 25: {  // a new resolution
      const int dpi = Int(72, 1200);
      // Both resolutions are stored, one for each direction. Halftones and text depend on the
      // value, so they are refreshed once it is set.
      undo.PushResolution(e.GetDpi(), dpi, "Resolution");
      e.SetDpi(dpi);
      e.RefreshHalftonesAndText();
      return true;
    }
  }
  return false;
}

// Keeps a list of expected states next to the history and compares after every undo and redo.
// Edits append to the list, undo and redo only move `at`, so an inexact step shows up at once,
// with its label in the message.
TEST(CMangaUndo, RandomEditsUndosAndRedosRestoreEveryStateExactly) {
  TSession r(20261212);
  // timeline[k]: the document after the k-th step the history holds;
  // timeline[at] is the document now.
  std::vector<std::string> timeline{State(r.e)};
  size_t at = 0;
  int edits = 0, undos = 0, redos = 0;
  for (int op = 0; op < 3500; ++op) {
    const int roll = r.Int(0, 99);
    if (roll < 22) {
      if (!r.undo.CanUndo()) continue;
      // Copied before the call, because UndoRedo moves the history on and PeekUndo would then name
      // another step.
      const std::string label = r.undo.PeekUndo()->label;
      r.undo.UndoRedo(0, r.e, nullptr);
      --at;
      ++undos;
      ASSERT_EQ(State(r.e), timeline[at]) << "undo of " << label << " at op " << op;
    } else if (roll < 44) {
      if (!r.undo.CanRedo()) continue;
      const std::string label = r.undo.PeekRedo()->label;
      r.undo.UndoRedo(1, r.e, nullptr);
      ++at;
      ++redos;
      ASSERT_EQ(State(r.e), timeline[at]) << "redo of " << label << " at op " << op;
    } else if (roll < 47) {
      // Switching layers is not a step and adds nothing to the timeline, so State must not depend
      // on the current layer.
      r.e.SetCurrentLayer(r.RandomLayer());
    } else {
      const int32_t counter = r.undo.GetChangeCounter();
      int kind = r.Int(0, 25);
      // Two out of three of these are drawn again from the other kinds.
      if (kind >= 23 && kind <= 24 && r.Int(0, 2) != 0) kind = r.Int(0, 22);  // the slow ones
      r.Edit(kind);
      if (r.undo.GetChangeCounter() == counter) continue;
      ++edits;
      // A new edit ends the redo branch. With six states and at = 3, the four up to now stay, the
      // new one becomes the fifth and `at` moves to 4.
      timeline.resize(at + 1);
      timeline.push_back(State(r.e));
      ++at;
    }
    // Steps the history dropped (ring full, memory cap) leave the timeline.
    const size_t held = size_t(r.undo.GetCount()) + 1;
    // The oldest states go first. Five states against a history of three steps, which can reach
    // four, drop timeline[0] and move `at` from 4 to 3, still the same document.
    if (timeline.size() > held) {
      const size_t drop = timeline.size() - held;
      timeline.erase(timeline.begin(), timeline.begin() + long(drop));
      at -= drop;
    }
    // The redo offset is zero or negative: with 10 steps held and 3 undone it is -3, and `at` is
    // 7.
    ASSERT_EQ(at, size_t(r.undo.GetCount() + r.undo.GetRedoOffset()));
  }
  // The mix reaches every kind of move through the history.
  EXPECT_GT(edits, 1000);
  // Of 3500 rolls about 770 ask for an undo and as many for a redo, but each recorded edit
  // discards what could be redone, so the bound for redos is much lower.
  EXPECT_GT(undos, 500);
  EXPECT_GT(redos, 150);
  std::printf("%d edits, %d undos, %d redos\n", edits, undos, redos);

  while (r.undo.CanRedo()) r.undo.UndoRedo(1, r.e, nullptr);
  // The loop may have stopped with steps undone, so the newest state is reached by redoing first.
  // The full walk down and up again then crosses every step still held.
  const std::string newest = State(r.e);
  ASSERT_EQ(newest, timeline.back());
  while (r.undo.CanUndo()) r.undo.UndoRedo(0, r.e, nullptr);
  EXPECT_EQ(State(r.e), timeline.front());
  while (r.undo.CanRedo()) r.undo.UndoRedo(1, r.e, nullptr);
  EXPECT_EQ(State(r.e), newest);
}

// Everything an undo or redo may change: the document whole, the shape
// kinds of the selections, the current layer, the history's place and the
// modified mark.
std::string Everything(const CMangaEngine& e, const CMangaUndo& u) {
  // Called without the 6 that State passes: a refused step must not have touched an object, so no
  // rounding is allowed for.
  std::string s = testing_doc::StateOf(e);
  for (int32_t i = 0; i < e.GetSelectionCount(); ++i)
    s += "kind " + std::to_string(e.GetSelection(i)->GetShapeKind()) + "\n";
  s += "current " + std::to_string(e.GetCurrentLayerIndex()) + " modified " +
       std::to_string(e.IsModified()) + "\n";
  // Either peek gives null at its end of the history, shown here as an empty label.
  s += "count " + std::to_string(u.GetCount()) + " position " + std::to_string(u.GetPosition()) +
       " redo " + std::to_string(u.GetRedoOffset()) + " save " + std::to_string(u.GetSaveLevel()) +
       " undo '" + (u.PeekUndo() ? u.PeekUndo()->label : "") + "' redo '" +
       (u.PeekRedo() ? u.PeekRedo()->label : "") + "'\n";
  return s;
}

// Every kind of step on small random documents (layers of every kind, size
// and offset), undone and then redone with memory running out at every
// count of buffers until it goes through: each refusal leaves the document,
// the selection's kind, the history and the modified mark exactly as they
// were, and the step that goes through gives the document it recorded.
// KV_UNDO_SWEEP_SEEDS runs more documents.
TEST(CMangaUndo, EveryStepRefusedWithoutMemoryLeavesEverythingAsItWas) {
  int seeds = 3;
  // Text that is not a number reads as 0 and is raised to 1, so at least one document is always
  // tried.
  if (const char* more = std::getenv("KV_UNDO_SWEEP_SEEDS")) seeds = std::max(1, std::atoi(more));
  for (int seed = 1; seed <= seeds; ++seed) {
    // Two generators are at work: the session's own draws the edits, `rnd` below builds the
    // document and its selection.
    TSession r(uint32_t(seed) * 7919u);
    // A small document of random layers instead of the session's own.
    randomdoc::Rand rnd{uint32_t(seed)};
    const int width = rnd.Int(40, 300);
    const int height = rnd.Int(40, 200);
    r.e.ResetDocument(width, height);
    for (int i = 0, n = rnd.Int(2, 5); i < n; ++i) randomdoc::AddRandomLayer(rnd, r.e, i);
    r.e.SetCurrentLayer(rnd.Int(0, r.e.GetLayerCount() - 1));
    const int x = rnd.Int(-20, 100);
    const int y = rnd.Int(-20, 100);
    const int w = rnd.Int(1, 200);
    const int h = rnd.Int(1, 200);
    FillRect(r.e.GetSelection(0)->GetMask(), x, y, w, h, 255);
    r.e.GetSelection(0)->SetShapeKind(CMangaSelect::kShapeOther);
    // The document is not rebuilt between kinds. Every recorded step ends redone, so the next kind
    // starts from what the earlier ones left behind.
    for (int kind = 0; kind < kUndoTypeCount; ++kind) {
      for (const int take : {0, 1}) {  // the step over select-all, or over the random selection
        // Only the selection command gets a select-all to start from; for the other kinds the
        // second take is simply another random try.
        if (take == 1 && kind == 3) {
          CImageTile8& mask = r.e.GetSelection(0)->GetMask();
          mask.FillAll(255);
          r.e.GetSelection(0)->SetShapeKind(CMangaSelect::kShapeAll);
          r.e.OnSelectAll(r.e.GetSelection(0));
        }
        // Taken after the select-all above, which goes into no step and so must already be part of
        // the state the undo returns to.
        const std::string before = State(r.e);
        const int32_t counter = r.undo.GetChangeCounter();
        r.Edit(kind);
        if (r.undo.GetChangeCounter() == counter) continue;
        const std::string after = State(r.e);
        // Undo has to come first, as it provides the step that the redo then repeats.
        for (const int direction : {0, 1}) {
          SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << kind << " take " << take
                                          << (direction == 0 ? " undo" : " redo"));
          // Half the time as just saved, so a refusal that marks it shows.
          if ((kind + take + direction) % 2 == 0)
            r.e.ClearModified();
          else
            r.e.SetModified();
          const std::string from = Everything(r.e, r.undo);
          // Raises the allowance one buffer at a time, so the step is refused at each point where
          // it asks for memory, until the first pass that completes leaves the loop.
          for (int64_t allowed = 0;; ++allowed) {
            // Ends the test if a step keeps failing however much it is allowed.
            ASSERT_LT(allowed, 5000) << "never went through";
            try {
              // Lives inside the try block on purpose: unwinding destroys it before the handler
              // runs, so building the strings for the comparison is not under the limit.
              CImageAllocationLimit limit(allowed, true);
              r.undo.UndoRedo(direction, r.e, nullptr);
              break;
            } catch (const std::bad_alloc&) {
              ASSERT_EQ(Everything(r.e, r.undo), from) << "refused at " << allowed;
            }
          }
          // Uses State with its rounding, because this time the step did run and may have turned
          // objects.
          ASSERT_EQ(State(r.e), direction == 0 ? before : after);
        }
      }
    }
  }
}

}  // namespace
}  // namespace gesk

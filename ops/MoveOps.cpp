// Move, copy-move, rotate and centring commits.

#include "ops/MoveOps.h"

#include <cmath>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "image/BlendKinds.h"
#include "image/NumericHelpers.h"
#include "image/TileBlit.h"
#include "ops/EditHost.h"
#include "ops/FloatingPixels.h"

namespace gesk {

namespace {

// The answer of a commit that ran to its end. Some paths also give it when there was no current
// object, so it does not prove that an undo step was pushed.
constexpr TRefreshFlags kMoved = 0x123;

// Offsets become whole pixels by rounding halves up.
int32_t RoundOffset(double v) { return TruncToInt32Saturated(std::floor(v + 0.5)); }

const TGridSettings* GridOf(CMangaEngine& doc) {
  return doc.GetSettings() ? &doc.GetSettings()->GetGridSettings() : nullptr;
}

// What a commit works on. A set layer implies that doc and undo are set too, so callers test only
// the layer; index is that layer's position, handed to the undo steps.
struct TVectorTarget {
  CMangaEngine* doc = nullptr;
  CMangaUndo* undo = nullptr;
  CMangaLayer* layer = nullptr;
  int32_t index = -1;
};

// The current layer with its document and undo history; null layer when
// there is none.
TVectorTarget CurrentOf(CEditHost* host) {
  TVectorTarget t;
  if (!host) return t;
  t.doc = host->EditDocument();
  t.undo = host->EditUndo();
  // A fresh value goes back, not t, so a caller cannot meet a document without its undo history or
  // the reverse.
  if (!t.doc || !t.undo) return TVectorTarget();
  t.layer = t.doc->GetCurrentLayer();
  t.index = t.doc->GetCurrentLayerIndex();
  return t;
}

}  // namespace

void ClearLayerMoveOffsets(CEditHost* host) {
  CMangaEngine* doc = host ? host->EditDocument() : nullptr;
  if (!doc) return;
  for (int32_t i = 0; i < doc->GetLayerCount(); ++i)
    if (CMangaLayer* layer = doc->GetLayer(i)) layer->SetMoveOffset(0, 0);
}

// Takes one of two paths. A layer without a group moves alone, as pixels or as its flagged
// objects; otherwise each layer of the same group moves, and one undo step covers them together.
TRefreshFlags MoveLayerOrVectors(CEditHost* host, IWindow*, uint8_t snap) {
  const TVectorTarget t = CurrentOf(host);
  if (!t.layer) return 0;
  CMangaEngine& doc = *t.doc;
  CMangaLayer& layer = *t.layer;
  // Halves go up, not away from zero: 2.5 gives 3, -2.5 gives -2 and 0.4 gives 0. When both
  // offsets come to 0 the function leaves without clearing them.
  const int32_t dx = RoundOffset(layer.GetMoveOffsetX());
  const int32_t dy = RoundOffset(layer.GetMoveOffsetY());
  if (dx == 0 && dy == 0) return 0;
  // This must come after dx and dy are read, since it sets the offsets they come from to 0. An
  // exit further down, such as the one for a locked layer, therefore drops the pending move.
  ClearLayerMoveOffsets(host);

  const int32_t group = layer.GetGroup();
  // -1 stands for no group.
  if (group == -1) {
    if (!layer.IsVisible() || layer.IsLocked()) return 0;
    if (layer.GetType() == kLayerVector) {
      CVectorList& objects = layer.GetVectorList();
      CMangaVector* current = objects.GetCurrent();
      if (!current) return kMoved;
      if (!layer.CanMove()) return 0;
      if (objects.CountFlagged() > 0) {
        // The step is pushed before the first object is shifted. Hidden objects stay put even when
        // flagged, so the loop skips them.
        t.undo->PushVectorMove(layer, t.index, dx, dy, "Move Vector");
        for (int32_t i = 0; i < objects.GetCount(); ++i) {
          CMangaVector* object = objects.GetItem(i);
          if (!objects.IsFlagged(i) || !object->IsVisible()) continue;
          object->Offset(dx, dy);
          // Snapping follows the shift, so the grid acts on the new position and not on the one
          // the drag began from.
          if (snap) object->SnapToGrid(doc.GetAlign(), GridOf(doc), doc.GetDpi());
          object->UpdateThumbnail();
        }
      }
      doc.NotifyVectorEditWithPreview(host, &layer, current);
    } else if (layer.IsRaster()) {
      // Pushed while the layer still holds its pixels unshifted; ShiftAndTrim changes them right
      // after.
      t.undo->PushMoveLayers(layer, t.index, dx, dy, "Move Layer");
      layer.ShiftAndTrim(dx, dy);
      doc.OnLayerChanged(&layer);
    }
    return kMoved;
  }

  // Collects the indices of the group's layers for the single undo step below. The tests of the
  // lone layer are not made here: a vector member moves all its objects, flagged or not, and snap
  // plays no part.
  std::vector<int32_t> moved;
  for (int32_t i = 0; i < doc.GetLayerCount(); ++i) {
    CMangaLayer* member = doc.GetLayer(i);
    if (!member || member->GetGroup() != group) continue;
    moved.push_back(i);
    if (member->GetType() == kLayerVector) {
      CVectorList& objects = member->GetVectorList();
      for (int32_t k = 0; k < objects.GetCount(); ++k) {
        objects.GetItem(k)->Offset(dx, dy);
        objects.GetItem(k)->UpdateThumbnail();
      }
    } else if (member->IsRaster()) {
      member->ShiftAndTrim(dx, dy);
      doc.OnLayerChanged(member);
    }
  }
  if (!moved.empty()) {
    // The loop reports raster members only, so this call makes sure that the current layer is
    // reported when it is a vector layer.
    doc.OnLayerChanged(&layer);
    t.undo->PushMoveLayersData(doc, moved, dx, dy, "Move Layers");
  }
  return kMoved;
}

TRefreshFlags CommitLayerMove(CEditHost* host, IWindow* window, uint8_t snap) {
  const TRefreshFlags flags = MoveLayerOrVectors(host, window, snap);
  // Needed for the early exits: an offset of 0.4 rounds to 0, and MoveLayerOrVectors then returns
  // with it still pending.
  ClearLayerMoveOffsets(host);
  return flags;
}

namespace {

// The selection follows moved pixels: its mask composited back shifted,
// the tiles left empty freed, the outline rebuilt.
void MoveSelection(CMangaEngine& doc, CMangaSelect& selection, int32_t dx, int32_t dy) {
  CImageTile8& mask = selection.GetMask();
  // Taken before the tiles are freed, as the old place cannot be found from the mask afterwards.
  const NRECT before = mask.GetTileBounds();
  CImageTile8 copy;
  // The mask is both source and target of the shift, so it is read from a copy; otherwise its old
  // pixels would mix with the shifted ones.
  copy.Resize(doc.GetWidth(), doc.GetHeight());
  TBltParam8 param;
  param.kind = BltKind::kCopy;
  BlitRect(copy, param, 0, 0, mask, 0, 0, mask.Width(), mask.Height());
  mask.FreeAllTiles();
  param.kind = BltKind::kAddKeep;
  BlitRect(mask, param, dx, dy, copy, 0, 0, copy.Width(), copy.Height());
  mask.FreeEmptyTiles();
  selection.GetAnts().Build(mask);
  // The old place is refreshed too, or its preview would keep the mask.
  NRECT r = mask.GetTileBounds();
  r.Union(before);
  doc.OnSelectionReplaced(&selection, r.x, r.y, r.width, r.height);
}

// The entry tests of the object commands: true to go on with the current
// object, else false with the answer (hidden or locked: 0; no vector layer
// or no current object: 0x123 with nothing done).
bool EnterObjectCommand(CEditHost* host, TVectorTarget& t, CMangaVector*& current,
                        TRefreshFlags& answer) {
  // The answer is set in two stages: 0 covers the exits for a missing, hidden or locked layer, and
  // kMoved covers those after it.
  answer = 0;
  t = CurrentOf(host);
  if (!t.layer || !t.layer->IsVisible() || t.layer->IsLocked()) return false;
  answer = kMoved;
  if (t.layer->GetType() != kLayerVector) return false;
  current = t.layer->GetVectorList().GetCurrent();
  return current != nullptr;
}

}  // namespace

// Ends a drag of floating pixels. The order matters: read the offset, restore the source, push the
// undo step, end the move, and only then shift the selection.
TRefreshFlags MoveSelectedPixels(CEditHost* host, IWindow*) {
  const TVectorTarget t = CurrentOf(host);
  if (!t.layer) return 0;
  CMangaLayer& layer = *t.layer;
  if (!layer.IsVisible() || layer.IsLocked() || !layer.IsRaster()) return 0;
  CFloatingPixels* floating = host->EditFloating();
  if (!floating) return 0;
  const int32_t dx = RoundOffset(floating->MoveOffsetX());
  const int32_t dy = RoundOffset(floating->MoveOffsetY());
  floating->RestoreSource();
  if (dx != 0 || dy != 0) {
    // The rectangle and the cut flag are read before EndMove, while the move they describe is
    // still in progress.
    const NRECT r = floating->MoveChangedRect();
    const bool cut = floating->IsCutMove();
    CMangaSelect* selection = t.doc->GetCurrentSelection();
    // A cut without a selection is recorded as a copy step, because the other step needs a
    // selection to store.
    if (cut && selection)
      t.undo->PushMoveSelected(layer, t.index, *selection, r, "Move Selected");
    else
      t.undo->PushCopySelected(layer, t.index, r, "Copy Selected");
    floating->EndMove();
    if (cut && selection && selection->GetMask().HasAnyTile())
      MoveSelection(*t.doc, *selection, dx, dy);
  } else {
    // An offset that rounds to 0 both ways still ends the move, but pushes no step and leaves the
    // selection where it is.
    floating->EndMove();
  }
  t.doc->OnLayerChanged(&layer);
  return kMoved;
}

TRefreshFlags RotateLayer(CEditHost* host, IWindow*, double centreX, double centreY) {
  TVectorTarget t;
  CMangaVector* current = nullptr;
  TRefreshFlags answer = 0;
  if (!EnterObjectCommand(host, t, current, answer)) return answer;
  CMangaLayer& layer = *t.layer;
  CVectorList& objects = layer.GetVectorList();
  // Only the current object's pending angle is used, for all flagged objects. It is read before
  // the reset, and the reset stands even when the function then returns 0.
  const double angle = current->GetPendingRotation();
  current->ResetPendingRotation();
  if (angle == 0) return 0;
  if (objects.CountFlagged() > 0) {
    if (!layer.HasMarkedPathObject()) return 0;
    // The angle goes into the undo step; the loop below does not turn the objects, it only snaps
    // them and renews their thumbnails. Unlike a move, this snaps without asking for a flag.
    t.undo->PushRotateLayer(layer, t.index, angle, centreX, centreY, "Rotate Layer");
    CMangaEngine& doc = *t.doc;
    for (int32_t i = 0; i < objects.GetCount(); ++i) {
      if (!objects.IsFlagged(i)) continue;
      CMangaVector* object = objects.GetItem(i);
      object->SnapToGrid(doc.GetAlign(), GridOf(doc), doc.GetDpi());
      object->UpdateThumbnail();
    }
  }
  t.doc->NotifyVectorEditWithPreview(host, &layer, current);
  return kMoved;
}

TRefreshFlags CenterVectors(CEditHost* host, IWindow*) {
  TVectorTarget t;
  CMangaVector* current = nullptr;
  TRefreshFlags answer = 0;
  if (!EnterObjectCommand(host, t, current, answer)) return answer;
  CMangaLayer& layer = *t.layer;
  CVectorList& objects = layer.GetVectorList();
  const int32_t n = objects.CountFlagged();
  if (n > 0) {
    // Sums the centres of all flagged objects, hidden ones included. n is above 0 here, so the
    // divisions below are defined.
    double sx = 0, sy = 0;
    for (int32_t i = 0; i < objects.GetCount(); ++i) {
      if (!objects.IsFlagged(i)) continue;
      double x = 0, y = 0;
      objects.GetItem(i)->GetCenter(x, y);
      sx += x;
      sy += y;
    }
    // One shift serves all objects, so their layout among themselves is kept. On an 800 x 600
    // canvas, centres (100, 100) and (300, 200) have the mean (200, 150), which gives a shift of
    // (200, 150).
    const double dx = t.doc->GetWidth() / 2 - sx / n;
    const double dy = t.doc->GetHeight() / 2 - sy / n;
    t.undo->PushVectorMove(layer, t.index, dx, dy, "Vector Centering");
    const int32_t ix = TruncToInt32Saturated(dx), iy = TruncToInt32Saturated(dy);
    // Hidden objects stay, as with a move: the step puts back only the
    // visible ones.
    for (int32_t i = 0; i < objects.GetCount(); ++i) {
      if (!objects.IsFlagged(i) || !objects.GetItem(i)->IsVisible()) continue;
      objects.GetItem(i)->Offset(ix, iy);
      objects.GetItem(i)->UpdateThumbnail();
    }
  }
  t.doc->NotifyVectorEditWithPreview(host, &layer, current);
  return kMoved;
}

}  // namespace gesk

/*
 * Keeps an undo history in two arrays of kSteps slots used as a ring, one holding what undoes a
 * step and one what redoes it under the same slot number. position_ is the slot after the newest
 * step, count_ the steps held, and redoOffset_ is zero or minus the number of undone ones. A push
 * fills pending_ through BeginStep and CommitStep moves it into the ring; UndoRedo later picks an
 * entry and applies it. While a command is open, Drop sets entries aside in kept_ instead of
 * freeing them, so TakeBackCommand can restore the history from a TCommandMark.
 */
#include "document/MangaUndo.h"

#include <new>
#include <type_traits>
#include <vector>

#include "base/SysHelpers.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/UndoSteps.h"
#include "document/UndoView.h"

namespace gesk {

namespace {

// Everything of an entry back to its first state.
void ResetEntry(TUndoData& entry) {
  // ClearEntry lets go of the heavy parts only; the plain fields it leaves are set back here, so
  // that a reused entry carries nothing over from its last step.
  CMangaUndo::ClearEntry(entry);
  entry.type = 0;
  entry.label.clear();
  entry.rect = NRECT();
  entry.layerProp = TMangaLayerProp();
  entry.objectProp.Reset();
  entry.list.clear();
  entry.places.clear();
  entry.index = entry.index2 = entry.value3 = 0;
  entry.a = entry.b = entry.c = 0.0;
  entry.shapeKind = entry.subCode = 0;
}

}  // namespace

CMangaUndo::CMangaUndo() = default;

CMangaUndo::~CMangaUndo() {
  // With no command counted as open, the drops in Clear free the entries at once; otherwise they
  // would be moved into kept_, which needs memory.
  openCommands_ = 0;
  kept_.clear();
  Clear();
}

// Goes over all slots of both sides, not just the count_ in use, because abandoned entries can
// still lie in the others. Within a command the entries go to kept_, so taking the command back
// also undoes a Clear.
void CMangaUndo::Clear() {
  for (int32_t k = 0; k < kSteps; ++k) {
    Drop(k, false, false);
    Drop(k, true, false);
  }
  count_ = position_ = redoOffset_ = saveLevel_ = 0;
  beforeNewestValid_ = false;
}

// Drops the undone steps from the newest back, then moves the end of the history before them. With
// position_ 5, count_ 5 and redoOffset_ -2, slots 4 and 3 are dropped and position_ and count_
// become 3. The loop needs the old position_ and redoOffset_, so both change only after it.
void CMangaUndo::ForgetRedo() {
  for (int32_t k = 0; k < -redoOffset_; ++k) {
    Drop(Slot(position_ - 1 - k), false, false);
    Drop(Slot(position_ - 1 - k), true, false);
  }
  position_ = Slot(position_ + redoOffset_);
  count_ += redoOffset_;
  redoOffset_ = 0;
  beforeNewestValid_ = false;
}

// Frees what an entry owns but leaves type, label, rect and the other plain fields; ResetEntry
// goes on to clear those.
void CMangaUndo::ClearEntry(TUndoData& entry) {
  entry.kept = false;
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<NRECT>().swap(entry.keptCells);
  std::vector<bool>().swap(entry.leftAlone);
  entry.layerCopy32.reset();
  entry.layerCopy8.reset();
  entry.maskCopy.reset();
  entry.layerCopy1.reset();
  entry.packer32.reset();
  entry.packer8.reset();
  entry.packer1.reset();
  entry.packedDocument.reset();
  entry.packedLayer.reset();
  entry.packedLayer2.reset();
  entry.object.reset();
}

// Null when there are no steps or all of them are undone. With position_ 5 and redoOffset_ -2, the
// next undo is in slot 2 and the next redo in slot 3. The pointer leads into the ring itself, so a
// later commit or trim can change what it shows.
const TUndoData* CMangaUndo::PeekUndo() const {
  if (count_ == 0 || count_ + redoOffset_ == 0) return nullptr;
  return &undo_[size_t(Slot(position_ + redoOffset_ - 1))];
}

const TUndoData* CMangaUndo::PeekRedo() const {
  if (redoOffset_ == 0) return nullptr;
  return &redo_[size_t(Slot(position_ + redoOffset_))];
}

// Sums every slot on both sides, abandoned entries included; pending_ and the entries set aside in
// kept_ are not counted.
int64_t CMangaUndo::GetMemoryUsed() const {
  int64_t bytes = 0;
  for (int32_t k = 0; k < kSteps; ++k)
    bytes += undo_[size_t(k)].GetSize() + redo_[size_t(k)].GetSize();
  return bytes;
}

// Hands out pending_ for the caller to fill. The history is untouched until CommitStep, so a push
// that throws while packing loses no step; what it left in pending_ is cleared by the next
// BeginStep. The reference must not be used after the commit, which moves the contents away.
TUndoData& CMangaUndo::BeginStep(int32_t type, const std::string& label) {
  ResetEntry(pending_);
  pending_.type = type;
  pending_.label = label;
  return pending_;
}

// With position_ 5, count_ 5 and redoOffset_ -2, the step goes into slot 3, and count_ and
// position_ end at 4. The other abandoned step, in slot 4, is not touched, so RestoreTo can bring
// it back by the counters alone. The mark is taken before the drops because they make kept_
// longer.
void CMangaUndo::CommitStep() {
  const TCommandMark before = Mark();
  // The new step takes the place of the first undone one, abandoning them.
  const int32_t slot = Slot(position_ + redoOffset_);
  Drop(slot, false, true);
  Drop(slot, true, true);
  position_ = slot;
  count_ += redoOffset_;
  redoOffset_ = 0;
  undo_[size_t(slot)] = std::move(pending_);
  // A moved-from entry still holds its plain values, so it is set back explicitly.
  ResetEntry(pending_);
  if (count_ < kSteps) ++count_;
  position_ = Slot(position_ + 1);
  ++changeCounter_;
  ++commits_;
  // Within a command the cap waits for its end: a step of the command
  // trimmed now could not be undone if the command were taken back.
  if (openCommands_ == 0) TrimToMemoryCap();
  ++saveLevel_;
  // Kept for RevertNewestStep, which may use it only inside a command: outside one, the drops
  // above freed the old entries and there is nothing to go back to.
  beforeNewest_ = before;
  beforeNewestValid_ = openCommands_ > 0;
}

// Empties one side of a slot. Within a command the entry moves to kept_ whole, and reset makes no
// difference; otherwise it is freed, with reset also clearing its plain fields.
void CMangaUndo::Drop(int32_t slot, bool redo, bool reset) {
  TUndoData& entry = (redo ? redo_ : undo_)[size_t(slot)];
  if (openCommands_ > 0) {
    kept_.emplace_back();  // (may run out before anything changed)
    TKept& kept = kept_.back();
    kept.slot = slot;
    kept.redo = redo;
    kept.entry = std::move(entry);
    ResetEntry(entry);
  } else if (reset) {
    ResetEntry(entry);
  } else {
    ClearEntry(entry);
  }
}

// Notes the counters and the length of kept_. The entries themselves are not copied: RestoreTo
// gets them back from what Drop set aside since.
CMangaUndo::TCommandMark CMangaUndo::Mark() const {
  TCommandMark mark;
  mark.kept = kept_.size();
  mark.commits = commits_;
  mark.count = count_;
  mark.position = position_;
  mark.redoOffset = redoOffset_;
  mark.saveLevel = saveLevel_;
  return mark;
}

// Unwinds kept_ from its end, so that when a slot was dropped several times since the mark, the
// oldest of its entries is the one that stays. Entries set aside before the mark remain in kept_
// for an enclosing command.
void CMangaUndo::RestoreTo(const TCommandMark& mark) {
  while (kept_.size() > mark.kept) {
    TKept& kept = kept_.back();
    (kept.redo ? redo_ : undo_)[size_t(kept.slot)] = std::move(kept.entry);
    kept_.pop_back();
  }
  count_ = mark.count;
  position_ = mark.position;
  redoOffset_ = mark.redoOffset;
  saveLevel_ = mark.saveLevel;
  commits_ = mark.commits;
  // Counted on rather than set back, so that a comparison with an earlier value still shows a
  // change.
  ++changeCounter_;
}

// Commands may nest: each call needs its own EndCommand or TakeBackCommand, and the returned mark
// belongs to this level.
CMangaUndo::TCommandMark CMangaUndo::BeginCommand() {
  ++openCommands_;
  beforeNewestValid_ = false;
  return Mark();
}

void CMangaUndo::EndCommand(const TCommandMark&) { CloseCommand(true); }

// Only the outermost close does anything beyond counting down, since an enclosing command may
// still need kept_. openCommands_ is zero by the time of the trim, so the entries it drops are
// really freed. A close without an open command does nothing.
void CMangaUndo::CloseCommand(bool trim) {
  if (openCommands_ > 0 && --openCommands_ == 0) {
    kept_.clear();
    if (trim) TrimToMemoryCap();
    beforeNewestValid_ = false;
  }
}

// Puts the document back step by step, newest first, for as many commits as were made since the
// mark, but no more than the ring holds. With commits_ 12 now and 9 at the mark, the three newest
// steps are put back. The returned flags join those of the steps put back.
TRefreshFlags CMangaUndo::TakeBackCommand(const TCommandMark& mark, CMangaEngine& document,
                                          CUndoView* view) {
  ResetEntry(pending_);
  TRefreshFlags flags = 0;
  const TCursorHandle cursor = BeginWaitCursor();
  // The command's steps lie before the current place, newest last (steps it
  // recorded and then undid have put the document back themselves).
  if (redoOffset_ == 0) {
    try {
      for (int64_t k = 0; k < commits_ - mark.commits && k < count_; ++k)
        flags |=
            PutBackUndoEntry(undo_[size_t(Slot(position_ - 1 - int32_t(k)))], document, view);
    } catch (const std::bad_alloc&) {
      // What could not be put back stays as it is; the history goes back
      // all the same.
    }
  }
  RestoreCursor(cursor);
  // Must come before CloseCommand, which clears kept_ at the outermost level and with it the
  // entries to be restored.
  RestoreTo(mark);
  beforeNewestValid_ = false;
  // The history is as it was, cap and all.
  CloseCommand(false);
  return flags;
}

// Adds up both sides of each step from the newest back and cuts the history where the sum passes
// the cap. With a cap of 100 and sizes 40, 50 and 30, the sums are 40, 90 and 120, so the two
// newest steps stay.
void CMangaUndo::TrimToMemoryCap() {
  if (count_ == 0) return;
  int64_t sum = 0;
  for (int32_t i = 0; i < count_; ++i) {
    const size_t slot = size_t(Slot(position_ - i - 1));
    // Counted packed, as it is charged once packed (unpacked where memory
    // for that cannot be had).
    gesk::PackKeptRedo(redo_[slot], undo_[slot], mode_);
    sum += undo_[slot].GetSize() + redo_[slot].GetSize();
    if (sum <= memoryCap_) continue;
    // The newest step stays, however large.
    count_ = i > 1 ? i : 1;
    // Starting at position_ and going round the ring, this reaches every slot except the count_
    // just before position_, so abandoned entries are freed as well.
    for (int32_t k = 0; k < kSteps - count_; ++k) {
      Drop(Slot(position_ + k), false, false);
      Drop(Slot(position_ + k), true, false);
    }
    return;
  }
}

// Moves the history one step back and returns the entry to apply, or null when there is none; the
// document itself is not changed here. The redo must be captured now, while the document still
// holds the state the undo is about to replace. If that throws, the counters have already moved,
// and UndoRedo sets them back from its mark.
TUndoData* CMangaUndo::PrepareUndo(CMangaEngine& document, bool captureRedo) {
  if (!CanUndo()) return nullptr;
  const int32_t at = Slot(position_ + redoOffset_ - 1);
  const size_t slot = size_t(at);
  TUndoData& undo = undo_[slot];
  TUndoData& redo = redo_[slot];
  // The snapshot of the redo the step took at its last undo (a rect's or
  // the mask's) is packed anew rather than freed, so the new one can take
  // its memory. Within a command the entry is kept aside whole instead.
  TUndoData spare;
  const bool packed = undo.type == kUndoRect32 || undo.type == kUndoRect8 ||
                      undo.type == kUndoRect1 || undo.type == kUndoSelection;
  if (captureRedo && packed && openCommands_ == 0) {
    // Taken out before the Drop below, which would free them.
    spare.packer32 = std::move(redo.packer32);
    spare.packer8 = std::move(redo.packer8);
    spare.packer1 = std::move(redo.packer1);
  }
  Drop(at, true, true);
  ++changeCounter_;
  --redoOffset_;
  --saveLevel_;
  redo.type = undo.type;
  redo.label = undo.label;
  // A rect's redo keeps the cells the undo changes unpacked, packed later
  // (PackKeptRedo); within a command it is packed now, as the command's
  // entries are kept aside whole.
  // Copies kept so far count against the memory cap: past it they are
  // packed first (undos in a row leave no idle time to pack them).
  if (captureRedo && packed && openCommands_ == 0) {
    if (GetMemoryUsed() > memoryCap_) PackKeptRedo();
    // If BeginKeptRedo declines, the redo is captured by CaptureRedoEntry below, as it is for the
    // other types.
    if (BeginKeptRedo(redo, undo, document)) return &undo;
  }
  // What the step names is gone: the redo has nothing to put back.
  if (!captureRedo || !CaptureRedoEntry(redo, undo, document, mode_, &spare)) redo.type = -1;
  return &undo;
}

void CMangaUndo::PackKeptRedo() {
  for (int32_t k = 0; k < kSteps; ++k)
    gesk::PackKeptRedo(redo_[size_t(k)], undo_[size_t(k)], mode_);
}

// Moves the history one step forward and returns the redo entry. Nothing is captured, since the
// undo entry in the same slot is still there and serves the next undo.
TUndoData* CMangaUndo::PrepareRedo() {
  if (!CanRedo()) return nullptr;
  ++changeCounter_;
  const size_t slot = size_t(Slot(position_ + redoOffset_));
  ++redoOffset_;
  ++saveLevel_;
  return &redo_[slot];
}

// Direction 0 undoes, any other value redoes. When only the opposite direction is possible, no
// entry is found and no step is applied, though the stroke buffers are still emptied. On failure
// the history goes back to where it was and the exception is passed on, so the caller must be
// ready for a throw.
TRefreshFlags CMangaUndo::UndoRedo(int32_t direction, CMangaEngine& document, CUndoView* view) {
  if (!CanUndo() && !CanRedo()) return 0;
  beforeNewestValid_ = false;
  const TCommandMark before = Mark();
  // A refused step leaves the document as it was, its modified mark too
  // (putting the step's other side back marks what it rewrites).
  const bool modifiedBefore = document.IsModified();
  // Worked out before PrepareUndo or PrepareRedo moves redoOffset_. With position_ 5 and
  // redoOffset_ -1, an undo takes slot 3 and a redo slot 4.
  const size_t slot =
      size_t(direction == 0 ? Slot(position_ + redoOffset_ - 1) : Slot(position_ + redoOffset_));
  const TCursorHandle cursor = BeginWaitCursor();
  TUndoData* entry = nullptr;
  try {
    entry = direction == 0 ? PrepareUndo(document) : PrepareRedo();
  } catch (...) {
    // No room for the redo's copy: nothing has changed yet.
    if (direction == 0) ResetEntry(redo_[slot]);
    // The half-made redo has to be cleared before this: within a command RestoreTo moves the entry
    // set aside back into the same slot, and a later reset would wipe it.
    RestoreTo(before);
    RestoreCursor(cursor);
    throw;
  }
  document.GetStrokeMask().FreeAllTiles();
  document.GetStrokeMask2().FreeAllTiles();
  document.GetStrokeImage32().FreeAllTiles();
  TRefreshFlags flags = 0;
  if (entry) {
    // The selections' shapes, which the step's other side does not keep
    // (it takes a select-all as any other mask).
    std::vector<int32_t> shapes;
    for (int32_t i = 0; i < document.GetSelectionCount(); ++i)
      shapes.push_back(document.GetSelection(i)->GetShapeKind());
    try {
      // The other side of the step goes along: for a redo the undo entry of the slot, for an undo
      // the redo entry, but only if that one holds kept cells.
      flags = ApplyUndoEntry(
          *entry, direction != 0, document, view, direction != 0 ? &undo_[slot] : nullptr,
          direction == 0 && redo_[slot].kept ? &redo_[slot] : nullptr, direction == 0);
    } catch (...) {
      // Ran out part way: the document goes back as the step found it (an
      // undo by the redo just captured, a redo by its undo entry) and the
      // history as it was.
      bool back = true;
      // Types that StepAppliesWhole accepts are not put back; the document is taken to be
      // unchanged, so back stays true and the shapes and the modified mark are restored.
      try {
        if (!StepAppliesWhole(entry->type))
          ApplyUndoEntry(direction == 0 ? redo_[slot] : undo_[slot], direction == 0, document, view,
                         direction == 0 ? &undo_[slot] : nullptr);
      } catch (...) {
        // The history is still restored below, but shapes and modified mark are left as they are,
        // because the document no longer matches either state.
        back = false;
      }
      if (back)
        for (int32_t i = 0; i < document.GetSelectionCount() && i < int32_t(shapes.size()); ++i)
          document.GetSelection(i)->SetShapeKind(shapes[size_t(i)]);
      // Left part way, the document keeps the mark the change gave it.
      if (back && !modifiedBefore) document.ClearModified();
      if (direction == 0) ResetEntry(redo_[slot]);
      RestoreTo(before);
      RestoreCursor(cursor);
      throw;
    }
    document.DeselectAllObjects();
  }
  RestoreCursor(cursor);
  return flags;
}

// Puts the document back by the newest undo entry and then removes the step from the history for
// good. It does nothing while any step is undone, as the newest one is then not in effect.
// modifiedBefore is the modified mark from before the step, and it is applied only if the put-back
// went through.
TRefreshFlags CMangaUndo::RevertNewestStep(CMangaEngine& document, CUndoView* view,
                                           bool modifiedBefore) {
  if (redoOffset_ != 0 || !CanUndo()) return 0;
  // Within the command that recorded it, the history goes back exactly as
  // it was before the step (the undone steps it abandoned included).
  const bool exact = openCommands_ > 0 && beforeNewestValid_;
  const TCommandMark before = beforeNewest_;
  beforeNewestValid_ = false;
  const TCursorHandle cursor = BeginWaitCursor();
  TUndoData& entry = undo_[size_t(Slot(position_ - 1))];
  document.GetStrokeMask().FreeAllTiles();
  document.GetStrokeMask2().FreeAllTiles();
  document.GetStrokeImage32().FreeAllTiles();
  // No redo is captured: the step is forgotten, so no redo can bring the
  // broken state back.
  const auto forget = [&] {
    if (exact) {
      RestoreTo(before);
    } else {
      // PrepareUndo turns the step into an undone one and ForgetRedo drops it: position_ 5 and
      // count_ 5 become 4. commits_ has to go down too, or TakeBackCommand would put back one step
      // too many.
      PrepareUndo(document, false);
      ForgetRedo();
      --commits_;
    }
  };
  TRefreshFlags flags = 0;
  try {
    flags = PutBackUndoEntry(entry, document, view);
    document.DeselectAllObjects();
  } catch (...) {
    // Even a revert that runs out part way leaves no redo behind.
    RestoreCursor(cursor);
    forget();
    throw;
  }
  RestoreCursor(cursor);
  forget();
  // The change never happened, so the modified mark goes back as it was too.
  if (modifiedBefore)
    document.SetModified();
  else
    document.ClearModified();
  return flags;
}

// Shared body of the three typed pushes; the tile type picks the packer and so the entry field
// that is filled. tiles must hold the pixels to go back to, and after, where given, the changed
// ones. An empty rect records no step.
template <class TTiles>
void CMangaUndo::PushRect(int32_t type, const TTiles& tiles, const NRECT& rect, int32_t layerIndex,
                          const std::string& label, const TCellFilter& only, const TTiles* after) {
  if (rect.IsEmpty()) return;
  TUndoData& entry = BeginStep(type, label);
  entry.rect = rect;
  entry.index = layerIndex;
  // Notes the cells in which the two stores do not differ. With a filter this is skipped, since
  // only already limits which cells are packed.
  if (after && !only) entry.leftAlone = CellsLeftAlone(tiles, *after, rect);
  if constexpr (std::is_same_v<TTiles, CImageTile32>)
    entry.packer32 = Required(PackTilesRect<CTilePacker32>(tiles, rect, mode_, only));
  else if constexpr (std::is_same_v<TTiles, CImageTile8>)
    entry.packer8 = Required(PackTilesRect<CTilePacker8>(tiles, rect, mode_, only));
  else
    entry.packer1 = Required(PackTilesRect<CTilePacker1>(tiles, rect, mode_, only));
  CommitStep();
}

void CMangaUndo::PushRect32(const CImageTile32& tiles, const NRECT& rect, int32_t layerIndex,
                            const std::string& label, const TCellFilter& only,
                            const CImageTile32* after) {
  PushRect(kUndoRect32, tiles, rect, layerIndex, label, only, after);
}

void CMangaUndo::PushRect8(const CImageTile8& tiles, const NRECT& rect, int32_t layerIndex,
                           const std::string& label, const TCellFilter& only,
                           const CImageTile8* after) {
  PushRect(kUndoRect8, tiles, rect, layerIndex, label, only, after);
}

void CMangaUndo::PushRect1(const CImageTile1& tiles, const NRECT& rect, int32_t layerIndex,
                           const std::string& label, const TCellFilter& only,
                           const CImageTile1* after) {
  PushRect(kUndoRect1, tiles, rect, layerIndex, label, only, after);
}

// These three give code written for any tile type one name to call, each passing on to the push of
// its own pixel depth.
void LayerTiles<CImageTile32>::PushRect(CMangaUndo& undo, const CImageTile32& tiles,
                                        const NRECT& rect, int32_t layerIndex,
                                        const std::string& label, const TCellFilter& only,
                                        const CImageTile32* after) {
  undo.PushRect32(tiles, rect, layerIndex, label, only, after);
}

void LayerTiles<CImageTile8>::PushRect(CMangaUndo& undo, const CImageTile8& tiles,
                                       const NRECT& rect, int32_t layerIndex,
                                       const std::string& label, const TCellFilter& only,
                                       const CImageTile8* after) {
  undo.PushRect8(tiles, rect, layerIndex, label, only, after);
}

void LayerTiles<CImageTile1>::PushRect(CMangaUndo& undo, const CImageTile1& tiles,
                                       const NRECT& rect, int32_t layerIndex,
                                       const std::string& label, const TCellFilter& only,
                                       const CImageTile1* after) {
  undo.PushRect1(tiles, rect, layerIndex, label, only, after);
}

// The shape kind is stored beside the pixels because the packed mask does not carry it. Unlike
// PushRect, this has no early return for an empty rect.
void CMangaUndo::PushSelectionRect(const CImageTile8& mask, const NRECT& rect,
                                   int32_t selectionIndex, int32_t shapeKind,
                                   const std::string& label) {
  TUndoData& entry = BeginStep(kUndoSelection, label);
  entry.rect = rect;
  entry.index = selectionIndex;
  entry.shapeKind = shapeKind;
  entry.packer8 = Required(PackTilesRect<CTilePacker8>(mask, rect, mode_));
  CommitStep();
}

// Packs the layer whole rather than a rect of it, so the cost grows with the layer's content, not
// with the size of the change.
void CMangaUndo::PushLayer(const CMangaLayer& layer, int32_t index, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoLayer, label);
  entry.index = index;
  entry.packedLayer = Required(PackWholeLayer(layer, mode_));
  CommitStep();
}

// Only the place is stored: undoing an added layer needs no pixels, and whatever a redo needs is
// captured by PrepareUndo at the time of the undo.
void CMangaUndo::PushLayerAdd(int32_t index, const std::string& label) {
  BeginStep(kUndoLayerAdd, label).index = index;
  CommitStep();
}

void CMangaUndo::PushLayerDelete(const CMangaLayer& layer, int32_t index,
                                 const std::string& label) {
  TUndoData& entry = BeginStep(kUndoLayerDelete, label);
  entry.index = index;
  entry.packedLayer = Required(PackWholeLayer(layer, mode_));
  CommitStep();
}

// The destination comes first, both in the arguments and in the entry: index is where the layer
// went, index2 where it came from.
void CMangaUndo::PushLayerMove(int32_t destination, int32_t source, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoLayerMove, label);
  entry.index = destination;
  entry.index2 = source;
  CommitStep();
}

void CMangaUndo::PushLayerProperty(int32_t index, const TMangaLayerProp& properties,
                                   const std::string& label) {
  TUndoData& entry = BeginStep(kUndoLayerProperty, label);
  entry.index = index;
  entry.layerProp = properties;
  CommitStep();
}

// Both layers are packed before the commit, so running out of memory on the second leaves the
// history as it was. The upper layer goes with index and the lower with index2; value3 holds
// byColour as 1 or 0.
void CMangaUndo::PushLayerCombine(const CMangaLayer& upper, int32_t upperIndex,
                                  const CMangaLayer& lower, int32_t lowerIndex, bool byColour,
                                  const std::string& label) {
  TUndoData& entry = BeginStep(kUndoLayerCombine, label);
  entry.packedLayer = Required(PackWholeLayer(upper, mode_));
  entry.index = upperIndex;
  entry.packedLayer2 = Required(PackWholeLayer(lower, mode_));
  entry.index2 = lowerIndex;
  entry.value3 = byColour ? 1 : 0;
  CommitStep();
}

// Records one layer, its offset in index2 and value3, and its place as StorePlace gives it, so no
// pixels are packed.
void CMangaUndo::PushMoveLayers(const CMangaLayer& layer, int32_t layerIndex, int32_t dx,
                                int32_t dy, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoMoveLayer, label);
  entry.index = layerIndex;
  entry.index2 = dx;
  entry.value3 = dy;
  entry.places.push_back(StorePlace(layer));
  CommitStep();
}

// The mask is copied whole, while the layer gives only the cells CopyLayerRect takes for rect.
// Both must be recorded before the move changes them.
void CMangaUndo::PushMoveSelected(CMangaLayer& layer, int32_t layerIndex,
                                  const CMangaSelect& selection, const NRECT& rect,
                                  const std::string& label) {
  TUndoData& entry = BeginStep(kUndoMoveSelected, label);
  entry.index = layerIndex;
  entry.rect = rect;
  entry.shapeKind = selection.GetShapeKind();
  entry.maskCopy = std::make_unique<CImageTile8>();
  entry.maskCopy->Assign(selection.GetMask());
  CopyLayerRect(entry, layer, rect);
  CommitStep();
}

void CMangaUndo::PushCopySelected(CMangaLayer& layer, int32_t layerIndex, const NRECT& rect,
                                  const std::string& label) {
  TUndoData& entry = BeginStep(kUndoCopySelected, label);
  entry.index = layerIndex;
  entry.rect = rect;
  CopyLayerRect(entry, layer, rect);
  CommitStep();
}

// list and places run in parallel: places[k] belongs to the layer list[k]. The offset sits in the
// same fields as in PushMoveLayers.
void CMangaUndo::PushMoveLayersData(const CMangaEngine& document,
                                    const std::vector<int32_t>& layerIndexes, int32_t dx,
                                    int32_t dy, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoMoveLayers, label);
  entry.index2 = dx;
  entry.value3 = dy;
  entry.list = layerIndexes;
  for (int32_t i : layerIndexes) {
    const CMangaLayer* layer = document.GetLayer(i);
    // A missing layer still gets an empty place, or the places after it would belong to the wrong
    // layers.
    entry.places.push_back(layer ? StorePlace(*layer) : NRECT());
  }
  CommitStep();
}

void CMangaUndo::PushVectorCutPaste(const CMangaLayer& layerA, const CMangaLayer& layerB,
                                    int32_t indexA, int32_t indexB, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoVectorCutPaste, label);
  entry.index = indexA;
  entry.index2 = indexB;
  entry.packedLayer = Required(PackWholeLayer(layerA, mode_));
  entry.packedLayer2 = Required(PackWholeLayer(layerB, mode_));
  CommitStep();
}

// Stores the group of each layer in layer order, so a value's position in the list is its layer's
// index.
void CMangaUndo::PushLayerLinks(const CMangaEngine& document, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoLayerLinks, label);
  for (int32_t i = 0; i < document.GetLayerCount(); ++i)
    entry.list.push_back(document.GetLayer(i)->GetGroup());
  CommitStep();
}

void CMangaUndo::PushVectorObject(const CMangaVector& object, int32_t layerIndex,
                                  int32_t objectIndex, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoVectorObject, label);
  entry.index = layerIndex;
  entry.index2 = objectIndex;
  entry.object = std::make_unique<CMangaVector>();
  // A copy of its own, since the object in the layer is about to change; the copy keeps the same
  // document.
  entry.object->CopyFrom(object, object.GetDocument());
  CommitStep();
}

void CMangaUndo::PushVectorAdd(int32_t layerIndex, int32_t objectIndex, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoVectorAdd, label);
  entry.index = layerIndex;
  entry.index2 = objectIndex;
  CommitStep();
}

// Fills the same fields as PushVectorObject; the entry type alone tells that the object has to be
// inserted again rather than replaced.
void CMangaUndo::PushVectorDelete(const CMangaVector& object, int32_t layerIndex,
                                  int32_t objectIndex, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoVectorDelete, label);
  entry.index = layerIndex;
  entry.index2 = objectIndex;
  entry.object = std::make_unique<CMangaVector>();
  entry.object->CopyFrom(object, object.GetDocument());
  CommitStep();
}

void CMangaUndo::PushVectorProperty(const TMangaVectorProp& properties, int32_t layerIndex,
                                    int32_t objectIndex, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoVectorProperty, label);
  entry.index = layerIndex;
  entry.index2 = objectIndex;
  entry.objectProp = properties;
  CommitStep();
}

// index is taken by the layer here, so the destination moves to index2 and the source to value3,
// unlike in PushLayerMove.
void CMangaUndo::PushVectorReorder(int32_t layerIndex, int32_t destination, int32_t source,
                                   const std::string& label) {
  TUndoData& entry = BeginStep(kUndoVectorReorder, label);
  entry.index = layerIndex;
  entry.index2 = destination;
  entry.value3 = source;
  CommitStep();
}

void CMangaUndo::PushVectorMove(const CMangaLayer& layer, int32_t layerIndex, double dx, double dy,
                                const std::string& label) {
  TUndoData& entry = BeginStep(kUndoVectorMove, label);
  entry.index = layerIndex;
  entry.a = dx;
  entry.b = dy;
  // The objects are listed now, since other ones may be marked by the time the step is undone.
  entry.list = VisibleMarkedObjects(layer);
  CommitStep();
}

// The angle goes into a and the centre into b and c; the objects are listed as in PushVectorMove,
// and no outlines or pixels are copied.
void CMangaUndo::PushRotateLayer(const CMangaLayer& layer, int32_t layerIndex, double angle,
                                 double cx, double cy, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoRotateLayer, label);
  entry.index = layerIndex;
  entry.a = angle;
  entry.b = cx;
  entry.c = cy;
  entry.list = VisibleMarkedObjects(layer);
  CommitStep();
}

// For steps described by a type and one number; the caller picks the type, and nothing here checks
// it.
void CMangaUndo::PushTyped(int32_t type, int32_t value, const std::string& label) {
  BeginStep(type, label).subCode = value;
  CommitStep();
}

void CMangaUndo::PushDocument(const CMangaEngine& document, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoDocument, label);
  entry.packedDocument = std::make_unique<CMangaEnginePacked>(mode_);
  // A failed pack is reported as memory running out. The commit is not reached, so the history
  // keeps its steps.
  if (!entry.packedDocument->Pack(document)) throw std::bad_alloc();
  CommitStep();
}

// Stores the two values only: a change from 600 to 350 gives index 600 and index2 350.
void CMangaUndo::PushResolution(int32_t oldDpi, int32_t newDpi, const std::string& label) {
  TUndoData& entry = BeginStep(kUndoResolution, label);
  entry.index = oldDpi;
  entry.index2 = newDpi;
  CommitStep();
}

}  // namespace gesk

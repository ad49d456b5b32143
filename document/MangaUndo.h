#pragma once

// The undo history of one document: a ring of 128 steps, each an undo entry
// recorded with what the document held before a change and a redo entry
// filled when the step is undone. The packed data of the newest steps is
// kept under a memory cap of 64 MiB; older steps are dropped to stay under
// it, the newest always kept.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "document/RefreshFlags.h"
#include "document/UndoData.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;
class CMangaSelect;
class CUndoView;

class CMangaUndo {
 public:
  static constexpr int32_t kSteps = 128;
  static constexpr int64_t kMemoryCap = 0x4000000;

  CMangaUndo();
  ~CMangaUndo();
  CMangaUndo(const CMangaUndo&) = delete;
  CMangaUndo& operator=(const CMangaUndo&) = delete;

  // Forgets every step; the change counter goes on.
  void Clear();
  // Forgets the undone steps, so nothing is left to redo.
  void ForgetRedo();
  bool CanUndo() const { return count_ != 0 && redoOffset_ != -count_; }
  bool CanRedo() const { return redoOffset_ != 0; }
  // Steps held, undone ones included.
  int32_t GetCount() const { return count_; }
  // Slot of the next step to record.
  int32_t GetPosition() const { return position_; }
  // 0, or minus the number of steps undone.
  int32_t GetRedoOffset() const { return redoOffset_; }
  // Raised by every step, undo and redo: the window compares it with the
  // value it saw last.
  int32_t GetChangeCounter() const { return changeCounter_; }
  void ResetChangeCount() { changeCounter_ = 0; }
  // +1 per step and redo, -1 per undo; 0 after a save. Not 0: closing asks
  // to save.
  int32_t GetSaveLevel() const { return saveLevel_; }
  void ResetSaveLevel() { saveLevel_ = 0; }
  // The entry of the step the next undo or redo takes, for its label; null
  // when there is none.
  const TUndoData* PeekUndo() const;
  const TUndoData* PeekRedo() const;
  // Bytes of every entry, undone and abandoned ones included.
  int64_t GetMemoryUsed() const;
  // Frees everything an entry owns; the type, label, rect, records, list and
  // plain values stay.
  static void ClearEntry(TUndoData& entry);

  // Undoes (direction 0) or redoes (1) one step on the document and returns
  // what to refresh; 0 when there was nothing to do, or when the step's
  // layer, selection or object is gone (the step then changes nothing).
  TRefreshFlags UndoRedo(int32_t direction, CMangaEngine& document, CUndoView* view);
  // Packs the redo copies of rect steps that undo kept unpacked (each as
  // the undo would have packed it when it began), for the program's idle
  // time; one that cannot be packed for want of memory stays unpacked, as
  // good for its redo. The memory cap's trim packs those it counts first.
  void PackKeptRedo();
  // Takes back the newest step after the change it recorded failed half-way:
  // undoes it and forgets it, so no redo can bring the broken state back.
  // The document's modified mark goes back to modifiedBefore, the mark the
  // command read before it changed anything (a failed command may have set
  // the mark before it ran out). No redo is captured, and the step is written
  // back in place from its own record (nothing unpacked aside), so the
  // revert needs no memory for a copy of the half-done change.
  TRefreshFlags RevertNewestStep(CMangaEngine& document, CUndoView* view, bool modifiedBefore);

  // A command held open. From BeginCommand to its EndCommand, what
  // recording, undoing and trimming steps drop of the history (the undone
  // steps a new step abandons, the oldest step of a full history, steps
  // past the memory cap) is kept aside, so that a command that fails part
  // way can put the history back exactly as it was: TakeBackCommand, or
  // RevertNewestStep for the command's newest step. Commands nest, each with
  // its own mark; what was kept aside goes when the outermost ends.
  struct TCommandMark {
    size_t kept = 0;
    int64_t commits = 0;
    int32_t count = 0, position = 0, redoOffset = 0, saveLevel = 0;
  };
  TCommandMark BeginCommand();
  void EndCommand(const TCommandMark& mark);
  // Ends the command as if it never ran: the steps it recorded are undone
  // on the document, in place as RevertNewestStep does, newest first, and
  // forgotten, and the history is put back as it was at the mark (the
  // change counter still moves on). An undo that runs out part way leaves
  // the document as far as it got; the history is put back all the same.
  // The modified mark is the caller's.
  TRefreshFlags TakeBackCommand(const TCommandMark& mark, CMangaEngine& document, CUndoView* view);

  // Recording steps, each before the change it records unless its comment
  // says otherwise. Indexes are places in the layer list or a vector
  // layer's object list at the time of the step.

  // The tiles of the rect (layer pixels) as they were: the live layer
  // before painting, or the document's before-edit copy after it. An empty
  // rect records nothing. With a filter only the tile cells it picks are
  // kept (cells the change left alone); undo and redo act on the rect.
  // after: the layer's store as the change left it, when it is done (the
  // tiles being the before-edit copy): the step then notes the cells it
  // left alone, which its undo need not unpack.
  void PushRect32(const CImageTile32& tiles, const NRECT& rect, int32_t layerIndex,
                  const std::string& label, const TCellFilter& only = {},
                  const CImageTile32* after = nullptr);
  void PushRect8(const CImageTile8& tiles, const NRECT& rect, int32_t layerIndex,
                 const std::string& label, const TCellFilter& only = {},
                 const CImageTile8* after = nullptr);
  void PushRect1(const CImageTile1& tiles, const NRECT& rect, int32_t layerIndex,
                 const std::string& label, const TCellFilter& only = {},
                 const CImageTile1* after = nullptr);
  // The mask's tiles of the rect and the selection's shape kind before the
  // change (an empty rect is recorded too).
  void PushSelectionRect(const CImageTile8& mask, const NRECT& rect, int32_t selectionIndex,
                         int32_t shapeKind, const std::string& label);
  void PushLayer(const CMangaLayer& layer, int32_t index, const std::string& label);
  // After the layer was added at index.
  void PushLayerAdd(int32_t index, const std::string& label);
  void PushLayerDelete(const CMangaLayer& layer, int32_t index, const std::string& label);
  // The layer at source goes to destination.
  void PushLayerMove(int32_t destination, int32_t source, const std::string& label);
  void PushLayerProperty(int32_t index, const TMangaLayerProp& properties,
                         const std::string& label);
  void PushLayerCombine(const CMangaLayer& upper, int32_t upperIndex, const CMangaLayer& lower,
                        int32_t lowerIndex, bool byColour, const std::string& label);
  void PushMoveLayers(const CMangaLayer& layer, int32_t layerIndex, int32_t dx, int32_t dy,
                      const std::string& label);
  // The layer's pixels under the rect (layer pixels) and the selection.
  // (The layer is read through its row buffer.)
  void PushMoveSelected(CMangaLayer& layer, int32_t layerIndex, const CMangaSelect& selection,
                        const NRECT& rect, const std::string& label);
  void PushCopySelected(CMangaLayer& layer, int32_t layerIndex, const NRECT& rect,
                        const std::string& label);
  void PushMoveLayersData(const CMangaEngine& document, const std::vector<int32_t>& layerIndexes,
                          int32_t dx, int32_t dy, const std::string& label);
  void PushVectorCutPaste(const CMangaLayer& layerA, const CMangaLayer& layerB, int32_t indexA,
                          int32_t indexB, const std::string& label);
  void PushLayerLinks(const CMangaEngine& document, const std::string& label);
  void PushVectorObject(const CMangaVector& object, int32_t layerIndex, int32_t objectIndex,
                        const std::string& label);
  // After the object was added at objectIndex.
  void PushVectorAdd(int32_t layerIndex, int32_t objectIndex, const std::string& label);
  void PushVectorDelete(const CMangaVector& object, int32_t layerIndex, int32_t objectIndex,
                        const std::string& label);
  void PushVectorProperty(const TMangaVectorProp& properties, int32_t layerIndex,
                          int32_t objectIndex, const std::string& label);
  // The object at source goes to destination.
  void PushVectorReorder(int32_t layerIndex, int32_t destination, int32_t source,
                         const std::string& label);
  // The layer's visible marked objects move by (dx, dy), or turn by angle
  // about (cx, cy).
  void PushVectorMove(const CMangaLayer& layer, int32_t layerIndex, double dx, double dy,
                      const std::string& label);
  void PushRotateLayer(const CMangaLayer& layer, int32_t layerIndex, double angle, double cx,
                       double cy, const std::string& label);
  // A step of the type with a value and no data: the whole-canvas turn
  // (type 23) with its sub-code.
  void PushTyped(int32_t type, int32_t value, const std::string& label);
  void PushDocument(const CMangaEngine& document, const std::string& label);
  void PushResolution(int32_t oldDpi, int32_t newDpi, const std::string& label);

 private:
  static int32_t Slot(int32_t n) { return ((n % kSteps) + kSteps) % kSteps; }
  // The entry of a new step to fill: the history is left alone until
  // CommitStep puts it in (after the undone steps were abandoned), so a step
  // whose data cannot be had changes nothing.
  TUndoData& BeginStep(int32_t type, const std::string& label);
  void CommitStep();
  void TrimToMemoryCap();
  // Closes one level of commands; the outermost trims the history to the
  // memory cap when trim is set.
  void CloseCommand(bool trim);
  // Empties the entry of a slot (ResetEntry, or with reset false only what it
  // owns); while a command is open its content is kept aside first.
  void Drop(int32_t slot, bool redo, bool reset);
  // The counters of the mark and the entries kept aside since it.
  void RestoreTo(const TCommandMark& mark);
  TCommandMark Mark() const;
  // captureRedo false leaves the redo empty (for a step about to be dropped).
  TUndoData* PrepareUndo(CMangaEngine& document, bool captureRedo = true);
  TUndoData* PrepareRedo();
  template <class TTiles>
  void PushRect(int32_t type, const TTiles& tiles, const NRECT& rect, int32_t layerIndex,
                const std::string& label, const TCellFilter& only, const TTiles* after);

  int32_t mode_ = kPackSnappy;
  int64_t memoryCap_ = kMemoryCap;
  int32_t changeCounter_ = 0;
  std::array<TUndoData, kSteps> undo_;
  std::array<TUndoData, kSteps> redo_;
  int32_t count_ = 0;
  int32_t position_ = 0;
  int32_t redoOffset_ = 0;
  int32_t saveLevel_ = 0;
  TUndoData pending_;
  // Steps committed since the history was made.
  int64_t commits_ = 0;
  // Open commands, and the entries kept aside for them, oldest first.
  int32_t openCommands_ = 0;
  struct TKept {
    int32_t slot = 0;
    bool redo = false;
    TUndoData entry;
  };
  std::vector<TKept> kept_;
  // The history as it was before the newest step, while a command that
  // recorded it is open and nothing else changed the history since.
  TCommandMark beforeNewest_;
  bool beforeNewestValid_ = false;
};

}  // namespace gesk

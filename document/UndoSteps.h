#pragma once

// The step types' own work, shared by the history's push operations, its
// undo and its redo: taking the parts of the document a step keeps, putting
// an entry back into the document, and the turns of the whole-canvas step.

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "base/Progress.h"
#include "document/RefreshFlags.h"
#include "document/UndoData.h"
#include "image/TileDepth.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;
class CUndoView;

// Sub-codes of the whole-canvas turn step, with their labels.
enum : int32_t {
  kTurnRight = 0,
  kTurnLeft = 1,
  kTurn180 = 2,
  kTurnMirror = 3,
  kTurnUpsideDown = 4,
};
// "Rotate (Right)", "Rotate (Left)", "Rotate (180deg)", "Rotate (Mirror)",
// "Rotate (Upside Down)"; empty for other codes.
const char* CanvasTurnLabel(int32_t subCode);
// The RotateCanvas code that performs a turn sub-code, and the one that
// undoes it (right and left swap; the others undo themselves); -1 for
// other codes.
int32_t CanvasTurnCode(int32_t subCode);
int32_t CanvasTurnUndoCode(int32_t subCode);
// The whole-canvas turns by RotateCanvas code 0..4, as the history replays
// them; RunCanvasTurn picks one by code (false for other codes).
bool RotateCanvasKind0(CMangaEngine& engine, TProgressCallback progress);
bool RotateCanvasKind1(CMangaEngine& engine, TProgressCallback progress);
bool RotateCanvasKind2(CMangaEngine& engine, TProgressCallback progress);
bool RotateCanvasKind3(CMangaEngine& engine, TProgressCallback progress);
bool RotateCanvasKind4(CMangaEngine& engine, TProgressCallback progress);
bool RunCanvasTurn(int32_t code, CMangaEngine& engine, TProgressCallback progress);

// The data a step cannot do without, null when memory for it could not be
// had: a step recorded, or a redo captured, without it could not put the
// document back, so memory that ran out stops the step instead
// (std::bad_alloc).
template <class T>
std::unique_ptr<T> Required(std::unique_ptr<T> data) {
  if (!data) throw std::bad_alloc();
  return data;
}

// A packer of the history's mode holding the tiles of the rect; null when
// they could not be packed.
template <class TPacker, class TTiles>
std::unique_ptr<TPacker> PackTilesRect(const TTiles& tiles, const NRECT& rect, int32_t mode,
                                       const TCellFilter& only = {}) {
  auto packer = std::make_unique<TPacker>(mode);
  if (!packer->Pack(tiles, rect, only)) return nullptr;
  return packer;
}

// As PackTilesRect, packing anew a spare packer given up by an entry when it
// has the mode: the new stream goes into the memory of the spare's, whose
// pages are in use already. With a base, the cells the base holds as they
// are now are kept as references to it (PackAgainst).
template <class TPacker, class TTiles>
std::unique_ptr<TPacker> RepackTilesRect(std::unique_ptr<TPacker> spare, const TTiles& tiles,
                                         const NRECT& rect, int32_t mode,
                                         const TPacker* base = nullptr) {
  if (!spare || spare->GetMode() != mode) {
    spare.reset();
    spare = std::make_unique<TPacker>(mode);
  }
  if (!(base ? spare->PackAgainst(tiles, rect, *base) : spare->Pack(tiles, rect))) return nullptr;
  return spare;
}

// Per tile cell of rect (grown to the tile grid; rows from the top), whether
// a change from `before` to `after` left it alone: no tile either side, or
// the same bytes in a tile the change keeps (one that holds nothing may be
// freed after it, so it does not count). Empty when the stores differ in
// size.
template <class TTiles>
std::vector<bool> CellsLeftAlone(const TTiles& before, const TTiles& after, const NRECT& rect) {
  constexpr int32_t side = TTiles::kTileSide;
  constexpr size_t bytes = size_t(TTiles::kTileRowBytes) * side;
  if (before.Width() != after.Width() || before.Height() != after.Height()) return {};
  NRECT cells = rect;
  cells.AlignToGridXY(side, side);
  cells.DivideBy(side);
  if (cells.width <= 0 || cells.height <= 0) return {};
  std::vector<bool> alone(size_t(cells.width) * size_t(cells.height), false);
  size_t i = 0;
  for (int32_t r = cells.y; r < cells.y + cells.height; ++r)
    for (int32_t c = cells.x; c < cells.x + cells.width; ++c, ++i) {
      const auto* from = before.GetTile(c, r);
      const auto* to = after.GetTile(c, r);
      if (!from || !to) {
        alone[i] = !from && !to;
        continue;
      }
      using Depth = TileDepth<std::remove_cvref_t<decltype(*to)>>;
      alone[i] = std::memcmp(from->Bits(), to->Bits(), bytes) == 0 && !Depth::IsEmpty(*to);
    }
  return alone;
}

// The layer packed whole (its own document owning the copy); null when it
// could not be packed.
std::unique_ptr<CMangaLayerPacked> PackWholeLayer(const CMangaLayer& layer, int32_t mode);

// The layer's pixels under the rect, unpacked, into the entry's copy of the
// layer's depth; false for a layer without pixels.
bool CopyLayerRect(TUndoData& entry, CMangaLayer& layer, const NRECT& rect);

// Where a layer's store lies: its offset and its size.
NRECT StorePlace(const CMangaLayer& layer);

// Indexes of the layer's objects that are visible and marked, in order.
std::vector<int32_t> VisibleMarkedObjects(const CMangaLayer& layer);

// Fills the redo entry of a step being undone (type and label already
// copied) with the document's present state of what the step changes.
// False when what the step names is gone: the redo entry then applies
// nothing. std::bad_alloc when memory for what the redo keeps cannot be
// had: the undo cannot go ahead without it. A rect's redo snapshot is packed
// against the undo's (see ApplyUndoEntry). spare: packers of an earlier redo
// entry of the step, given up; a rect's or mask's snapshot is packed into
// one of them.
bool CaptureRedoEntry(TUndoData& redo, const TUndoData& undo, CMangaEngine& document, int32_t mode,
                      TUndoData* spare = nullptr);

// Instead of CaptureRedoEntry for a rect step (types 0 to 2) whose snapshot
// covers its rect: the redo entry (type and label already copied) is made
// ready to keep, unpacked, the cells the step's undo changes as they were
// (ApplyUndoEntry with it as keep), to be packed later (PackKeptRedo). False,
// leaving the entry as it was, when the step's layer is gone or of another
// depth, or the snapshot was packed with a filter; std::bad_alloc when the
// entry's store cannot be had.
bool BeginKeptRedo(TUndoData& redo, const TUndoData& undo, CMangaEngine& document);
// Packs a kept redo entry as CaptureRedoEntry packs it when the undo
// begins, from the undo's snapshot and the kept cells, and lets the cells
// go. False, leaving the entry kept (its redo as good), when memory for it
// cannot be had.
bool PackKeptRedo(TUndoData& redo, const TUndoData& undo, int32_t mode) noexcept;

// Puts an entry into the document, as undo or as redo, and returns what to
// refresh; 0, changing nothing, when the layer, selection or object it
// names is gone or the type is unknown. A redo entry is given the step's
// undo entry as other: a rect's redo snapshot refers to the undo's cells
// that the step left as they were. keep: the redo entry made ready by
// BeginKeptRedo, which the undo of a rect step fills with the cells it
// changes as they were, each before it is written (so that a kept entry
// applied as redo puts back what an undo that ran out wrote). asLeft: the
// document is as the step left it (an undo at the history's place), so a
// rect's undo passes over the cells the step noted it left alone.
TRefreshFlags ApplyUndoEntry(TUndoData& entry, bool redo, CMangaEngine& document, CUndoView* view,
                             const TUndoData* other = nullptr, TUndoData* keep = nullptr,
                             bool asLeft = false);
// As ApplyUndoEntry for the undo, written straight into the document from
// the entry's own record with nothing prepared aside: it needs no memory
// beyond the tiles the record fills, for taking back a change that ran out
// part way while memory is short. Running out here leaves the document part
// way (ApplyUndoEntry instead refuses whole where it can).
TRefreshFlags PutBackUndoEntry(TUndoData& entry, CMangaEngine& document, CUndoView* view);
// Whether an application of the step type that runs out of memory has left
// the document as it was (the whole-canvas turn turns back by itself, a
// whole page is built aside before it is swapped in), so nothing is to be
// put back after it.
bool StepAppliesWhole(int32_t type);

}  // namespace gesk

/*
 * Draws effect lines into an 8-bit coverage of canvas size, then paints it in one colour into the
 * current raster layer. Each line function settles the halftone choice and undo label and passes a
 * drawing callback to ApplyEffectCoverage, which checks the layer, seeds the random numbers, runs
 * the callback and paints. Lines arrive by value, so the mask, progress and clip set on them stay
 * off the caller's object.
 */
#include "ops/EffectLineApply.h"

#include <new>

#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "image/Random.h"

namespace gesk {

namespace {

// A selection without tiles counts as none. The pointer leads into the document's own selection,
// not to a copy.
CImageTile8* SelectionMask(CMangaEngine& document) {
  CMangaSelect* selection = document.GetCurrentSelection();
  if (!selection || !selection->GetMask().HasAnyTile()) return nullptr;
  return &selection->GetMask();
}

// Mask, progress and clip of the apply: the clip is the mask's content.
void PrepareRecord(CEffectLine& line, CImageTile8* mask, const TEffectApply& how) {
  line.SetMask(mask, 0, 0);
  line.SetProgress(how.progress);
  line.clipRect = mask ? mask->GetContentRect() : NRECT();
  line.SetFastMode(false);
}

}  // namespace

// The canvas centre holds unless a selection has tiles; then its content rect decides, so x 100
// and width 50 give 125.
void EffectLineCentre(CMangaEngine& document, double& cx, double& cy) {
  cx = document.GetWidth() / 2;
  cy = document.GetHeight() / 2;
  if (CImageTile8* mask = SelectionMask(document)) {
    const NRECT r = mask->GetContentRect();
    cx = r.x + r.width / 2;
    cy = r.y + r.height / 2;
  }
}

EEffectApply ApplyEffectCoverage(
    CMangaEngine& document, CMangaUndo& undo, const TEffectApply& how, const std::string& label,
    const std::function<void(CImageTile8& coverage, CImageTile8* mask)>& draw) {
  CMangaLayer* layer = document.GetCurrentLayer();
  if (!layer) return EEffectApply::kNothing;
  const int32_t kind = layer->GetType();
  // Past this test the kind is one of three, which is why the last branches below can take kLayer1
  // for granted.
  if (kind != kLayer32 && kind != kLayer8 && kind != kLayer1) return EEffectApply::kNothing;
  CImageTile8* mask = SelectionMask(document);

  CImageTile8 coverage;
  // Only sizing and drawing sit in the try, so kNoMemory is returned before painting starts and
  // before an undo step exists.
  try {
    coverage.Resize(document.GetWidth(), document.GetHeight());
    // Restarting the generator right before the draw keeps its numbers independent of earlier use.
    ReseedRandom(how.seed);
    draw(coverage, mask);
  } catch (const std::bad_alloc&) {
    return EEffectApply::kNoMemory;
  }

  NRECT rect;
  // The halftone flag counts on a kLayer1 layer alone; the other two depths ignore it.
  if (kind == kLayer32)
    rect = CMangaCore::PaintMask32(how.colour, coverage, document, undo, label);
  else if (kind == kLayer8)
    rect = CMangaCore::PaintMask8(how.colour, coverage, document, undo, label);
  else if (how.halftone)
    rect = CMangaCore::PaintMaskHalftone1(how.colour, coverage, kLineHalftoneLines,
                                          document.GetDpi(), document, undo, label);
  else
    rect = CMangaCore::PaintMask1(how.colour, coverage, document, undo, label);
  document.OnLayerRectChanged(layer, rect.x, rect.y, rect.width, rect.height);
  return EEffectApply::kPainted;
}

EEffectApply ApplyConcentLines(CMangaEngine& document, CMangaUndo& undo, CConcentLine line,
                               double cx, double cy, const TEffectApply& how) {
  TEffectApply plain = how;
  // Without the flag a kLayer1 layer goes through PaintMask1, even if the caller asked for
  // halftone.
  plain.halftone = false;
  return ApplyEffectCoverage(document, undo, plain, kLineUndoLabel,
                             [&](CImageTile8& coverage, CImageTile8* mask) {
                               PrepareRecord(line, mask, how);
                               // The coverage is already sized when this runs, so the area is the
                               // whole canvas; a selection narrows the lines through the mask and
                               // clip set just before.
                               NRECT area(0, 0, coverage.Width(), coverage.Height());
                               line.Draw8(&coverage, &area, 1.0, cx, cy, 255);
                             });
}

EEffectApply ApplyRyusenLines(CMangaEngine& document, CMangaUndo& undo, CRyusenLine line,
                              const TEffectApply& how) {
  TEffectApply use = how;
  const CMangaLayer* layer = document.GetCurrentLayer();
  // A null layer is tolerated here because ApplyEffectCoverage tests it again and returns
  // kNothing.
  use.halftone = how.halftone && layer && layer->GetType() == kLayer1;
  // Overrides the line's own setting, on this copy only.
  if (use.halftone) line.antiAlias = true;
  return ApplyEffectCoverage(document, undo, use, kLineUndoLabel,
                             [&](CImageTile8& coverage, CImageTile8* mask) {
                               PrepareRecord(line, mask, how);
                               NRECT area(0, 0, coverage.Width(), coverage.Height());
                               line.Draw8(&coverage, &area, 1.0, 255);
                             });
}

EEffectApply ApplyUniLines(CMangaEngine& document, CMangaUndo& undo, CUniLine line, double cx,
                           double cy, const TEffectApply& how) {
  TEffectApply plain = how;
  // Halftone is dropped as in ApplyConcentLines, but the undo step gets a label of its own.
  plain.halftone = false;
  return ApplyEffectCoverage(document, undo, plain, kUniUndoLabel,
                             [&](CImageTile8& coverage, CImageTile8* mask) {
                               PrepareRecord(line, mask, how);
                               NRECT area(0, 0, coverage.Width(), coverage.Height());
                               line.Draw8(&coverage, &area, 1.0, cx, cy, 255);
                             });
}

}  // namespace gesk

#pragma once

// Painting concentration, speed and flash lines onto the current layer: the
// lines of the dialog's seed drawn at full size into a canvas-sized 8-bit
// coverage, then painted in one colour through the selection as one undo
// step.

#include <cstdint>
#include <functional>
#include <string>

#include "base/Progress.h"
#include "filters/ConcentLine.h"
#include "filters/RyusenLine.h"
#include "filters/UniLine.h"

namespace gesk {

class CMangaEngine;
class CMangaUndo;

enum class EEffectApply {
  kPainted,   // the step is recorded (it may have changed nothing)
  kNothing,   // no layer, or a vector layer: no step
  kNoMemory,  // the coverage could not be had: no step, no pixel
};

struct TEffectApply {
  uint32_t seed = 0;      // the dialog's seed of this opening
  uint32_t colour = 0;    // the foreground colour
  bool halftone = false;  // 1-bit layers: through a 70-line dot screen
  TProgressCallback progress = nullptr;
};

// The undo labels.
inline const char* const kLineUndoLabel = "Filter (Line)";
inline const char* const kUniUndoLabel = "Filter (Uni)";
// The dot screen of the halftone apply, in lines per inch.
inline constexpr int32_t kLineHalftoneLines = 70;

// The common road: mask = the current selection's mask when it has tiles;
// draw (coverage, mask) fills the coverage; then the painter of the layer's
// depth records the step under the label and the changed rect is reported.
EEffectApply ApplyEffectCoverage(
    CMangaEngine& document, CMangaUndo& undo, const TEffectApply& how, const std::string& label,
    const std::function<void(CImageTile8& coverage, CImageTile8* mask)>& draw);

// The centre of the concentration and flash lines: the canvas centre, or
// the centre of the bounds of the selection's content when its mask has
// tiles (integer halves).
void EffectLineCentre(CMangaEngine& document, double& cx, double& cy);

// The three generators on that road, each with the record the dialog read
// (its targets, mask, clip and progress are set here).
EEffectApply ApplyConcentLines(CMangaEngine& document, CMangaUndo& undo, CConcentLine line,
                               double cx, double cy, const TEffectApply& how);
// Halftone on a 1-bit layer forces anti-aliasing.
EEffectApply ApplyRyusenLines(CMangaEngine& document, CMangaUndo& undo, CRyusenLine line,
                              const TEffectApply& how);
EEffectApply ApplyUniLines(CMangaEngine& document, CMangaUndo& undo, CUniLine line, double cx,
                           double cy, const TEffectApply& how);

}  // namespace gesk

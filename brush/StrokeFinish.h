#pragma once

// What the end of a stroke segment writes into the layer, for callers that
// copy, record or compare only what a stroke can have changed.

#include <cstdint>

namespace gesk {

// Whether a renderer kind on a target of the depth (32, 8 or 1) lays its
// dabs only into the stroke masks and the stroke image, the layer taking
// nothing but the before-edit copy and what those hold when the segment is
// finished. Kinds that draw straight into the layer do not, nor does the
// blur, which rewrites its whole rect from a blurred copy; no kind does on
// another depth. A new kind, or a change to how a kind draws or is
// finished on some depth, must be brought in here too.
bool PaintsThroughMasks(int32_t kind, int32_t depth);

}  // namespace gesk

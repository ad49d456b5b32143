#pragma once

// The layer panel's commands that change one layer's properties (its mask
// setting and its colour) as the document sees them, and which of the
// panel's edit menu items may run.

#include <cstdint>
#include <string_view>

#include <string>

#include "base/Progress.h"
#include "document/RefreshFlags.h"
#include "filters/HalftoneData.h"
#include "image/NRect.h"

namespace gesk {

class CImage32;
class CMangaControl;
class CMangaEngine;
class CMangaLayer;
class CMangaUndo;
struct TMangaLayerProp;

// Mask (type 0) or inverse mask (type 1) of the layer below, on the current
// layer, recorded as "Mask": a layer that does not mask becomes a mask of
// that type, a mask of the other type changes type, a mask of that type stops
// masking. 0 without a current layer.
TRefreshFlags MaskLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t type);
// The layer's colour becomes the colour, recorded as "LayerColor"; 0 for an
// index without a layer.
TRefreshFlags ColorToLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t index,
                                  uint32_t colour);
// The layer's colour (made opaque) becomes the foreground colour; nothing
// is recorded. False for an index without a layer.
bool LayerColorToForeground(const CMangaEngine& doc, int32_t index, CMangaControl& control);

// The size the resize dialog gave, rounded half away from zero and held to
// the canvas limits.
void ResizeLayerTarget(double width, double height, int32_t& w, int32_t& h);
// The question asked before the current layer grows to w x h pixels (message
// 102 and the new size); empty when the area does not grow.
std::string ResizeLayerQuestion(const CMangaEngine& doc, int32_t w, int32_t h);
// The current layer scaled to w x h, recorded as "Layer (Resize)"; false,
// nothing recorded, without a layer or when the size is the same.
bool ResizeLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t w, int32_t h,
                        TProgressCallback progress);

// The halftone type of the dialogs' controls: 0 when unchecked, else the
// shape index (0 dots, 1 horizontal, 2 vertical lines) + 1; and back.
int32_t HalftoneTypeOf(bool checked, int32_t shape);
int32_t HalftoneShapeOf(int32_t type);
// The screen the layer had when the halftone dialog opened, set aside by
// the first screen the dialog shows live, so that Cancel, or an OK refused
// for memory, puts it back without building it again.
struct THalftoneKept {
  CHalftoneData screen;
  bool held = false;
};
// The halftone dialog applied live to the layer at index: the line text
// read as a number (false, the layer unchanged, when it is not one), stored
// without rebuilding the layer's screen tiles. The new screen is built
// before anything changes: out of memory (std::bad_alloc) the layer keeps
// the screen it shows.
bool ApplyHalftoneLive(CMangaEngine& doc, int32_t index, int32_t type, std::string_view lines,
                       THalftoneKept& kept);
// Records `saved` as one step of history under `label` and gives the layer
// at index the properties `next`; a halftone type or line count other than
// the saved one also takes an 8bpp layer's screen, its bits rebuilt. What
// that needs is built before the step is recorded: out of memory
// (std::bad_alloc), nothing is recorded and the layer's properties are
// `saved` again (the dialogs show their changes on the layer while open).
// True when the type or line count differed from the saved one.
bool ApplyLayerProperties(CMangaEngine& doc, CMangaUndo& undo, int32_t index,
                          const TMangaLayerProp& saved, TMangaLayerProp next, int32_t type,
                          int32_t lines, const char* label);
// The end of the halftone dialog for the layer at index, whose record was
// saved before it opened: OK records "Layer Property (Halftone)" with that
// record, and a type or line count other than the saved one is applied with
// its screen tiles rebuilt. Otherwise (Cancel, or nothing changed), and when
// OK is refused for memory, the saved values and the kept screen are put
// back, allocating nothing. True when the screen was rebuilt.
bool FinishHalftoneDialog(CMangaEngine& doc, CMangaUndo& undo, int32_t index,
                          const TMangaLayerProp& saved, bool ok, int32_t type,
                          std::string_view lines, THalftoneKept& kept);
// The sample of the layer's screen: a white-to-black ramp along the image's
// diagonal, drawn through the screen when the layer has one, in a frame.
void DrawHalftoneSample(const CMangaLayer& layer, CImage32& sample);

// The layer property dialog's picture of the layer: the layer rendered at
// the largest size of its aspect that fits boxW x boxH, ink layers as black
// on white; when the layer is offset or not the canvas's size, the canvas
// outlined in red and, one pixel inside, white (the outline, in picture
// pixels, is returned; all zeros when none). The status text names the
// offset ("ofsx:100 ofsy:50"), empty without one.
NRECT BuildLayerPicture(CMangaLayer& layer, const CMangaEngine& doc, int boxW, int boxH,
                        CImage32& picture, std::string& status);
// "[ 49 % ]" for a grey colour, else empty.
std::string GreyDensityText(uint32_t colour);

// The density typed for homogenizing: held within 0..255, and 255 for a text
// that is not a number.
int32_t HomogenizeValueOf(std::string_view text);

// Which items of the panel's edit menu may run.
struct TEditMenuState {
  bool combine = false;
  bool rotate = false;  // the rotation submenu
  bool mirror = false, upsideDown = false;
  bool zoom = false;
  bool rotateByAngle = false, rotateRight = false, rotateLeft = false, rotate180 = false;
  bool extend = false, shrink = false;
  bool homogenize = false;
  bool foreToLayer = false, layerToFore = false;
};
TEditMenuState GetEditMenuState(const CMangaEngine* doc, bool transforming);

}  // namespace gesk

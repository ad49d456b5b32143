#pragma once

// What the input tests and benchmarks reach inside a document window's input
// controller: its states, and a press or a pointer position set up without
// the mouse dispatch.

#include <new>
#include <tuple>
#include <type_traits>
#include <vector>

#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "input/MangaEvent.h"
#include "view/MangaView.h"

namespace gesk {

struct TControllerTestAccess {
  // One of the states the controller keeps to itself, by its type: const
  // with a const controller.
  template <class State, class Event>
  static auto& Get(Event& ev) {
    using TPointer = std::conditional_t<std::is_const_v<Event>, const State*, State*>;
    return *std::get<TPointer>(std::make_tuple(&ev.handDrag_, &ev.moveDrag_, &ev.zoomDrag_,
                                               &ev.sizeDrag_, &ev.selectionDrag_, &ev.boxDrag_,
                                               &ev.polyline_));
  }

  // The state a press of the button on the canvas at view (x, y) leaves
  // before the first sample, as the document window prepares it for the
  // mouse dispatch: the press, the stroke's brush and the before-edit
  // copies.
  static void BeginPress(CMangaEvent& ev, int button, double x, double y) {
    ev.mouseDown_ = true;
    ev.button_ = button;
    ev.pressTool_ = *ev.toolState_;
    ev.press_.viewX = x;
    ev.press_.viewY = y;
    ev.view_->ScreenToCanvas(x, y, ev.press_.canvasX, ev.press_.canvasY);
    ev.strokeDrag_.Samples().clear();
    ev.strokeDrag_.SetLargeArea(false);
    CBrushStroke& stroke = ev.control_->GetStroke();
    stroke.Clear();
    if (ev.toolState_->IsEraserTool())
      stroke.SetBrush(ev.control_->GetEraserBrush());
    else if (ev.toolState_->IsStampTool())
      stroke.SetBrush(ev.control_->GetStampBrush());
    else
      stroke.SetBrush(ev.control_->GetCurrentBrush());
    CMangaEngine* engine = ev.view_->GetEngine();
    CMangaLayer* layer = engine->GetCurrentLayer();
    const int32_t kind = layer ? layer->GetType() : kLayerVector;
    // The pyramid bases as the press found them.
    CImageTile32* const base32 = layer ? layer->GetMipmap32().GetBase() : nullptr;
    CImageTile8* const base8 = layer ? layer->GetMipmap8().GetBase() : nullptr;
    CImageTile1* const base1 = layer ? layer->GetMipmap1().GetBase() : nullptr;
    // The copies the press found stay aside until the new ones are whole;
    // when one of them is marked not whole they are taken in place, so that
    // each keeps its mark true.
    const bool setAside = engine->EditCopiesWhole();
    CImageTile32 found32;
    CImageTile8 found8, foundMask;
    CImageTile1 found1;
    const auto swapCopies = [&] {
      if (!setAside) return;
      found32.Swap(engine->GetBeforeEditImage32());
      found8.Swap(engine->GetBeforeEditImage8());
      found1.Swap(engine->GetBeforeEditImage1());
      foundMask.Swap(engine->GetBeforeEditMask());
    };
    swapCopies();
    try {
      // The work tiles for the page. A press leaves the layer's pyramid alone;
      // only one not yet bound to the layer's pixels is bound and built here.
      engine->ResizeWorkTiles();
      const bool bound = (kind == kLayer32 && base32 == &layer->GetTile32()) ||
                         (kind == kLayer8 && base8 == &layer->GetTile8()) ||
                         (kind == kLayer1 && base1 == &layer->GetTile1());
      if (!bound && (kind == kLayer32 || kind == kLayer8 || kind == kLayer1)) {
        engine->ResizeWorkTilesForLayer(*layer);
        layer->RefreshMipmapsRect(0, 0, layer->GetWidth(), layer->GetHeight());
      }
      // A copy that could not be taken is left empty: the press ends as for
      // any allocation refused here.
      if (!engine->TakeLayerCopy() || !engine->TakeMaskCopy()) throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
      // The copies the press found come back (the half-taken ones go with
      // the locals), and a pyramid bound here is unbound again, its levels
      // emptied. Nothing is painted yet, so nothing else is put back. The
      // press ends and the user is told.
      swapCopies();
      if (layer && layer->GetMipmap32().GetBase() != base32) layer->GetMipmap32().SetSource(base32);
      if (layer && layer->GetMipmap8().GetBase() != base8) layer->GetMipmap8().SetSource(base8);
      if (layer && layer->GetMipmap1().GetBase() != base1) layer->GetMipmap1().SetSource(base1);
      ev.strokeDrag_.AbandonStroke(ev, nullptr, false);
    }
  }

  // The pointer at view (x, y) as a move leaves it: canvas, grid-snapped
  // and snapped view positions, and the guides' pointer.
  static void MovePointer(CMangaEvent& ev, double x, double y) {
    TPointerPos& pointer = ev.pointer_;
    pointer.viewX = x;
    pointer.viewY = y;
    ev.view_->SetMousePosition(TruncToInt32Saturated(x), TruncToInt32Saturated(y));
    ev.view_->ScreenToCanvas(x, y, pointer.canvasX, pointer.canvasY);
    CMangaEngine* engine = ev.view_->GetEngine();
    CMangaAlign* align = engine ? engine->GetAlign() : nullptr;
    pointer.snapX = pointer.canvasX;
    pointer.snapY = pointer.canvasY;
    if (engine != nullptr && engine->GetSystem() != nullptr) {
      CMangaAlign::SnapToGrid(align, &engine->GetSystem()->GetGridSettings(), engine->GetDpi(),
                              pointer.canvasX, pointer.canvasY, pointer.snapX, pointer.snapY);
    }
    ev.view_->CanvasToScreen(pointer.snapX, pointer.snapY, pointer.snapViewX, pointer.snapViewY);
    if (align != nullptr) {
      align->pointerX = pointer.canvasX;
      align->pointerY = pointer.canvasY;
    }
  }

  // A press as BeginPress makes it, with the pointer there and the
  // grid-snapped press position.
  static void Press(CMangaEvent& ev, int button, double x, double y) {
    BeginPress(ev, button, x, y);
    MovePointer(ev, x, y);
    ev.press_.snapX = ev.pointer_.snapX;
    ev.press_.snapY = ev.pointer_.snapY;
    ev.press_.snapViewX = ev.pointer_.snapViewX;
    ev.press_.snapViewY = ev.pointer_.snapViewY;
  }
};

}  // namespace gesk

#pragma once

// A document window's input controller without a window, for the input
// tests: a view on a page of the view's size, the tool state, brush panel,
// history and tablet the controller is attached to, and a surface standing
// for the window.

#include <cinttypes>
#include <cstdint>
#include <string>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "support/ControllerAccess.h"
#include "support/DocumentState.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {

// Headless platform services, in place for the object's life. A fixture
// lists it before TControllerRig so the services exist first.
struct THeadlessServices {
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
};

// A sequence's first vector objects: a closed path with its bounding
// rectangle, and a stroke; by default a four-point path round the rectangle
// (20, 20) 40 x 30 and a three-sample stroke below it.
inline void AddPathAndStroke(
    CVectorList& list,
    const std::vector<CVector2<double>>& path = {{20, 20}, {60, 20}, {60, 50}, {20, 50}},
    const NRECT& rect = NRECT(20, 20, 40, 30),
    const std::vector<CStrokePoint>& samples = {{10, 60, 0.3}, {40, 62, 0.8}, {80, 58, 0.5}}) {
  int32_t index = 0;
  CMangaVector* o = list.Add(index);
  o->GetProp().kind = 2;
  o->GetPoints() = path;
  o->GetRect() = rect;
  o = list.Add(index);
  o->GetProp().kind = 20;
  o->GetStrokePoints() = samples;
}

// The platform's services must be in place before a rig is made.
struct TControllerRig {
  TViewDocument doc;
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CTablet tablet;
  CMangaEvent ev;
  CFakeWindowSurface wnd;

  TControllerRig(int w, int h) : doc{w, h, w, h}, wnd{w, h} {}

  void Attach() { ev.Attach(&doc.view, &tools, &undo, &control, &tablet); }

  // FNV-1a of the window's pixels, row by row.
  uint64_t ScreenHash() const {
    const TSize size = wnd.ClientSize();
    uint64_t screen = 0xcbf29ce484222325ull;
    for (int py = 0; py < size.height; ++py)
      for (int px = 0; px < size.width; ++px) {
        const uint32_t value = wnd.PixelAt(px, py);
        screen = testing_doc::Fnv(screen, &value, 4);
      }
    return screen;
  }
  // The first lines of a sequence's record of one event: the event (its
  // number, what it was, the pointer and the flags it returned) with the
  // cursor and the status texts it left; and the view's zoom, scroll, turn,
  // transform and state.
  void AddEventLine(std::string& s, int events, const char* what, int x, int y,
                    TRefreshFlags flags) const {
    testing_doc::Add(s, "%d %s %d,%d flags %08" PRIx64 " cursor %d '%s' '%s' '%s'\n", events, what,
                     x, y, uint64_t(flags), ev.GetCursorKind(), ev.GetPositionText().c_str(),
                     ev.GetHintText().c_str(), ev.GetKeyWarningText().c_str());
  }
  void AddViewLines(std::string& s) const {
    const CMangaViewInfo& info = doc.view.GetViewInfo();
    const CMangaView& v = doc.view;
    testing_doc::Add(
        s, "  view %.17g %.17g,%.17g %.17g %d tf %d mv %d %.17g,%.17g %.17g,%.17g %.17g\n",
        info.GetScale(), info.GetScrollX(), info.GetScrollY(), info.GetAngle(),
        int(info.IsMirrored()), int(v.IsTransforming()), int(v.IsMoving()), v.GetTransformOffsetX(),
        v.GetTransformOffsetY(), v.GetTransformScaleX(), v.GetTransformScaleY(),
        v.GetTransformAngle());
    testing_doc::Add(s, "  view state btn %d handle %d %d base %d outline %d mouse %d,%d\n",
                     int(v.IsButtonDown()), int(v.IsHandleEdited()), v.GetEditedHandleIndex(),
                     int(v.IsBasePointCursor()), int(v.IsBrushOutlineShown()), v.GetMouseX(),
                     v.GetMouseY());
  }
  // FNV-1a of the document's described state.
  uint64_t DocumentHash() const {
    const std::string state = testing_doc::StateOf(doc.engine);
    return testing_doc::Fnv(0xcbf29ce484222325ull, state.data(), state.size());
  }
};

}  // namespace gesk

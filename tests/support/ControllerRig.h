#pragma once

// A document window's input controller without a window, for the input
// tests: a view on a page of the view's size, the tool state, brush panel,
// history and tablet the controller is attached to, and a surface standing
// for the window.

#include <cstdint>
#include <string>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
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
  // FNV-1a of the document's described state.
  uint64_t DocumentHash() const {
    const std::string state = testing_doc::StateOf(doc.engine);
    return testing_doc::Fnv(0xcbf29ce484222325ull, state.data(), state.size());
  }
};

}  // namespace gesk

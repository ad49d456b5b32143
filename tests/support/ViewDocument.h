#pragma once

// A document shown in a canvas view of a given client size, for the view
// tests.

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "view/MangaViewBCB.h"

namespace gesk {

struct TViewDocument {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaViewBCB view;  // a plain view until scroll bars are set

  TViewDocument(int canvasW, int canvasH, int viewW, int viewH, int kind = kLayer32) {
    engine.NewCanvas(canvasW, canvasH, kind);
    view.SetEngine(&engine);
    view.Resize(viewW, viewH);
  }
  CMangaViewInfo& Info() { return view.GetViewInfo(); }
};

}  // namespace gesk

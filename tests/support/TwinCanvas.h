#pragma once

// A second controller on a page like the one under test, shown the same
// way, for running an editing operation directly with the arguments a
// gesture should have passed: when the gesture passed them, both documents
// end alike (StateOf).

#include <string>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "support/DocumentState.h"
#include "support/ViewDocument.h"

namespace gesk {

struct TTwinCanvas {
  TViewDocument doc;
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CMangaEvent ev;

  TTwinCanvas(int canvasW, int canvasH, int viewW, int viewH)
      : doc{canvasW, canvasH, viewW, viewH} {
    doc.engine.GetCurrentLayer()->SetName("Layer1");
    control.GetCurrentBrush()->width = 6;
    ev.Attach(&doc.view, &tools, &undo, &control, nullptr);
  }
  // The view as the other one shows its page.
  void ViewLike(const TViewDocument& other) {
    const CMangaViewInfo& from = other.view.GetViewInfo();
    CMangaViewInfo& info = doc.Info();
    info.SetZoom(from.GetScale());
    info.SetScroll(from.GetScrollX(), from.GetScrollY());
    info.SetAngle(from.GetAngle());
    if (info.IsMirrored() != from.IsMirrored()) info.FlipMirror();
  }
  CEditHost* Host() { return &ev; }
  std::string State() const { return testing_doc::StateOf(doc.engine); }
};

}  // namespace gesk

#pragma once

// A document shown in a canvas view of a given client size, for the view
// tests.

#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "view/MangaViewBCB.h"

namespace gesk {

struct TViewDocument {
  CMangaSystem system;
  CMangaAlign align;
  CMangaEngine engine{&align, &system};
  CMangaViewBCB view;  // a plain view until scroll bars are set

  TViewDocument(int canvasW, int canvasH, int viewW, int viewH, int kind = kLayer32) {
    engine.NewCanvas(canvasW, canvasH, kind);
    view.SetEngine(&engine);
    view.Resize(viewW, viewH);
  }
  CMangaViewInfo& Info() { return view.GetViewInfo(); }
};

// An empty layer of the canvas's size on top of the stack, made current.
inline CMangaLayer& AddCanvasLayer(CMangaEngine& engine, int kind) {
  CMangaLayer& layer = *engine.GetLayers().Add();
  layer.SetDocument(&engine);
  layer.SetKind(kind);
  layer.SetSize(engine.GetWidth(), engine.GetHeight());
  layer.GetTile32().Resize(engine.GetWidth(), engine.GetHeight());
  layer.GetTile8().Resize(engine.GetWidth(), engine.GetHeight());
  layer.GetTile1().Resize(engine.GetWidth(), engine.GetHeight());
  layer.GetMipmap32().SetSource(&layer.GetTile32());
  layer.GetMipmap8().SetSource(&layer.GetTile8());
  layer.GetMipmap1().SetSource(&layer.GetTile1());
  engine.SetCurrentLayer(engine.GetLayerCount() - 1);
  return layer;
}

}  // namespace gesk

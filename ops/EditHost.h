#pragma once

// What the editing operations need of the document window's input
// controller: the document it shows, the undo history, the tool options,
// the view's rotation and the canvas view that re-renders vector layers.
// The controller implements it; tests pass a fake.

#include "document/VectorLayerView.h"

namespace gesk {

class CMangaControl;
class CMangaEngine;
class CMangaUndo;

class CEditHost : public CVectorLayerView {
 public:
  // Null while the window shows no document.
  virtual CMangaEngine* EditDocument() = 0;
  virtual CMangaUndo* EditUndo() = 0;
  virtual CMangaControl* EditControl() = 0;
  // The view's rotation in radians, 0 when it is not turned.
  virtual double EditViewAngle() = 0;
  // Whether the mouse button is held on the canvas.
  virtual bool EditMouseDown() { return false; }
};

}  // namespace gesk

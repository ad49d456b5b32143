#pragma once

// What the editing operations need of the document window's input
// controller: the document it shows, the undo history, the tool options,
// the view's rotation, the canvas view that re-renders vector layers and
// repaints, and the stroke renderer with the tool that drives it. The
// controller implements it; tests pass a fake.

#include "document/VectorLayerView.h"

namespace gesk {

class CFloatingPixels;
class CMangaBrush;
class CMangaControl;
class CMangaEngine;
class CMangaUndo;
class IWindow;
struct TToolState;

class CEditHost : public CVectorLayerView {
 public:
  // Null while the window shows no document.
  virtual CMangaEngine* EditDocument() = 0;
  virtual CMangaUndo* EditUndo() = 0;
  virtual CMangaControl* EditControl() = 0;
  // The view's rotation in radians, 0 when it is not turned.
  virtual double EditViewAngle() = 0;
  // The stroke renderer and the tool state; null while there are none.
  virtual CMangaBrush* EditBrush() = 0;
  virtual TToolState* EditToolState() = 0;
  // Sets the renderer's dab kind for the current tool (eraser, the brush's
  // kind, stamp copy or pattern) at a layer point; whether the tool draws.
  virtual bool SetupBrushForTool(double x, double y) = 0;
  // Repaints the canvas view into the window.
  virtual void RedrawEditView(IWindow* window) = 0;
  // Whether the mouse button is held on the canvas.
  virtual bool EditMouseDown() { return false; }
  // The view's floating pixels of a move or free transform; null without a
  // view.
  virtual CFloatingPixels* EditFloating() { return nullptr; }
  // A canvas point in view pixels (unchanged without a view).
  virtual void EditCanvasToScreen(double x, double y, double& sx, double& sy) {
    sx = x;
    sy = y;
  }
};

}  // namespace gesk

#pragma once

// The filter dialogs that show a piece of the layer in their own box (the
// motion blur and the noise): the box, the piece offset, dragging the piece
// (drawn without the filter while dragging, with it on release).

#include <cstdint>

#include "ui/dialogs/FilterForm.h"
#include "ui/dialogs/FilterPaintBox.h"
#include "view/FilterPiecePreview.h"

namespace gesk {

class CMangaEngine;

// The active document window's document; null without one.
CMangaEngine* ActiveFilterDocument();

class TFormFilterPiece : public TFormFilter {
 public:
  TFormFilterPiece(const char* objectName, const char* caption);

  virtual void DrawDialogPreview(bool filtered) = 0;
  void PaintBoxMouseMove(int x, int y, bool leftHeld);
  void PaintBoxMouseUp() { DrawDialogPreview(true); }

  int PieceX() const { return pieceX_; }
  int PieceY() const { return pieceY_; }

  CFilterPaintBox* PaintBox;

 protected:
  // Shows the layer's painting, or the selection, in the middle of the box.
  void CentrePiece();
  // The piece of the current layer (the checkerboard alone without one).
  void DrawPiece(const TPieceFilter& filter, bool filtered);

 private:
  int pieceX_ = 10, pieceY_ = 10;
  int mouseX_ = 0, mouseY_ = 0;
};

}  // namespace gesk

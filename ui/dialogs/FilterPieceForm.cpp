/*
 * Keeps the offset of a layer piece shown in a square box and redraws it through the derived
 * form's DrawDialogPreview. The derived form builds its filter there and comes back to DrawPiece,
 * which draws the current layer at the offset. Dragging changes the offset and CentrePiece
 * recomputes it.
 */
#include "ui/dialogs/FilterPieceForm.h"

#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "ops/EditHost.h"
#include "ui/dialogs/FilterHost.h"

namespace gesk {

namespace {

constexpr int kPieceSide = 150;

}  // namespace

CMangaEngine* ActiveFilterDocument() {
  IFilterHost* host = FilterHost();
  CEditHost* controller = host ? host->FilterController() : nullptr;
  return controller ? controller->EditDocument() : nullptr;
}

TFormFilterPiece::TFormFilterPiece(const char* objectName, const char* caption)
    : TFormFilter(objectName, caption) {
  PaintBox = new CFilterPaintBox(this, "PaintBox", kPieceSide, kPieceSide);
  PaintBox->setCursor(Qt::OpenHandCursor);
  // Lets moves arrive with no button held, so the stored mouse position stays current.
  PaintBox->setMouseTracking(true);
  PaintBox->onMouseMove = [this](int x, int y, bool left) { PaintBoxMouseMove(x, y, left); };
  PaintBox->onMouseDown = [this](int x, int y, bool) { mouseX_ = x, mouseY_ = y; };
  PaintBox->onMouseUp = [this](int, int, bool) { PaintBoxMouseUp(); };
}

void TFormFilterPiece::PaintBoxMouseMove(int x, int y, bool leftHeld) {
  if (leftHeld) {
    // Moves by the step since the last event: a drag from x 40 to 47 takes an offset of 10 to 17.
    pieceX_ += x - mouseX_;
    pieceY_ += y - mouseY_;
    DrawDialogPreview(false);
  }
  mouseX_ = x;
  mouseY_ = y;
}

void TFormFilterPiece::CentrePiece() {
  CMangaEngine* document = ActiveFilterDocument();
  const CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  // Without a layer the old offset stays.
  if (!layer) return;
  int32_t x = 0, y = 0;
  CentrePieceOffset(*document, *layer, PaintBox->View().Width(), PaintBox->View().Height(), x, y);
  pieceX_ = x;
  pieceY_ = y;
}

void TFormFilterPiece::DrawPiece(const TPieceFilter& filter, bool filtered) {
  CMangaEngine* document = ActiveFilterDocument();
  CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  CImage32& view = PaintBox->View();
  if (layer)
    DrawLayerPiece(view, *layer, pieceX_, pieceY_, filter, filtered);
  else
    view.FillCheckerOffset(kPieceCheckerLight, kPieceCheckerDark, 8, 0, 0);
  PaintBox->Present();
}

}  // namespace gesk

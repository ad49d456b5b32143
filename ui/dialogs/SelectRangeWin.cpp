/*
 * Shows the mask being picked by colour as a small picture in a window that stays open beside the
 * canvas. A press is mapped to canvas coordinates and handed to PickColorRange, after which the
 * picture is rebuilt from the document's mask work tile. BuildPreview sets the mask and scales and
 * DrawPreview the offsets, and the mouse code relies on both. OK runs SelectRange as a command and
 * hides the window.
 */
#include "ui/dialogs/SelectRangeWin.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>

#include <algorithm>
#include <cmath>

#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/RefreshFlags.h"
#include "image/RectHelpers.h"
#include "input/WaitCursor.h"
#include "ops/SelectOps.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/FilterHost.h"

namespace gesk {

TFormSelectRange* FormSelectRange = nullptr;

TFormSelectRange::TFormSelectRange() : TDialogForm("TFormSelectRange", "色域取得") {
  setWindowFlag(Qt::WindowStaysOnTopHint);
  PaintBox = new TPaintBox(this, "PaintBox", 240, 240);
  PaintBox->SetImage(&view);
  // The picture is the form's: its events go to the form.
  PaintBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout()->addWidget(PaintBox);
  AddButtons();
  BitBtnOk->setFocusPolicy(Qt::NoFocus);
  BitBtnCancel->setFocusPolicy(Qt::NoFocus);
  // Keys and wheel turns over the buttons are the form's: Shift and Ctrl
  // change the picking cursor wherever the pointer is.
  const uint32_t forward =
      CHookMessage::kForwardWheel | CHookMessage::kForwardKeyDown | CHookMessage::kForwardKeyUp;
  hooks[0].Install(this, BitBtnOk, forward);
  hooks[1].Install(this, BitBtnCancel, forward);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  layout()->addWidget(StatusBar);
  // Without tracking, moves would arrive only while a button is held, and the cursor and colour
  // readout would stand still.
  setMouseTracking(true);
  // OK applies and closes; Cancel (and closing) only closes.
  auto* box = findChild<QDialogButtonBox*>("ButtonBox");
  // The ready-made link to accept is cut first; otherwise OK would also close the dialog by its
  // usual way besides running BitBtnOkClick.
  QObject::disconnect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::accepted, this, [this] { BitBtnOkClick(); });
  DrawPreview();
}

void TFormSelectRange::BuildPreview() {
  CMangaEngine* document = ActiveDialogDocument();
  if (!document || document->GetWidth() <= 0 || document->GetHeight() <= 0) return;
  NRECT fit;
  FitAspectRect(240, 240, document->GetWidth(), document->GetHeight(), fit);
  if (fit.width <= 0 || fit.height <= 0 || !mask.Resize(fit.width, fit.height)) return;
  scaleX = double(fit.width) / document->GetWidth();
  scaleY = double(fit.height) / document->GetHeight();
  const CImageTile8& work = document->GetMaskWorkTile();
  for (int y = 0; y < fit.height; ++y) {
    // Each preview pixel takes one canvas pixel, without averaging. A 960 x 480 document fits as
    // 240 x 120 with a scale of 0.25, so preview row 10 reads canvas row 40. The min keeps the
    // index inside the document.
    const int sy = std::min(document->GetHeight() - 1, int(y / scaleY));
    uint8_t* row = mask.RowAddress(y);
    for (int x = 0; x < fit.width; ++x) {
      const int sx = std::min(document->GetWidth() - 1, int(x / scaleX));
      row[x] = work.GetPixel(sx, sy);
    }
  }
}

void TFormSelectRange::DrawPreview() {
  view.FillChecker(0xFFFFFFFF, 0xFFE0E0E0, 8);
  offsetX = (view.Width() - mask.Width()) / 2;
  offsetY = (view.Height() - mask.Height()) / 2;
  // Black goes down first and white is blended over it by the mask value, so unselected pixels are
  // black, full ones white and partial ones grey. The red tint comes last, over the whole page
  // area, to set it off from the checker around it.
  view.FillRect(offsetX, offsetY, mask.Width(), mask.Height(), 0xFF000000);
  for (int y = 0; y < mask.Height(); ++y) {
    const uint8_t* row = mask.RowAddress(y);
    for (int x = 0; x < mask.Width(); ++x)
      if (row[x]) view.BlendPixel(offsetX + x, offsetY + y, 0xFFFFFFFF, row[x]);
  }
  view.BlendRect(offsetX, offsetY, mask.Width(), mask.Height(), 0xFFFF0000, 32);
  PaintBox->update();
}

void TFormSelectRange::ToCanvas(int formX, int formY, int32_t& x, int32_t& y) const {
  const QPoint box = PaintBox->mapTo(this, QPoint(0, 0));
  // Undoes the preview's placing and scale. With the 960 x 480 document offsetY is (240 - 120) / 2
  // = 60, so a point 90 down in the box is 30 down in the picture and 120 on the canvas. The
  // result is not limited to the canvas.
  x = int32_t(std::trunc((formX - box.x() - offsetX) / scaleX));
  y = int32_t(std::trunc((formY - box.y() - offsetY) / scaleY));
}

void TFormSelectRange::PickAt(int32_t x, int32_t y) {
  IFilterHost* host = FilterHost();
  if (!ActiveDialogDocument() || !host) return;
  CWaitCursorScope wait;
  {
    // A cancel stops the pick after the row it is on.
    CProgressScope progress(true);
    CProgressWindow* window = GetProgressWindow();
    PickColorRange(host->FilterController(), host->FilterWindow(), x, y,
                   window ? window->GetProgressCallback() : nullptr);
  }
  BuildPreview();
  DrawPreview();
}

void TFormSelectRange::UpdateCursor(int formX, int formY, bool shift, bool ctrl) {
  const QPoint box = PaintBox->mapTo(this, QPoint(0, 0));
  const int x = formX - box.x() - offsetX, y = formY - box.y() - offsetY;
  const bool inside = x >= 0 && y >= 0 && x < mask.Width() && y < mask.Height();
  // Outside the picture the plain arrow wins over any key, and inside Ctrl wins over Shift. The
  // shapes below are indexed by these constants, so their order must follow the constants' values.
  cursor = !inside ? kCursorDefault : ctrl ? kCursorMinus : shift ? kCursorPlus : kCursorRange;
  static const Qt::CursorShape shapes[] = {Qt::ArrowCursor, Qt::CrossCursor, Qt::DragCopyCursor,
                                           Qt::ForbiddenCursor};
  setCursor(shapes[cursor]);
}

void TFormSelectRange::FormMouseDown(int formX, int formY) {
  int32_t x = 0, y = 0;
  ToCanvas(formX, formY, x, y);
  PickAt(x, y);
}

void TFormSelectRange::FormMouseMove(int formX, int formY, bool shift, bool ctrl) {
  // Key events carry no pointer position, so the last one is kept for them to update the cursor.
  lastX = formX;
  lastY = formY;
  UpdateCursor(formX, formY, shift, ctrl);
  const CMangaEngine* document = ActiveDialogDocument();
  if (!document) return;
  int32_t x = 0, y = 0;
  ToCanvas(formX, formY, x, y);
  const uint32_t c = document->PickColorAt(x, y);
  const QString text =
      QString("RGB ( %1, %2, %3 )").arg((c >> 16) & 255).arg((c >> 8) & 255).arg(c & 255);
  // The message is set only when it differs, which spares the status bar a repaint on each move
  // over one colour.
  if (StatusBar->currentMessage() != text) StatusBar->showMessage(text);
}

void TFormSelectRange::BitBtnOkClick() {
  IFilterHost* host = FilterHost();
  if (ActiveDialogDocument() && host) {
    CWaitCursorScope wait;
    // The window is not modal: its OK is a command of its own.
    host->RunCommand([host] {
      SelectRange(host->FilterController(), host->FilterWindow());
      host->RefreshPanels(RF_CANVAS_LAYOUT);
      host->RedrawFilterView();
    });
  }
  // The window hides even when there is no document or host to apply to.
  hide();
}

void TFormSelectRange::mousePressEvent(QMouseEvent* event) {
  FormMouseDown(int(event->position().x()), int(event->position().y()));
}

void TFormSelectRange::mouseMoveEvent(QMouseEvent* event) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  FormMouseMove(int(event->position().x()), int(event->position().y()), keys & Qt::ShiftModifier,
                keys & Qt::ControlModifier);
}

void TFormSelectRange::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  // The modifiers of a key event already include the key just pressed, so Shift or Ctrl changes
  // the cursor at once without a mouse move. The event then goes on to the base form for its usual
  // keys.
  UpdateCursor(lastX, lastY, keys & Qt::ShiftModifier, keys & Qt::ControlModifier);
  TDialogForm::keyPressEvent(event);
}

void TFormSelectRange::keyReleaseEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers keys = event->modifiers();
  // On release the modifiers no longer include the key let go, so the cursor falls back to the one
  // for the keys still held.
  UpdateCursor(lastX, lastY, keys & Qt::ShiftModifier, keys & Qt::ControlModifier);
  TDialogForm::keyReleaseEvent(event);
}

}  // namespace gesk

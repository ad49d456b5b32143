#pragma once

// The colour-range selection window: the user clicks colours into a small
// picture of the page and applies them as a selection. It stays on top and
// is shown without blocking.

#include <cstdint>

#include "image/Image32.h"
#include "image/Image8.h"
#include "ui/HookMessage.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

class QStatusBar;

namespace gesk {

class CMangaEngine;

class TFormSelectRange : public TDialogForm {
 public:
  // The pointer's look over the picture.
  enum ECursor { kCursorDefault, kCursorRange, kCursorPlus, kCursorMinus };

  TFormSelectRange();

  // The active document's range work mask scaled into the picture.
  void BuildPreview();
  void DrawPreview();
  // A point of the form's client area on the canvas.
  void ToCanvas(int formX, int formY, int32_t& x, int32_t& y) const;
  // Adds (or with Ctrl removes) the colour under the canvas point.
  void PickAt(int32_t x, int32_t y);
  // The cursor for the pointer at the form point with the keys held.
  void UpdateCursor(int formX, int formY, bool shift, bool ctrl);
  void FormMouseDown(int formX, int formY);
  void FormMouseMove(int formX, int formY, bool shift, bool ctrl);
  void BitBtnOkClick();

  TPaintBox* PaintBox;
  QStatusBar* StatusBar;
  CImage32 view{240, 240};
  CImage8 mask{1, 1};
  int offsetX = 0, offsetY = 0;
  double scaleX = 1.0, scaleY = 1.0;
  int lastX = 0, lastY = 0;
  ECursor cursor = kCursorDefault;
  // OK's and Cancel's keys and wheel go to the form.
  CHookMessage hooks[2];

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

extern TFormSelectRange* FormSelectRange;

}  // namespace gesk

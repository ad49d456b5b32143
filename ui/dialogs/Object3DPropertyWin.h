#pragma once

// The property dialog of one object of the 3D scene editor: name, colour and
// position. The colour goes into the object while it is picked, so the view
// shows it at once; the editor applies the name and position after OK and
// puts colour and position back on Cancel.

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "image/Image32.h"
#include "image/NRect.h"
#include "ui/dialogs/DialogForm.h"
#include "view/panels/ColorPalette.h"

namespace gesk {

class CObject3D;

// A checkerboard of square cells of any size (the image's own checker takes
// power-of-two periods only), colour a in the top-left cell.
void FillCheckerCells(CImage32& image, const NRECT& rect, uint32_t a, uint32_t b, int cell);

class TFormObject3DProperty : public TDialogForm {
 public:
  TFormObject3DProperty();

  void ShowObject(CObject3D* object);
  void PickColor();
  void PaintColor();
  void EditNameKeyUp();

  // Client coordinates.
  void FormMouseDown(int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);

  uint32_t Color() const { return color_; }
  CColorPalette& Picker() { return picker_; }
  const CImage32& ClientImage() const { return client_; }
  // Runs after a pick ends (the editor redraws).
  std::function<void()> onPicked;

  QWidget* Client;
  QLabel *LabelName, *LabelPos, *LabelCmBox, *LabelColor, *LabelR, *LabelG, *LabelB;
  QLineEdit *EditName, *EditBoxX, *EditBoxY, *EditBoxZ;

  static constexpr int kClientWidth = 245, kClientHeight = 242;
  static constexpr NRECT PaintBox{12, 96, 32, 32};
  static constexpr NRECT PaintBoxGrad{64, 76, 128, 128};
  static constexpr NRECT PaintBoxHue{196, 76, 21, 128};

 protected:
  void FormActivate() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CColorPalette picker_;
  CImage32 client_{kClientWidth, kClientHeight};
  CImage32 swatch_{PaintBox.width, PaintBox.height};
  uint32_t color_ = 0xFF000000;
  CObject3D* object_ = nullptr;
};

extern TFormObject3DProperty* FormObject3DProperty;

}  // namespace gesk

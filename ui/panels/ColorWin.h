#pragma once

// The colour panel: the foreground and background chips (a click swaps
// them), the colour picker that edits the foreground colour, its R, G and B,
// the ink density of a grey and the colour as hex text that can be copied.

#include <QLabel>
#include <QMenu>

#include "image/ImageView.h"
#include "ui/panels/PanelForm.h"
#include "view/panels/ColorPalette.h"

namespace gesk {

class CPanelSurface;

class TFormColor : public TPanelForm {
 public:
  TFormColor();
  ~TFormColor() override;

  // Redraws the picker, the chips and the labels.
  void PaintPanel();
  // Places the picker on the current foreground colour and lets the panels
  // that show it follow.
  void SyncFromControl();
  void UpdateLabels();
  // Black on white, the picker reset; nothing while a stroke is drawn.
  void ResetColors();
  // Beside the navigator, to its left.
  void SetDefaultPlacement();
  void SaveSettings();

  // Handlers; (x, y) in the panel's client pixels, button 0 left, 1 right,
  // 2 middle.
  void FormMouseDown(int x, int y, int button);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void LabelRGBMouseUp();
  void CopyItemClick();

  CColorPalette& Palette() { return palette_; }
  const CImageView& SquareView() const { return squareView_; }
  const CImageView& StripView() const { return stripView_; }
  const CImageView& ChipView() const { return chipView_; }

  CPanelSurface* Client;
  QLabel* LabelR;
  QLabel* LabelG;
  QLabel* LabelB;
  QLabel* LabelDensity;
  QLabel* LabelRGB;
  QMenu* PopupMenu;
  QAction* CopyItem;
  // Places of the chips, the square and the strip.
  const NRECT PaintBoxC{6, 4, 40, 40};
  const NRECT PaintBox{52, 4, 128, 128};
  const NRECT ImageHue{184, 4, 20, 128};

 protected:
  void ClientMouseDown(int x, int y, int button) override { FormMouseDown(x, y, button); }
  void ClientMouseMove(int x, int y) override { FormMouseMove(x, y); }
  void ClientMouseUp(int x, int y) override { FormMouseUp(x, y); }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Swap();

  CColorPalette palette_;
  CImageView squareView_{128, 128};
  CImageView stripView_{20, 128};
  CImageView chipView_{40, 40};
  bool buttonHeld_ = false;
};

extern TFormColor* FormColor;

}  // namespace gesk

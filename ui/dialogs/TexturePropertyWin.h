#pragma once

// The pattern paste dialog: the loaded pattern's picture, in which a drag
// moves the pattern, and its zoom, angle, density and hue. While it is open
// the canvas previews the paste through the brush panel's preview call.

#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>

#include <functional>

#include "filters/MultiTrackBar.h"
#include "image/Image32.h"
#include "input/PatternPaste.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

class TFormTextureProperty : public TDialogForm {
 public:
  TFormTextureProperty();

  // The loaded pattern, shared with the stamp's pattern mode.
  TPastePattern pattern;
  double offsetX = 0, offsetY = 0;
  bool dragging = false;

  // What the brush panel lends: the canvas preview (fast or smooth),
  // whether a document is open and the canvas view's zoom.
  std::function<void(bool fast)> refreshPreview;
  std::function<bool()> documentOpen;
  std::function<double()> canvasZoom;

  // The settings as the controls hold them.
  TPasteSettings Settings() const;
  int32_t GetDensity() const { return PasteOpacity(densitySlider.GetValue(0)); }
  double GetZoom() const;

  void FormShow();
  void ResetForNewPattern();
  void UpdateLabels();
  void PaintDialog();
  void RefreshPastePreview(bool fast);

  // Handlers; pointer positions in the paint box's pixels.
  void PaintBoxMouseDown(int x, int y);
  void PaintBoxMouseMove(int x, int y);
  void PaintBoxMouseUp();
  // phase 0 press, 1 move, 2 release.
  void PaintBoxFillAlphaMouse(int phase, int x, int y);
  void PaintBoxColorMouse(int phase, int x, int y);
  void PaintBoxDegMouse(int phase, int x, int y);
  void UpDownFillAlphaClick();
  void EditFillAlphaKeyUp();
  void UpDownDegClick();
  void EditDegKeyUp();
  void CheckBox45Click();
  void CheckBoxSelectClick() { RefreshPastePreview(true); }
  void ComboBoxZoomSelect() { RefreshPastePreview(false); }
  void ButtonResetClick();

  CMultiTrackBar densitySlider, hueSlider, angleSlider;
  CImage32 surface{kPatternPictureWidth, kPatternPictureHeight};
  CImage32 densityImage, hueImage, angleImage;

  TPaintBox *PaintBox, *PaintBoxDeg, *PaintBoxFillAlpha, *PaintBoxColor;
  QGroupBox* GroupBox;
  QLabel *LabelZoom, *LabelBai, *LabelAngle, *LabelDeg, *LabelDensity, *Label2, *LabelHue,
      *LabelColor, *LabelX, *LabelY;
  QComboBox* ComboBoxZoom;
  QLineEdit *EditDeg, *EditFillAlpha;
  QSpinBox *UpDownDeg, *UpDownFillAlpha;
  QCheckBox *CheckBox45, *CheckBoxSelect;
  QPushButton* ButtonReset;
  QStatusBar* StatusBar;

 protected:
  void FormActivate() override;

 private:
  void SliderMouse(CMultiTrackBar& slider, int phase, int x, int y);
  double lastX_ = 0, lastY_ = 0;
};

extern TFormTextureProperty* FormTextureProperty;

}  // namespace gesk

#pragma once

// The property dialog of shape objects (rectangle, polygon, ellipse, frame,
// frame rectangle, stroke, line): name, opacity, colour, anti-aliasing,
// line width and rounding. Every change goes at once to the object the
// dialog was opened for, so the canvas shows it; the caller records the
// step on OK and puts the saved record back on Cancel.

#include <QGroupBox>

#include <cstdint>
#include <functional>

#include "filters/MultiTrackBar.h"
#include "image/Image32.h"
#include "ui/UnitSizeEdit.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

class CMangaEngine;
class CMangaVector;
struct TMangaVectorProp;

class TFormObjectProperty : public TDialogForm {
 public:
  TFormObjectProperty();

  // The object the live changes go to: its document, layer and index.
  void Bind(CMangaEngine* document, int32_t layerIndex, int32_t objectIndex);
  void LoadFrom(const CMangaVector& object);
  void StoreTo(TMangaVectorProp& prop) const;
  void ApplyLive();

  void FormPaint();
  void FormActivate() override;
  // The opacity slider, in PaintBoxAlpha's pixels.
  void FormMouseDown(int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void PaintBoxMouseDown();
  void CheckBoxAAClick();
  void EditLineWidthKeyUp();
  void ComboBoxWidthSelect();
  void UpDownLineWidthClick(bool up);
  void CheckBoxRoundClick();
  void ComboBoxFillRoundSelect();
  void ComboBoxFillRoundKeyUp();
  void UpDownFillRoundMouseDown();

  uint32_t Color() const { return color_; }
  void SetColor(uint32_t color) { color_ = color; }
  CMultiTrackBar& Slider() { return slider_; }
  double LineWidthPixels() const { return width_.Width(); }
  // Runs after each live change: the document window relaid out.
  std::function<void()> onApply;

  QLineEdit* EditName;
  TPaintBox *PaintBoxAlpha, *PaintBox;
  QLabel *LabelAlpha, *LabelLineWidth, *LabelRate, *LabelPercent;
  QCheckBox *CheckBoxAA, *CheckBoxRound;
  QGroupBox* GroupBoxShape;
  QLineEdit* EditLineWidth;
  QSpinBox* UpDownLineWidth;
  QComboBox *ComboBoxWidth, *ComboBoxFillRound;
  QSpinBox* UpDownFillRound;

 private:
  CMangaVector* Target() const;
  int32_t Dpi() const;

  CMangaEngine* document_ = nullptr;
  int32_t layerIndex_ = -1, objectIndex_ = -1;
  int32_t kind_ = 0;
  uint32_t color_ = 0xFFFFFFFF;
  bool loading_ = false;
  CUnitSizeEdit width_;
  CMultiTrackBar slider_;
  CImage32 sliderImage_{145, 21};
  CImage32 swatch_{32, 32};
};

extern TFormObjectProperty* FormObjectProperty;

}  // namespace gesk

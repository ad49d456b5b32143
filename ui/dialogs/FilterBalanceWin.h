#pragma once

// The colour balance dialog ("カラーバランス"): three sliders from one
// colour to its opposite (cyan-red, magenta-green, yellow-blue), the blend
// mode and the reset button; previewed when a slider is let go or the mode
// changes. 32-bit layers only.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "filters/ColorFilters.h"
#include "filters/MultiTrackBar.h"
#include "ui/dialogs/FilterDrawnForm.h"

namespace gesk {

class TFormFilterBalance : public TFormFilterDrawn {
 public:
  TFormFilterBalance();

  TBalanceParams GetParams() const;
  // Mode "合成", the three knobs at 0, the edits.
  void ResetControls() override;
  void UpdateEdits();
  void PaintSliders();
  void ButtonResetClick();
  void ComboBoxTypeChange() { UpdatePreview(); }
  void FormMouseDown(int x, int y, int button) override;
  void FormMouseMove(int x, int y, bool leftHeld) override;
  void FormMouseUp(int x, int y, int button) override;
  void UpdatePreview() override;
  void Apply() override;

  CMultiTrackBar& Slider(int index) { return sliders_[index]; }
  int PreviewCount() const { return previewCount_; }

  QLineEdit *Edit1, *Edit2, *Edit3;
  QCheckBox* CheckBox;
  QComboBox* ComboBoxType;
  QPushButton* ButtonReset;
  QStatusBar* StatusBar;

 protected:
  void FormShow() override { PaintSliders(); }

 private:
  CMultiTrackBar sliders_[3];
  int previewCount_ = 0;
};

extern TFormFilterBalance* FormFilterBalance;

}  // namespace gesk

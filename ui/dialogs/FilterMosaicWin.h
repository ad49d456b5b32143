#pragma once

// The mosaic dialog ("モザイク"): cell width and height (kept equal while
// the sync box is ticked) and, with a selection, how the cells meet its
// edge; previewed on the canvas once the sizes have rested for half a
// second.

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QTimer>

#include <cstdint>

#include "ui/dialogs/FilterForm.h"

namespace gesk {

class TFormFilterMosaic : public TFormFilter {
 public:
  TFormFilterMosaic();

  void FormCreate();
  void FormShow() override { UpdatePreview(); }
  void FormClose() override { TimerUpdate->stop(); }
  void TimerUpdateTimer();
  void UpDownXClick() { SizeEdited(UpDownX, UpDownY); }
  void UpDownYClick() { SizeEdited(UpDownY, UpDownX); }
  void EditXKeyUp() { SizeEdited(UpDownX, UpDownY); }
  void EditYKeyUp() { SizeEdited(UpDownY, UpDownX); }
  void UpdatePreview() override;
  void Apply() override;
  int PreviewCount() const { return previewCount_; }

  QLabel *LabelX, *LabelY, *LabelMask;
  // The edits with their up-downs.
  QSpinBox *UpDownX, *UpDownY;
  QCheckBox* CheckBoxSync;
  QComboBox* ComboBoxType;
  QTimer* TimerUpdate;

 protected:
  // The edge-mode box and its label only with a selection that has tiles.
  void ResetControls() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SizeEdited(QSpinBox* changed, QSpinBox* other);

  uint32_t lastEdit_ = 0;
  int lastW_ = 0, lastH_ = 0;
  int previewCount_ = 0;
};

extern TFormFilterMosaic* FormFilterMosaic;

}  // namespace gesk

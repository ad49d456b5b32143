#pragma once

// The channel dialog ("チャンネル"): red, green and blue scaled by percent
// (0..300) with a reset button each, previewed as they change; 32-bit
// layers only.

#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "ui/dialogs/FilterDrawnForm.h"

namespace gesk {

class TFormFilterChannel : public TFormFilterDrawn {
 public:
  TFormFilterChannel();

  void UpdateLabels();
  void TrackBarChange();
  // That track bar back to 100.
  void ButtonClick(QSlider* bar);
  void UpdatePreview() override;
  void Apply() override;
  int PreviewCount() const { return previewCount_; }

  QSlider *TrackBarR, *TrackBarG, *TrackBarB;
  QLabel *LabelR, *LabelG, *LabelB;
  QPushButton *ButtonR, *ButtonG, *ButtonB;

 protected:
  void ResetControls() override;
  void FormShow() override;

 private:
  bool quiet_ = false;
  int previewCount_ = 0;
};

extern TFormFilterChannel* FormFilterChannel;

}  // namespace gesk

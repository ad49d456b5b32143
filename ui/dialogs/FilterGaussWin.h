#pragma once

// The Gaussian blur dialog ("ガウスぼかし"): the strength slider, previewed
// on the canvas once the slider has rested for half a second.

#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <cstdint>

#include "ui/dialogs/FilterForm.h"

namespace gesk {

class TFormFilterGauss : public TFormFilter {
 public:
  TFormFilterGauss();

  // (slider position + 1) x 0.2: 0.2 .. 20.2.
  double GetRadius() const;
  void FormShow() override;
  void FormClose() override { TimerUpdate->stop(); }
  void TrackBarValueChange();
  void TimerUpdateTimer();
  void UpdatePreview() override;
  void Apply() override;
  // Previews run since the form was made.
  int PreviewCount() const { return previewCount_; }

  QLabel *LabelStrength, *LabelPixel;
  QSlider* TrackBarValue;
  QTimer* TimerUpdate;

 private:
  uint32_t lastChange_ = 0;
  int lastPreviewed_ = 2;
  int previewCount_ = 0;
};

extern TFormFilterGauss* FormFilterGauss;

}  // namespace gesk

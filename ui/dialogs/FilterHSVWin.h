#pragma once

// The hue/saturation/value dialog ("色相・彩度・明度"): three track bars,
// previewed on the canvas as they move; 32-bit layers only.

#include <QLabel>
#include <QSlider>

#include "ui/dialogs/FilterDrawnForm.h"

namespace gesk {

class TFormFilterHSV : public TFormFilterDrawn {
 public:
  TFormFilterHSV();

  void UpdateLabels();
  void TrackBarChange();
  void UpdatePreview() override;
  void Apply() override;
  int PreviewCount() const { return previewCount_; }

  QSlider *TrackBarH, *TrackBarS, *TrackBarV;
  QLabel *Label1, *Label2, *Label3;

 protected:
  void ResetControls() override;
  void FormShow() override;

 private:
  bool quiet_ = false;
  int previewCount_ = 0;
};

extern TFormFilterHSV* FormFilterHSV;

}  // namespace gesk

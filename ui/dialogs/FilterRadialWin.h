#pragma once

// The radial blur dialog ("放射状ぼかし"): the strength slider and a
// thumbnail of the layer, blurred as the settings stand, on which a click or
// a drag places the centre. No canvas preview.

#include <QLabel>
#include <QSlider>

#include <cstdint>

#include "ui/dialogs/FilterForm.h"
#include "ui/dialogs/FilterPaintBox.h"
#include "view/FilterPiecePreview.h"

namespace gesk {

class TFormFilterRadial : public TFormFilter {
 public:
  TFormFilterRadial();

  // The centre from the canvas or the selection, and the thumbnail.
  void Prepare();
  void DrawDialogPreview();
  void UpdatePreview() override {}
  void Apply() override;

  void FormShow() override { FormPaint(); }
  void FormPaint() { DrawDialogPreview(); }
  void TrackBarStrengthChange();
  void PaintBoxMouseDown(int x, int y);
  void PaintBoxMouseMove(int x, int y, bool leftHeld);

  int32_t CentreX() const { return cx_; }
  int32_t CentreY() const { return cy_; }
  const TRadialThumb& Thumb() const { return thumb_; }

  QLabel *LabelStrength, *LabelStrengthValue;
  QSlider* TrackBarStrength;
  CFilterPaintBox* PaintBox;

 protected:
  void ResetControls() override { Prepare(); }

 private:
  int32_t cx_ = 0, cy_ = 0;
  TRadialThumb thumb_;
};

extern TFormFilterRadial* FormFilterRadial;

}  // namespace gesk

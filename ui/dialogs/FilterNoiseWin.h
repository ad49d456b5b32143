#pragma once

// The noise dialog ("ノイズ"): the strength slider, the colour or grey mode
// (32-bit layers only) and a draggable piece of the layer shown with the
// noise in its own box. The canvas shows the layer unchanged until OK.

#include <QComboBox>
#include <QLabel>
#include <QSlider>

#include "ui/dialogs/FilterPieceForm.h"

namespace gesk {

class TFormFilterNoise : public TFormFilterPiece {
 public:
  TFormFilterNoise();

  // A new seed, the mode box for the layer's kind and the piece centred.
  void Prepare();
  void DrawDialogPreview(bool noise) override;
  void UpdatePreview() override {}
  void Apply() override;

  void FormCreate() { ComboBox->setCurrentIndex(0); }
  void FormShow() override { FormPaint(); }
  void FormPaint() { DrawDialogPreview(true); }
  void TrackBarChange();
  void ComboBoxChange() { DrawDialogPreview(true); }

  QLabel *LabelStrength, *LabelValue;
  QSlider* TrackBar;
  QComboBox* ComboBox;

 protected:
  void ResetControls() override { Prepare(); }
};

extern TFormFilterNoise* FormFilterNoise;

}  // namespace gesk

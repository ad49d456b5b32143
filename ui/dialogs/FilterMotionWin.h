#pragma once

// The motion blur dialog ("移動ぼかし"): the strength slider, the direction
// dial, a draggable piece of the layer blurred in its own box, and the
// canvas preview when the box is ticked, once the controls have rested.

#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <cstdint>

#include "ui/dialogs/FilterPieceForm.h"

namespace gesk {

class TFormFilterMotion : public TFormFilterPiece {
 public:
  TFormFilterMotion();

  double GetAngle() const { return angle_; }
  int GetStrength() const { return TrackBarStrength->value(); }
  // Centres the piece on the layer's painting or the selection.
  void CentreCrop();
  void DrawDialogPreview(bool blur) override;
  void UpdatePreview() override;
  void Apply() override;

  void FormShow() override;
  void FormPaint() { DrawDialogPreview(true); }
  void TimerTimer();
  void TrackBarStrengthChange();
  void PaintBoxDirMouseDown(int x, int y, bool leftHeld) { PaintBoxDirMouseMove(x, y, leftHeld); }
  void PaintBoxDirMouseMove(int x, int y, bool leftHeld);
  void PaintBoxDirMouseUp() { DrawDialogPreview(true); }

  // Canvas previews run since the form was made.
  int PreviewCount() const { return previewCount_; }

  QLabel *LabelStrength, *LabelStrengthValue, *LabelDir;
  QSlider* TrackBarStrength;
  CFilterPaintBox* PaintBoxDir;
  QTimer* Timer;

 protected:
  void ResetControls() override { CentreCrop(); }

 private:
  double angle_ = 0;
  uint32_t lastChange_ = 0;
  double previewedAngle_ = 0;
  int previewedStrength_ = 4;
  int previewCount_ = 0;
};

extern TFormFilterMotion* FormFilterMotion;

}  // namespace gesk

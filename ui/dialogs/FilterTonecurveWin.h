#pragma once

// The tone-curve dialog ("トーンカーブ"): the 256 x 256 curve editor drawn
// on the form, the channel box (32-bit layers only), a status bar; the
// preview follows each finished drag.

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

#include "filters/controls/ToneCurve.h"
#include "image/ImageView.h"
#include "ui/dialogs/FilterDrawnForm.h"

namespace gesk {

class TFormFilterTonecurve : public TFormFilterDrawn {
 public:
  TFormFilterTonecurve();

  // Client pixels to curve space (y up) and the handlers.
  void FormMouseDown(int x, int y, int button) override;
  void FormMouseMove(int x, int y, bool leftHeld) override;
  void FormMouseUp(int x, int y, int button) override;
  // Editing the composite sets the three colour curves to it.
  void SyncComposite();
  void ComboBoxChSelect();
  void DrawEditor();
  void UpdatePreview() override;
  void Apply() override;

  CToneCurve& Curve() { return curve_; }
  const CImageView& EditorImage() const { return editor_; }
  int PreviewCount() const { return previewCount_; }

  QLabel* LabelEdit;
  QComboBox* ComboBoxCh;
  QStatusBar* StatusBar;

 protected:
  void ResetControls() override;
  void FormShow() override { DrawEditor(); }
  void resizeEvent(QResizeEvent* event) override;

 private:
  double CurveX(int x) const;
  double CurveY(int y) const;

  CImageView editor_;
  CToneCurve curve_;
  int previewCount_ = 0;
};

extern TFormFilterTonecurve* FormFilterTonecurve;

}  // namespace gesk

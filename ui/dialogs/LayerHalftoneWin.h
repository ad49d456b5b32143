#pragma once

// The halftone screen of an 8bpp layer: on or off, its line count and shape,
// with a sample of how the screen renders a white-to-black ramp. Every
// change goes to the layer at once, without rebuilding its screen tiles; the
// caller records the step and rebuilds after OK.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <cstdint>

#include "document/LayerPropertyCommands.h"
#include "image/Image32.h"

namespace gesk {

class CMangaEngine;

class TFormLayerHalftone : public QDialog {
 public:
  explicit TFormLayerHalftone(QWidget* parent = nullptr);

  // mrOk or mrCancel.
  int ShowModal();
  // The layer the dialog edits; its controls are filled from it.
  void Bind(CMangaEngine* doc, int32_t index);
  int32_t Type() const;
  void ApplyToLayer();
  // The screen the layer had when bound, once a screen was shown live.
  THalftoneKept& Kept() { return kept_; }
  void DrawSample();

  // Handlers; the first three act only while the dialog is shown.
  void CheckBoxHalftoneClick();
  void ComboBoxHalftoneLineSelect();
  void ComboBoxHalftoneLineKeyUp() { ComboBoxHalftoneLineSelect(); }
  void ComboBoxHalftoneTypeSelect();

  const CImage32& Sample() const { return sample_; }

  QLabel* PaintBox;
  QLabel* LabelHalftone;
  QCheckBox* CheckBoxHalftone;
  QLabel* LabelLine;
  QComboBox* ComboBoxHalftoneLine;
  QComboBox* ComboBoxHalftoneType;
  QPushButton* BitBtnOk;
  QPushButton* BitBtnCancel;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CMangaEngine* doc_ = nullptr;
  int32_t index_ = -1;
  THalftoneKept kept_;
  CImage32 sample_{220, 69};
};

}  // namespace gesk

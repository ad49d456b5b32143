#pragma once

// The layer property dialog: name, opacity, blend mode, layer colour (ink
// layers), the anti-aliasing override (vector layers), the draft flag and
// the halftone screen (8bpp layers), with a picture of the layer in which a
// drag moves the canvas view. Opacity, mode, anti-aliasing, draft and colour
// go to the layer at once; the caller applies the name and the screen after
// OK and puts the saved record back on Cancel.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "document/MangaLayerProp.h"
#include "filters/MultiTrackBar.h"
#include "image/Image32.h"
#include "view/panels/ColorPalette.h"

namespace gesk {

class CMangaEngine;
class CMangaLayer;

class TFormLayerProperty : public QDialog {
 public:
  explicit TFormLayerProperty(QWidget* parent = nullptr);

  // mrOk or mrCancel.
  int ShowModal();
  // Fills the dialog from the layer at index.
  void LoadLayer(CMangaEngine* doc, int32_t index);
  // Opacity, mode, anti-aliasing and draft into the record.
  void ApplyToProperties(TMangaLayerProp& prop) const;
  void Redraw();
  void ColorToLayer();

  // Handlers; (x, y) in the dialog's client pixels.
  void FormMouseDown(int x, int y);
  void FormMouseMove(int x, int y, bool held);
  void FormMouseUp(int x, int y);
  void ComboBoxModeSelect();
  void CheckBoxHalftoneClick();
  void PaintBoxClick();
  void PaintBoxPreviewMouse(int x, int y);
  void SpeedButtonClick();
  void LayerItemClick(int i);

  // What the caller lends: the layer's changes shown on the canvas, the
  // canvas view centred on a canvas point, and the name candidates.
  std::function<void()> onLayerChanged;
  std::function<void(double, double)> centreView;
  std::function<std::string(int)> nameCandidate;

  const CImage32& ClientImage() const { return client_; }
  CColorPalette& Picker() { return picker_; }
  CMultiTrackBar& Slider() { return slider_; }
  int PictureX() const { return pictureX; }
  int PictureY() const { return pictureY; }
  const CImage32& LayerPicture() const { return layerPicture; }

  TMangaLayerProp savedProperties;

  QLabel* LabelName;
  QLineEdit* EditName;
  QToolButton* SpeedButton;
  QMenu* PopupMenu;
  std::array<QAction*, 14> LayerItems{};
  QLabel *LabelTrans, *LabelAlpha, *LabelOp, *LabelColor, *LabelR, *LabelG, *LabelB, *LabelDensity,
      *LabelImage, *LabelHalftone, *LabelLine, *LabelAA;
  QComboBox* ComboBoxMode;
  QCheckBox* CheckBoxHalftone;
  QComboBox* ComboBoxHalftoneLine;
  QComboBox* ComboBoxHalftoneType;
  QComboBox* ComboBoxAA;
  QCheckBox* CheckBoxDraft;
  QPushButton* BitBtnOk;
  QPushButton* BitBtnCancel;
  QStatusBar* StatusBar;
  QWidget* Client;

  static constexpr NRECT PaintBoxAlpha{72, 36, 145, 21};
  static constexpr NRECT PaintBoxGrad{72, 98, 128, 128};
  static constexpr NRECT PaintBoxHue{204, 98, 20, 128};
  static constexpr NRECT PaintBox{12, 120, 32, 32};
  static constexpr NRECT PaintBoxPreview{260, 8, 185, 216};

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CMangaLayer* Layer() const;

  CMangaEngine* doc_ = nullptr;
  int32_t index_ = -1;
  CColorPalette picker_;
  CMultiTrackBar slider_;
  CImage32 client_{463, 363};
  CImage32 layerPicture;
  int pictureX = 0, pictureY = 0;
  bool previewDrag_ = false;
};

}  // namespace gesk

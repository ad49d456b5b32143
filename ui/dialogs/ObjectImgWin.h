#pragma once

// The property dialog of image objects: name, opacity, resolution, zoom and
// repeats, with a preview of the picture. Each release of the opacity
// slider puts every field on the object the dialog was opened for, so the
// canvas shows it; the caller records the step on OK and puts the saved
// record back on Cancel.

#include <QStatusBar>

#include <cstdint>
#include <functional>

#include "filters/MultiTrackBar.h"
#include "image/Image32.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

class CMangaEngine;
class CMangaVector;
struct TMangaVectorProp;

class TFormObjectImg : public TDialogForm {
 public:
  TFormObjectImg();

  void Bind(CMangaEngine* document, int32_t layerIndex, int32_t objectIndex);
  void LoadFrom(const CMangaVector& object);
  void StoreTo(TMangaVectorProp& prop) const;
  // The picture fitted into the preview, and the status text.
  void LoadPicture(const CMangaVector& object);

  void FormPaint();
  // The opacity slider, in PaintBoxAlpha's pixels.
  void FormMouseDown(int x, int y);
  void FormMouseMove(int x, int y);
  void FormMouseUp(int x, int y);
  void ComboBoxDpiChange() {}

  CMultiTrackBar& Slider() { return slider_; }
  const CImage32& Display() const { return display_; }
  const CImage32& Preview() const { return preview_; }
  // Runs after the slider's release put the fields on the object.
  std::function<void()> onApply;

  QLineEdit* EditName;
  TPaintBox *PaintBoxAlpha, *PaintBoxPreview;
  QLabel* LabelAlpha;
  QComboBox* ComboBoxDpi;
  QSpinBox *UpDownZoom, *UpDownRepeatX, *UpDownRepeatY;
  QStatusBar* StatusBar;

 private:
  CMangaVector* Target() const;

  CMangaEngine* document_ = nullptr;
  int32_t layerIndex_ = -1, objectIndex_ = -1;
  bool loading_ = false;
  CMultiTrackBar slider_;
  CImage32 sliderImage_{145, 21};
  CImage32 preview_{150, 181};
  CImage32 display_;
};

extern TFormObjectImg* FormObjectImg;

}  // namespace gesk

#pragma once

// The brush designer: one brush of the library edited on a working copy
// (name, style, size, pressure curve, minimum width, opacity, pressure
// switches, soft edge), with a sample stroke; script brushes are installed
// after a test run and bitmap brushes get their image here.

#include <QLabel>

#include <cstdint>
#include <functional>
#include <string>

#include "brush/BrushInfo.h"
#include "filters/MultiTrackBar.h"
#include "image/Image32.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

class CMangaBrushBitmap;

class TFormBrushDesign : public TDialogForm {
 public:
  TFormBrushDesign();

  // What the designer needs of the brush library; the brush panel fills it.
  struct TLibrary {
    std::string scriptFolder, bitmapFolder;  // UTF-8, ending in '/'
    CMangaBrushBitmap* bitmap = nullptr;
    // Loads a picture into the shared bitmap; whether it loaded.
    std::function<bool(const std::string& path)> loadBitmap;
  } library;
  // Asks for a file to open (UTF-8 path, empty when cancelled); the file
  // dialog unless a test puts its own answer here.
  std::function<std::string(const QString& filter)> chooseFile;

  void SetBrush(const CBrushInfo& b);
  // Only after OK. False when a chosen file could not be copied into the
  // library (reported; the brush keeps its old file name).
  bool GetBrush(CBrushInfo& b);
  int ShowModal();

  bool ApplyKindPreset(CBrushInfo& b);
  void UpdateFileControls();
  void ApplyWidthText();
  void UpDownSizeClick(int direction);
  void RenderPreview();
  void PaintDesigner();
  void InstallScript();
  void LoadBrushBitmap();
  void ButtonClick();
  void EditNameKeyUp();
  void ComboBoxTypeSelect();
  void CheckBoxClick();
  // The curve graph's mouse, in graph coordinates; button 0 left.
  void FormMouseDown(int x, int y, int button);
  void FormMouseMove(int x, int y, bool leftHeld);
  void FormMouseUp();
  void FormShow();

  CBrushInfo working;
  uint32_t previewSeed = 0;
  bool curveDrag = false;
  CMultiTrackBar minSlider, alphaSlider;
  CImage32 curveImage, previewImage, minImage, alphaImage;

  QLineEdit* EditName;
  QComboBox* ComboBoxType;
  QComboBox* ComboBoxWidth;
  QPushButton *UpButton, *DownButton;
  TPaintBox *PaintBoxMin, *PaintBoxAlpha, *PaintBoxPress, *PaintBoxPrev;
  QLabel *LabelMinValue, *LabelAlphaValue, *LabelFile;
  QCheckBox *CheckBoxPressSize, *CheckBoxPressTrans, *CheckBoxSoft;
  QPushButton* Button;

 private:
  // Puts every control at its place on the fixed-size form.
  void PlaceControls();
  void SliderEvent(CMultiTrackBar& slider, int phase, int x, int y);
  bool MayReplace(const std::string& folder, const std::string& name);
};

extern TFormBrushDesign* FormBrushDesign;

}  // namespace gesk

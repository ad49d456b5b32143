#pragma once

// Options of writing PSD files.

#include "ui/dialogs/DialogForm.h"

namespace gesk {

class CMangaEngine;

class TFormPSDOption : public TDialogForm {
 public:
  TFormPSDOption();

  // For the document about to be saved (null: nothing changes): the depth
  // list follows the combine box, preselecting colour when the document
  // shows colour; the halftone box is enabled only when an 8-bit layer has
  // a halftone screen.
  void UpdateEnabling(const CMangaEngine* document);
  void UpdateControls(const CMangaEngine* document) { UpdateEnabling(document); }
  // "LayerCombine" of section "PSDOptionWindow".
  void LoadSettings();
  void SaveSettings();
  void FormActivate() override;

  QCheckBox* CheckBoxCompress;
  QCheckBox* CheckBoxCombine;
  QLabel* LabelDepth;
  QComboBox* ComboBoxBpp;  // 0 32-bit colour, 1 8-bit grey
  QCheckBox* CheckBoxColor;
  QCheckBox* CheckBoxHalftone;
};

extern TFormPSDOption* FormPSDOption;

}  // namespace gesk

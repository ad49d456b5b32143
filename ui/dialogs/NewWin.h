#pragma once

// The new-page dialog: page size, resolution, first layer, background,
// comic page preset, the recent page sizes and the templates. It only holds
// the values; the New command reads them after OK. Until the dialog itself
// is built, its show answers at once (ui/dialogs/ModalSeam.h) and OK turns
// the size edits into pixels.

#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <cstdint>
#include <string>

#include "fileio/MangaStyles.h"
#include "ui/dialogs/DialogForm.h"

namespace gesk {

class TFormNew : public TDialogForm {
 public:
  TFormNew();

  // mrOk or mrCancel; on OK the pixel sizes are taken from the edits.
  int ShowModal();
  // The recent page sizes into ListBoxStyle.
  void FillStyleList();
  // The template file chosen on TabSheetTemplate; empty when none.
  std::string GetTemplatePath() const { return templatePath; }

  QTabWidget* PageControl;
  QWidget* TabSheetSize;
  QWidget* TabSheetTemplate;
  QLineEdit* EditWidth;  // in the unit of ComboBoxX
  QLineEdit* EditHeight;
  QComboBox* ComboBoxX;  // "pixel", "cm", "inch"
  QComboBox* ComboBoxY;
  QComboBox* ComboBoxDpi;
  QComboBox* ComboBoxLayer;  // the first layer's kind: 0 1-bit .. 3 vector
  QComboBox* ComboBoxAlpha;  // 0 transparent, 1 the background colour
  QComboBox* ComboBoxType;   // page presets; 0..3 add a comic guide
  QListWidget* ListBoxStyle;
  QListWidget* ListBoxTemplate;
  QPushButton* ButtonDelete;
  // The background colour (ARGB) chosen with the colour box.
  uint32_t color = 0xFFFFFFFFu;
  // The page size in pixels, as the last OK left it.
  double pixelWidth = 0.0;
  double pixelHeight = 0.0;
  std::string templatePath;
  // The recent page sizes, newest first ("style.xml").
  CMangaStyles styles;
};

extern TFormNew* FormNew;

}  // namespace gesk

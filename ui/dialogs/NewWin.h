#pragma once

// The new-page dialog: page size, resolution, first layer, background,
// comic page preset, the recent page sizes and the templates. It only holds
// the values; the New command reads them after OK.

#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

#include <cstdint>
#include <string>

#include "fileio/MangaStyles.h"
#include "image/Image32.h"
#include "ui/UnitSizeEdit.h"
#include "ui/dialogs/DialogForm.h"
#include "ui/dialogs/PaintBox.h"
#include "ui/dialogs/SizeEditSync.h"

namespace gesk {

class TFormNew : public TDialogForm {
 public:
  TFormNew();

  // mrOk or mrCancel; on OK the pixel sizes are taken from the controls.
  int ShowModal();
  // Section "NewWindow" of the settings store and "style.xml" of the
  // settings folder (ui/dialogs/DialogSettings.h).
  void LoadSettings();
  void SaveSettings();
  // The recent page sizes into ListBoxStyle.
  void FillStyleList();
  // The ".kvp" files of the template folder into ListBoxTemplate.
  void FillTemplateList();
  // The template folder + the chosen file when it exists; else empty.
  std::string GetTemplatePath() const;
  void UpdateOk();
  void UpdateStatus();
  void DrawPreview();
  // ComboBoxDpi as a whole number; false when it is none.
  bool GetDpi(int32_t& dpi) const;

  // The user's actions.
  void EditWidthKeyUp();
  void EditHeightKeyUp();
  void ComboBoxXSelect();
  void ComboBoxYSelect();
  void ApplyDpi();
  void ComboBoxTypeSelect();
  void ListBoxStyleClick();
  void ButtonDeleteClick();
  void PaintBoxColorMouseDown();
  void ListBoxTemplateClick();
  void PageControlChange();
  void FormActivate() override;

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
  QPushButton* ButtonTemplate;
  TPaintBox* PaintBoxColor;
  TPaintBox* PaintBoxPreview;
  TPaintBox* PaintBoxPreview2;
  QStatusBar* StatusBar;
  // The background colour (ARGB) chosen with the colour box.
  uint32_t color = 0xFFFFFFFFu;
  // The page size in pixels, as the last OK left it.
  double pixelWidth = 0.0;
  double pixelHeight = 0.0;
  // The recent page sizes, newest first ("style.xml").
  CMangaStyles styles;
  CUnitSizeEdit sizes;
  // The chosen template's canvas size.
  int32_t templateWidth = 1, templateHeight = 1;
  // Whether thumbnail holds the chosen template's picture.
  bool hasThumbnail = false;
  CImage32 swatch, preview, preview2, thumbnail;

 private:
  void Remember() { RememberShown(shown_, EditWidth, EditHeight); }
  TSizeShown shown_;
};

extern TFormNew* FormNew;

}  // namespace gesk

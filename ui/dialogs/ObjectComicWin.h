#pragma once

// The comic guide dialog: the guide's name, its basic and finished frames
// in centimetres, the bleed, and the two-page spread with its offset in
// millimetres, with four preset templates. It edits existing guides and
// adds new ones; nothing reaches the object before OK.

#include <QStatusBar>

#include "document/ComicTemplate.h"
#include "ui/dialogs/DialogForm.h"

namespace gesk {

class CMangaVector;
struct TMangaVectorProp;

class TFormObjectComic : public TDialogForm {
 public:
  TFormObjectComic();

  void LoadFrom(const CMangaVector& object);
  // The fields into the guide measurements; a size that is no number stops
  // the reading there.
  void StoreTo(TMangaVectorProp& prop) const;
  void StoreTo(TComicTemplate& guide) const;

  void ComboBoxTemplateSelect();
  void CheckBoxOpenClick();
  void SizeKeyUp();

  QLineEdit *EditName, *EditInnerWidth, *EditInnerHeight, *EditOuterWidth, *EditOuterHeight;
  QComboBox* ComboBoxTemplate;
  QSpinBox *UpDownCut, *UpDownOpen;
  QCheckBox* CheckBoxOpen;
  QLabel *LabelOpen, *LabelOpenMm;
  QStatusBar* StatusBar;
};

extern TFormObjectComic* FormObjectComic;

}  // namespace gesk

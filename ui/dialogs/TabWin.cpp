/*
 * Shows ten check boxes, one for each panel flag, and carries the flags through them. The
 * constructor builds the boxes from three parallel arrays, and CheckBoxes() hands them out in the
 * flags' order. ShowTabHideDialog() relies on that order in both directions, so a new panel has to
 * take the same place in the arrays, in CheckBoxes() and in the caller's flags.
 */
#include "ui/dialogs/TabWin.h"

#include <QGridLayout>
#include <QGroupBox>

#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormTab* FormTab = nullptr;

TFormTab::TFormTab() : TDialogForm("TFormTab", "Tabキー設定") {
  auto* group = new QGroupBox(QString::fromUtf8("隠すウィンドウ"), this);
  group->setObjectName("GroupBox");
  auto* grid = new QGridLayout(group);
  const char* names[10] = {"CheckBoxNavi",    "CheckBoxLayer",        "CheckBoxObject",
                           "CheckBoxBrush",   "CheckBoxBrushControl", "CheckBoxColor",
                           "CheckBoxPalette", "CheckBoxToolbar",      "CheckBoxControl",
                           "CheckBoxAlign"};
  const char* captions[10] = {"ナビゲータ",
                              "レイヤー",
                              "オブジェクト/レイヤー情報",
                              "ブラシ",
                              "ブラシコントロール",
                              "カラー",
                              "パレット",
                              "ツール",
                              "ツールオプション",
                              "スナップ"};
  // Addresses of the members, so that the loop can fill them; entry i belongs to names[i] and
  // captions[i].
  QCheckBox** boxes[10] = {
      &CheckBoxNavi,  &CheckBoxLayer,   &CheckBoxObject,  &CheckBoxBrush,   &CheckBoxBrushControl,
      &CheckBoxColor, &CheckBoxPalette, &CheckBoxToolbar, &CheckBoxControl, &CheckBoxAlign};
  for (int i = 0; i < 10; ++i) {
    *boxes[i] = new QCheckBox(QString::fromUtf8(captions[i]), group);
    (*boxes[i])->setObjectName(names[i]);
    (*boxes[i])->setChecked(true);
    // Two columns, filled row by row: box 7 goes to row 3, column 1.
    grid->addWidget(*boxes[i], i / 2, i % 2);
  }
  layout()->addWidget(group);
  AddButtons();
}

std::array<QCheckBox*, 10> TFormTab::CheckBoxes() const {
  return {CheckBoxNavi,  CheckBoxLayer,   CheckBoxObject,  CheckBoxBrush,   CheckBoxBrushControl,
          CheckBoxColor, CheckBoxPalette, CheckBoxToolbar, CheckBoxControl, CheckBoxAlign};
}

// Setting the focus on OK lets Enter confirm the dialog at once.
void TFormTab::FormActivate() {
  if (BitBtnOk != nullptr && BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

// The flags are written only after OK, so Cancel, or a form not yet created, leaves the caller's
// values alone. Marks left from a cancelled run do no harm, as each call sets all boxes first.
bool ShowTabHideDialog(std::array<bool, 10>& flags) {
  if (FormTab == nullptr) return false;
  const std::array<QCheckBox*, 10> boxes = FormTab->CheckBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(flags[i]);
  if (FormTab->ShowModal() != mrOk) return false;
  for (size_t i = 0; i < boxes.size(); ++i) flags[i] = boxes[i]->isChecked();
  return true;
}

}  // namespace gesk

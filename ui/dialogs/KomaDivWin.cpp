/*
 * Collects the row and column counts and the margins for dividing a frame, and draws the resulting
 * cells in a small preview. A change of either count redraws the preview and decides whether OK is
 * enabled; the margins affect neither. The margins come from the program's settings at the first
 * activation and again whenever the init button is pressed.
 */
#include "ui/dialogs/KomaDivWin.h"

#include <QPushButton>

#include "base/NumberParse.h"
#include "document/MangaSystem.h"
#include "ui/dialogs/DialogSettings.h"

namespace gesk {

TFormKomaDiv* FormKomaDiv = nullptr;

namespace {

// A spin box owns its inner line edit; naming it here makes the text reachable by itself, for
// ReadMargins and for setting the focus. The spin box must exist first.
QLineEdit* EditOf(QSpinBox* upDown, const char* name) {
  QLineEdit* edit = upDown->findChild<QLineEdit*>();
  edit->setObjectName(name);
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  return edit;
}

}  // namespace

TFormKomaDiv::TFormKomaDiv() : TDialogForm("TFormKomaDiv", "コマ分割") {
  AddLabel("GroupBoxDiv", "分割数");
  AddLabel("LabelRow", "横");
  UpDownRow = AddUpDown("UpDownRow", 1, 100, 2);
  EditRow = EditOf(UpDownRow, "EditRow");
  AddLabel("LabelColumn", "縦");
  UpDownColumn = AddUpDown("UpDownColumn", 1, 100, 1);
  EditColumn = EditOf(UpDownColumn, "EditColumn");
  AddLabel("GroupBoxMargin", "マージン");
  AddLabel("LabelMarginX", "左右");
  UpDownFrameMarginX = AddUpDown("UpDownFrameMarginX", 0, 9999, 3);
  EditFrameMarginX = EditOf(UpDownFrameMarginX, "EditFrameMarginX");
  AddLabel("LabelMarginY", "上下");
  UpDownFrameMarginY = AddUpDown("UpDownFrameMarginY", 0, 9999, 3);
  EditFrameMarginY = EditOf(UpDownFrameMarginY, "EditFrameMarginY");
  AddLabel("LabelUnit", "単位");
  ComboBoxFrameMarginUnit = AddComboBox("ComboBoxFrameMarginUnit", {"mm", "pixel"}, 0);
  auto* init = new QPushButton(QString::fromUtf8("初期化"), this);
  init->setObjectName("ButtonInit");
  layout()->addWidget(init);
  PaintBox = new TPaintBox(this, "PaintBox", 75, 80);
  // The box is given the address of the member image, so DrawPreview only has to change the pixels
  // and call update().
  PaintBox->SetImage(&preview);
  layout()->addWidget(PaintBox);
  AddButtons();
  QObject::connect(init, &QPushButton::clicked, this, [this] { LoadMargins(); });
  for (QSpinBox* upDown : {UpDownRow, UpDownColumn})
    QObject::connect(upDown, &QSpinBox::valueChanged, this, [this] {
      DrawPreview();
      UpdateOk();
    });
  DrawPreview();
}

void TFormKomaDiv::LoadMargins() {
  const CMangaSystem* system = DialogSystem();
  // Without a settings object the controls keep the values they have.
  if (!system) return;
  UpDownFrameMarginX->setValue(system->GetFrameMarginX());
  UpDownFrameMarginY->setValue(system->GetFrameMarginY());
  // Any stored unit other than 1 is shown as mm.
  ComboBoxFrameMarginUnit->setCurrentIndex(system->GetFrameMarginUnit() == 1 ? 1 : 0);
}

void TFormKomaDiv::UpdateOk() {
  // One row by one column is a single cell and divides nothing, so the product must be at least 2;
  // the starting 2 by 1 passes.
  BitBtnOk->setEnabled(int64_t(UpDownRow->value()) * UpDownColumn->value() > 1);
}

void TFormKomaDiv::DrawPreview() {
  const int rows = UpDownRow->value(), columns = UpDownColumn->value();
  if (rows == 0 || columns == 0) return;
  const int w = preview.Width(), h = preview.Height();
  preview.Fill(0xFFFFFFFF);
  preview.DrawRectFrame(0, 0, w, h, 0xFF000000, 255);
  // Only inner borders are drawn, as the frame above supplies the outer ones: 3 columns on a width
  // of 75 put lines at 25 and 50.
  for (int i = 1; i < columns; ++i) preview.BlendVLine(i * w / columns, 0, h - 1, 0xFF000000, 255);
  for (int i = 1; i < rows; ++i) preview.BlendHLine(0, w - 1, i * h / rows, 0xFF000000, 255);
  PaintBox->update();
}

void TFormKomaDiv::ReadMargins(int32_t& x, int32_t& y) const {
  // Each margin on its own: one that does not parse is 0 and leaves the
  // other as typed.
  if (!TryParseInt32(EditFrameMarginX->text().trimmed().toStdString(), x)) x = 0;
  if (!TryParseInt32(EditFrameMarginY->text().trimmed().toStdString(), y)) y = 0;
}

void TFormKomaDiv::FormActivate() {
  // The settings are loaded only once, so later openings show the margins as the user last left
  // them.
  if (firstActivation) {
    LoadMargins();
    firstActivation = false;
  }
  EditRow->setFocus();
  EditRow->selectAll();
  UpdateOk();
  DrawPreview();
}

}  // namespace gesk

/*
 * Lets the user enter a new size and resolution, with width and height tied by the aspect ratio if
 * wanted. The sizes member holds the amounts behind the edits and unit lists. Each handler first
 * passes the user's change to it, then derives the other side and ends with Remember. Prepare has
 * to set the document and the start values before ShowModal.
 */
#include "ui/dialogs/ResampleWin.h"

#include <QGridLayout>

#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormResample* FormResample = nullptr;

TFormResample::TFormResample() : TDialogForm("TFormResample", "画像解像度の変更") {
  EditWidth = AddNumberEdit("EditWidth", "512");
  ComboBoxX = AddComboBox("ComboBoxX", {"pixel", "cm", "inch", "%"}, 0);
  EditHeight = AddNumberEdit("EditHeight", "512");
  ComboBoxY = AddComboBox("ComboBoxY", {"pixel", "cm", "inch", "%"}, 0);
  CheckBoxAspect = AddCheckBox("CheckBoxAspect", "縦横比を固定", true);
  QLabel* reso = AddLabel("LabelReso", "解像度");
  EditDpi = AddNumberEdit("EditDpi", "600");
  ArrangeRows({{AddLabel("LabelWidth", "幅"), EditWidth, ComboBoxX},
               {AddLabel("LabelHeight", "高さ"), EditHeight, ComboBoxY},
               {nullptr, CheckBoxAspect},
               {reso, EditDpi, AddLabel("LabelDpi", "dpi")}});
  AddButtons();
  sizes.Bind(EditWidth, ComboBoxX, EditHeight, ComboBoxY);
  Remember();
  // textEdited and activated come from the user only, not from setText or setCurrentIndex. Filling
  // in the derived side therefore does not call the other handler back.
  QObject::connect(EditWidth, &QLineEdit::textEdited, this, [this] { EditWidthKeyUp(); });
  QObject::connect(EditHeight, &QLineEdit::textEdited, this, [this] { EditHeightKeyUp(); });
  QObject::connect(ComboBoxX, &QComboBox::activated, this, [this] { ComboBoxXSelect(); });
  QObject::connect(ComboBoxY, &QComboBox::activated, this, [this] { ComboBoxYSelect(); });
  QObject::connect(EditDpi, &QLineEdit::textEdited, this, [this] { EditDpiKeyUp(); });
}

void TFormResample::Prepare(CMangaEngine* doc, int32_t width, int32_t height, int32_t dpi,
                            int source, const QString& caption) {
  // While set, HeightFromWidth and WidthFromHeight do nothing, so the given width and height both
  // stand even if their ratio differs from the reference.
  suspended = true;
  document = doc;
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, width, CUnitSizeEdit::kPixel, height, dpi);
  suspended = false;
  aspectSource = source;
  setWindowTitle(caption);
  EditDpi->setText(QString::number(dpi));
  EditDpi->setEnabled(true);
  Remember();
}

int TFormResample::ShowModal() {
  const int result = TDialogForm::ShowModal();
  if (result == mrOk) {
    // What was put into the controls directly counts as typed.
    SyncUnitSize(sizes, shown_, EditWidth, ComboBoxX, EditHeight, ComboBoxY, GetDpi());
  }
  return result;
}

int32_t TFormResample::PixelWidth() const { return int32_t(RoundToNearestInt(sizes.Width())); }
int32_t TFormResample::PixelHeight() const { return int32_t(RoundToNearestInt(sizes.Height())); }

int32_t TFormResample::GetDpi() const {
  // A cleared edit counts as 600 like any text that is no number.
  const std::string text = EditDpi->text().trimmed().toStdString();
  int32_t dpi = 600;
  // A failed parse may have touched dpi, so 600 is set again.
  if (text.empty() || !TryParseInt32(text, dpi)) dpi = 600;
  return dpi;
}

void TFormResample::FormActivate() {
  EditWidth->setFocus();
  EditWidth->selectAll();
}

namespace {

// Gives the size whose ratio is kept: the current layer's for source 1, otherwise the document's.
// False, with no document, no layer or an empty size, leaves the other side as it is and avoids a
// division by zero.
bool Reference(const CMangaEngine* document, int source, double& w, double& h) {
  if (!document) return false;
  if (source == 1) {
    const CMangaLayer* layer = document->GetCurrentLayer();
    if (!layer) return false;
    w = layer->GetWidth();
    h = layer->GetHeight();
  } else {
    w = document->GetWidth();
    h = document->GetHeight();
  }
  return w > 0 && h > 0;
}

}  // namespace

void TFormResample::HeightFromWidth() {
  double w = 0, h = 0;
  if (suspended || !CheckBoxAspect->isChecked() || !Reference(document, aspectSource, w, h)) return;
  // Uses the reference's ratio, not that of the previous entries, so rounding does not build up:
  // for a 2000 x 3000 document a width of 1000 gives 1000 * 3000 / 2000 = 1500.
  sizes.SetHeightPixels(sizes.Width() * h / w, GetDpi());
}

void TFormResample::WidthFromHeight() {
  double w = 0, h = 0;
  if (suspended || !CheckBoxAspect->isChecked() || !Reference(document, aspectSource, w, h)) return;
  sizes.SetWidthPixels(sizes.Height() * w / h, GetDpi());
}

void TFormResample::EditWidthKeyUp() {
  sizes.OnWidthTextChange(GetDpi());
  // Has to follow the text change, as it reads the new width from sizes.
  HeightFromWidth();
  Remember();
}

void TFormResample::EditHeightKeyUp() {
  sizes.OnHeightTextChange(GetDpi());
  WidthFromHeight();
  Remember();
}

void TFormResample::ComboBoxXSelect() {
  sizes.OnWidthUnitChange(GetDpi());
  // Both sides share one unit, so a choice in either list is carried over to the other.
  sizes.SetHeightUnit(sizes.WidthUnit(), GetDpi());
  ComboBoxX->setCurrentIndex(sizes.WidthUnit());
  Remember();
}

void TFormResample::ComboBoxYSelect() {
  sizes.OnHeightUnitChange(GetDpi());
  sizes.SetWidthUnit(sizes.HeightUnit(), GetDpi());
  ComboBoxY->setCurrentIndex(sizes.HeightUnit());
  Remember();
}

void TFormResample::EditDpiKeyUp() {
  // Only the resolution is passed on here; the aspect ratio is not applied again.
  sizes.ApplyResolution(GetDpi());
  Remember();
}

}  // namespace gesk

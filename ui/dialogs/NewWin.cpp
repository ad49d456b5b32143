#include "ui/dialogs/NewWin.h"

#include <QLayout>

#include "base/NumberParse.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {

TFormNew* FormNew = nullptr;

namespace {

// A length in its unit (0 pixel, 1 cm, 2 inch) in pixels at dpi; 0 when the
// text is no number.
double ToPixels(const QString& text, int unit, int32_t dpi) {
  double value = 0.0;
  if (!TryParseDouble(text.toStdString(), value)) return 0.0;
  if (unit == 1) return value / 2.54 * dpi;
  if (unit == 2) return value * dpi;
  return value;
}

}  // namespace

TFormNew::TFormNew() : TDialogForm("TFormNew", "画像の新規作成", "NewWindow") {
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  TabSheetSize = new QWidget;
  TabSheetSize->setObjectName("TabSheetSize");
  TabSheetTemplate = new QWidget;
  TabSheetTemplate->setObjectName("TabSheetTemplate");
  PageControl->addTab(TabSheetSize, "Size");
  PageControl->addTab(TabSheetTemplate, "Template");
  layout()->addWidget(PageControl);
  EditWidth = AddEdit("EditWidth", "2000");
  EditHeight = AddEdit("EditHeight", "2000");
  ComboBoxX = AddComboBox("ComboBoxX", {"pixel", "cm", "inch"}, 0);
  ComboBoxY = AddComboBox("ComboBoxY", {"pixel", "cm", "inch"}, 0);
  ComboBoxDpi =
      AddComboBox("ComboBoxDpi", {"1200", "720", "600", "350", "300", "150", "96"}, 2, true);
  ComboBoxLayer = AddComboBox(
      "ComboBoxLayer", {"1bpp (モノクロ)", "8bpp (グレースケール)", "32bpp (カラー)", "Vector"}, 2);
  ComboBoxAlpha = AddComboBox("ComboBoxAlpha", {"透明", "カラー指定"}, 0);
  ComboBoxType = AddComboBox("ComboBoxType",
                             {"投稿漫画 ( 25.8 x 36.4 cm )",
                              "同人漫画 ( 21.0 x 29.8 cm )",
                              "投稿漫画・見開き",
                              "同人漫画・見開き",
                              "はがき ( 10.0 x 14.8 cm )",
                              "A0 ( 84.1 x 118.9 cm )",
                              "A1 ( 59.4 x 84.1 cm )",
                              "A2 ( 42.0 x 59.4 cm )",
                              "A3 ( 29.7 x 42.0 cm )",
                              "A4 ( 21.0 x 29.7 cm )",
                              "A5 ( 14.8 x 21.0 cm )",
                              "A6 ( 10.5 x 14.8 cm )",
                              "A7 ( 7.4 x 10.5 cm )",
                              "A8 ( 5.2 x 7.4 cm )",
                              "B0 ( 103.0 x 145.6 cm )",
                              "B1 ( 72.8 x 103.0 cm )",
                              "B2 ( 51.5 x 72.8 cm )",
                              "B3 ( 36.4 x 51.5 cm )",
                              "B4 ( 25.7 x 36.4 cm )",
                              "B5 ( 18.2 x 25.7 cm )",
                              "B6 ( 12.8 x 18.2 cm )",
                              "B7 ( 9.1 x 12.8 cm )",
                              "B8 ( 6.4 x 9.1 cm )"},
                             -1);
  ListBoxStyle = new QListWidget(this);
  ListBoxStyle->setObjectName("ListBoxStyle");
  layout()->addWidget(ListBoxStyle);
  ListBoxTemplate = new QListWidget(this);
  ListBoxTemplate->setObjectName("ListBoxTemplate");
  layout()->addWidget(ListBoxTemplate);
  ButtonDelete = new QPushButton(QString::fromUtf8("スタイルの削除"), this);
  ButtonDelete->setObjectName("ButtonDelete");
  layout()->addWidget(ButtonDelete);
}

int TFormNew::ShowModal() {
  const int result = TDialogForm::ShowModal();
  if (result == mrOk) {
    bool ok = false;
    const int32_t dpi = ComboBoxDpi->currentText().toInt(&ok);
    pixelWidth = ToPixels(EditWidth->text(), ComboBoxX->currentIndex(), ok ? dpi : 0);
    pixelHeight = ToPixels(EditHeight->text(), ComboBoxY->currentIndex(), ok ? dpi : 0);
  }
  return result;
}

void TFormNew::FillStyleList() {
  static const char* const kUnits[] = {"pixel", "cm", "inch"};
  ListBoxStyle->clear();
  for (int32_t i = 0; i < styles.GetCount(); ++i) {
    const TMangaStyle& s = styles.GetItem(i);
    const auto unit = [](int32_t u) { return kUnits[u >= 0 && u <= 2 ? u : 0]; };
    ListBoxStyle->addItem(QString("%1 %2 x %3 %4  %5 dpi")
                              .arg(s.width)
                              .arg(unit(s.widthUnit))
                              .arg(s.height)
                              .arg(unit(s.heightUnit))
                              .arg(s.dpi));
  }
}

}  // namespace gesk

/*
 * Builds a two-page form for the grid spacing, one page in pixels and one in centimetres, with a
 * spin box for the zoom below it. The spacings stay as text in their edits, and nothing here
 * parses or checks them. Each reset button restores the starting texts of its own page only.
 */
#include "ui/dialogs/GridSetWin.h"

#include <QFormLayout>
#include <QPushButton>

namespace gesk {

TFormGridSet* FormGridSet = nullptr;

namespace {

// Hands the new widgets back through the reference parameters; names holds the object names of
// width, height and reset, in that order. The page has no parent until addTab takes ownership of
// it.
QWidget* Page(QLineEdit*& width, QLineEdit*& height, QPushButton*& reset, const char* names[3],
              const char* text) {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  width = new QLineEdit(QString::fromUtf8(text));
  width->setObjectName(names[0]);
  height = new QLineEdit(QString::fromUtf8(text));
  height->setObjectName(names[1]);
  // Only numbers are expected, so the input method is kept out of these fields.
  for (QLineEdit* edit : {width, height}) edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  reset = new QPushButton(QString::fromUtf8("リセット"));
  reset->setObjectName(names[2]);
  form->addRow(QString::fromUtf8("幅"), width);
  form->addRow(QString::fromUtf8("高さ"), height);
  form->addRow(reset);
  return page;
}

}  // namespace

TFormGridSet::TFormGridSet() : TDialogForm("TFormGridSet", "グリッド設定") {
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  QPushButton *resetPixel = nullptr, *resetCm = nullptr;
  const char* pixelNames[3] = {"EditWidthPixel", "EditHeightPixel", "ButtonResetPixel"};
  const char* cmNames[3] = {"EditWidthCm", "EditHeightCm", "ButtonResetCm"};
  // The order of the addTab calls fixes the indices that ActivePage reports: 0 for pixels, 1 for
  // centimetres.
  PageControl->addTab(Page(EditWidthPixel, EditHeightPixel, resetPixel, pixelNames, "100"),
                      "Pixel");
  PageControl->addTab(Page(EditWidthCm, EditHeightCm, resetCm, cmNames, "1.0"), "Cm");
  layout()->addWidget(PageControl);
  AddLabel("LabelZoom", "拡大時");
  UpDownZoom = AddUpDown("UpDownZoom", 2, 256, 8);
  UpDownZoom->findChild<QLineEdit*>()->setAttribute(Qt::WA_InputMethodEnabled, false);
  AddLabel("LabelPixel", "pixel ごとに強調");
  AddButtons();
  QObject::connect(resetPixel, &QPushButton::clicked, this, [this] { ButtonResetPixelClick(); });
  QObject::connect(resetCm, &QPushButton::clicked, this, [this] { ButtonResetCmClick(); });
}

void TFormGridSet::ButtonResetPixelClick() {
  EditWidthPixel->setText("100");
  EditHeightPixel->setText("100");
}

void TFormGridSet::ButtonResetCmClick() {
  EditWidthCm->setText("1.0");
  EditHeightCm->setText("1.0");
}

void TFormGridSet::FormActivate() {
  // Selecting the whole text lets the first key typed replace the old width.
  QLineEdit* edit = ActivePage() == 1 ? EditWidthCm : EditWidthPixel;
  edit->setFocus();
  edit->selectAll();
}

}  // namespace gesk

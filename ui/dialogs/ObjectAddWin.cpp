/*
 * Collects a position and a size for a new object, each as a pair of numbers with their own units.
 * Two CUnitSizeEdit members hold the values: edits and unit boxes report to them through the small
 * handlers in the header, and X, Y, W and H read them back. The placement box decides whether the
 * position fields can be used at all. Every conversion uses dpi_, so SetResolution has to run
 * before the dialog is used at another resolution.
 */
#include "ui/dialogs/ObjectAddWin.h"

#include <QGridLayout>

namespace gesk {

TFormObjectAdd* FormObjectAdd = nullptr;

namespace {

QComboBox* UnitBox(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (const char* unit : {"pixel", "cm", "inch"}) box->addItem(unit);
  return box;
}

QLineEdit* NumberEdit(QWidget* parent, const char* name, const char* text) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
  edit->setObjectName(name);
  // Numbers need no input method, so keys go straight into the edit without a composition step.
  edit->setAttribute(Qt::WA_InputMethodEnabled, false);
  return edit;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  return label;
}

}  // namespace

TFormObjectAdd::TFormObjectAdd() : TDialogForm("TFormObjectAdd", "オブジェクトの追加") {
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  TabSheet = new QWidget;
  TabSheet->setObjectName("TabSheet");
  PageControl->addTab(TabSheet, QString::fromUtf8("矩形"));
  auto* grid = new QGridLayout(TabSheet);
  EditX = NumberEdit(TabSheet, "EditX", "0");
  EditY = NumberEdit(TabSheet, "EditY", "0");
  EditW = NumberEdit(TabSheet, "EditW", "100");
  EditH = NumberEdit(TabSheet, "EditH", "100");
  ComboBoxX = UnitBox(TabSheet, "ComboBoxX");
  ComboBoxY = UnitBox(TabSheet, "ComboBoxY");
  ComboBoxW = UnitBox(TabSheet, "ComboBoxW");
  ComboBoxH = UnitBox(TabSheet, "ComboBoxH");
  ComboBoxPos = new QComboBox(TabSheet);
  ComboBoxPos->setObjectName("ComboBoxPos");
  for (const char* item : {"位置指定", "表示中心", "キャンバス中心"})
    ComboBoxPos->addItem(QString::fromUtf8(item));
  grid->addWidget(Caption(TabSheet, "LabelPos", "位置"), 0, 0);
  grid->addWidget(EditX, 0, 1);
  grid->addWidget(ComboBoxX, 0, 2);
  grid->addWidget(EditY, 1, 1);
  grid->addWidget(ComboBoxY, 1, 2);
  grid->addWidget(Caption(TabSheet, "LabelSize", "サイズ"), 2, 0);
  grid->addWidget(EditW, 2, 1);
  grid->addWidget(ComboBoxW, 2, 2);
  grid->addWidget(EditH, 3, 1);
  grid->addWidget(ComboBoxH, 3, 2);
  grid->addWidget(ComboBoxPos, 4, 1, 1, 2);
  layout()->addWidget(PageControl);
  AddButtons();

  OnEdited(EditX, [this] { EditXKeyUp(); });
  OnEdited(EditY, [this] { EditYKeyUp(); });
  OnEdited(EditW, [this] { EditWKeyUp(); });
  OnEdited(EditH, [this] { EditHKeyUp(); });
  OnSelected(ComboBoxX, [this] { ComboBoxXSelect(); });
  OnSelected(ComboBoxY, [this] { ComboBoxYSelect(); });
  OnSelected(ComboBoxW, [this] { ComboBoxWSelect(); });
  OnSelected(ComboBoxH, [this] { ComboBoxHSelect(); });
  OnSelected(ComboBoxPos, [this] { ComboBoxPosSelect(); });

  // FormCreate.
  Quietly([this] {
    // The pair's width side carries X and its height side Y, which is why X() returns
    // position_.Width() and Y() returns position_.Height().
    position_.Bind(EditX, ComboBoxX, EditY, ComboBoxY);
    size_.Bind(EditW, ComboBoxW, EditH, ComboBoxH);
    position_.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 0, CUnitSizeEdit::kPixel, 0, dpi_);
    size_.SetUnitsAndSizes(CUnitSizeEdit::kPixel, 100, CUnitSizeEdit::kPixel, 100, dpi_);
    ComboBoxPos->setCurrentIndex(1);
  });
  // Called directly because the index was set inside Quietly. Item 1 is chosen, so the position
  // fields start out disabled.
  ComboBoxPosSelect();
  setFixedSize(sizeHint());
}

void TFormObjectAdd::SetResolution(int32_t dpi) {
  // Stored before the redisplay and kept, so later edits and unit changes are converted at the
  // same resolution as the numbers on show.
  dpi_ = dpi;
  Quietly([this] {
    position_.Redisplay(dpi_);
    size_.Redisplay(dpi_);
  });
}

void TFormObjectAdd::SetPageCaption(const QString& caption) { PageControl->setTabText(0, caption); }

void TFormObjectAdd::ComboBoxPosSelect() {
  // Only item 0 uses the typed position. The other items disable the four fields but leave their
  // values, which return unchanged when item 0 is chosen again.
  const bool entered = ComboBoxPos->currentIndex() == 0;
  for (QWidget* w : {(QWidget*)EditX, (QWidget*)EditY, (QWidget*)ComboBoxX, (QWidget*)ComboBoxY})
    w->setEnabled(entered);
}

void TFormObjectAdd::FormActivate() {
  // With a placement other than item 0 the X edit is disabled and cannot take the focus, so the
  // focus stays where it is. Otherwise the text is selected and typing replaces it.
  if (!EditX->isEnabled()) return;
  EditX->setFocus();
  EditX->selectAll();
}

}  // namespace gesk

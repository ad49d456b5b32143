/*
 * Edits the measurements of a comic guide and fills them from presets. LoadFrom copies an object's
 * guide into the fields, and StoreTo hands the fields to ReadComicFields, which turns them into a
 * guide again. Frame sizes stay text in centimetres, while the bleed and the spread offset are
 * whole millimetres in spin boxes and centimetres in the guide. The template box is only a
 * shortcut: picking an item overwrites the fields, and loading an object or editing a size sets it
 * back to no selection.
 */
#include "ui/dialogs/ObjectComicWin.h"

#include <QGridLayout>

#include <cmath>

#include "base/TextConvert.h"
#include "document/MangaVector.h"
#include "ops/ObjectAddOps.h"

namespace gesk {

TFormObjectComic* FormObjectComic = nullptr;

namespace {

QString Fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

// Centimetres to whole millimetres: 0.3 gives 3 and -1.25 gives -13, as halves round away from
// zero. The clamp comes before the cast because converting a double that does not fit an int is
// undefined; the spin box then applies its own range.
int RoundedTenths(double cm) { return int(std::clamp(std::round(cm * 10), -1e9, 1e9)); }

}  // namespace

TFormObjectComic::TFormObjectComic() : TDialogForm("TFormObjectComic", "漫画補助線のプロパティ") {
  auto* grid = new QGridLayout;
  const auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    return l;
  };
  const auto edit = [this](const char* name, const char* text) {
    auto* e = new QLineEdit(QString::fromUtf8(text), this);
    e->setObjectName(name);
    e->setAttribute(Qt::WA_InputMethodEnabled, false);
    return e;
  };
  const auto spin = [this](const char* name, int minimum, int position) {
    auto* s = new QSpinBox(this);
    s->setObjectName(name);
    // The range is set first because a spin box forces setValue into its current range. The upper
    // end of 100 is shared; only the lower end differs, 1 for the bleed and -100 for the spread
    // offset.
    s->setRange(minimum, 100);
    s->setValue(position);
    return s;
  };
  EditName = edit("EditName", "Custom");
  // The edit helper turns the input method off for numbers; a name may be Japanese, so it is
  // turned on again here.
  EditName->setAttribute(Qt::WA_InputMethodEnabled, true);
  ComboBoxTemplate = new QComboBox(this);
  ComboBoxTemplate->setObjectName("ComboBoxTemplate");
  for (const char* item : {"投稿用", "同人誌用", "投稿用 (見開き)", "同人誌用 (見開き)"})
    ComboBoxTemplate->addItem(QString::fromUtf8(item));
  EditInnerWidth = edit("EditInnerWidth", "10");
  EditInnerHeight = edit("EditInnerHeight", "10");
  EditOuterWidth = edit("EditOuterWidth", "12");
  EditOuterHeight = edit("EditOuterHeight", "12");
  UpDownCut = spin("UpDownCut", 1, 3);
  CheckBoxOpen = new QCheckBox(QString::fromUtf8("見開き"), this);
  CheckBoxOpen->setObjectName("CheckBoxOpen");
  LabelOpen = label("LabelOpen", "見開きオフセット");
  UpDownOpen = spin("UpDownOpen", -100, 0);
  LabelOpenMm = label("LabelOpenMm", "mm");
  grid->addWidget(label("LabelName", "名前"), 0, 0);
  grid->addWidget(EditName, 0, 1, 1, 4);
  grid->addWidget(label("LabelTemplate", "自動設定"), 1, 0);
  grid->addWidget(ComboBoxTemplate, 1, 1, 1, 4);
  grid->addWidget(label("LabelInner", "基本枠"), 2, 0);
  grid->addWidget(EditInnerWidth, 2, 1);
  grid->addWidget(label("LabelInnerX", "x"), 2, 2);
  grid->addWidget(EditInnerHeight, 2, 3);
  grid->addWidget(label("LabelInnerCm", "cm"), 2, 4);
  grid->addWidget(label("LabelOuter", "仕上がり枠"), 3, 0);
  grid->addWidget(EditOuterWidth, 3, 1);
  grid->addWidget(label("LabelOuterX", "x"), 3, 2);
  grid->addWidget(EditOuterHeight, 3, 3);
  grid->addWidget(label("LabelOuterCm", "cm"), 3, 4);
  grid->addWidget(label("LabelCut", "塗り足し幅"), 4, 0);
  grid->addWidget(UpDownCut, 4, 1);
  grid->addWidget(label("LabelCutMm", "mm"), 4, 2);
  grid->addWidget(CheckBoxOpen, 5, 0, 1, 2);
  grid->addWidget(LabelOpen, 6, 0);
  grid->addWidget(UpDownOpen, 6, 1);
  grid->addWidget(LabelOpenMm, 6, 2);
  layout()->addItem(grid);
  AddButtons();
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  layout()->addWidget(StatusBar);

  OnSelected(ComboBoxTemplate, [this] { ComboBoxTemplateSelect(); });
  connect(CheckBoxOpen, &QCheckBox::toggled, this, [this] { CheckBoxOpenClick(); });
  for (QLineEdit* e : {EditInnerWidth, EditInnerHeight, EditOuterWidth, EditOuterHeight})
    OnEdited(e, [this] { SizeKeyUp(); });
  // A filled combo box selects its first item by itself. Index -1 shows that no template has been
  // applied to the starting values.
  Quietly([this] { ComboBoxTemplate->setCurrentIndex(-1); });
  // The box starts unchecked and has not toggled, so the offset row is disabled by this call.
  CheckBoxOpenClick();
  setFixedSize(sizeHint());
}

// Fills the measurement fields only; EditName is not touched here or in StoreTo. The spin boxes
// limit what they show, so a bleed of 0 cm appears as 1 mm.
void TFormObjectComic::LoadFrom(const CMangaVector& object) {
  const TComicTemplate& c = object.GetProp().comic;
  Quietly([&] {
    ComboBoxTemplate->setCurrentIndex(-1);
    // Two decimals, so 18.256 is shown as 18.26, and that shorter text is what StoreTo reads
    // later.
    EditInnerWidth->setText(Fixed(c.innerWidth, 2));
    EditInnerHeight->setText(Fixed(c.innerHeight, 2));
    EditOuterWidth->setText(Fixed(c.outerWidth, 2));
    EditOuterHeight->setText(Fixed(c.outerHeight, 2));
    CheckBoxOpen->setChecked(c.open != 0);
    UpDownCut->setValue(RoundedTenths(c.cutSize));
    UpDownOpen->setValue(RoundedTenths(c.openOffset));
  });
  CheckBoxOpenClick();
}

// The sizes go over as raw text, with the number parsing left to ReadComicFields. The guide is
// both input and output: measurements that are not read keep the values the caller passed in.
void TFormObjectComic::StoreTo(TComicTemplate& guide) const {
  TComicFields fields;
  fields.innerWidth = EditInnerWidth->text().toStdString();
  fields.innerHeight = EditInnerHeight->text().toStdString();
  fields.outerWidth = EditOuterWidth->text().toStdString();
  fields.outerHeight = EditOuterHeight->text().toStdString();
  fields.open = CheckBoxOpen->isChecked();
  fields.cutMm = UpDownCut->value();
  fields.openMm = UpDownOpen->value();
  ReadComicFields(fields, guide);
}

void TFormObjectComic::StoreTo(TMangaVectorProp& prop) const { StoreTo(prop.comic); }

void TFormObjectComic::ComboBoxTemplateSelect() {
  std::string name;
  TComicTemplate guide;
  // Without a preset for the index nothing is changed, and the fields keep what the user typed.
  if (!ComicPreset(ComboBoxTemplate->currentIndex(), name, guide)) return;
  Quietly([&] {
    // The preset name is Shift-JIS and Qt expects UTF-8 here.
    EditName->setText(QString::fromStdString(SjisToUtf8(name)));
    EditInnerWidth->setText(Fixed(guide.innerWidth, 1));
    EditInnerHeight->setText(Fixed(guide.innerHeight, 1));
    EditOuterWidth->setText(Fixed(guide.outerWidth, 1));
    EditOuterHeight->setText(Fixed(guide.outerHeight, 1));
    // The bleed and the offset are reset to 3 mm and 0 mm for every template rather than taken
    // from the guide, so earlier entries in these two are lost.
    UpDownCut->setValue(3);
    UpDownOpen->setValue(0);
    CheckBoxOpen->setChecked(guide.open != 0);
  });
  // Run after the fields are filled, so the offset row matches the new state of the box even if it
  // did not toggle.
  CheckBoxOpenClick();
}

void TFormObjectComic::CheckBoxOpenClick() {
  const bool open = CheckBoxOpen->isChecked();
  for (QWidget* w : {(QWidget*)LabelOpen, (QWidget*)UpDownOpen, (QWidget*)LabelOpenMm})
    w->setEnabled(open);
}

void TFormObjectComic::SizeKeyUp() {
  // A size edited by hand no longer belongs to the chosen template. Quietly keeps the reset from
  // being handled as a new selection.
  Quietly([this] { ComboBoxTemplate->setCurrentIndex(-1); });
}

}  // namespace gesk

/*
 * Shows one vector object's properties in a form and writes edits back into that object while the
 * dialog is open. Bind says which object, and LoadFrom then copies its record into the widgets;
 * Bind has to come first because LoadFrom converts the line width with the bound document's
 * resolution. After that, handlers that change the record update the slider, colour or width
 * helper and go through ApplyLive, which lets StoreTo fill the object's record and then calls
 * onApply. loading_ and Quietly keep values set by code from being taken for user edits. StoreTo
 * leaves the name alone, although LoadFrom shows it.
 */
#include "ui/dialogs/ObjectPropertyWin.h"

#include <QGridLayout>

#include <algorithm>
#include <cmath>

#include "base/NumberParse.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaVector.h"
#include "ops/ObjectAddOps.h"
#include "ui/ColorDialog.h"

namespace gesk {

TFormObjectProperty* FormObjectProperty = nullptr;

namespace {

// The colour chooser takes and gives red in the low byte.
uint32_t SwapRedBlue(uint32_t c) {
  // Green stays in place and the top byte is dropped: 0xFF3366CC becomes 0x00CC6633. Swapping
  // twice restores the three colour bytes, so one function serves both directions, but the caller
  // has to put the alpha byte back.
  return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

}  // namespace

// Starting values are set before the signals are connected, so they can't reach ApplyLive. The
// fixed size is taken last because sizeHint() depends on the rows already in the layout.
TFormObjectProperty::TFormObjectProperty()
    : TDialogForm("TFormObjectProperty", "オブジェクト プロパティ") {
  auto* top = new QGridLayout;
  const auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    return l;
  };
  EditName = new QLineEdit(this);
  EditName->setObjectName("EditName");
  PaintBoxAlpha = new TPaintBox(this, "PaintBoxAlpha", sliderImage_.Width(), sliderImage_.Height());
  LabelAlpha = label("LabelAlpha", "100%");
  PaintBox = new TPaintBox(this, "PaintBox", swatch_.Width(), swatch_.Height());
  CheckBoxAA = new QCheckBox(QString::fromUtf8("アンチエイリアシング"), this);
  CheckBoxAA->setObjectName("CheckBoxAA");
  CheckBoxAA->setChecked(true);
  top->addWidget(label("LabelName", "名前"), 0, 0);
  top->addWidget(EditName, 0, 1, 1, 2);
  top->addWidget(label("LabelTrans", "不透明度"), 1, 0);
  top->addWidget(PaintBoxAlpha, 1, 1);
  top->addWidget(LabelAlpha, 1, 2);
  top->addWidget(PaintBox, 2, 0);
  top->addWidget(label("LabelColor", "塗りの色"), 2, 1);
  top->addWidget(CheckBoxAA, 3, 0, 1, 3);
  layout()->addItem(top);

  GroupBoxShape = new QGroupBox(QString::fromUtf8("形状"), this);
  GroupBoxShape->setObjectName("GroupBoxShape");
  auto* grid = new QGridLayout(GroupBoxShape);
  LabelLineWidth = new QLabel(QString::fromUtf8("線幅"), GroupBoxShape);
  LabelLineWidth->setObjectName("LabelLineWidth");
  EditLineWidth = new QLineEdit("1", GroupBoxShape);
  EditLineWidth->setObjectName("EditLineWidth");
  EditLineWidth->setAttribute(Qt::WA_InputMethodEnabled, false);
  UpDownLineWidth = new QSpinBox(GroupBoxShape);
  UpDownLineWidth->setObjectName("UpDownLineWidth");
  UpDownLineWidth->setRange(0, 20000);
  UpDownLineWidth->setValue(10000);
  UpDownLineWidth->setFixedWidth(18);
  ComboBoxWidth = new QComboBox(GroupBoxShape);
  ComboBoxWidth->setObjectName("ComboBoxWidth");
  for (const char* unit : {"pixel", "cm", "inch"}) ComboBoxWidth->addItem(unit);
  CheckBoxRound = new QCheckBox(QString::fromUtf8("丸める"), GroupBoxShape);
  CheckBoxRound->setObjectName("CheckBoxRound");
  LabelRate = new QLabel(QString::fromUtf8("曲率"), GroupBoxShape);
  LabelRate->setObjectName("LabelRate");
  ComboBoxFillRound = new QComboBox(GroupBoxShape);
  ComboBoxFillRound->setObjectName("ComboBoxFillRound");
  ComboBoxFillRound->setEditable(true);
  ComboBoxFillRound->setInsertPolicy(QComboBox::NoInsert);
  for (const char* rate : {"100", "80", "60", "40", "20"}) ComboBoxFillRound->addItem(rate);
  ComboBoxFillRound->setEditText("100");
  UpDownFillRound = new QSpinBox(GroupBoxShape);
  UpDownFillRound->setObjectName("UpDownFillRound");
  UpDownFillRound->setRange(0, 100);
  UpDownFillRound->setSingleStep(5);
  UpDownFillRound->setValue(100);
  UpDownFillRound->setFixedWidth(18);
  LabelPercent = new QLabel("%", GroupBoxShape);
  LabelPercent->setObjectName("LabelPercent");
  grid->addWidget(LabelLineWidth, 0, 0);
  grid->addWidget(EditLineWidth, 0, 1);
  grid->addWidget(UpDownLineWidth, 0, 2);
  grid->addWidget(ComboBoxWidth, 0, 3);
  grid->addWidget(CheckBoxRound, 1, 0, 1, 4);
  grid->addWidget(LabelRate, 2, 0);
  grid->addWidget(ComboBoxFillRound, 2, 1);
  grid->addWidget(UpDownFillRound, 2, 2);
  grid->addWidget(LabelPercent, 2, 3);
  layout()->addWidget(GroupBoxShape);
  AddButtons();

  ForwardBoxMouse(
      PaintBoxAlpha, [this](int x, int y) { FormMouseDown(x, y); },
      [this](int x, int y) { FormMouseMove(x, y); }, [this](int x, int y) { FormMouseUp(x, y); });
  PaintBox->onDown = [this](QMouseEvent*) { PaintBoxMouseDown(); };
  connect(CheckBoxAA, &QCheckBox::clicked, this, [this] { CheckBoxAAClick(); });
  // Checking "round" by hand or by a rate pick both count as its click.
  connect(CheckBoxRound, &QCheckBox::toggled, this, [this] {
    // toggled also fires for setChecked, which the two rate handlers rely on. LoadFrom sets this
    // box too, and without the test that could write a half-filled form back to the object.
    if (!loading_) CheckBoxRoundClick();
  });
  OnEdited(EditLineWidth, [this] { EditLineWidthKeyUp(); });
  OnSelected(ComboBoxWidth, [this] { ComboBoxWidthSelect(); });
  // The line width's up-down only tells the direction; it goes back to
  // the middle after each click.
  connect(UpDownLineWidth, &QSpinBox::valueChanged, this, [this](int value) {
    if (Filling()) return;
    // The new position is already in value, so the reset doesn't lose it: 10001 means up and 9999
    // means down. Starting from the middle again keeps both directions open however often the
    // arrows are clicked.
    Quietly([this] { UpDownLineWidth->setValue(10000); });
    UpDownLineWidthClick(value > 10000);
  });
  connect(ComboBoxFillRound, &QComboBox::activated, this, [this] { ComboBoxFillRoundSelect(); });
  connect(ComboBoxFillRound, &QComboBox::editTextChanged, this, [this] {
    if (!Filling()) Quietly([this] { ComboBoxFillRoundKeyUp(); });
  });
  connect(UpDownFillRound, &QSpinBox::valueChanged, this, [this](int value) {
    if (Filling()) return;
    // The text follows the arrows before the rate is applied, and Quietly keeps that change from
    // coming back through editTextChanged as typing.
    Quietly([this, value] { ComboBoxFillRound->setEditText(QString::number(value)); });
    UpDownFillRoundMouseDown();
  });

  // FormCreate.
  Quietly([this] { width_.Bind(EditLineWidth, ComboBoxWidth, nullptr, nullptr); });
  PaintBoxAlpha->SetImage(&sliderImage_);
  PaintBox->SetImage(&swatch_);
  // The slider's bounds match the picture shown in PaintBoxAlpha, so mouse positions from that box
  // go to slider_ unchanged. The slider's value at index 0 is the opacity, from 0 to 255.
  slider_.SetBounds(0, 0, sliderImage_.Width(), sliderImage_.Height());
  slider_.SetRange(0.0, 255.0);
  slider_.AddValue(0.0);
  FormPaint();
  setFixedSize(sizeHint());
}

// Keeps indexes rather than a pointer to the object, and Target looks the object up at each apply.
// The document isn't owned and has to outlive its use here.
void TFormObjectProperty::Bind(CMangaEngine* document, int32_t layerIndex, int32_t objectIndex) {
  document_ = document;
  layerIndex_ = layerIndex;
  objectIndex_ = objectIndex;
}

// Gives null when no document is bound, when the index yields no layer and when the layer isn't a
// vector layer; ApplyLive then writes nothing.
CMangaVector* TFormObjectProperty::Target() const {
  CMangaLayer* layer = document_ ? document_->GetLayer(layerIndex_) : nullptr;
  if (layer == nullptr || layer->GetType() != kLayerVector) return nullptr;
  return layer->GetVectorList().GetItem(objectIndex_);
}

int32_t TFormObjectProperty::Dpi() const { return document_ ? document_->GetDpi() : 600; }

void TFormObjectProperty::LoadFrom(const CMangaVector& object) {
  loading_ = true;
  const TMangaVectorProp& p = object.GetProp();
  // StoreTo has only the record it fills and this remembered kind to go by, so the kind must be
  // set before any store.
  kind_ = p.kind;
  Quietly([&] {
    // Each load starts in pixels whatever unit was picked last, and the arrows, which another unit
    // may have switched off, are enabled again before the kind decides below.
    width_.SetWidthUnit(CUnitSizeEdit::kPixel, Dpi());
    width_.SetWidthPixels(p.width, Dpi());
    UpDownLineWidth->setEnabled(true);
    EditName->setText(QString::fromStdString(SjisToUtf8(p.name)));
    slider_.SetValue(0, p.alpha);
    // Kind 1 gets this box only while its corners are rounded, which is checked further down once
    // CheckBoxRound is set.
    CheckBoxAA->setEnabled(p.kind != 1);
    CheckBoxAA->setChecked(p.aa != 0);
    color_ = p.color;
    const bool lined = TMangaVectorProp::HasLineWidth(p.kind);
    for (QWidget* w : {(QWidget*)LabelLineWidth, (QWidget*)EditLineWidth, (QWidget*)ComboBoxWidth,
                       (QWidget*)UpDownLineWidth})
      w->setEnabled(lined);
    const bool rounds = TMangaVectorProp::CanRound(p.kind);
    CheckBoxRound->setEnabled(rounds);
    CheckBoxRound->setChecked(rounds && p.round != 0);
    if (CheckBoxRound->isChecked() && !CheckBoxAA->isEnabled()) CheckBoxAA->setEnabled(true);
    for (QWidget* w : {(QWidget*)LabelRate, (QWidget*)ComboBoxFillRound, (QWidget*)UpDownFillRound,
                       (QWidget*)LabelPercent})
      w->setEnabled(rounds);
    // A rate read from a file may be any number; the spinner holds it to
    // its range.
    const int rate = int(std::clamp(std::round(p.roundRate * 100), -1e9, 1e9));
    UpDownFillRound->setValue(rate);
    ComboBoxFillRound->setEditText(QString::number(UpDownFillRound->value()));
  });
  loading_ = false;
  FormPaint();
}

// Fields that don't apply to the loaded kind keep the values prop already has: the width for kinds
// without a line, the rounding when its box is disabled.
void TFormObjectProperty::StoreTo(TMangaVectorProp& prop) const {
  // The fraction is cut off, so 127.9 is stored as 127, and the clamp keeps the result within a
  // byte.
  prop.alpha = uint8_t(std::clamp(int(std::trunc(slider_.GetValue(0))), 0, 255));
  prop.aa = CheckBoxAA->isChecked() ? 1 : 0;
  prop.color = color_;
  if (TMangaVectorProp::HasLineWidth(kind_)) {
    // The helper's width can have a fraction, so 236.22 is stored as 236. The clamp keeps the cast
    // within int32_t.
    const double w = std::round(width_.Width());
    prop.width = int32_t(std::clamp(w, double(INT32_MIN), double(INT32_MAX)));
  }
  if (CheckBoxRound->isEnabled()) {
    prop.round = CheckBoxRound->isChecked() ? 1 : 0;
    // The spinner's value is stored, not the text beside it: 80 becomes 0.8, which LoadFrom turns
    // back into 80.
    prop.roundRate = UpDownFillRound->value() * 0.01;
  }
}

void TFormObjectProperty::ApplyLive() {
  if (loading_) return;
  // The record is filled before onApply runs, so the callback sees the new values. It runs even
  // when there is no target object.
  if (CMangaVector* object = Target()) StoreTo(object->GetProp());
  if (onApply) onApply();
}

void TFormObjectProperty::FormPaint() {
  // The swatch is painted opaque because the opacity has its own display in the slider and the
  // percentage.
  swatch_.Fill(color_ | 0xFF000000u);
  swatch_.DrawRectFrame(0, 0, swatch_.Width(), swatch_.Height(), 0xFF000000, 128);
  slider_.Render();
  slider_.PaintToImage(sliderImage_);
  const QString alpha = QString("%1%").arg(AlphaPercentRounded(slider_.GetValue(0)));
  if (LabelAlpha->text() != alpha) LabelAlpha->setText(alpha);
  PaintBoxAlpha->update();
  PaintBox->update();
}

void TFormObjectProperty::FormActivate() {
  EditName->setFocus();
  EditName->selectAll();
}

void TFormObjectProperty::FormMouseDown(int x, int y) {
  slider_.MouseDown(x, y);
  FormPaint();
}

void TFormObjectProperty::FormMouseMove(int x, int y) {
  slider_.MouseMove(x, y);
  FormPaint();
}

void TFormObjectProperty::FormMouseUp(int, int) {
  slider_.MouseUp();
  FormPaint();
  // Dragging repaints only the dialog; the object is written and onApply called once, on release.
  ApplyLive();
}

void TFormObjectProperty::PaintBoxMouseDown() {
  uint32_t colour = SwapRedBlue(color_);
  if (!PickColorDialog(this, 0, colour)) return;
  // The swap cleared the top byte, so full alpha is put back here. Opacity is kept apart from the
  // colour, in the slider.
  color_ = SwapRedBlue(colour) | 0xFF000000u;
  FormPaint();
  ApplyLive();
}

void TFormObjectProperty::CheckBoxAAClick() {
  if (!loading_) ApplyLive();
}

void TFormObjectProperty::EditLineWidthKeyUp() {
  // StoreTo reads width_, not the edit box, so the helper has to take in the new text before
  // ApplyLive.
  width_.OnWidthTextChange(Dpi());
  ApplyLive();
}

void TFormObjectProperty::ComboBoxWidthSelect() {
  width_.OnWidthUnitChange(Dpi());
  // The arrows step in whole pixels, so they are off for cm and inch, and also for kinds without a
  // line width, where LoadFrom disabled the edit box.
  UpDownLineWidth->setEnabled(width_.WidthUnit() == CUnitSizeEdit::kPixel &&
                              EditLineWidth->isEnabled());
}

void TFormObjectProperty::UpDownLineWidthClick(bool up) {
  if (width_.WidthUnit() != CUnitSizeEdit::kPixel) return;
  int32_t value = 0;
  if (!TryParseInt32(EditLineWidth->text().trimmed().toStdString(), value) ||
      EditLineWidth->text().trimmed().isEmpty())
    return;
  value = up ? (value < INT32_MAX ? value + 1 : value) : value - 1;
  // The width never steps below one pixel: 5 up gives 6, while 1 down gives 0 and is put back to
  // 1.
  if (value < 1) value = 1;
  Quietly([&] { width_.SetWidthPixels(value, Dpi()); });
  ApplyLive();
}

void TFormObjectProperty::CheckBoxRoundClick() {
  CheckBoxAA->setEnabled(CheckBoxRound->isChecked());
  ApplyLive();
}

void TFormObjectProperty::ComboBoxFillRoundSelect() {
  Quietly([this] { ComboBoxFillRoundKeyUp(); });
  // Changing the box raises toggled, which leads through CheckBoxRoundClick to ApplyLive. A box
  // that is already checked raises nothing, hence the direct call.
  if (!CheckBoxRound->isChecked())
    CheckBoxRound->setChecked(true);  // its click applies
  else
    ApplyLive();
}

void TFormObjectProperty::ComboBoxFillRoundKeyUp() {
  // The up-down reads the rate from its buddy's text.
  int32_t rate = 0;
  const std::string text = ComboBoxFillRound->currentText().trimmed().toStdString();
  if (!text.empty() && TryParseInt32(text, rate)) {
    // StoreTo takes the rate from the spinner, so the text is copied there. With its signals on,
    // the spinner would write its value back over the typing: "150" stays as typed while the
    // spinner holds 100. Text that doesn't parse leaves the last rate in force.
    const bool was = UpDownFillRound->blockSignals(true);
    UpDownFillRound->setValue(rate);
    UpDownFillRound->blockSignals(was);
  }
  ApplyLive();
}

// Stepping the rate turns rounding on, and the toggled signal then applies it, as when a rate is
// picked from the list.
void TFormObjectProperty::UpDownFillRoundMouseDown() {
  if (!CheckBoxRound->isChecked())
    CheckBoxRound->setChecked(true);
  else
    ApplyLive();
}

}  // namespace gesk

/*
 * Lets the user set how a pattern is pasted while the page shows a preview. Density, hue and angle
 * live in the three sliders, the zoom in the combo box text and the offset in two fields;
 * Settings() gathers them. A handler first changes the slider, mirrors the value into the matching
 * spin box or edit within Quietly(), redraws with PaintDialog() and then asks for a new preview.
 * Drags ask for the fast preview and releases for the full one. The document is reached only
 * through the callbacks documentOpen, refreshPreview and canvasZoom.
 */
#include "ui/dialogs/TexturePropertyWin.h"

#include <QMouseEvent>

#include <cmath>

#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "input/WaitCursor.h"

namespace gesk {

TFormTextureProperty* FormTextureProperty = nullptr;

namespace {

// Shared by the slider boxes, the sliders and their images, so that mouse points and drawn pixels
// agree.
constexpr int kSliderH = 21;

QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y, int w = 60) {
  return Place(new QLabel(QString::fromUtf8(text), parent), name, x, y, w, 16);
}

// A spin box just wide enough for its arrows; the number itself stands in a separate edit beside
// it.
QSpinBox* UpDown(QWidget* parent, const char* name, int minimum, int maximum, int position, int x,
                 int y) {
  auto* box = Place(new QSpinBox(parent), name, x, y, 17, 22);
  // The range has to come before the value: a new QSpinBox ends at 99 and would cut a start value
  // of 100.
  box->setRange(minimum, maximum);
  box->setValue(position);
  box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  return box;
}

// Leaves value untouched when the text is not a whole number, as with an empty edit or a lone
// minus sign.
bool ParseInteger(const QString& text, int& value) {
  int32_t v = 0;
  if (!TryParseInt32(text.trimmed().toStdString(), v)) return false;
  value = v;
  return true;
}

int Rounded(double v) { return int(RoundToNearestInt(v)); }

}  // namespace

TFormTextureProperty::TFormTextureProperty()
    : TDialogForm("TFormTextureProperty", "パターン貼り付け") {
  // The controls below are placed by coordinates, so the base form's layout has to go first.
  delete layout();
  setFixedSize(576, 280);
  PaintBox = new TPaintBox(this, "PaintBox", kPatternPictureWidth, kPatternPictureHeight);
  PaintBox->move(8, 4);
  PaintBox->SetImage(&surface);
  GroupBox = Place(new QGroupBox(QString::fromUtf8("設定"), this), "GroupBox", 316, 0, 252, 196);
  QWidget* g = GroupBox;
  LabelZoom = Label(g, "LabelZoom", "貼り付け倍率", 8, 24, 76);
  ComboBoxZoom = Place(new QComboBox(g), "ComboBoxZoom", 88, 20, 64, 22);
  ComboBoxZoom->setEditable(true);
  // A typed zoom stays in the edit field and is not added to the list.
  ComboBoxZoom->setInsertPolicy(QComboBox::NoInsert);
  for (const char* item : {"25", "50", "75", "100", "200", "300", "400"})
    ComboBoxZoom->addItem(item);
  ComboBoxZoom->setEditText("100");
  LabelBai = Label(g, "LabelBai", "%", 156, 24, 16);
  LabelAngle = Label(g, "LabelAngle", "角度", 8, 52, 40);
  EditDeg = Place(new QLineEdit("0", g), "EditDeg", 48, 48, 40, 22);
  EditDeg->setAttribute(Qt::WA_InputMethodEnabled, false);
  UpDownDeg = UpDown(g, "UpDownDeg", -180, 180, 0, 88, 48);
  // Matches CheckBox45, which starts checked; CheckBox45Click() keeps the two together from then
  // on.
  UpDownDeg->setSingleStep(45);
  LabelDeg = Label(g, "LabelDeg", "度", 110, 52, 24);
  CheckBox45 =
      Place(new QCheckBox(QString::fromUtf8("45度ずつ回転"), g), "CheckBox45", 136, 50, 112, 20);
  CheckBox45->setChecked(true);
  PaintBoxDeg = new TPaintBox(g, "PaintBoxDeg", 180, kSliderH);
  PaintBoxDeg->move(48, 74);
  LabelDensity = Label(g, "LabelDensity", "濃度", 8, 106, 40);
  PaintBoxFillAlpha = new TPaintBox(g, "PaintBoxFillAlpha", 100, kSliderH);
  PaintBoxFillAlpha->move(48, 102);
  EditFillAlpha = Place(new QLineEdit("100", g), "EditFillAlpha", 152, 102, 36, 22);
  EditFillAlpha->setAttribute(Qt::WA_InputMethodEnabled, false);
  UpDownFillAlpha = UpDown(g, "UpDownFillAlpha", 1, 100, 100, 188, 102);
  Label2 = Label(g, "Label2", "%", 210, 106, 16);
  LabelHue = Label(g, "LabelHue", "色相", 8, 134, 40);
  PaintBoxColor = new TPaintBox(g, "PaintBoxColor", 100, kSliderH);
  PaintBoxColor->move(48, 130);
  LabelColor = Label(g, "LabelColor", "0", 156, 134, 40);
  LabelX = Label(g, "LabelX", "X : 0", 8, 166, 70);
  LabelY = Label(g, "LabelY", "Y : 0", 80, 166, 70);
  ButtonReset =
      Place(new QPushButton(QString::fromUtf8("リセット"), g), "ButtonReset", 168, 160, 76, 26);
  CheckBoxSelect = Place(new QCheckBox(QString::fromUtf8("選択範囲を適用してプレビュー"), this),
                         "CheckBoxSelect", 320, 204, 248, 20);
  CheckBoxSelect->setChecked(true);
  BitBtnOk =
      Place(new QPushButton(QString::fromUtf8("貼り付け"), this), "BitBtnOk", 400, 230, 80, 26);
  BitBtnCancel = Place(new QPushButton(QString::fromUtf8("キャンセル"), this), "BitBtnCancel", 488,
                       230, 80, 26);
  BitBtnOk->setDefault(true);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  StatusBar->setGeometry(0, 262, 576, 18);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // FormCreate.
  const auto slider = [](CMultiTrackBar& s, CImage32& image, int w, double lo, double hi,
                         double value) {
    // Range first, then the single value, which the rest of the form reads and sets as index 0.
    s.SetBounds(0, 0, w, kSliderH);
    s.SetRange(lo, hi);
    s.AddValue(value);
    image.Resize(w, kSliderH);
  };
  slider(densitySlider, densityImage, 100, 0, 100, 100);
  slider(hueSlider, hueImage, 100, 0, 360, 0);
  slider(angleSlider, angleImage, 180, -180, 180, 0);
  PaintBoxFillAlpha->SetImage(&densityImage);
  PaintBoxColor->SetImage(&hueImage);
  PaintBoxDeg->SetImage(&angleImage);
  offsetX = offsetY = 0;
  dragging = false;

  PaintBox->onDown = [this](QMouseEvent* e) {
    PaintBoxMouseDown(int(e->position().x()), int(e->position().y()));
  };
  PaintBox->onMove = [this](QMouseEvent* e) {
    PaintBoxMouseMove(int(e->position().x()), int(e->position().y()));
  };
  PaintBox->onUp = [this](QMouseEvent*) { PaintBoxMouseUp(); };
  // Turns a slider box's mouse events into one handler with a phase: 0 for press, 1 for move, 2
  // for release. The release passes 0, 0 because its point is not used.
  const auto hook = [this](TPaintBox* box, void (TFormTextureProperty::*handler)(int, int, int)) {
    box->onDown = [this, handler](QMouseEvent* e) {
      (this->*handler)(0, int(e->position().x()), int(e->position().y()));
    };
    box->onMove = [this, handler](QMouseEvent* e) {
      (this->*handler)(1, int(e->position().x()), int(e->position().y()));
    };
    box->onUp = [this, handler](QMouseEvent*) { (this->*handler)(2, 0, 0); };
  };
  hook(PaintBoxFillAlpha, &TFormTextureProperty::PaintBoxFillAlphaMouse);
  hook(PaintBoxColor, &TFormTextureProperty::PaintBoxColorMouse);
  hook(PaintBoxDeg, &TFormTextureProperty::PaintBoxDegMouse);
  // valueChanged also fires when code sets the value, hence the Filling() test; without it a
  // mirrored value would start the click handler again.
  connect(UpDownFillAlpha, &QSpinBox::valueChanged, this, [this] {
    if (!Filling()) UpDownFillAlphaClick();
  });
  connect(UpDownDeg, &QSpinBox::valueChanged, this, [this] {
    if (!Filling()) UpDownDegClick();
  });
  // textEdited reports the user's typing only, not setText(), so these two edits need no Filling()
  // test.
  connect(EditFillAlpha, &QLineEdit::textEdited, this, [this] { EditFillAlphaKeyUp(); });
  connect(EditDeg, &QLineEdit::textEdited, this, [this] { EditDegKeyUp(); });
  connect(CheckBox45, &QCheckBox::clicked, this, [this] { CheckBox45Click(); });
  connect(CheckBoxSelect, &QCheckBox::clicked, this, [this] { CheckBoxSelectClick(); });
  connect(ComboBoxZoom, qOverload<int>(&QComboBox::activated), this,
          [this](int) { ComboBoxZoomSelect(); });
  // Covers typed text, but fires for setEditText() as well, so it is tested like the spin boxes.
  connect(ComboBoxZoom, &QComboBox::editTextChanged, this, [this] {
    if (!Filling()) ComboBoxZoomSelect();
  });
  connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  UpdateLabels();
  PaintDialog();
}

double TFormTextureProperty::GetZoom() const {
  return ParsePasteZoom(ComboBoxZoom->currentText().toStdString());
}

// Density, hue and angle come from the sliders, not from the edits, so an edit holding unreadable
// text does not affect the result.
TPasteSettings TFormTextureProperty::Settings() const {
  TPasteSettings s;
  s.density = densitySlider.GetValue(0);
  s.hue = hueSlider.GetValue(0);
  s.angle = angleSlider.GetValue(0);
  s.zoom = GetZoom();
  s.offsetX = offsetX;
  s.offsetY = offsetY;
  s.previewThroughSelection = CheckBoxSelect->isChecked();
  return s;
}

void TFormTextureProperty::FormShow() {
  const bool open = documentOpen && documentOpen();
  PaintBox->setCursor(open ? Qt::SizeAllCursor : Qt::ForbiddenCursor);
}

// Repeats FormShow() because a document may have been opened or closed since the window was last
// active, and the cursor over the picture tells which.
void TFormTextureProperty::FormActivate() {
  FormShow();
  PaintDialog();
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

// The one gate to the page preview: without the callback or an open document it does nothing, so
// handlers may call it freely.
void TFormTextureProperty::RefreshPastePreview(bool fast) {
  if (refreshPreview && documentOpen && documentOpen()) refreshPreview(fast);
}

// Density, hue and zoom go back to their defaults, while angle and offset carry over to the next
// pattern. It neither repaints nor refreshes the preview; that is left to the caller.
void TFormTextureProperty::ResetForNewPattern() {
  densitySlider.SetValue(0, 100);
  hueSlider.SetValue(0, 0);
  Quietly([&] {
    UpDownFillAlpha->setValue(100);
    EditFillAlpha->setText("100");
    ComboBoxZoom->setEditText("100");
  });
}

void TFormTextureProperty::UpdateLabels() {
  // The offset is shown with its sign turned: an offsetX of -12.3 reads "X : 12".
  LabelX->setText("X : " + QString::number(Rounded(-offsetX)));
  LabelY->setText("Y : " + QString::number(Rounded(-offsetY)));
  LabelColor->setText(QString::number(Rounded(hueSlider.GetValue(0))));
  LabelDeg->setText(QString::fromStdString(SjisToUtf8(GetMessageText(75))));
}

void TFormTextureProperty::PaintDialog() {
  // The picture goes down first, as it would otherwise cover the frame.
  surface.CopyImage(0, 0, pattern.picture);
  surface.DrawRectFrame(0, 0, surface.Width(), surface.Height(), 0xFF000000, 196);
  for (auto [s, image] : {std::pair{&densitySlider, &densityImage},
                          {&hueSlider, &hueImage},
                          {&angleSlider, &angleImage}}) {
    // Each slider is rendered before it is copied into the image its paint box shows; the update()
    // calls below then bring the images to the screen.
    s->Render();
    s->PaintToImage(*image);
  }
  for (QWidget* w : {(QWidget*)PaintBox, (QWidget*)PaintBoxDeg, (QWidget*)PaintBoxFillAlpha,
                     (QWidget*)PaintBoxColor})
    w->update();
}

void TFormTextureProperty::PaintBoxMouseDown(int x, int y) {
  lastX_ = x;
  lastY_ = y;
  dragging = true;
}

void TFormTextureProperty::PaintBoxMouseMove(int x, int y) {
  if (!dragging) return;
  const bool open = documentOpen && documentOpen();
  TPasteSettings s = Settings();
  // Only the step since the last event is passed on: a press at x 100 followed by moves to 103 and
  // 108 gives 3 and then 5. Without a document or the callback the canvas zoom counts as 1.0.
  DragPasteOffset(s, x - lastX_, y - lastY_, open, open && canvasZoom ? canvasZoom() : 1.0);
  offsetX = s.offsetX;
  offsetY = s.offsetY;
  // Moved along with each event; otherwise the next one would add the earlier distance again.
  lastX_ = x;
  lastY_ = y;
  RefreshPastePreview(true);
  UpdateLabels();
}

void TFormTextureProperty::PaintBoxMouseUp() {
  // The wait cursor lasts until the function returns, and so covers the slower full preview.
  CWaitCursorScope wait;
  dragging = false;
  RefreshPastePreview(false);
  UpdateLabels();
}

// Common part of the three sliders. A press is followed at once by a move to the same point, and a
// move counts only while the slider is being dragged.
void TFormTextureProperty::SliderMouse(CMultiTrackBar& s, int phase, int x, int y) {
  if (phase == 0) s.MouseDown(x, y);
  if (phase == 0 || phase == 1) {
    if (phase == 1 && !s.IsDragging()) return;
    s.MouseMove(x, y);
    PaintDialog();
    return;
  }
  s.MouseUp();
  PaintDialog();
}

void TFormTextureProperty::PaintBoxFillAlphaMouse(int phase, int x, int y) {
  // Tested here as well as in SliderMouse(), since that return alone would not stop the preview
  // below from refreshing on an idle move.
  if (phase == 1 && !densitySlider.IsDragging()) return;
  if (phase < 2) {
    SliderMouse(densitySlider, phase, x, y);
    RefreshPastePreview(true);
    return;
  }
  CWaitCursorScope wait;
  SliderMouse(densitySlider, 2, x, y);
  RefreshPastePreview(false);
  // The spin box and the edit catch up only on release, not during the drag.
  Quietly([&] {
    const int v = Rounded(densitySlider.GetValue(0));
    UpDownFillAlpha->setValue(v);
    // Read back from the spin box, whose range starts at 1: a slider at 0 is therefore shown as 1.
    EditFillAlpha->setText(QString::number(UpDownFillAlpha->value()));
  });
}

void TFormTextureProperty::PaintBoxColorMouse(int phase, int x, int y) {
  if (phase == 1 && !hueSlider.IsDragging()) return;
  // For patterns of another kind the slider and its label still follow the mouse, but the preview
  // is left alone.
  const bool colour = pattern.kind == 32;
  if (phase < 2) {
    SliderMouse(hueSlider, phase, x, y);
    if (colour) RefreshPastePreview(true);
  } else {
    CWaitCursorScope wait;
    SliderMouse(hueSlider, 2, x, y);
    if (colour) RefreshPastePreview(false);
  }
  UpdateLabels();
}

void TFormTextureProperty::PaintBoxDegMouse(int phase, int x, int y) {
  if (phase == 1 && !angleSlider.IsDragging()) return;
  const auto toUpDown = [&] {
    Quietly([&] {
      UpDownDeg->setValue(Rounded(angleSlider.GetValue(0)));
      EditDeg->setText(QString::number(UpDownDeg->value()));
    });
  };
  if (phase < 2) {
    SliderMouse(angleSlider, phase, x, y);
    // The numbers follow during the drag, but not on the press itself; the next move or the
    // release brings them up to date.
    if (phase == 1) toUpDown();
    RefreshPastePreview(true);
    UpdateLabels();
    return;
  }
  CWaitCursorScope wait;
  SliderMouse(angleSlider, 2, x, y);
  RefreshPastePreview(false);
  toUpDown();
}

void TFormTextureProperty::UpDownFillAlphaClick() {
  densitySlider.SetValue(0, UpDownFillAlpha->value());
  Quietly([&] { EditFillAlpha->setText(QString::number(UpDownFillAlpha->value())); });
  PaintDialog();
  CWaitCursorScope wait;
  RefreshPastePreview(false);
}

// The spin box limits the typed number and the slider takes the limited value: 250 sets both to
// 100. The edit keeps what was typed, so that the user's typing is not disturbed.
void TFormTextureProperty::EditFillAlphaKeyUp() {
  int v = 0;
  if (!ParseInteger(EditFillAlpha->text(), v)) return;
  Quietly([&] { UpDownFillAlpha->setValue(v); });
  densitySlider.SetValue(0, UpDownFillAlpha->value());
  PaintDialog();
  RefreshPastePreview(false);
}

// The spin box leads here: its value goes to the slider and, as text, to the edit.
void TFormTextureProperty::UpDownDegClick() {
  angleSlider.SetValue(0, UpDownDeg->value());
  Quietly([&] { EditDeg->setText(QString::number(UpDownDeg->value())); });
  PaintDialog();
  CWaitCursorScope wait;
  RefreshPastePreview(false);
}

void TFormTextureProperty::EditDegKeyUp() {
  int v = 0;
  // A lone "-" at the start of a negative angle does not parse, and the old angle stays until a
  // digit follows. A typed -200 ends as -180.
  if (!ParseInteger(EditDeg->text(), v)) return;
  Quietly([&] { UpDownDeg->setValue(v); });
  angleSlider.SetValue(0, UpDownDeg->value());
  PaintDialog();
  RefreshPastePreview(false);
}

void TFormTextureProperty::CheckBox45Click() {
  // Changes only the step of the arrows; the present angle is not rounded to a multiple of 45.
  UpDownDeg->setSingleStep(CheckBox45->isChecked() ? 45 : 1);
}

void TFormTextureProperty::ButtonResetClick() {
  densitySlider.SetValue(0, 100);
  hueSlider.SetValue(0, 0);
  angleSlider.SetValue(0, 0);
  offsetX = offsetY = 0;
  // Five controls change in one go within Quietly(), so that their signals do not each start a
  // handler; the single refresh below covers them all.
  Quietly([&] {
    UpDownFillAlpha->setValue(100);
    EditFillAlpha->setText("100");
    ComboBoxZoom->setEditText("100");
    UpDownDeg->setValue(0);
    EditDeg->setText("0");
  });
  PaintDialog();
  RefreshPastePreview(false);
  UpdateLabels();
}

}  // namespace gesk

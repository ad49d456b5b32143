/*
 * Lets the user change one object's name, colour and position, with the colour controls drawn into
 * a single client image. ShowObject has to run before the dialog opens, since it stores the object
 * and fills the edits and the picker. Mouse events on the client go through eventFilter to the
 * picker, PickColor then takes the picker's colour, and PaintColor redraws the swatch, the three
 * labels and the picker's pictures. The enabled state of LabelColor doubles as the flag that tells
 * whether the object has a colour at all.
 */
#include "ui/dialogs/Object3DPropertyWin.h"

#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <string>

#include "base/TextConvert.h"
#include "base/TextHelpers.h"
#include "document/Object3D.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

TFormObject3DProperty* FormObject3DProperty = nullptr;

namespace {

constexpr uint32_t kFace = 0xFFF0F0F0;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kCheckerLight = 0xFFE0E0E0;

void CopyInto(CImage32& target, const CImage32& source, const NRECT& place) {
  target.CopyRect(place.x, place.y, source, 0, 0, place.width, place.height);
}

QString Utf8(const char* text) { return QString::fromUtf8(text); }

}  // namespace

// Cells are counted from the corner of rect, so the pattern moves with it. Clipping to the image
// comes first, and as x and y then never lie before rect's corner, the divisions work on
// non-negative offsets. With cell 6, offset (7, 2) gives 1 + 0, which is odd and takes b; offset
// (7, 8) gives 1 + 1 and takes a. The cell size must not be 0.
void FillCheckerCells(CImage32& image, const NRECT& rect, uint32_t a, uint32_t b, int cell) {
  const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int x1 = std::min(rect.x + rect.width, image.Width());
  const int y1 = std::min(rect.y + rect.height, image.Height());
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = image.Pixels() + size_t(y) * size_t(image.Width());
    for (int x = x0; x < x1; ++x)
      row[x] = (((x - rect.x) / cell + (y - rect.y) / cell) & 1) ? b : a;
  }
}

TFormObject3DProperty::TFormObject3DProperty()
    : TDialogForm("TFormObject3DProperty", "オブジェクトのプロパティ") {
  layout()->setContentsMargins(0, 0, 0, 0);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // The dialog's drawing behind its controls: one image of the client area,
  // whose mouse events the dialog takes.
  auto* client = new TPaintBox(this, "Client", kClientWidth, kClientHeight);
  // The box is handed the address of client_ once; later drawing goes into that image and is shown
  // by Client->update().
  client->SetImage(&client_);
  Client = client;
  layout()->addWidget(Client);
  LabelName = Place(new QLabel(Utf8("名前"), Client), "LabelName", 12, 14, 48, 16);
  EditName = Place(new QLineEdit(Client), "EditName", 64, 12, 168, 22);
  EditName->setFocusPolicy(Qt::ClickFocus);  // no tab stop
  LabelPos = Place(new QLabel(Utf8("位置/XYZ"), Client), "LabelPos", 12, 44, 52, 16);
  EditBoxX = Place(new QLineEdit(Client), "EditBoxX", 64, 42, 50, 22);
  EditBoxY = Place(new QLineEdit(Client), "EditBoxY", 118, 42, 50, 22);
  EditBoxZ = Place(new QLineEdit(Client), "EditBoxZ", 172, 42, 50, 22);
  LabelCmBox = Place(new QLabel("cm", Client), "LabelCmBox", 226, 44, 18, 16);
  LabelColor = Place(new QLabel(Utf8("カラー"), Client), "LabelColor", 12, 76, 48, 16);
  LabelR = Place(new QLabel("R : 255", Client), "LabelR", 12, 136, 50, 16);
  LabelG = Place(new QLabel("G : 255", Client), "LabelG", 12, 154, 50, 16);
  LabelB = Place(new QLabel("B : 255", Client), "LabelB", 12, 172, 50, 16);
  BitBtnOk = Place(new QPushButton("OK", Client), "BitBtnOk", 64, 212, 80, 24);
  BitBtnCancel =
      Place(new QPushButton(Utf8("キャンセル"), Client), "BitBtnCancel", 152, 212, 80, 24);
  BitBtnOk->setDefault(true);
  connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // textChanged comes for typing, pasting and setText alike, so OK follows the name however it
  // changes. It does not come when setText repeats the same text, which is why ShowObject calls
  // EditNameKeyUp itself.
  connect(EditName, &QLineEdit::textChanged, this, [this] { EditNameKeyUp(); });
  Client->installEventFilter(this);

  // The picker gets its two areas in client coordinates, so the mouse positions can be passed to
  // it unconverted.
  picker_.Init(128, 20, PaintBoxGrad, NRECT(PaintBoxHue.x, PaintBoxHue.y, 20, 128));
  client_.Fill(kFace);
  PaintColor();
}

void TFormObject3DProperty::FormActivate() {
  EditName->setFocus();
  EditName->selectAll();
}

void TFormObject3DProperty::EditNameKeyUp() { BitBtnOk->setEnabled(!EditName->text().isEmpty()); }

// A null object only clears the pointer and leaves the controls as they were. The state of
// LabelColor has to be set before PaintColor, which reads it to choose between colour and
// checkerboard.
void TFormObject3DProperty::ShowObject(CObject3D* object) {
  object_ = object;
  if (object == nullptr) return;
  EditName->setText(QString::fromStdString(SjisToUtf8(object->GetName())));
  LabelColor->setEnabled(object->GetType() != CObject3D::kCamera);
  color_ = object->GetColor();
  picker_.SetColor(color_);
  EditBoxX->setText(QString::fromStdString(RealToFixedString(object->position.x, 1)));
  EditBoxY->setText(QString::fromStdString(RealToFixedString(object->position.y, 1)));
  EditBoxZ->setText(QString::fromStdString(RealToFixedString(object->position.z, 1)));
  // The editor looks at the enabled state of EditBoxX after OK to decide whether it may take a
  // position from these edits.
  const bool movable = object->IsPickable();
  for (QLineEdit* edit : {EditBoxX, EditBoxY, EditBoxZ}) edit->setEnabled(movable);
  EditNameKeyUp();
  PaintColor();
}

// The object gets the colour with full alpha, so 0x00123456 is stored in it as 0xFF123456, while
// color_ keeps the picker's value. Without a colour nothing is picked or drawn here.
void TFormObject3DProperty::PickColor() {
  if (!LabelColor->isEnabled()) return;
  color_ = picker_.GetColor();
  // The object the dialog shows, which the editor restores on Cancel.
  if (object_) object_->SetColor(color_ | 0xFF000000u);
  PaintColor();
}

void TFormObject3DProperty::PaintColor() {
  const bool colour = LabelColor->isEnabled();
  if (colour) {
    swatch_.Fill(color_ | 0xFF000000u);
    const int w = swatch_.Width(), h = swatch_.Height();
    // Two nested one-pixel frames make a border two pixels wide: on the 32 x 32 swatch the second
    // starts at (1, 1) and measures 30 x 30.
    swatch_.DrawRectFrame(0, 0, w, h, kRed, 255);
    swatch_.DrawRectFrame(1, 1, w - 2, h - 2, kRed, 255);
  } else {
    FillCheckerCells(swatch_, NRECT(0, 0, swatch_.Width(), swatch_.Height()), 0xFFFFFFFF,
                     kCheckerLight, 6);
  }
  CopyInto(client_, swatch_, PaintBox);
  const auto label = [colour](QLabel* l, const char* head, int value) {
    l->setText(QString::fromUtf8(head) +
               (colour ? QString::number(value) : QString::fromUtf8("---")));
    l->setEnabled(colour);
  };
  // The channels are cut out of the ARGB value: 0xFF804020 shows 128, 64 and 32. Without a colour
  // the labels read "---" instead.
  label(LabelR, "R : ", int((color_ >> 16) & 0xFF));
  label(LabelG, "G : ", int((color_ >> 8) & 0xFF));
  label(LabelB, "B : ", int(color_ & 0xFF));
  if (colour) {
    picker_.Refresh(false);
    CopyInto(client_, picker_.GetSquareDisplay(), PaintBoxGrad);
    CopyInto(client_, picker_.GetStripDisplay(),
             NRECT(PaintBoxHue.x, PaintBoxHue.y, 20, PaintBoxHue.height));
  } else {
    FillCheckerCells(client_, PaintBoxGrad, 0xFFFFFFFF, kCheckerLight, 6);
    FillCheckerCells(client_, PaintBoxHue, 0xFFFFFFFF, kCheckerLight, 6);
  }
  Client->update();
}

void TFormObject3DProperty::FormMouseDown(int x, int y) {
  picker_.MouseDown(x, y);
  PickColor();
  PaintColor();
}

// Plain hovering reaches the picker too, but the colour is taken only during a drag.
void TFormObject3DProperty::FormMouseMove(int x, int y) {
  picker_.MouseMove(x, y);
  if (picker_.IsDragging()) PickColor();
  PaintColor();
}

// The position of the release is not used; the last press or move has already set the colour. The
// callback comes last, when the object holds its new colour.
void TFormObject3DProperty::FormMouseUp(int, int) {
  picker_.MouseUp();
  PickColor();
  PaintColor();
  if (onPicked) onPicked();
}

// Takes press, move and release on the client box and returns true, so the box does not handle
// them itself. Other events and other widgets go on to the base class.
bool TFormObject3DProperty::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Client) return TDialogForm::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return TDialogForm::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const int x = int(mouse->position().x()), y = int(mouse->position().y());
  if (type == QEvent::MouseButtonPress)
    FormMouseDown(x, y);
  else if (type == QEvent::MouseMove)
    FormMouseMove(x, y);
  else
    FormMouseUp(x, y);
  return true;
}

}  // namespace gesk

/*
 * Turns a typed number or a drag into one angle in radians and shows the layer's thumbnail turned
 * by it. The caller draws the thumbnail into preview, and DrawPreview composes it into view, the
 * image the paint box displays. Typing and the direction box go through ReadAngle, while a drag
 * changes angle directly and writes the number back. Both ways end in DrawPreview.
 */
#include "ui/dialogs/RotWin.h"

#include <QMouseEvent>

#include <cmath>
#include <numbers>

#include "base/NumberParse.h"
#include "image/AffineBlit.h"

namespace gesk {

TFormRot* FormRot = nullptr;

TFormRot::TFormRot() : TDialogForm("TFormRot", "指定角回転") {
  QLabel* rot = AddLabel("LabelRot", "角度");
  EditDeg = AddNumberEdit("EditDeg", "0");
  QLabel* deg = AddLabel("LabelDeg", "度");
  CheckBoxClock = AddCheckBox("CheckBoxClock", "時計周り", true);
  CheckBoxAA = AddCheckBox("CheckBoxAA", "高品質処理", true);
  ArrangeRows({{rot, EditDeg, deg, CheckBoxClock, CheckBoxAA}});
  PaintBox = new TPaintBox(this, "PaintBox", 300, 300);
  PaintBox->setCursor(Qt::PointingHandCursor);
  PaintBox->SetImage(&view);
  layout()->addWidget(PaintBox);
  AddButtons();
  preview.Fill(0);
  PaintBox->onMove = [this](QMouseEvent* e) {
    PaintBoxMouseMove(e->position().x(), e->position().y(), (e->buttons() & Qt::LeftButton) != 0);
  };
  // A press only stores the starting point, so that the first move of a drag measures its turn
  // from there.
  PaintBox->onDown = [this](QMouseEvent* e) {
    lastX = e->position().x();
    lastY = e->position().y();
  };
  QObject::connect(EditDeg, &QLineEdit::textEdited, this, [this] {
    ReadAngle();
    DrawPreview();
  });
  QObject::connect(CheckBoxClock, &QCheckBox::clicked, this, [this] {
    ReadAngle();
    DrawPreview();
  });
  QObject::connect(CheckBoxAA, &QCheckBox::clicked, this, [this] { DrawPreview(); });
}

void TFormRot::ReadAngle() {
  // A cleared edit is no number either: the angle stays.
  const std::string text = EditDeg->text().trimmed().toStdString();
  double degrees = 0;
  // Infinity and NaN are refused too, since either would spoil the angle for the preview and for
  // later drags that add to it.
  if (text.empty() || !TryParseDouble(text, degrees) || !std::isfinite(degrees)) return;
  // 90 degrees become pi / 2, and with the clockwise box checked -pi / 2.
  angle = degrees / 360.0 * 2.0 * std::numbers::pi;
  if (CheckBoxClock->isChecked()) angle = -angle;
}

void TFormRot::DrawPreview() {
  view.FillChecker(0xFFF0F0F0, 0xFFE0E0E0, 16);
  // At angle 0 the pixels are only copied, so smoothing is left out and the thumbnail stays sharp.
  const bool smooth = CheckBoxAA->isChecked() && angle != 0.0;
  AffineBlitFull32(view, preview, angle, 1.0, smooth, nullptr, preview.Width() / 2.0,
                   preview.Height() / 2.0);
  PaintBox->update();
}

void TFormRot::PaintBoxMouseMove(double x, double y, bool leftHeld) {
  if (leftHeld) {
    const double cx = PaintBox->width() / 2.0, cy = PaintBox->height() / 2.0;
    const double before = std::atan2(lastY - cy, lastX - cx);
    const double now = std::atan2(y - cy, x - cx);
    // Screen y grows downwards, so a clockwise turn raises atan2 and has to lower the angle. In
    // the 300 pixel box a drag from (250, 150) to (150, 250) goes from 0 to pi / 2 and takes pi /
    // 2 off.
    angle -= now - before;
    // setText does not fire textEdited, so ReadAngle does not run and the angle keeps its full
    // precision behind the one decimal shown.
    EditDeg->setText(QString::number(-angle / std::numbers::pi * 180.0, 'f', 1));
    DrawPreview();
  }
  // The position is stored on every move, held or not, so each step of a drag adds only the turn
  // since the last event.
  lastX = x;
  lastY = y;
}

void TFormRot::FormActivate() {
  EditDeg->setFocus();
  EditDeg->selectAll();
  DrawPreview();
}

}  // namespace gesk

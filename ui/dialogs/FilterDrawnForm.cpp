/*
 * Gives a fixed-size dialog a 32-bit picture as large as its client area, into which the derived
 * form draws around its child controls. The picture gets its ground colour in the constructor, and
 * paintEvent copies it to the screen after Present has asked for an update. Mouse events become
 * plain coordinates and button numbers for the virtual FormMouse handlers.
 */
#include "ui/dialogs/FilterDrawnForm.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace gesk {

namespace {

// The dialog face behind the drawn parts.
constexpr uint32_t kFace = 0xFFF0F0F0u;

// Whatever is neither left nor right comes out as 2, extra side buttons included.
int ButtonOf(Qt::MouseButton button) {
  return button == Qt::LeftButton ? 0 : button == Qt::RightButton ? 1 : 2;
}

}  // namespace

TFormFilterDrawn::TFormFilterDrawn(const char* objectName, const char* caption, int width,
                                   int height)
    : TFormFilter(objectName, caption) {
  setFixedSize(width, height);
  picture_.Resize(width, height);
  picture_.Fill(kFace);
  // Without tracking, Qt sends moves just while a button is held; with it, FormMouseMove also runs
  // on hovering.
  setMouseTracking(true);
}

QLabel* TFormFilterDrawn::AddLabelAt(const char* name, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromUtf8(text), this);
  label->setObjectName(name);
  label->move(x, y);
  label->adjustSize();
  return label;
}

void TFormFilterDrawn::AddButtonsAt(int okX, int okY, int cancelX, int cancelY) {
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnOk->setDefault(true);
  BitBtnOk->setGeometry(okX, okY, 75, 25);
  BitBtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  BitBtnCancel->setGeometry(cancelX, cancelY, 75, 25);
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QStatusBar* TFormFilterDrawn::AddStatusBar() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName("StatusBar");
  bar->setSizeGripEnabled(false);
  bar->setGeometry(0, height() - 20, width(), 20);
  return bar;
}

void TFormFilterDrawn::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The QImage wraps the picture's own pixels without copying them, so it must not outlive
  // picture_. The stride of four bytes per pixel relies on rows that follow each other without
  // padding.
  const QImage view(reinterpret_cast<const uchar*>(picture_.RowAddress(0)), picture_.Width(),
                    picture_.Height(), picture_.Width() * 4, QImage::Format_RGB32);
  painter.drawImage(0, 0, view);
}

void TFormFilterDrawn::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseDown(p.x(), p.y(), ButtonOf(event->button()));
}

void TFormFilterDrawn::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // Asks for the held buttons, since button() is NoButton in a move event.
  FormMouseMove(p.x(), p.y(), (event->buttons() & Qt::LeftButton) != 0);
}

void TFormFilterDrawn::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  FormMouseUp(p.x(), p.y(), ButtonOf(event->button()));
}

void MakeSliderKnobImage(CImage32& image) {
  // B the ground left out, k the outline, w the face.
  static const char* const kRows[19] = {
      "BBBBkBBBB", "BBBkwkBBB", "BBkwwwkBB", "BkwwwwwkB", "kwwwwwwwk", "kwwwwwwwk", "kwwwwwwwk",
      "kwwwwwwwk", "kwwwwwwwk", "kwwwwwwwk", "kwwwwwwwk", "kwwwwwwwk", "kwwwwwwwk", "kwwwwwwwk",
      "kwwwwwwwk", "kwwwwwwwk", "kwwwwwwwk", "kwwwwwwwk", "kkkkkkkkk"};
  image.Resize(9, 19);
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 9; ++x) {
      const char c = kRows[y][x];
      // Row 1, "BBBkwkBBB", becomes black at x 3 and 5, light grey at x 4 and the blue key colour
      // elsewhere.
      image.SetPixel(x, y, c == 'B' ? 0xFF0000FFu : c == 'k' ? 0xFF000000u : 0xFFE0E0E0u);
    }
}

}  // namespace gesk

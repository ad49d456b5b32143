/*
 * Runs the motion blur form, where strength and angle feed the small piece box, the canvas preview
 * and the layer itself. Slider changes redraw the box with the blur at once, while turning the
 * dial redraws it plain until the button is released. Both stamp lastChange_. The timer later
 * compares the current values with the last previewed ones and runs the canvas preview when they
 * differ. FormShow puts the angle, the strength and their previewed copies back to the defaults.
 */
#include "ui/dialogs/FilterMotionWin.h"

#include <QGridLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>

#include "base/SysHelpers.h"
#include "filters/MotionBlur.h"
#include "input/WaitCursor.h"
#include "ops/FilterSource.h"

namespace gesk {

TFormFilterMotion* FormFilterMotion = nullptr;

namespace {

constexpr int kDialSide = 64;

}  // namespace

TFormFilterMotion::TFormFilterMotion() : TFormFilterPiece("FormFilterMotion", "移動ぼかし") {
  auto* grid = new QGridLayout;
  LabelDir = new QLabel(QString::fromUtf8("方向"), this);
  PaintBoxDir = new CFilterPaintBox(this, "PaintBoxDir", kDialSide, kDialSide);
  LabelStrength = new QLabel(QString::fromUtf8("強さ"), this);
  TrackBarStrength = new QSlider(Qt::Horizontal, this);
  TrackBarStrength->setObjectName("TrackBarStrength");
  TrackBarStrength->setRange(1, 128);
  TrackBarStrength->setTickInterval(16);
  TrackBarStrength->setTickPosition(QSlider::TicksBelow);
  // Set before the signal is connected, so building the form draws nothing.
  TrackBarStrength->setValue(4);
  LabelStrengthValue = new QLabel("4", this);
  LabelStrengthValue->setObjectName("LabelStrengthValue");
  LabelStrengthValue->setMinimumWidth(30);
  grid->addWidget(PaintBox, 0, 0, 3, 1);
  grid->addWidget(LabelDir, 0, 1);
  grid->addWidget(PaintBoxDir, 1, 1, Qt::AlignTop);
  grid->addWidget(LabelStrength, 3, 0, 1, 2);
  grid->addWidget(TrackBarStrength, 4, 0);
  grid->addWidget(LabelStrengthValue, 4, 1);
  static_cast<QVBoxLayout*>(layout())->addLayout(grid);
  AddPreviewBox()->setChecked(false);
  AddButtons();
  Timer = new QTimer(this);
  Timer->setObjectName("Timer");
  Timer->setInterval(100);
  // Runs from construction on and is not stopped by this class; TimerTimer returns early while the
  // form is hidden.
  Timer->start();
  QObject::connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  QObject::connect(TrackBarStrength, &QSlider::valueChanged, this,
                   [this] { TrackBarStrengthChange(); });
  // A press goes through the move handler, so a click without a drag already turns the dial.
  PaintBoxDir->onMouseDown = [this](int x, int y, bool left) { PaintBoxDirMouseDown(x, y, left); };
  PaintBoxDir->onMouseMove = [this](int x, int y, bool left) { PaintBoxDirMouseMove(x, y, left); };
  PaintBoxDir->onMouseUp = [this](int, int, bool) { PaintBoxDirMouseUp(); };
}

void TFormFilterMotion::CentreCrop() { CentrePiece(); }

void TFormFilterMotion::FormShow() {
  angle_ = 0;
  previewedAngle_ = 0;
  {
    // The block keeps this reset from drawing and from counting as a user's change; with the
    // previewed values set to match, the timer finds nothing new.
    const QSignalBlocker quiet(TrackBarStrength);
    TrackBarStrength->setValue(4);
  }
  previewedStrength_ = 4;
  LabelStrengthValue->setText("4");
  FormPaint();
  if (CheckBoxPreview->isChecked()) UpdatePreview();
}

void TFormFilterMotion::DrawDialogPreview(bool blur) {
  const double strength = GetStrength(), angle = angle_;
  TPieceFilter filter;
  filter.run32 = [=](const TFilterArea& area, CImageTile32& piece) {
    // The blur reads the piece while it writes, so it needs a second buffer of the same size; the
    // swap then hands the result back in piece.
    CImageTile32 blurred;
    blurred.Resize(piece.Width(), piece.Height());
    MotionBlurFrom32(&area, piece, blurred, strength, angle);
    piece.Swap(blurred);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& piece) {
    CImageTile8 blurred;
    blurred.Resize(piece.Width(), piece.Height());
    MotionBlurFrom8(&area, piece, blurred, strength, angle);
    piece.Swap(blurred);
  };
  DrawPiece(filter, blur);
  DrawDirectionDial(PaintBoxDir->View(), angle_);
  PaintBoxDir->Present();
}

void TFormFilterMotion::TrackBarStrengthChange() {
  lastChange_ = GetTickMs();
  DrawDialogPreview(true);
}

void TFormFilterMotion::PaintBoxDirMouseMove(int x, int y, bool leftHeld) {
  if (!leftHeld) return;
  lastChange_ = GetTickMs();
  angle_ = DialAngleAt(PaintBoxDir->View(), x, y);
  DrawDialogPreview(false);
}

void TFormFilterMotion::TimerTimer() {
  if (!isVisible()) return;
  // The slider handler leaves the label alone, so the number catches up here, at the next 100 ms
  // tick.
  LabelStrengthValue->setText(QString::number(GetStrength()));
  if (!CheckBoxPreview->isChecked() || GetTickMs() - lastChange_ < 501) return;
  // Comparing doubles exactly works because previewedAngle_ is a plain copy of angle_.
  if (angle_ == previewedAngle_ && GetStrength() == previewedStrength_) return;
  previewedAngle_ = angle_;
  previewedStrength_ = GetStrength();
  UpdatePreview();
}

void TFormFilterMotion::UpdatePreview() {
  ++previewCount_;
  const double strength = GetStrength(), angle = angle_;
  TPreviewFilter filter;
  filter.selectionRect = true;
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles, double scale) {
    // Strength shrinks with the preview: 20 at a scale of 0.5 becomes 10. The angle is the same at
    // any scale.
    MotionBlurTiles32(&area, tiles, strength * scale, angle);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& tiles, double scale) {
    MotionBlurTiles8(&area, tiles, strength * scale, angle);
  };
  CWaitCursorScope wait;
  RunPreview(filter);
}

void TFormFilterMotion::Apply() {
  const double strength = GetStrength(), angle = angle_;
  TLayerFilter filter;
  filter.label = "Filter (MotionBlur)";
  // Called before the callbacks are made, as they capture this pointer by value and keep the copy
  // alive through it.
  const std::shared_ptr<TLayerCopy> source = CopyLayerInPrepare(filter);
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles) {
    MotionBlurFrom32(&area, source->tiles32, tiles, strength, angle);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& tiles) {
    MotionBlurFrom8(&area, source->tiles8, tiles, strength, angle);
  };
  RunApply(filter);
}

}  // namespace gesk

/*
 * Turns a slider position into a blur radius and holds the preview back until the slider rests. A
 * slider change just stamps the time, while a 100 ms timer, running from FormShow to FormClose,
 * refreshes the radius text and decides when to preview. Apply reads the slider again, so OK uses
 * its present position even if that was not previewed yet.
 */
#include "ui/dialogs/FilterGaussWin.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/SysHelpers.h"
#include "filters/GaussBlur.h"
#include "input/WaitCursor.h"

namespace gesk {

TFormFilterGauss* FormFilterGauss = nullptr;

TFormFilterGauss::TFormFilterGauss() : TFormFilter("FormFilterGauss", "ガウスぼかし") {
  auto* row = new QHBoxLayout;
  LabelStrength = new QLabel(QString::fromUtf8("強度"), this);
  LabelStrength->setObjectName("LabelStrength");
  TrackBarValue = new QSlider(Qt::Horizontal, this);
  TrackBarValue->setObjectName("TrackBarValue");
  TrackBarValue->setRange(0, 100);
  TrackBarValue->setTickInterval(10);
  TrackBarValue->setTickPosition(QSlider::TicksBelow);
  TrackBarValue->setValue(2);
  LabelPixel = new QLabel("0.60", this);
  LabelPixel->setObjectName("LabelPixel");
  LabelPixel->setMinimumWidth(40);
  row->addWidget(LabelStrength);
  row->addWidget(TrackBarValue, 1);
  row->addWidget(LabelPixel);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  AddPreviewBox();
  AddButtons();
  layout()->setContentsMargins(8, 6, 8, 6);
  layout()->setSpacing(2);
  setFixedSize(290, 104);
  TimerUpdate = new QTimer(this);
  TimerUpdate->setObjectName("TimerUpdate");
  TimerUpdate->setInterval(100);
  QObject::connect(TimerUpdate, &QTimer::timeout, this, [this] { TimerUpdateTimer(); });
  QObject::connect(TrackBarValue, &QSlider::valueChanged, this, [this] { TrackBarValueChange(); });
}

// Adding 1 keeps the radius above zero at position 0. The opening position 2 gives 3 x 0.2 = 0.60,
// the text the label is created with.
double TFormFilterGauss::GetRadius() const { return (TrackBarValue->value() + 1) * 0.2; }

void TFormFilterGauss::FormShow() {
  {
    // Keeps the reset from reaching TrackBarValueChange, where it would be stamped as a change by
    // the user.
    const QSignalBlocker quiet(TrackBarValue);
    TrackBarValue->setValue(2);
  }
  LabelPixel->setText(QString::number(GetRadius(), 'f', 2));
  // Matches the preview run a few lines below, so the timer does not repeat it for the same
  // position.
  lastPreviewed_ = 2;
  TimerUpdate->start();
  UpdatePreview();
}

void TFormFilterGauss::TrackBarValueChange() { lastChange_ = GetTickMs(); }

void TFormFilterGauss::TimerUpdateTimer() {
  LabelPixel->setText(QString::number(GetRadius(), 'f', 2));
  // A tick does no more than refresh the text while the box is off, the last change is 500 ms old
  // or less, or the position has already been previewed. Since a skipped position is not recorded,
  // ticking the box again lets the next tick preview it.
  if (!CheckBoxPreview->isChecked() || GetTickMs() - lastChange_ <= 500 ||
      TrackBarValue->value() == lastPreviewed_)
    return;
  CWaitCursorScope wait;
  lastPreviewed_ = TrackBarValue->value();
  UpdatePreview();
}

void TFormFilterGauss::UpdatePreview() {
  ++previewCount_;
  const double radius = GetRadius();
  TPreviewFilter filter;
  filter.selectionRect = true;
  // The radius follows the scale passed in with the preview tiles: 2.0 at a scale of 0.5 blurs by
  // 1.0. Apply uses it unscaled.
  filter.run32 = [radius](const TFilterArea& area, CImageTile32& tiles, double scale) {
    GaussBlurTiles32(&area, tiles, radius * scale);
  };
  filter.run8 = [radius](const TFilterArea& area, CImageTile8& tiles, double scale) {
    GaussBlurTiles8(&area, tiles, radius * scale);
  };
  RunPreview(filter);
}

void TFormFilterGauss::Apply() {
  const double radius = GetRadius();
  TLayerFilter filter;
  filter.label = "Filter (Gauss)";
  filter.run32 = [radius](const TFilterArea& area, CImageTile32& tiles) {
    GaussBlurTiles32(&area, tiles, radius);
  };
  filter.run8 = [radius](const TFilterArea& area, CImageTile8& tiles) {
    GaussBlurTiles8(&area, tiles, radius);
  };
  RunApply(filter);
}

}  // namespace gesk

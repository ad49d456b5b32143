/*
 * Feeds three track bars to FilterHSV32 as hue, saturation and value, and previews a change at
 * once. An opening first resets the bars with their handler muted, then FormShow writes the labels
 * and runs a single preview. Only run32 is filled in, for the preview and the apply alike.
 */
#include "ui/dialogs/FilterHSVWin.h"

#include "filters/ColorFilters.h"

namespace gesk {

TFormFilterHSV* FormFilterHSV = nullptr;

namespace {

QSlider* AddBar(QWidget* form, const char* name, int minimum, int maximum, int position, int y) {
  auto* bar = new QSlider(Qt::Horizontal, form);
  bar->setObjectName(name);
  bar->setRange(minimum, maximum);
  bar->setTickInterval(10);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setValue(position);
  bar->setGeometry(56, y, 190, 30);
  return bar;
}

}  // namespace

TFormFilterHSV::TFormFilterHSV() : TFormFilterDrawn("FormFilterHSV", "色相・彩度・明度", 306, 162) {
  AddLabelAt("LabelH", "色相", 8, 14);
  AddLabelAt("LabelS", "彩度", 8, 54);
  AddLabelAt("LabelV", "明度", 8, 94);
  TrackBarH = AddBar(this, "TrackBarH", 0, 360, 0, 8);
  // The lower end of 1 keeps the saturation and value factors between 0.01 and 2.00, so neither
  // reaches zero.
  TrackBarS = AddBar(this, "TrackBarS", 1, 200, 100, 48);
  TrackBarV = AddBar(this, "TrackBarV", 1, 200, 100, 88);
  Label1 = AddLabelAt("Label1", "0", 254, 14);
  Label2 = AddLabelAt("Label2", "100 %", 254, 54);
  Label3 = AddLabelAt("Label3", "100 %", 254, 94);
  for (QLabel* label : {Label1, Label2, Label3}) label->setMinimumWidth(48);
  AddButtonsAt(140, 130, 222, 130);
  // Connected last, because TrackBarChange reads the three bars and writes the three labels, which
  // must exist by then.
  for (QSlider* bar : {TrackBarH, TrackBarS, TrackBarV})
    QObject::connect(bar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
}

void TFormFilterHSV::ResetControls() {
  // Without the mute, a setValue that moves a bar would run a preview on half-reset values, up to
  // three times before FormShow runs its own.
  quiet_ = true;
  TrackBarH->setValue(0);
  TrackBarS->setValue(100);
  TrackBarV->setValue(100);
  quiet_ = false;
}

void TFormFilterHSV::FormShow() {
  UpdateLabels();
  UpdatePreview();
}

void TFormFilterHSV::TrackBarChange() {
  if (quiet_) return;
  UpdateLabels();
  UpdatePreview();
}

void TFormFilterHSV::UpdateLabels() {
  Label1->setText(QString::number(TrackBarH->value()));
  Label2->setText(QString::number(TrackBarS->value()) + " %");
  Label3->setText(QString::number(TrackBarV->value()) + " %");
}

void TFormFilterHSV::UpdatePreview() {
  ++previewCount_;
  // The hue is passed on as the position itself, 0 to 360, while the percentages become factors,
  // 150 giving 1.5. The lambda copies the numbers, so it does not depend on the bars afterwards.
  const double h = TrackBarH->value(), s = TrackBarS->value() * 0.01, v = TrackBarV->value() * 0.01;
  TPreviewFilter filter;
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles, double) {
    FilterHSV32(&area, tiles, h, s, v);
  };
  RunPreview(filter);
}

void TFormFilterHSV::Apply() {
  const double h = TrackBarH->value(), s = TrackBarS->value() * 0.01, v = TrackBarV->value() * 0.01;
  TLayerFilter filter;
  filter.label = "Filter (HSV)";
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles) {
    FilterHSV32(&area, tiles, h, s, v);
  };
  RunApply(filter);
}

}  // namespace gesk

/*
 * Scales red, green and blue by the percentages of three track bars. A change of a bar goes
 * through TrackBarChange to the labels and the preview, while quiet_ silences that path when code
 * moves the bars itself. The preview and the final run both read the bars directly, so no separate
 * copy of the values is kept.
 */
#include "ui/dialogs/FilterChannelWin.h"

#include <string>

#include "filters/TableFilters.h"

namespace gesk {

TFormFilterChannel* FormFilterChannel = nullptr;

TFormFilterChannel::TFormFilterChannel()
    : TFormFilterDrawn("FormFilterChannel", "チャンネル", 453, 154) {
  setWindowFlags(windowFlags() & ~Qt::WindowSystemMenuHint);
  const char* names[3][4] = {{"R", "TrackBarR", "LabelR", "ButtonR"},
                             {"G", "TrackBarG", "LabelG", "ButtonG"},
                             {"B", "TrackBarB", "LabelB", "ButtonB"}};
  QSlider* bars[3];
  QLabel* labels[3];
  QPushButton* buttons[3];
  for (int i = 0; i < 3; ++i) {
    const int y = 8 + 38 * i;
    AddLabelAt((std::string("LabelName") + names[i][0]).c_str(), names[i][0], 10, y + 6);
    bars[i] = new QSlider(Qt::Horizontal, this);
    bars[i]->setObjectName(names[i][1]);
    bars[i]->setRange(0, 300);
    bars[i]->setTickInterval(10);
    bars[i]->setTickPosition(QSlider::TicksBelow);
    bars[i]->setValue(100);
    bars[i]->setGeometry(30, y, 300, 30);
    labels[i] = AddLabelAt(names[i][2], "100 %", 338, y + 6);
    labels[i]->setMinimumWidth(44);
    buttons[i] = new QPushButton("Reset", this);
    buttons[i]->setObjectName(names[i][3]);
    buttons[i]->setGeometry(386, y + 2, 60, 24);
    // Connected after the bar has been set to 100, so building the form starts no preview.
    QObject::connect(bars[i], &QSlider::valueChanged, this, [this] { TrackBarChange(); });
    // The lambda needs its own copy of the pointer, because the array and the loop counter are
    // gone once the constructor ends.
    QSlider* bar = bars[i];
    QObject::connect(buttons[i], &QPushButton::clicked, this, [this, bar] { ButtonClick(bar); });
  }
  TrackBarR = bars[0], TrackBarG = bars[1], TrackBarB = bars[2];
  LabelR = labels[0], LabelG = labels[1], LabelB = labels[2];
  ButtonR = buttons[0], ButtonG = buttons[1], ButtonB = buttons[2];
  AddButtonsAt(290, 122, 371, 122);
}

void TFormFilterChannel::ResetControls() {
  // Without the flag, each bar that moves would start a preview, up to three for one reset. Labels
  // and preview are left to FormShow.
  quiet_ = true;
  for (QSlider* bar : {TrackBarR, TrackBarG, TrackBarB}) bar->setValue(100);
  quiet_ = false;
}

void TFormFilterChannel::FormShow() {
  UpdateLabels();
  UpdatePreview();
}

void TFormFilterChannel::TrackBarChange() {
  if (quiet_) return;
  UpdateLabels();
  UpdatePreview();
}

void TFormFilterChannel::ButtonClick(QSlider* bar) {
  // Silences the bar's own signal so that the refresh below happens exactly once, even if the bar
  // already stood at 100 and raises no signal.
  quiet_ = true;
  bar->setValue(100);
  quiet_ = false;
  UpdateLabels();
  UpdatePreview();
}

void TFormFilterChannel::UpdateLabels() {
  LabelR->setText(QString::number(TrackBarR->value()) + " %");
  LabelG->setText(QString::number(TrackBarG->value()) + " %");
  LabelB->setText(QString::number(TrackBarB->value()) + " %");
}

void TFormFilterChannel::UpdatePreview() {
  ++previewCount_;
  const int r = TrackBarR->value(), g = TrackBarG->value(), b = TrackBarB->value();
  TPreviewFilter filter;
  // Copies the three percentages, so later bar movements do not affect this run.
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles, double) {
    FilterChannel32(&area, tiles, r, g, b);
  };
  RunPreview(filter);
}

void TFormFilterChannel::Apply() {
  const int r = TrackBarR->value(), g = TrackBarG->value(), b = TrackBarB->value();
  TLayerFilter filter;
  filter.label = "Filter (Channel)";
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles) {
    FilterChannel32(&area, tiles, r, g, b);
  };
  RunApply(filter);
}

}  // namespace gesk

/*
 * Runs the colour balance dialog on three self-drawn sliders that share one picture. Mouse events
 * go to all the sliders, which are then repainted together. GetParams turns their positions into
 * filter parameters, and both the preview and the final run use it. Moving a knob updates only the
 * drawing and the numbers; the preview waits for the mouse button to be released, the mode to
 * change or a reset.
 */
#include "ui/dialogs/FilterBalanceWin.h"

#include <QSignalBlocker>

#include <string>

namespace gesk {

TFormFilterBalance* FormFilterBalance = nullptr;

namespace {

// The places of the three sliders (PaintBox1 .. PaintBox3).
constexpr int kSliderX = 64, kSliderY[3] = {12, 40, 68}, kSliderW = 201, kSliderH = 21;

}  // namespace

TFormFilterBalance::TFormFilterBalance()
    : TFormFilterDrawn("FormFilterBalance", "カラーバランス", 376, 172) {
  const char* left[3] = {"シアン", "マゼンダ", "イエロー"};
  const char* right[3] = {"レッド", "グリーン", "ブルー"};
  const char* edits[3] = {"Edit1", "Edit2", "Edit3"};
  QLineEdit* made[3];
  CImage32 knob;
  MakeSliderKnobImage(knob);
  for (int i = 0; i < 3; ++i) {
    const int y = kSliderY[i];
    AddLabelAt((std::string("LabelLeft") + char('1' + i)).c_str(), left[i], 8, y + 3);
    AddLabelAt((std::string("LabelRight") + char('1' + i)).c_str(), right[i], 270, y + 3);
    made[i] = new QLineEdit("0", this);
    made[i]->setObjectName(edits[i]);
    made[i]->setReadOnly(true);
    made[i]->setGeometry(320, y, 48, 21);
    CMultiTrackBar& bar = sliders_[i];
    bar.SetBounds(kSliderX, y, kSliderW, kSliderH);
    bar.SetRange(-255, 255);
    bar.AddValue(0);
    bar.AddKnobImage(knob, 2);
  }
  Edit1 = made[0], Edit2 = made[1], Edit3 = made[2];
  CheckBox = new QCheckBox(QString::fromUtf8("多チャンネル操作"), this);
  CheckBox->setObjectName("CheckBox");
  CheckBox->setGeometry(8, 98, 140, 22);
  ComboBoxType = new QComboBox(this);
  ComboBoxType->setObjectName("ComboBoxType");
  ComboBoxType->addItems(
      {QString::fromUtf8("合成"), QString::fromUtf8("加算"), QString::fromUtf8("減算")});
  ComboBoxType->setGeometry(150, 98, 80, 22);
  ButtonReset = new QPushButton(QString::fromUtf8("リセット"), this);
  ButtonReset->setObjectName("ButtonReset");
  ButtonReset->setGeometry(240, 97, 75, 25);
  AddButtonsAt(212, 126, 293, 126);
  StatusBar = AddStatusBar();
  // Connected after the items are added, because filling an empty box selects its first row and
  // would already ask for a preview.
  QObject::connect(ComboBoxType, &QComboBox::currentIndexChanged, this,
                   [this] { ComboBoxTypeChange(); });
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  PaintSliders();
}

// Splits each signed slider value into a pair of opposite amounts. A first slider at -40 gives
// cyan 40 and leaves red at its default; at 0 neither of the two is written. Fractions are cut
// off, as in UpdateEdits.
TBalanceParams TFormFilterBalance::GetParams() const {
  TBalanceParams p;
  const auto split = [this](int i, int& positive, int& negative) {
    const double v = sliders_[i].GetValue(0);
    if (v > 0) positive = static_cast<int>(v);
    if (v < 0) negative = static_cast<int>(-v);
  };
  split(0, p.red, p.cyan);
  split(1, p.green, p.magenta);
  split(2, p.blue, p.yellow);
  p.mode = ComboBoxType->currentIndex();
  return p;
}

void TFormFilterBalance::ResetControls() {
  {
    // Keeps the change of mode from starting a preview of its own while the sliders still hold
    // their old values.
    const QSignalBlocker quiet(ComboBoxType);
    ComboBoxType->setCurrentIndex(0);
  }
  for (CMultiTrackBar& bar : sliders_) bar.SetValue(0, 0);
  UpdateEdits();
}

void TFormFilterBalance::ButtonResetClick() {
  // ResetControls sets values without drawing, so painting and the preview follow here, once each.
  ResetControls();
  PaintSliders();
  UpdatePreview();
}

void TFormFilterBalance::UpdateEdits() {
  QLineEdit* edits[3] = {Edit1, Edit2, Edit3};
  for (int i = 0; i < 3; ++i)
    edits[i]->setText(QString::number(static_cast<int>(sliders_[i].GetValue(0))));
}

void TFormFilterBalance::PaintSliders() {
  for (CMultiTrackBar& bar : sliders_) bar.PaintToImage(picture_);
  Present();
}

void TFormFilterBalance::FormMouseDown(int x, int y, int) {
  for (CMultiTrackBar& bar : sliders_) bar.MouseDown(x, y);
  PaintSliders();
}

void TFormFilterBalance::FormMouseMove(int x, int y, bool) {
  // Unless multi-channel operation is ticked, dragging one slider returns the other two to 0, so
  // only one colour pair is in effect at a time.
  if (!CheckBox->isChecked())
    for (int i = 0; i < 3; ++i)
      if (sliders_[i].IsDragging())
        for (int j = 0; j < 3; ++j)
          if (j != i) sliders_[j].SetValue(0, 0);
  for (CMultiTrackBar& bar : sliders_) bar.MouseMove(x, y);
  PaintSliders();
  UpdateEdits();
}

void TFormFilterBalance::FormMouseUp(int, int, int) {
  for (CMultiTrackBar& bar : sliders_) bar.MouseUp();
  PaintSliders();
  UpdatePreview();
}

void TFormFilterBalance::UpdatePreview() {
  ++previewCount_;
  const TBalanceParams p = GetParams();
  TPreviewFilter filter;
  // The parameters are captured by value, so the filter works with the settings of this call even
  // if a slider moves later.
  filter.run32 = [p](const TFilterArea& area, CImageTile32& tiles, double) {
    FilterBalance32(&area, tiles, p);
  };
  RunPreview(filter);
}

void TFormFilterBalance::Apply() {
  const TBalanceParams p = GetParams();
  TLayerFilter filter;
  filter.label = "Filter (Balance)";
  filter.run32 = [p](const TFilterArea& area, CImageTile32& tiles) {
    FilterBalance32(&area, tiles, p);
  };
  RunApply(filter);
}

}  // namespace gesk

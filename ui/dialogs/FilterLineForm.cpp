/*
 * Forms the common base of the line dialogs: their rows of sliders, the reading of those sliders
 * into a CEffectLine, and the course of one opening. RunOpening opens the view's preview, stores
 * the target, shows the form, applies the lines on OK, and then clears the target and ends the
 * preview. A slider move redraws at once, in a fast mode if full drawing has proved slow. A 100 ms
 * timer compares the values with the last snapshot and redraws in full once they have rested.
 */
#include "ui/dialogs/FilterLineForm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "filters/EffectLine.h"
#include "platform/Platform.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/ModalSeam.h"
#include "view/MangaView.h"

namespace gesk {

TFormFilterLines::TFormFilterLines(const char* objectName, const char* caption) {
  setObjectName(objectName);
  setWindowTitle(QString::fromUtf8(caption));
  // The sliders in a grid of rows (caption, slider, value) with the paint
  // box beside them, the check boxes and buttons below: the dialog stays
  // low enough for a small screen.
  auto* top = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  grid_ = new QGridLayout;
  grid_->setColumnStretch(1, 1);
  // Reserves room for a long value text, so that the sliders keep their width as the numbers
  // change. The width slider reaches 50.00 px at its end, 100 x 0.25 x 2.
  grid_->setColumnMinimumWidth(2, fontMetrics().horizontalAdvance("50.00 px / 99.99 mm"));
  side_ = new QVBoxLayout;
  body->addLayout(grid_, 1);
  body->addLayout(side_);
  top->addLayout(body);
  Timer = new QTimer(this);
  Timer->setInterval(100);
  QObject::connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  // Created here but put into the layout by AddButtons, so that it ends up below the button row.
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
}

namespace {

// The captions beside the track bars (the wave sliders' are labels of
// their own, the taper centre has a hint instead).
const char* TrackBarCaption(const QString& name) {
  static const std::pair<const char*, const char*> kCaptions[] = {
      {"TrackBarLen", "長さ"},
      {"TrackBarWidth", "線の太さ"},
      {"TrackBarDensity", "密度"},
      {"TrackBarLenRandom", "長さの揺れ"},
      {"TrackBarWidthRandom", "太さの揺れ"},
      {"TrackBarDensityRandom", "間隔の揺れ"},
      {"TrackBarAspect", "縦横比"},
      {"TrackBarOffsetRandom", "位置の揺れ"},
  };
  for (const auto& [control, caption] : kCaptions)
    if (name == control) return caption;
  // A name outside the table leaves the caption cell empty, unless the caller passed a label of
  // its own.
  return nullptr;
}

}  // namespace

QSlider* TFormFilterLines::AddTrackBar(const char* name, int minimum, int maximum, int position,
                                       QLabel* caption) {
  // Read before anything is added, because the caption would already raise the row count and the
  // bar would land one row lower.
  const int row = grid_->rowCount();
  if (caption == nullptr)
    if (const char* text = TrackBarCaption(name))
      caption = new QLabel(QString::fromUtf8(text), this);
  if (caption) grid_->addWidget(caption, row, 0);
  auto* bar = new QSlider(Qt::Horizontal, this);
  bar->setObjectName(name);
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  bar->setTickInterval(10);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setMinimumWidth(200);
  grid_->addWidget(bar, row, 1);
  // Connected after the range and position are set, so that building a row does not call the
  // handler while other controls are still to be made.
  QObject::connect(bar, &QSlider::valueChanged, this, [this] { TrackBarLenChange(); });
  return bar;
}

// Finds the slider by name: LabelLenValue without its first and last five letters is Len, which
// leads to TrackBarLen, and the label goes into column 2 of that row. The slider must therefore be
// added first. A label without a matching slider goes to the end of the dialog's outer layout.
QLabel* TFormFilterLines::AddValueLabel(const char* name) {
  auto* label = new QLabel(this);
  label->setObjectName(name);
  const QString n = QString::fromLatin1(name);
  const QSlider* bar = nullptr;
  if (n.startsWith("Label") && n.endsWith("Value"))
    bar = findChild<QSlider*>("TrackBar" + n.mid(5, n.size() - 10));
  const int index = bar ? grid_->indexOf(bar) : -1;
  if (index >= 0) {
    int row = 0, column = 0, rows = 0, columns = 0;
    grid_->getItemPosition(index, &row, &column, &rows, &columns);
    grid_->addWidget(label, row, 2);
  } else {
    layout()->addWidget(label);
  }
  return label;
}

// The flag swaps just the rows of the two random sliders; ranges and defaults stay the same. The
// value labels follow the sliders because AddValueLabel looks those up by name.
void TFormFilterLines::AddLineControls(int lengthDefault, bool spacingBeforeWidth) {
  TrackBarLen = AddTrackBar("TrackBarLen", 4, 100, lengthDefault);
  TrackBarWidth = AddTrackBar("TrackBarWidth", 4, 100, 33);
  TrackBarDensity = AddTrackBar("TrackBarDensity", 1, 100, 25);
  TrackBarLenRandom = AddTrackBar("TrackBarLenRandom", 0, 100, 20);
  if (spacingBeforeWidth) {
    TrackBarDensityRandom = AddTrackBar("TrackBarDensityRandom", 0, 100, 20);
    TrackBarWidthRandom = AddTrackBar("TrackBarWidthRandom", 0, 100, 0);
  } else {
    TrackBarWidthRandom = AddTrackBar("TrackBarWidthRandom", 0, 100, 0);
    TrackBarDensityRandom = AddTrackBar("TrackBarDensityRandom", 0, 100, 20);
  }
  LabelLenValue = AddValueLabel("LabelLenValue");
  LabelWidthValue = AddValueLabel("LabelWidthValue");
  LabelDensityValue = AddValueLabel("LabelDensityValue");
  LabelLenRandomValue = AddValueLabel("LabelLenRandomValue");
  LabelWidthRandomValue = AddValueLabel("LabelWidthRandomValue");
  LabelDensityRandomValue = AddValueLabel("LabelDensityRandomValue");
}

// A form that skips this call has no wave controls. The other methods test UpDownWaveNum alone and
// then use the wave sliders and labels too, so they have to be created together.
void TFormFilterLines::AddWaveControls() {
  const int row = grid_->rowCount();
  grid_->addWidget(new QLabel(QString::fromUtf8("波の数"), this), row, 0);
  UpDownWaveNum = new QSpinBox(this);
  UpDownWaveNum->setObjectName("UpDownWaveNum");
  UpDownWaveNum->setRange(0, 1024);
  grid_->addWidget(UpDownWaveNum, row, 1, Qt::AlignLeft);
  QObject::connect(UpDownWaveNum, &QSpinBox::valueChanged, this,
                   [this] { UpDownWaveNumChanging(); });
  const auto caption = [this](const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), this);
    label->setObjectName(name);
    return label;
  };
  // The caption is kept as a member because UpdateWaveControls disables it along with its slider.
  LabelWavePower = caption("LabelWavePower", "波の振幅");
  TrackBarWavePower = AddTrackBar("TrackBarWavePower", 0, 50, 10, LabelWavePower);
  LabelWavePowerValue = AddValueLabel("LabelWavePowerValue");
  LabelWavePhase = caption("LabelWavePhase", "波の位相");
  TrackBarWavePhase = AddTrackBar("TrackBarWavePhase", 0, 100, 0, LabelWavePhase);
  LabelWavePhaseValue = AddValueLabel("LabelWavePhaseValue");
}

void TFormFilterLines::ReadLineParams(CEffectLine& line) const {
  line.length = TrackBarLen->value() * 0.01;
  line.halfWidth = TrackBarWidth->value() * 0.25;
  line.density = TrackBarDensity->value() * 0.01;
  line.lengthRandom = TrackBarLenRandom->value() * 0.01;
  line.widthRandom = TrackBarWidthRandom->value() * 0.01;
  line.spacingRandom = TrackBarDensityRandom->value() * 0.01;
  // Without wave controls, the wave fields of the line keep what the caller put there.
  if (UpDownWaveNum) {
    line.waveCount = UpDownWaveNum->value();
    line.waveAmplitude = TrackBarWavePower->value() * 0.01;
    line.wavePhase = TrackBarWavePhase->value() * 0.01;
  }
}

void TFormFilterLines::UpdateLineLabels() {
  auto put = [](QLabel* label, const QSlider* bar) {
    label->setText(QString::number(bar->value()));
  };
  put(LabelLenValue, TrackBarLen);
  LabelWidthValue->setText(WidthText(TrackBarWidth->value()));
  put(LabelDensityValue, TrackBarDensity);
  put(LabelLenRandomValue, TrackBarLenRandom);
  put(LabelWidthRandomValue, TrackBarWidthRandom);
  put(LabelDensityRandomValue, TrackBarDensityRandom);
  // The wave count has no label to update, since the spin box shows its own number.
  if (UpDownWaveNum) {
    put(LabelWavePowerValue, TrackBarWavePower);
    put(LabelWavePhaseValue, TrackBarWavePhase);
  }
}

// Returns the raw integer positions rather than the scaled values, so two readings can be compared
// exactly. The wave values are appended last, and just on forms that have them.
std::vector<int> TFormFilterLines::LineValues() const {
  std::vector<int> v = {TrackBarLen->value(),         TrackBarWidth->value(),
                        TrackBarDensity->value(),     TrackBarLenRandom->value(),
                        TrackBarWidthRandom->value(), TrackBarDensityRandom->value()};
  if (UpDownWaveNum)
    v.insert(v.end(),
             {UpDownWaveNum->value(), TrackBarWavePower->value(), TrackBarWavePhase->value()});
  return v;
}

// A wave count of 0 disables the amplitude and phase controls. As this runs on each timer tick, a
// widget is touched just when its state differs.
void TFormFilterLines::UpdateWaveControls() {
  if (!UpDownWaveNum) return;
  const bool on = UpDownWaveNum->value() != 0;
  for (QWidget* w :
       {static_cast<QWidget*>(TrackBarWavePower), static_cast<QWidget*>(TrackBarWavePhase),
        static_cast<QWidget*>(LabelWavePower), static_cast<QWidget*>(LabelWavePowerValue),
        static_cast<QWidget*>(LabelWavePhase), static_cast<QWidget*>(LabelWavePhaseValue)})
    if (w->isEnabled() != on) w->setEnabled(on);
}

// At 600 dpi, also assumed without a document, position 33 gives 16.50 px, and 16.5 x 2.54 / 600 x
// 10 = 0.6985, shown as 0.70 mm.
QString TFormFilterLines::WidthText(int position) const {
  const int dpi = target_.document ? target_.document->GetDpi() : 600;
  const double px = position * 0.25 * 2;
  const double mm = px * 2.54 / dpi * 10;
  return QString::number(px, 'f', 2) + " px / " + QString::number(mm, 'f', 2) + " mm";
}

// Call this after the rows have been added: it puts a stretch below the last grid row and at the
// end of the side column, then closes the dialog with the buttons and the status bar.
void TFormFilterLines::AddButtons() {
  auto* row = new QHBoxLayout;
  ButtonReset = new QPushButton(QString::fromUtf8("リセット(&R)"), this);
  ButtonReset->setObjectName("ButtonReset");
  BitBtnOk = new QPushButton("OK", this);
  BitBtnOk->setObjectName("BitBtnOk");
  BitBtnCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  BitBtnCancel->setObjectName("BitBtnCancel");
  row->addWidget(ButtonReset);
  row->addStretch();
  row->addWidget(BitBtnOk);
  row->addWidget(BitBtnCancel);
  // Rows keep their height when the side column is the taller one.
  grid_->setRowStretch(grid_->rowCount(), 1);
  side_->addStretch();
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  layout()->addWidget(StatusBar);
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, &QDialog::accept);
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormFilterLines::BeginOpening(const TLineDocument& target, uint32_t seed) {
  target_ = target;
  seed_ = seed;
  previewCount_ = 0;
  const CMangaLayer* layer = target.document ? target.document->GetCurrentLayer() : nullptr;
  // A kind of -1 stands for no current layer, so EnableForLayer has to accept it.
  EnableForLayer(layer ? layer->GetType() : -1);
  Timer->start();
  TakeSnapshot();
}

int TFormFilterLines::RunOpening(const TLineDocument& target) {
  if (!target.view || !target.document) return mrCancel;
  target.view->BeginPreview();
  // The tick count is kept as the seed for the whole opening, so redraws can share one seed while
  // a later opening gets another.
  BeginOpening(target, GetTickMs());
  OnOpening();
  // Taken again because OnOpening may have set controls; the timer would otherwise count those
  // settings as changes.
  TakeSnapshot();
  FormShow();
  const int result = ExecModal(*this);
  bool applied = true;
  if (result == mrOk) {
    // The progress scope covers just the apply and has ended before a warning can appear.
    CProgressScope progress(false);
    applied = ApplyLines();
  }
  // Refused like every command that runs out of memory: the program's own
  // warning, with the size of the page.
  if (!applied)
    ShowNotEnoughMemory(int64_t(target.document->GetWidth()) * target.document->GetHeight() * 4);
  // Clears the target after the apply and the page size no longer need it. The timer stops before
  // EndPreview, so a late tick cannot draw on a view whose preview is over.
  EndOpening();
  target.view->EndPreview();
  // This is the dialog's answer, which stays mrOk when the apply was refused for lack of memory.
  return result;
}

void TFormFilterLines::EndOpening() {
  Timer->stop();
  target_ = TLineDocument();
}

void TFormFilterLines::UpdatePreview(bool fast) {
  // Slider signals can also arrive outside an opening, when target_ is empty and there is nothing
  // to draw on.
  if (!target_.view || !target_.document) return;
  UpdateLabels();
  const uint32_t t0 = GetTickMs();
  // A caller allows the fast mode, but it is used just when the last timed full preview took more
  // than 150 ms. After one of 90 ms, slider moves are drawn in full as well.
  const bool fastMode = fast && lastFullMs_ > 150;
  DrawPreview(target_, fastMode);
  // The preview tiles show only once the document window is painted again.
  if (IFilterHost* host = FilterHost()) host->RedrawFilterView();
  ++previewCount_;
  lastPreviewFast_ = fastMode;
  // A call that allows the fast mode is not timed, even if it drew in full; the timer's previews
  // are among those that set the measure.
  if (!fast) lastFullMs_ = GetTickMs() - t0;
}

void TFormFilterLines::TakeSnapshot() {
  dirty_ = false;
  snapshot_ = SnapshotValues();
  lastChangeTick_ = GetTickMs();
}

// dirty_ reports a change that the compared values do not show; TakeSnapshot clears it.
bool TFormFilterLines::HasChanged() const { return dirty_ || snapshot_ != SnapshotValues(); }

void TFormFilterLines::TimerTimer() {
  UpdateWaveControls();
  // With the last change at 1000 ms, a tick at 1800 still waits, because 800 is not more than 800,
  // and the one near 1900 draws. The snapshot is taken before the drawing, so the same values are
  // not drawn again on the next tick.
  if (HasChanged() && GetTickMs() - lastChangeTick_ > 800) {
    TakeSnapshot();
    UpdatePreview(false);
  }
}

void TFormFilterLines::TrackBarLenChange() {
  // While resetting_ is set, slider changes neither draw nor restart the wait, which spares one
  // preview per slider moved by code.
  if (resetting_) return;
  UpdatePreview(true);
  // Stamped after the drawing, so the 800 ms count from the end of a slow preview and not from its
  // start.
  lastChangeTick_ = GetTickMs();
}

// Unlike a slider, the spin box does not draw at once: it restarts the wait and leaves the redraw
// to the timer.
void TFormFilterLines::UpDownWaveNumChanging() {
  if (!resetting_) lastChangeTick_ = GetTickMs();
}

}  // namespace gesk

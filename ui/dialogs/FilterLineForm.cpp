#include "ui/dialogs/FilterLineForm.h"

#include <QVBoxLayout>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "view/MangaView.h"

namespace gesk {

TFormFilterLines::TFormFilterLines(const char* objectName, const char* caption) {
  setObjectName(objectName);
  setWindowTitle(QString::fromUtf8(caption));
  setLayout(new QVBoxLayout(this));
  Timer = new QTimer(this);
  Timer->setInterval(100);
  QObject::connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
}

QSlider* TFormFilterLines::AddTrackBar(const char* name, int minimum, int maximum, int position) {
  auto* bar = new QSlider(Qt::Horizontal, this);
  bar->setObjectName(name);
  bar->setRange(minimum, maximum);
  bar->setValue(position);
  bar->setTickInterval(10);
  bar->setTickPosition(QSlider::TicksBelow);
  layout()->addWidget(bar);
  QObject::connect(bar, &QSlider::valueChanged, this, [this] { TrackBarLenChange(); });
  return bar;
}

QLabel* TFormFilterLines::AddValueLabel(const char* name) {
  auto* label = new QLabel(this);
  label->setObjectName(name);
  layout()->addWidget(label);
  return label;
}

QString TFormFilterLines::WidthText(int position) const {
  const int dpi = target_.document ? target_.document->GetDpi() : 600;
  const double px = position * 0.25 * 2;
  const double mm = px * 2.54 / dpi * 10;
  return QString::number(px, 'f', 2) + " px / " + QString::number(mm, 'f', 2) + " mm";
}

void TFormFilterLines::BeginOpening(const TLineDocument& target, uint32_t seed) {
  target_ = target;
  seed_ = seed;
  previewCount_ = 0;
  const CMangaLayer* layer = target.document ? target.document->GetCurrentLayer() : nullptr;
  EnableForLayer(layer ? layer->GetType() : -1);
  Timer->start();
  TakeSnapshot();
}

void TFormFilterLines::EndOpening() {
  Timer->stop();
  target_ = TLineDocument();
}

void TFormFilterLines::UpdatePreview(bool fast) {
  if (!target_.view || !target_.document) return;
  UpdateLabels();
  const uint32_t t0 = GetTickMs();
  const bool fastMode = fast && lastFullMs_ > 150;
  DrawPreview(target_, fastMode);
  ++previewCount_;
  lastPreviewFast_ = fastMode;
  if (!fast) lastFullMs_ = GetTickMs() - t0;
}

void TFormFilterLines::TakeSnapshot() {
  dirty_ = false;
  snapshot_ = SnapshotValues();
  lastChangeTick_ = GetTickMs();
}

bool TFormFilterLines::HasChanged() const { return dirty_ || snapshot_ != SnapshotValues(); }

void TFormFilterLines::TimerTimer() {
  UpdateWaveControls();
  if (HasChanged() && GetTickMs() - lastChangeTick_ > 800) {
    TakeSnapshot();
    UpdatePreview(false);
  }
}

void TFormFilterLines::TrackBarLenChange() {
  if (resetting_) return;
  UpdatePreview(true);
  lastChangeTick_ = GetTickMs();
}

void TFormFilterLines::NoteWaveChange() {
  if (!resetting_) lastChangeTick_ = GetTickMs();
}

}  // namespace gesk

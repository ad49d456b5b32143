/*
 * Blurs the layer radially about a centre that the user picks in a thumbnail. Prepare finds the
 * starting centre and builds the thumbnail; the slider and the mouse then redraw the box from
 * thumb_, cx_ and cy_. Apply hands the same centre and strength to the blur of the layer itself.
 */
#include "ui/dialogs/FilterRadialWin.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "filters/RadialBlur.h"
#include "ops/FilterSource.h"
#include "ui/dialogs/FilterPieceForm.h"

namespace gesk {

TFormFilterRadial* FormFilterRadial = nullptr;

namespace {

constexpr int kBoxSide = 150;

}  // namespace

TFormFilterRadial::TFormFilterRadial() : TFormFilter("FormFilterRadial", "放射状ぼかし") {
  PaintBox = new CFilterPaintBox(this, "PaintBox", kBoxSide, kBoxSide);
  layout()->addWidget(PaintBox);
  layout()->setAlignment(PaintBox, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  LabelStrength = new QLabel(QString::fromUtf8("強さ"), this);
  TrackBarStrength = new QSlider(Qt::Horizontal, this);
  TrackBarStrength->setObjectName("TrackBarStrength");
  TrackBarStrength->setRange(1, 256);
  TrackBarStrength->setTickInterval(10);
  TrackBarStrength->setTickPosition(QSlider::TicksBelow);
  // Set before the connection below, so no draw runs while the thumbnail is still unprepared.
  TrackBarStrength->setValue(25);
  LabelStrengthValue = new QLabel("25", this);
  LabelStrengthValue->setObjectName("LabelStrengthValue");
  LabelStrengthValue->setMinimumWidth(30);
  row->addWidget(LabelStrength);
  row->addWidget(TrackBarStrength, 1);
  row->addWidget(LabelStrengthValue);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  AddButtons();
  QObject::connect(TrackBarStrength, &QSlider::valueChanged, this,
                   [this] { TrackBarStrengthChange(); });
  PaintBox->onMouseDown = [this](int x, int y, bool) { PaintBoxMouseDown(x, y); };
  PaintBox->onMouseMove = [this](int x, int y, bool left) { PaintBoxMouseMove(x, y, left); };
}

void TFormFilterRadial::Prepare() {
  CMangaEngine* document = ActiveFilterDocument();
  CMangaLayer* layer = document ? document->GetCurrentLayer() : nullptr;
  // Without a layer the previous centre and thumbnail stay as they are.
  if (!layer) return;
  RadialCentre(*document, *layer, cx_, cy_);
  PrepareRadialThumb(*layer, PaintBox->View().Width(), PaintBox->View().Height(), thumb_);
}

void TFormFilterRadial::DrawDialogPreview() {
  DrawRadialPreview(PaintBox->View(), thumb_, TrackBarStrength->value(), cx_, cy_);
  PaintBox->Present();
}

void TFormFilterRadial::TrackBarStrengthChange() {
  DrawDialogPreview();
  LabelStrengthValue->setText(QString::number(TrackBarStrength->value()));
}

void TFormFilterRadial::PaintBoxMouseDown(int x, int y) {
  // The thumbnail is passed along because x and y are box pixels, while cx_ and cy_ go to Apply's
  // blur unscaled.
  RadialCentreAt(thumb_, x, y, cx_, cy_);
  DrawDialogPreview();
}

void TFormFilterRadial::PaintBoxMouseMove(int x, int y, bool leftHeld) {
  // Each move with the button held picks the centre anew, so it follows a drag.
  if (leftHeld) PaintBoxMouseDown(x, y);
}

void TFormFilterRadial::Apply() {
  const double strength = TrackBarStrength->value();
  // Local copies, because [=] would capture this for the members and read them when the filter
  // runs, not as they are now.
  const int32_t cx = cx_, cy = cy_;
  TLayerFilter filter;
  filter.label = "Filter (RadialBlur)";
  const std::shared_ptr<TLayerCopy> source = CopyLayerInPrepare(filter);
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles) {
    // Reads the copy so that pixels already blurred do not feed into later ones.
    RadialBlurFrom32(&area, source->tiles32, tiles, strength, cx, cy);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& tiles) {
    RadialBlurFrom8(&area, source->tiles8, tiles, strength, cx, cy);
  };
  RunApply(filter);
}

}  // namespace gesk

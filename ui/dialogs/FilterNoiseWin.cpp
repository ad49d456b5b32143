/*
 * Adds noise to a small piece of the layer in the form's own box and, on Apply, to the layer.
 * Prepare picks the seed and centres the piece; slider and mode changes then redraw the box
 * through DrawDialogPreview. The box's piece is changed in place, whereas Apply reads from a copy
 * of the layer. 8-bit and 1-bit layers take the strength alone, without the mode.
 */
#include "ui/dialogs/FilterNoiseWin.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

#include "base/SysHelpers.h"
#include "document/MangaLayer.h"
#include "filters/Noise.h"
#include "ops/FilterSource.h"

namespace gesk {

TFormFilterNoise* FormFilterNoise = nullptr;

TFormFilterNoise::TFormFilterNoise() : TFormFilterPiece("FormFilterNoise", "ノイズ") {
  layout()->addWidget(PaintBox);
  layout()->setAlignment(PaintBox, Qt::AlignHCenter);
  auto* row = new QHBoxLayout;
  LabelStrength = new QLabel(QString::fromUtf8("強度"), this);
  TrackBar = new QSlider(Qt::Horizontal, this);
  TrackBar->setObjectName("TrackBar");
  TrackBar->setRange(1, 512);
  TrackBar->setTickInterval(16);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  TrackBar->setValue(32);
  LabelValue = new QLabel("32", this);
  LabelValue->setObjectName("LabelValue");
  LabelValue->setMinimumWidth(30);
  row->addWidget(LabelStrength);
  row->addWidget(TrackBar, 1);
  row->addWidget(LabelValue);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  ComboBox = new QComboBox(this);
  ComboBox->setObjectName("ComboBox");
  ComboBox->addItems({"RGB", QString::fromUtf8("グレースケール")});
  layout()->addWidget(ComboBox);
  AddButtons();
  // Connected after both controls have their values. FormCreate then selects index 0, which
  // addItems had already made current, so no signal and no draw follow.
  QObject::connect(TrackBar, &QSlider::valueChanged, this, [this] { TrackBarChange(); });
  QObject::connect(ComboBox, &QComboBox::currentIndexChanged, this, [this] { ComboBoxChange(); });
  FormCreate();
}

void TFormFilterNoise::Prepare() {
  // Redraws and Apply set no seed of their own; this form sets a new one with the next Prepare.
  SetNoiseSeed(int32_t(GetTickMs()));
  ComboBox->setEnabled(CurrentLayerKind() == kLayer32);
  CentrePiece();
}

void TFormFilterNoise::DrawDialogPreview(bool noise) {
  const double strength = TrackBar->value();
  const int mode = ComboBox->currentIndex();
  TPieceFilter filter;
  filter.run32 = [=](const TFilterArea& area, CImageTile32& piece) {
    NoiseTiles32(&area, piece, strength, mode);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& piece) {
    NoiseTiles8(&area, piece, strength);
  };
  filter.run1 = [=](const TFilterArea& area, CImageTile1& piece) {
    NoiseTiles1(&area, piece, strength);
  };
  DrawPiece(filter, noise);
}

void TFormFilterNoise::TrackBarChange() {
  LabelValue->setText(QString::number(TrackBar->value()));
  DrawDialogPreview(true);
}

void TFormFilterNoise::Apply() {
  const double strength = TrackBar->value();
  const int mode = ComboBox->currentIndex();
  TLayerFilter filter;
  filter.label = "Filter (Noise)";
  const std::shared_ptr<TLayerCopy> source = CopyLayerInPrepare(filter);
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles) {
    // Only the allocated tiles' bounds, within the selection's when there
    // is one: transparent areas take no noise anyway.
    TFilterArea within = area;
    // Read from the copy, since tiles is the output. With tiles spanning x 128 to 512 and a
    // selection from 300 to 700, the filter covers 300 to 512; without a mask it covers 128 to
    // 512.
    within.rect = source->tiles32.GetTileBounds();
    if (area.mask) within.rect.Intersect(source->tiles32.GetTileBounds(), area.rect);
    NoiseFrom32(&within, source->tiles32, tiles, strength, mode);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& tiles) {
    NoiseFrom8(&area, source->tiles8, tiles, strength);
  };
  filter.run1 = [=](const TFilterArea& area, CImageTile1& tiles) {
    NoiseFrom1(&area, source->tiles1, tiles, strength);
  };
  RunApply(filter);
}

}  // namespace gesk

/*
 * Reduces the layer to a chosen number of levels. Arrow and wheel steps come in through
 * UpDownStepClick and typed digits through EditStepKeyUp; both preview when the count differs from
 * lastPreviewed_, which UpdatePreview records. There is no timer, so a preview starts within the
 * event that caused it. Apply builds the same filter again for the layer itself.
 */
#include "ui/dialogs/FilterPosterWin.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "filters/TableFilters.h"

namespace gesk {

TFormFilterPoster* FormFilterPoster = nullptr;

TFormFilterPoster::TFormFilterPoster() : TFormFilter("FormFilterPoster", "ポスタリゼーション") {
  auto* row = new QHBoxLayout;
  LabelStep = new QLabel(QString::fromUtf8("階調"), this);
  LabelStep->setObjectName("LabelStep");
  UpDownStep = new QSpinBox(this);
  UpDownStep->setObjectName("UpDownStep");
  UpDownStep->setRange(2, 256);
  UpDownStep->setValue(2);
  row->addWidget(LabelStep);
  row->addWidget(UpDownStep, 1);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  AddPreviewBox();
  AddButtons();
  // The arrows and the wheel change the value at once; typed text is read
  // when the key comes up.
  UpDownStep->setKeyboardTracking(false);
  UpDownStep->installEventFilter(this);
  // Connected after the starting value is set, so construction previews nothing.
  QObject::connect(UpDownStep, &QSpinBox::valueChanged, this, [this] { UpDownStepClick(); });
}

bool TFormFilterPoster::eventFilter(QObject* watched, QEvent* event) {
  if (watched == UpDownStep && event->type() == QEvent::KeyRelease) EditStepKeyUp();
  return TFormFilter::eventFilter(watched, event);
}

int TFormFilterPoster::GetLevels() const { return UpDownStep->value(); }

void TFormFilterPoster::FormActivate() {
  UpDownStep->setFocus();
  UpDownStep->selectAll();
}

void TFormFilterPoster::UpDownStepClick() {
  if (CheckBoxPreview->isChecked() && GetLevels() != lastPreviewed_) UpdatePreview();
}

void TFormFilterPoster::EditStepKeyUp() {
  // A typed number in range counts at once; other text is ignored.
  bool ok = false;
  const int typed = QLocale::c().toInt(UpDownStep->cleanText().trimmed(), &ok);
  // Typing 16 first gives 1, which is below the minimum of 2 and is ignored; the second digit
  // makes 16 and moves the box.
  if (!ok || typed < UpDownStep->minimum() || typed > UpDownStep->maximum()) return;
  if (typed != UpDownStep->value()) {
    // Blocked so that the check below is the one place that previews typed input.
    const QSignalBlocker quiet(UpDownStep);
    UpDownStep->setValue(typed);
  }
  if (CheckBoxPreview->isChecked() && GetLevels() != lastPreviewed_) UpdatePreview();
}

void TFormFilterPoster::UpdatePreview() {
  ++previewCount_;
  const int levels = GetLevels();
  lastPreviewed_ = levels;
  TPreviewFilter filter;
  // The scale goes unused: a number of levels is not a length in pixels.
  filter.run32 = [levels](const TFilterArea& area, CImageTile32& tiles, double) {
    FilterPosterize32(&area, tiles, levels);
  };
  filter.run8 = [levels](const TFilterArea& area, CImageTile8& tiles, double) {
    FilterPosterize8(&area, tiles, levels);
  };
  RunPreview(filter);
}

void TFormFilterPoster::Apply() {
  const int levels = GetLevels();
  TLayerFilter filter;
  filter.label = "Filter (Poster)";
  // Posterizing works on the tiles in place, so no prepare step or source copy is set up.
  filter.run32 = [levels](const TFilterArea& area, CImageTile32& tiles) {
    FilterPosterize32(&area, tiles, levels);
  };
  filter.run8 = [levels](const TFilterArea& area, CImageTile8& tiles) {
    FilterPosterize8(&area, tiles, levels);
  };
  RunApply(filter);
}

}  // namespace gesk

/*
 * Builds the mosaic form and turns its settings into filter callbacks for the preview and for the
 * layer. Edits from the arrows, the wheel or the keyboard meet in SizeEdited, which stamps the
 * time and may copy one size to the other. A 100 ms timer compares the sizes with those it last
 * handled and calls UpdatePreview after the pause. ResetControls starts that timer and FormClose
 * stops it. UpdatePreview and Apply both read from a copy while the tiles are written.
 */
#include "ui/dialogs/FilterMosaicWin.h"

#include <QEvent>
#include <QGridLayout>
#include <QLocale>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "filters/Mosaic.h"
#include "input/WaitCursor.h"
#include "ops/EditHost.h"
#include "ui/dialogs/FilterHost.h"

namespace gesk {

TFormFilterMosaic* FormFilterMosaic = nullptr;

namespace {

QSpinBox* AddSize(QDialog* form, QGridLayout* grid, int row, const char* name, const char* caption,
                  QLabel*& label) {
  label = new QLabel(QString::fromUtf8(caption), form);
  auto* box = new QSpinBox(form);
  box->setObjectName(name);
  box->setRange(2, 255);
  box->setValue(2);
  // With tracking off, valueChanged waits for Enter or loss of focus while a number is typed, so
  // half-typed text such as the 1 of 12 raises no signal.
  box->setKeyboardTracking(false);
  grid->addWidget(label, row, 0);
  grid->addWidget(box, row, 1);
  grid->addWidget(new QLabel("pixel", form), row, 2);
  return box;
}

}  // namespace

TFormFilterMosaic::TFormFilterMosaic() : TFormFilter("FormFilterMosaic", "モザイク") {
  auto* grid = new QGridLayout;
  UpDownX = AddSize(this, grid, 0, "UpDownX", "幅", LabelX);
  UpDownY = AddSize(this, grid, 1, "UpDownY", "高さ", LabelY);
  LabelX->setObjectName("LabelX");
  LabelY->setObjectName("LabelY");
  static_cast<QVBoxLayout*>(layout())->addLayout(grid);
  CheckBoxSync = new QCheckBox(QString::fromUtf8("幅と高さを一致"), this);
  CheckBoxSync->setObjectName("CheckBoxSync");
  CheckBoxSync->setChecked(true);
  layout()->addWidget(CheckBoxSync);
  auto* maskRow = new QGridLayout;
  LabelMask = new QLabel(QString::fromUtf8("マスク"), this);
  LabelMask->setObjectName("LabelMask");
  ComboBoxType = new QComboBox(this);
  ComboBoxType->setObjectName("ComboBoxType");
  // The order of the entries matters, since the index itself is passed to the filter as its mode.
  ComboBoxType->addItems({QString::fromUtf8("形状を優先"), QString::fromUtf8("標準処理")});
  maskRow->addWidget(LabelMask, 0, 0);
  maskRow->addWidget(ComboBoxType, 0, 1);
  static_cast<QVBoxLayout*>(layout())->addLayout(maskRow);
  AddPreviewBox();
  AddButtons();
  TimerUpdate = new QTimer(this);
  TimerUpdate->setObjectName("TimerUpdate");
  TimerUpdate->setInterval(100);
  QObject::connect(TimerUpdate, &QTimer::timeout, this, [this] { TimerUpdateTimer(); });
  // The arrows and the wheel change the value at once; typed text is read
  // when the key comes up.
  QObject::connect(UpDownX, &QSpinBox::valueChanged, this, [this] { UpDownXClick(); });
  QObject::connect(UpDownY, &QSpinBox::valueChanged, this, [this] { UpDownYClick(); });
  UpDownX->installEventFilter(this);
  UpDownY->installEventFilter(this);
  FormCreate();
}

void TFormFilterMosaic::FormCreate() { ComboBoxType->setCurrentIndex(1); }

bool TFormFilterMosaic::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    if (watched == UpDownX) EditXKeyUp();
    if (watched == UpDownY) EditYKeyUp();
  }
  return TFormFilter::eventFilter(watched, event);
}

void TFormFilterMosaic::SizeEdited(QSpinBox* changed, QSpinBox* other) {
  // Stamped even when the text is then rejected, so a key release in a size box restarts the wait.
  lastEdit_ = GetTickMs();
  // A typed number in range counts at once; other text is ignored.
  bool ok = false;
  const int typed = QLocale::c().toInt(changed->cleanText().trimmed(), &ok);
  if (ok && typed >= changed->minimum() && typed <= changed->maximum() &&
      typed != changed->value()) {
    // Blocked because valueChanged would call SizeEdited again. With 2 in both boxes and sync on,
    // typing 12 puts 12 here and then in the other box; 300 is past the maximum of 255 and changes
    // nothing.
    const QSignalBlocker quiet(changed);
    changed->setValue(typed);
  }
  if (CheckBoxSync->isChecked() && other->value() != changed->value()) {
    const QSignalBlocker quiet(other);
    other->setValue(changed->value());
  }
}

void TFormFilterMosaic::ResetControls() {
  IFilterHost* host = FilterHost();
  CEditHost* controller = host ? host->FilterController() : nullptr;
  CMangaEngine* document = controller ? controller->EditDocument() : nullptr;
  const CMangaSelect* selection = document ? document->GetCurrentSelection() : nullptr;
  // A selection without tiles counts as none. The disabled box keeps its index, and that index
  // still reaches the filter as the mode.
  const bool masked = selection && selection->GetMask().HasAnyTile();
  LabelMask->setEnabled(masked);
  ComboBoxType->setEnabled(masked);
  TimerUpdate->start();
}

void TFormFilterMosaic::TimerUpdateTimer() {
  // An edit at tick 1000 is held back through 1500 and can be previewed from 1501, at the next
  // timer tick.
  if (!CheckBoxPreview->isChecked() || !isVisible() || GetTickMs() - lastEdit_ <= 500) return;
  // The stored sizes start at 0, below the boxes' minimum of 2, so they cannot match before the
  // first run.
  if (UpDownX->value() == lastW_ && UpDownY->value() == lastH_) return;
  CWaitCursorScope wait;
  lastW_ = UpDownX->value();
  lastH_ = UpDownY->value();
  UpdatePreview();
}

void TFormFilterMosaic::UpdatePreview() {
  ++previewCount_;
  const int w = UpDownX->value(), h = UpDownY->value(), mode = ComboBoxType->currentIndex();
  // Scales a cell to the preview and truncates: 15 at 0.25 gives 3, while 2 at 0.25 gives 0 and is
  // raised to 1, the smallest cell.
  const auto cell = [](int size, double scale) { return std::max(1, int(size * scale)); };
  TPreviewFilter filter;
  filter.selectionRect = true;
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles, double scale) {
    CImageTile32 copy;
    copy.Assign(tiles);
    MosaicTiles32(&area, copy, tiles, cell(w, scale), cell(h, scale), mode);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& tiles, double scale) {
    CImageTile8 copy;
    copy.Assign(tiles);
    MosaicTiles8(&area, copy, tiles, cell(w, scale), cell(h, scale), mode);
  };
  RunPreview(filter);
}

void TFormFilterMosaic::Apply() {
  const int w = UpDownX->value(), h = UpDownY->value(), mode = ComboBoxType->currentIndex();
  // The source: a copy of the layer taken before the step is recorded.
  auto copy32 = std::make_shared<CImageTile32>();
  // Shared pointers let prepare fill the very copies that the run callbacks read later, so prepare
  // has to run first. Images captured by value would be separate in each lambda, and const.
  auto copy8 = std::make_shared<CImageTile8>();
  TLayerFilter filter;
  filter.label = "Filter (Mosaic)";
  filter.prepare = [=](CMangaLayer& layer) {
    if (layer.GetType() == kLayer32)
      copy32->Assign(layer.GetTile32());
    else
      copy8->Assign(layer.GetTile8());
    return true;
  };
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles) {
    MosaicTiles32(&area, *copy32, tiles, w, h, mode);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& tiles) {
    MosaicTiles8(&area, *copy8, tiles, w, h, mode);
  };
  RunApply(filter);
}

}  // namespace gesk

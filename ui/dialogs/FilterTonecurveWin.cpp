/*
 * Turns mouse input on the form into edits of a four-curve tone curve, draws the editor into the
 * form's picture and runs the curves' tables over the layer. A press or a move changes the curve
 * and redraws it at once, while the preview waits for the release. Curve 0 serves 8-bit layers and
 * curves 1 to 3 serve 32-bit ones, so an edit of curve 0 has to be copied to the other three
 * before their tables are read.
 */
#include "ui/dialogs/FilterTonecurveWin.h"

#include <QSignalBlocker>

#include "document/MangaLayer.h"
#include "filters/TableFilters.h"

namespace gesk {

TFormFilterTonecurve* FormFilterTonecurve = nullptr;

namespace {

// The place of the editor image (PaintBoxView).
constexpr int kViewLeft = 4, kViewTop = 4;

}  // namespace

TFormFilterTonecurve::TFormFilterTonecurve()
    : TFormFilterDrawn("FormFilterTonecurve", "トーンカーブ", 379, 283) {
  LabelEdit = AddLabelAt("LabelEdit", "操作チャンネル", 268, 12);
  ComboBoxCh = new QComboBox(this);
  ComboBoxCh->setObjectName("ComboBoxCh");
  ComboBoxCh->addItems({"RGB", "R", "G", "B"});
  ComboBoxCh->setGeometry(268, 32, 100, 22);
  AddButtonsAt(284, 196, 284, 228);
  StatusBar = AddStatusBar();
  QObject::connect(ComboBoxCh, &QComboBox::currentIndexChanged, this,
                   [this] { ComboBoxChSelect(); });
  // FormCreate.
  editor_.Resize(256, 256);
  ComboBoxCh->setCurrentIndex(0);
  DrawEditor();
}

// The editor's top left pixel, form (4, 4), is curve (0, 255), and form (259, 259) is curve (255,
// 0). Nothing is clamped here, so a drag outside the image gives values below 0 or above 255.
double TFormFilterTonecurve::CurveX(int x) const { return x - kViewLeft; }
double TFormFilterTonecurve::CurveY(int y) const { return kViewTop - y + 255; }

void TFormFilterTonecurve::ResetControls() {
  curve_.Reset();
  curve_.SetChannel(0);
  {
    // The channel is already set above; without the blocker, a change back to index 0 would also
    // run ComboBoxChSelect in the middle of the reset.
    const QSignalBlocker quiet(ComboBoxCh);
    ComboBoxCh->setCurrentIndex(0);
  }
  // An 8-bit layer is filtered with curve 0 alone, so a choice of channel has a use only on 32-bit
  // layers.
  const bool colour = CurrentLayerKind() == kLayer32;
  ComboBoxCh->setEnabled(colour);
  LabelEdit->setEnabled(colour);
}

void TFormFilterTonecurve::FormMouseDown(int x, int y, int button) {
  curve_.MouseDown(CurveX(x), CurveY(y), button == 0 ? 0 : 1);
  DrawEditor();
}

void TFormFilterTonecurve::FormMouseMove(int x, int y, bool leftHeld) {
  const double cx = CurveX(x), cy = CurveY(y);
  curve_.MouseMove(cx, cy);
  DrawEditor();
  int index = 0, segment = 0;
  double t = 0;
  // Points are tested before the curve, so where both are hit the point's cursor wins.
  if (curve_.GetActive().HitPoint(cx, cy, index))
    setCursor(Qt::SizeAllCursor);
  else if (curve_.GetActive().HitCurve(cx, cy, segment, t))
    setCursor(Qt::CrossCursor);
  else
    unsetCursor();
  if (leftHeld) SyncComposite();
  if (!StatusBar->currentMessage().isEmpty()) StatusBar->clearMessage();
}

void TFormFilterTonecurve::FormMouseUp(int, int, int) {
  curve_.MouseUp();
  SyncComposite();
  DrawEditor();
  UpdatePreview();
}

void TFormFilterTonecurve::SyncComposite() {
  // With R, G or B selected the curves stay independent. With channel 0 selected, the next release
  // overwrites separate colour edits, even if that click moved nothing.
  if (curve_.GetChannel() != 0) return;
  for (int c = 1; c < 4; ++c) curve_.GetCurve(c).Assign(curve_.GetCurve(0));
}

void TFormFilterTonecurve::ComboBoxChSelect() {
  curve_.SetChannel(ComboBoxCh->currentIndex());
  DrawEditor();
}

void TFormFilterTonecurve::DrawEditor() {
  curve_.Draw(editor_);
  picture_.CopyImage(kViewLeft, kViewTop, editor_);
  Present();
}

void TFormFilterTonecurve::resizeEvent(QResizeEvent* event) {
  TFormFilterDrawn::resizeEvent(event);
  DrawEditor();
}

void TFormFilterTonecurve::UpdatePreview() {
  ++previewCount_;
  // The tables are read once, and the closures capture these locals instead of reaching back into
  // the dialog's curves.
  const auto red = curve_.GetCurve(1).GetTable(), green = curve_.GetCurve(2).GetTable(),
             blue = curve_.GetCurve(3).GetTable(), composite = curve_.GetCurve(0).GetTable();
  TPreviewFilter filter;
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles, double) {
    FilterToneCurve32(&area, tiles, red, green, blue);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& tiles, double) {
    FilterToneCurve8(&area, tiles, composite);
  };
  RunPreview(filter);
}

void TFormFilterTonecurve::Apply() {
  const auto red = curve_.GetCurve(1).GetTable(), green = curve_.GetCurve(2).GetTable(),
             blue = curve_.GetCurve(3).GetTable(), composite = curve_.GetCurve(0).GetTable();
  TLayerFilter filter;
  filter.label = "Filter (Tonecurve)";
  filter.run32 = [=](const TFilterArea& area, CImageTile32& tiles) {
    FilterToneCurve32(&area, tiles, red, green, blue);
  };
  filter.run8 = [=](const TFilterArea& area, CImageTile8& tiles) {
    FilterToneCurve8(&area, tiles, composite);
  };
  RunApply(filter);
}

}  // namespace gesk

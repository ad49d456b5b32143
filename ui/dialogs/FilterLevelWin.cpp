/*
 * Sets levels by dragging knobs on two drawn sliders below a histogram of the layer. The knob
 * values in input_ and output_ are the state from which the texts, the gamma, the drawing and the
 * filter parameters are derived. A mouse event goes to both sliders, then the mid knob is
 * adjusted, and texts, picture and preview follow. At an opening, ResetControls fills the
 * histograms and resets the knobs before FormShow draws them.
 */
#include "ui/dialogs/FilterLevelWin.h"

#include <cstdio>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "filters/LevelsGamma.h"
#include "filters/TableFilters.h"
#include "image/Gradient.h"
#include "ops/EditHost.h"
#include "ui/dialogs/FilterHost.h"

namespace gesk {

TFormFilterLevel* FormFilterLevel = nullptr;

namespace {

// The places of the form (client pixels).
constexpr NRECT kHistogramBox{44, 4, 256, 100};
// Both sliders share the histogram's left edge and width, 256 pixels from x 44, so the three line
// up; move or resize them together.
constexpr NRECT kInputBox{44, 108, 256, 21};
constexpr NRECT kOutputBox{44, 136, 256, 21};

// The field is disabled because it just displays a knob's value, which UpdateTexts writes.
QLineEdit* AddValueEdit(QWidget* form, const char* name, const char* text, int x, int y) {
  auto* edit = new QLineEdit(QString::fromUtf8(text), form);
  edit->setObjectName(name);
  edit->setEnabled(false);
  edit->setGeometry(x, y, 34, 21);
  return edit;
}

// Null when any link is absent, from the host to the current layer, so the caller needs a single
// test.
const CMangaLayer* CurrentLayer() {
  IFilterHost* host = FilterHost();
  CEditHost* controller = host ? host->FilterController() : nullptr;
  CMangaEngine* document = controller ? controller->EditDocument() : nullptr;
  return document ? document->GetCurrentLayer() : nullptr;
}

}  // namespace

TFormFilterLevel::TFormFilterLevel() : TFormFilterDrawn("FormFilterLevel", "レベル補正", 418, 194) {
  LabelInput = AddLabelAt("LabelInput", "入力", 8, 112);
  LabelOutput = AddLabelAt("LabelOutput", "出力", 8, 140);
  LabelHistogram = AddLabelAt("LabelHistogram", "ヒストグラム表示", 308, 6);
  ComboBoxHist = new QComboBox(this);
  ComboBoxHist->setObjectName("ComboBoxHist");
  ComboBoxHist->addItems({QString::fromUtf8("デフォルト"), "RGB"});
  ComboBoxHist->setGeometry(308, 24, 104, 22);
  EditLow = AddValueEdit(this, "EditLow", "0", 304, 108);
  EditMid = AddValueEdit(this, "EditMid", "128", 341, 108);
  EditHigh = AddValueEdit(this, "EditHigh", "255", 378, 108);
  EditLow2 = AddValueEdit(this, "EditLow2", "0", 304, 136);
  EditHigh2 = AddValueEdit(this, "EditHigh2", "255", 378, 136);
  LabelGamma = AddLabelAt("LabelGamma", "ガンマ : ", 44, 168);
  LabelGamma->setMinimumWidth(140);
  AddButtonsAt(256, 164, 337, 164);
  // Connected after addItems, which already selects the first entry of an empty box. No signal can
  // therefore start DrawControls before the sliders and the histogram image are set up.
  QObject::connect(ComboBoxHist, &QComboBox::currentIndexChanged, this,
                   [this] { ComboBoxHistChange(); });

  // FormCreate: box 0, the knob picture, the two sliders, the histogram image.
  ComboBoxHist->setCurrentIndex(0);
  CImage32 knob;
  MakeSliderKnobImage(knob);
  input_.SetBounds(kInputBox.x, kInputBox.y, kInputBox.width, kInputBox.height);
  input_.SetRange(0, 255);
  // The order of adding fixes the indexes used in the rest of the form: 0 low, 1 mid, 2 high.
  for (double v : {0.0, 128.0, 255.0}) {
    input_.AddValue(v);
    input_.AddKnobImage(knob, 2);
  }
  // With the order not kept, GetParams can return an outLow of 200 with an outHigh of 50, and it
  // passes them on unsorted.
  output_.SetKeepOrder(false);
  output_.SetBounds(kOutputBox.x, kOutputBox.y, kOutputBox.width, kOutputBox.height);
  output_.SetRange(0, 255);
  for (double v : {0.0, 255.0}) {
    output_.AddValue(v);
    output_.AddKnobImage(knob, 2);
  }
  // The ramp from black to white does not depend on the knobs, so it is drawn once into the
  // slider's ground and stays there.
  CImage32& ground = output_.GetBackground();
  DrawGradientImage32(ground, NRECT(0, 0, ground.Width(), ground.Height()), 0, 0, 0xFF000000u, 256,
                      0, 0xFFFFFFFFu, 0, 0, 0);
  histogramImage_.Resize(kHistogramBox.width, kHistogramBox.height);
  DrawControls();
}

double TFormFilterLevel::GetGamma() const {
  return GammaOfKnobs(input_.GetValue(0), input_.GetValue(1), input_.GetValue(2));
}

TLevelParams TFormFilterLevel::GetParams() const {
  TLevelParams p;
  // The casts drop the fraction, as UpdateTexts does, so a knob at 127.9 counts as 127 in both
  // places. The gamma is worked out from the uncut knob values.
  p.inLow = static_cast<int>(input_.GetValue(0));
  p.inMid = static_cast<int>(input_.GetValue(1));
  p.inHigh = static_cast<int>(input_.GetValue(2));
  p.outLow = static_cast<int>(output_.GetValue(0));
  p.outHigh = static_cast<int>(output_.GetValue(1));
  p.gamma = GetGamma();
  return p;
}

void TFormFilterLevel::ComputeHistograms() {
  // Cleared first, so that a missing layer or one of another kind does not keep the counts of the
  // previous opening.
  histograms_.Clear();
  const CMangaLayer* layer = CurrentLayer();
  if (!layer) return;
  if (layer->GetType() == kLayer32)
    ComputeLayerHistograms32(layer->GetTile32(), histograms_);
  else if (layer->GetType() == kLayer8)
    ComputeLayerHistograms8(layer->GetTile8(), histograms_);
}

// Brings the texts up to date but draws nothing; in an opening, the drawing is left to FormShow.
void TFormFilterLevel::ResetKnobs() {
  input_.SetValueUnordered(0, 0);
  input_.SetValueUnordered(1, 128);
  input_.SetValueUnordered(2, 255);
  output_.SetValueUnordered(0, 0);
  output_.SetValueUnordered(1, 255);
  UpdateTexts();
}

void TFormFilterLevel::ResetControls() {
  ComputeHistograms();
  ResetKnobs();
  // A change of index runs ComboBoxHistChange and so draws at once, which is why the histograms
  // and knobs are made ready first.
  if (openingMode_ == 0 || openingMode_ == 1) ComboBoxHist->setCurrentIndex(openingMode_);
  // A requested mode serves one opening; the next one without a request keeps the box as the user
  // left it.
  openingMode_ = -1;
}

void TFormFilterLevel::UpdateTexts() {
  const auto number = [](double v) { return QString::number(static_cast<int>(v)); };
  EditLow->setText(number(input_.GetValue(0)));
  EditMid->setText(number(input_.GetValue(1)));
  EditHigh->setText(number(input_.GetValue(2)));
  EditLow2->setText(number(output_.GetValue(0)));
  EditHigh2->setText(number(output_.GetValue(1)));
  char gamma[64];
  std::snprintf(gamma, sizeof gamma, "%.2f", GetGamma());
  // The message text is converted from Shift-JIS before the number is joined to it, since
  // QString::fromStdString expects UTF-8.
  LabelGamma->setText(QString::fromStdString(SjisToUtf8(GetMessageText(211)) + ": " + gamma));
}

void TFormFilterLevel::DrawControls() {
  input_.PaintToImage(picture_);
  output_.PaintToImage(picture_);
  const int low = static_cast<int>(input_.GetValue(0));
  // The upper end is one past the high knob: knobs at 0 and 255 give 0 to 256, the full width of
  // the histogram image.
  const int high = static_cast<int>(input_.GetValue(2) + 1);
  if (ComboBoxHist->currentIndex() == 1)
    DrawHistogramRGB(histograms_.red, histograms_.green, histograms_.blue, histogramImage_, 1.0,
                     low, high);
  else
    DrawHistogram(histograms_.combined, histogramImage_, 1.0, 0xFF000000u, low, high);
  picture_.CopyImage(kHistogramBox.x, kHistogramBox.y, histogramImage_);
  Present();
}

void TFormFilterLevel::KeepMidCentred() {
  // Dragging the low or high knob centres the mid knob again, which gives up a gamma set earlier.
  // While the mid knob itself is held, it is left where the user puts it.
  if (input_.IsDragging() && input_.GetGrabbed() != 1) input_.CentreKnob(1);
}

void TFormFilterLevel::FormMouseDown(int x, int y, int) {
  // Both sliders are told of the press, wherever it falls; the form does no hit test of its own.
  input_.MouseDown(x, y);
  output_.MouseDown(x, y);
  KeepMidCentred();
  UpdateTexts();
  DrawControls();
  UpdatePreview();
}

void TFormFilterLevel::FormMouseMove(int x, int y, bool) {
  input_.MouseMove(x, y);
  output_.MouseMove(x, y);
  KeepMidCentred();
  // Mouse tracking also reports hovering, so moves without a grabbed knob stop here instead of
  // running a preview.
  if (!input_.IsDragging() && !output_.IsDragging()) return;
  UpdateTexts();
  DrawControls();
  UpdatePreview();
}

void TFormFilterLevel::FormMouseUp(int, int, int) {
  input_.MouseUp();
  output_.MouseUp();
  UpdateTexts();
  DrawControls();
  UpdatePreview();
}

void TFormFilterLevel::UpdatePreview() {
  ++previewCount_;
  const TLevelParams p = GetParams();
  TPreviewFilter filter;
  filter.run32 = [p](const TFilterArea& area, CImageTile32& tiles, double) {
    // There is one set of knobs, so the same parameters are passed three times. The preview scale
    // stays unnamed because levels depend on a pixel's value, not on its surroundings.
    FilterLevels32(&area, tiles, p, p, p);
  };
  filter.run8 = [p](const TFilterArea& area, CImageTile8& tiles, double) {
    FilterLevels8(&area, tiles, p);
  };
  RunPreview(filter);
}

void TFormFilterLevel::Apply() {
  const TLevelParams p = GetParams();
  TLayerFilter filter;
  filter.label = "Filter (Level)";
  filter.run32 = [p](const TFilterArea& area, CImageTile32& tiles) {
    FilterLevels32(&area, tiles, p, p, p);
  };
  filter.run8 = [p](const TFilterArea& area, CImageTile8& tiles) {
    FilterLevels8(&area, tiles, p);
  };
  RunApply(filter);
}

}  // namespace gesk

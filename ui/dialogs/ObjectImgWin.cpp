/*
 * Edits an image object's properties and previews its picture. Bind names the target by document,
 * layer and index; LoadFrom fills the fields, LoadPicture renders the picture into display_, and
 * FormPaint composes slider and preview from that state. The first three do not repaint, so
 * FormPaint has to follow them for a change to show. Mouse events on the opacity box go to slider_
 * and repaint each time; a release also writes the fields to the object and runs onApply.
 */
#include "ui/dialogs/ObjectImgWin.h"

#include <QGridLayout>

#include <algorithm>
#include <cmath>

#include "base/NumberParse.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaVector.h"
#include "image/Image8.h"
#include "image/RectHelpers.h"
#include "image/TileImageCopy.h"
#include "ops/ObjectAddOps.h"

namespace gesk {

TFormObjectImg* FormObjectImg = nullptr;

TFormObjectImg::TFormObjectImg() : TDialogForm("TFormObjectImg", "画像オブジェクトのプロパティ") {
  auto* grid = new QGridLayout;
  const auto label = [this](const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    return l;
  };
  const auto spin = [this](const char* name, int minimum, int maximum, int step, int position) {
    auto* s = new QSpinBox(this);
    s->setObjectName(name);
    s->setRange(minimum, maximum);
    s->setSingleStep(step);
    s->setValue(position);
    return s;
  };
  PaintBoxPreview = new TPaintBox(this, "PaintBoxPreview", preview_.Width(), preview_.Height());
  EditName = new QLineEdit(this);
  EditName->setObjectName("EditName");
  PaintBoxAlpha = new TPaintBox(this, "PaintBoxAlpha", sliderImage_.Width(), sliderImage_.Height());
  LabelAlpha = label("LabelAlpha", "100%");
  ComboBoxDpi = new QComboBox(this);
  ComboBoxDpi->setObjectName("ComboBoxDpi");
  ComboBoxDpi->setEditable(true);
  // A typed resolution is used as it stands and is not added to the four listed ones.
  ComboBoxDpi->setInsertPolicy(QComboBox::NoInsert);
  for (const char* dpi : {"75", "150", "300", "600"}) ComboBoxDpi->addItem(dpi);
  ComboBoxDpi->setEditText("150");
  UpDownZoom = spin("UpDownZoom", 1, 10000, 10, 100);
  UpDownRepeatX = spin("UpDownRepeatX", 1, 1024, 1, 1);
  UpDownRepeatY = spin("UpDownRepeatY", 1, 1024, 1, 1);
  grid->addWidget(PaintBoxPreview, 0, 0, 6, 1);
  grid->addWidget(label("LabelName", "名前"), 0, 1);
  grid->addWidget(EditName, 0, 2, 1, 3);
  grid->addWidget(label("LabelTrans", "不透明度"), 1, 1);
  grid->addWidget(PaintBoxAlpha, 1, 2, 1, 2);
  grid->addWidget(LabelAlpha, 1, 4);
  grid->addWidget(label("LabelDpi", "解像度"), 2, 1);
  grid->addWidget(ComboBoxDpi, 2, 2, 1, 2);
  grid->addWidget(label("LabelDpiUnit", "dpi"), 2, 4);
  grid->addWidget(label("LabelZoom", "拡大率"), 3, 1);
  grid->addWidget(UpDownZoom, 3, 2, 1, 2);
  grid->addWidget(label("LabelZoomUnit", "%"), 3, 4);
  grid->addWidget(label("LabelRepeat", "繰り返し"), 4, 1);
  grid->addWidget(label("LabelRepeatX", "X"), 4, 2);
  grid->addWidget(UpDownRepeatX, 4, 3);
  grid->addWidget(label("LabelRepeatY", "Y"), 5, 2);
  grid->addWidget(UpDownRepeatY, 5, 3);
  layout()->addItem(grid);
  AddButtons();
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  layout()->addWidget(StatusBar);

  ForwardBoxMouse(
      PaintBoxAlpha, [this](int x, int y) { FormMouseDown(x, y); },
      [this](int x, int y) { FormMouseMove(x, y); }, [this](int x, int y) { FormMouseUp(x, y); });

  // FormCreate.
  PaintBoxAlpha->SetImage(&sliderImage_);
  PaintBoxPreview->SetImage(&preview_);
  // The slider covers its image exactly, so mouse positions in PaintBoxAlpha can be passed to it
  // without an offset.
  slider_.SetBounds(0, 0, sliderImage_.Width(), sliderImage_.Height());
  slider_.SetRange(0.0, 255.0);
  // Creates the value at index 0, which every later SetValue and GetValue call here refers to.
  slider_.AddValue(0.0);
  // No document is bound yet, so this returns at once and both images stay unpainted until a
  // FormPaint after Bind.
  FormPaint();
  setFixedSize(sizeHint());
}

// Keeps indices instead of an object pointer, so Target looks the object up afresh on each use.
// The document is not owned and has to outlive its use here.
void TFormObjectImg::Bind(CMangaEngine* document, int32_t layerIndex, int32_t objectIndex) {
  document_ = document;
  layerIndex_ = layerIndex;
  objectIndex_ = objectIndex;
}

CMangaVector* TFormObjectImg::Target() const {
  CMangaLayer* layer = document_ ? document_->GetLayer(layerIndex_) : nullptr;
  // The object list is only asked for on vector layers; a missing document, a missing layer or
  // another layer type gives null, which callers must check.
  if (layer == nullptr || layer->GetType() != kLayerVector) return nullptr;
  return layer->GetVectorList().GetItem(objectIndex_);
}

void TFormObjectImg::LoadFrom(const CMangaVector& object) {
  // While this is set, FormMouseUp stops before writing, so half-filled fields cannot reach the
  // object.
  loading_ = true;
  const TMangaVectorProp& p = object.GetProp();
  Quietly([&] {
    EditName->setText(QString::fromStdString(SjisToUtf8(p.name)));
    slider_.SetValue(0, p.alpha);
    ComboBoxDpi->setEditText(QString::number(p.dpi));
    // A factor shown in per cent: 1.5 becomes 150. The clamp keeps the cast to int defined, and
    // the spin box then limits the result to 1..10000, so 0.004 rounds to 0 and shows as 1.
    UpDownZoom->setValue(int(std::clamp(std::round(p.zoomx * 100), -1e9, 1e9)));
    UpDownRepeatX->setValue(p.repeatx);
    UpDownRepeatY->setValue(p.repeaty);
  });
  loading_ = false;
}

void TFormObjectImg::StoreTo(TMangaVectorProp& prop) const {
  // The slider holds a fraction that is cut off, not rounded: 127.9 is stored as 127.
  prop.alpha = uint8_t(std::clamp(int(std::trunc(slider_.GetValue(0))), 0, 255));
  // One field sets both axes, so 150 stores 1.5 in each.
  prop.zoomx = prop.zoomy = UpDownZoom->value() * 0.01;
  prop.repeatx = UpDownRepeatX->value();
  prop.repeaty = UpDownRepeatY->value();
  int32_t dpi = 0;
  const std::string text = ComboBoxDpi->currentText().trimmed().toStdString();
  // Empty or unreadable text leaves the resolution already in prop. EditName is not copied by this
  // method.
  if (!text.empty() && TryParseInt32(text, dpi)) prop.dpi = dpi;
}

void TFormObjectImg::LoadPicture(const CMangaVector& object) {
  const int32_t w = object.GetRect().width, h = object.GetRect().height;
  NRECT fit;
  // A size of 0 is raised to 1 so the aspect ratio stays defined.
  FitAspectRect(preview_.Width(), preview_.Height(), std::max(1, w), std::max(1, h), fit);
  // A very long, thin picture can scale to less than one pixel: 1500 by 2 fitted to a width of 150
  // has a height of 0.2. The lower limit keeps the buffers from being empty.
  const int dw = std::clamp(fit.width, 1, preview_.Width());
  const int dh = std::clamp(fit.height, 1, preview_.Height());
  CImage32 colour(dw, dh);
  CImage8 grey(dw, dh);
  colour.Fill(0);
  grey.Fill(0);
  // Both buffers are offered, cleared beforehand; the bit depth below decides which one is shown.
  object.DrawThumbnail(colour, grey);
  display_.Resize(dw, dh);
  const int32_t bpp = object.GetImageBpp();
  if (bpp == 32) {
    display_.CopyImage(0, 0, colour);
  } else {
    // Pictures that are not 32-bit have no colours of their own here: the grey buffer is drawn in
    // the object's colour on white.
    display_.Fill(0xFFFFFFFF);
    TBltParam32 ink;
    ink.kind = 6;
    ink.color = object.GetColor();
    BltImage8To32(ink, display_, 0, 0, grey);
  }
  StatusBar->showMessage(QString("%1 * %2 (%3bpp)").arg(w).arg(h).arg(bpp));
}

void TFormObjectImg::FormPaint() {
  if (document_ == nullptr) return;
  slider_.Render();
  slider_.PaintToImage(sliderImage_);
  PaintBoxAlpha->update();
  preview_.FillCheckerOffset(0xFFFFFFFF, 0xFFE0E0E0, 6, 0, 0);
  // Centres with whole-number halves: a 150 by 100 picture in the 150 by 181 preview lands at x =
  // 75 - 75 = 0 and y = 90 - 50 = 40. It has to go over the checkerboard, and the frame over both.
  const int x = preview_.Width() / 2 - display_.Width() / 2;
  const int y = preview_.Height() / 2 - display_.Height() / 2;
  TBltParam32 over;
  over.kind = 6;
  preview_.BlitImage(over, x, y, display_);
  preview_.DrawRectFrame(x, y, display_.Width(), display_.Height(), 0xFF000000, 128);
  PaintBoxPreview->update();
  const QString alpha = QString("%1%").arg(AlphaPercentTruncated(slider_.GetValue(0)));
  // Setting the text only when it differs spares the label an update on every mouse move.
  if (LabelAlpha->text() != alpha) LabelAlpha->setText(alpha);
}

void TFormObjectImg::FormMouseDown(int x, int y) {
  slider_.MouseDown(x, y);
  FormPaint();
}

void TFormObjectImg::FormMouseMove(int x, int y) {
  slider_.MouseMove(x, y);
  FormPaint();
}

void TFormObjectImg::FormMouseUp(int, int) {
  slider_.MouseUp();
  FormPaint();
  if (loading_) return;
  // Dragging only repaints; the object is written once, on release. onApply runs even if the
  // target was not found.
  if (CMangaVector* object = Target()) StoreTo(object->GetProp());
  if (onApply) onApply();
}

}  // namespace gesk

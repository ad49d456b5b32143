/*
 * Shows one layer's properties and edits them, with the slider, colour picker, swatch and preview
 * painted into a single image behind the real widgets. LoadLayer fills the controls and builds the
 * layer's picture; eventFilter then routes mouse events on that image to the part under the
 * pointer. Colours reach the layer at once, while opacity, mode, antialiasing and draft are
 * written by ApplyToProperties after a release or a combo box choice. The name and the halftone
 * settings are shown but not written to the layer here. The layer is looked up again by document
 * and index at each use.
 */
#include "ui/dialogs/LayerPropertyWin.h"

#include <QCursor>
#include <QMouseEvent>

#include <cmath>

#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/LayerPropertyCommands.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "input/WaitCursor.h"
#include "ui/ColorDialog.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/PaintBox.h"

namespace gesk {

namespace {

// The darker squares of the checkerboard, which stands behind the preview and replaces the swatch
// and the picker when the layer has no colour.
constexpr uint32_t kCheckerLight = 0xFFE0E0E0;

QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y, int w = 60) {
  return Place(new QLabel(QString::fromUtf8(text), parent), name, x, y, w, 16);
}

QComboBox* Combo(QWidget* parent, const char* name, std::initializer_list<const char*> items, int x,
                 int y, int w) {
  auto* box = Place(new QComboBox(parent), name, x, y, w, 22);
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  return box;
}

// The position in place refers to the target; the source is read from its own top left corner, for
// as many pixels as place covers.
void CopyInto(CImage32& target, const CImage32& source, const NRECT& place) {
  target.CopyRect(place.x, place.y, source, 0, 0, place.width, place.height);
}

}  // namespace

TFormLayerProperty::TFormLayerProperty(QWidget* parent) : QDialog(parent) {
  setObjectName("FormLayerProperty");
  setWindowTitle(QString::fromUtf8("レイヤー属性"));
  setFixedSize(463, 363);
  // The dialog's drawing behind its controls: one image of the client area,
  // whose mouse events the dialog takes (moves only while a button is held).
  auto* client = new TPaintBox(this, "Client", 463, 363);
  client->SetImage(&client_);
  client->setMouseTracking(false);
  Client = client;
  // Created before the other children, this box lies lowest in Qt's stacking order; created later,
  // it would cover the controls.
  Client->move(0, 0);
  Client->installEventFilter(this);
  LabelName = Label(this, "LabelName", "名前", 8, 12);
  EditName = Place(new QLineEdit(this), "EditName", 72, 8, 145, 22);
  SpeedButton = Place(new QToolButton(this), "SpeedButton", 222, 7, 24, 24);
  SpeedButton->setText(">>");
  PopupMenu = new QMenu(this);
  PopupMenu->setObjectName("PopupMenu");
  for (int i = 0; i < 14; ++i) {
    // The texts stay empty here because SpeedButtonClick fills them each time the menu opens.
    LayerItems[size_t(i)] = PopupMenu->addAction(QString());
    LayerItems[size_t(i)]->setObjectName(QString("LayerItem%1").arg(i));
    // The index is captured by value, so each action keeps its own number after the loop ends.
    connect(LayerItems[size_t(i)], &QAction::triggered, this, [this, i] { LayerItemClick(i); });
  }
  connect(SpeedButton, &QToolButton::clicked, this, [this] { SpeedButtonClick(); });
  LabelTrans = Label(this, "LabelTrans", "不透明度", 8, 40);
  LabelAlpha = Label(this, "LabelAlpha", "100%", 222, 40, 36);
  LabelOp = Label(this, "LabelOp", "演算", 8, 68);
  ComboBoxMode = Combo(this, "ComboBoxMode", {"通常", "乗算", "加算", "反転"}, 72, 64, 145);
  LabelColor = Label(this, "LabelColor", "カラー", 8, 100);
  LabelR = Label(this, "LabelR", "R : 255", 12, 160);
  LabelG = Label(this, "LabelG", "G : 255", 12, 176);
  LabelB = Label(this, "LabelB", "B : 255", 12, 192);
  LabelDensity = Label(this, "LabelDensity", "[ 100 % ]", 8, 210);
  LabelImage = Label(this, "LabelImage", "レイヤー画像", 260, 228, 100);
  LabelHalftone = Label(this, "LabelHalftone", "ハーフトーン処理", 8, 242, 100);
  CheckBoxHalftone = Place(new QCheckBox(QString::fromUtf8("適用する"), this), "CheckBoxHalftone",
                           116, 240, 100, 20);
  LabelLine = Label(this, "LabelLine", "線", 90, 268, 20);
  ComboBoxHalftoneLine = Combo(this, "ComboBoxHalftoneLine",
                               {"80", "70", "60", "50", "40", "30", "20", "10"}, 116, 264, 80);
  ComboBoxHalftoneLine->setEditable(true);
  ComboBoxHalftoneLine->setInsertPolicy(QComboBox::NoInsert);
  ComboBoxHalftoneLine->setEditText("59");
  ComboBoxHalftoneType =
      Combo(this, "ComboBoxHalftoneType", {"網点", "横ライン", "縦ライン"}, 116, 290, 100);
  LabelAA = Label(this, "LabelAA", "アンチエイリアシング", 260, 264, 130);
  ComboBoxAA = Combo(this, "ComboBoxAA", {"個別設定", "強制オン", "強制オフ"}, 368, 283, 88);
  CheckBoxDraft =
      Place(new QCheckBox(QString::fromUtf8("参照・ラスタライズしない (下絵扱い)"), this),
            "CheckBoxDraft", 8, 321, 260, 20);
  BitBtnOk = Place(new QPushButton("OK", this), "BitBtnOk", 300, 316, 72, 26);
  BitBtnCancel = Place(new QPushButton(QString::fromUtf8("キャンセル"), this), "BitBtnCancel", 380,
                       316, 72, 26);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  StatusBar->setGeometry(0, 345, 463, 18);
  connect(BitBtnOk, &QPushButton::clicked, this, [this] { done(mrOk); });
  connect(BitBtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
  // The signal activated is sent for a user's choice and not for setCurrentIndex, so LoadLayer can
  // set the boxes without writing to the layer. The antialiasing box shares the handler, which
  // writes both values anyway.
  connect(ComboBoxMode, qOverload<int>(&QComboBox::activated), this,
          [this] { ComboBoxModeSelect(); });
  connect(ComboBoxAA, qOverload<int>(&QComboBox::activated), this,
          [this] { ComboBoxModeSelect(); });
  connect(CheckBoxHalftone, &QCheckBox::clicked, this, [this] { CheckBoxHalftoneClick(); });

  // FormCreate.
  ComboBoxMode->setCurrentIndex(0);
  ComboBoxAA->setCurrentIndex(0);
  ComboBoxHalftoneType->setCurrentIndex(0);
  slider_.SetBounds(PaintBoxAlpha.x, PaintBoxAlpha.y, PaintBoxAlpha.width, PaintBoxAlpha.height);
  slider_.SetRange(0.0, 255.0);
  // Handle 0 carries the opacity. It must exist before anything reads GetValue(0), which the
  // Redraw below already does.
  slider_.AddValue(0.0);
  // The square is 128 on a side and the strip 20 by 128, the same areas that Redraw covers with
  // checkers when there is no colour.
  picker_.Init(128, 20, PaintBoxGrad, NRECT(PaintBoxHue.x, PaintBoxHue.y, 20, 128));
  Redraw();
}

int TFormLayerProperty::ShowModal() { return ExecModal(*this); }

// Gives null when no document is set, and callers have to allow for that.
CMangaLayer* TFormLayerProperty::Layer() const { return doc_ ? doc_->GetLayer(index_) : nullptr; }

void TFormLayerProperty::LoadLayer(CMangaEngine* doc, int32_t index) {
  doc_ = doc;
  index_ = index;
  CMangaLayer* layer = Layer();
  // With no layer the controls keep their old contents, though the new document and index are
  // already stored.
  if (layer == nullptr) return;
  {
    CWaitCursorScope wait;
    const TMangaLayerProp& p = layer->GetProperties();
    EditName->setText(QString::fromStdString(SjisToUtf8(p.name)));
    slider_.SetValue(0, p.alpha);
    const int32_t kind = layer->GetType();
    // The enabled state of this label also serves as the flag for a layer with a colour of its
    // own: Redraw, ColorToLayer and PaintBoxClick test it, so it must be set before they run.
    LabelColor->setEnabled(kind == kLayer8 || kind == kLayer1);
    LabelAA->setEnabled(kind == kLayerVector);
    ComboBoxAA->setEnabled(kind == kLayerVector);
    // Values other than 1 and 2 select the first entry.
    ComboBoxAA->setCurrentIndex(p.antiAlias == 2 ? 2 : p.antiAlias == 1 ? 1 : 0);
    // A mode outside 1 to 3 is shown as entry 0, and the next ApplyToProperties writes that 0 to
    // the layer.
    ComboBoxMode->setCurrentIndex(p.mode >= 1 && p.mode <= 3 ? p.mode : 0);
    CheckBoxDraft->setChecked(p.draft != 0);
    const bool gray = kind == kLayer8;
    for (QWidget* w : {(QWidget*)LabelHalftone, (QWidget*)CheckBoxHalftone}) w->setEnabled(gray);
    if (gray) {
      CheckBoxHalftone->setChecked(p.halftoneType != 0);
      ComboBoxHalftoneLine->setEditText(QString::number(p.halftoneLine));
      ComboBoxHalftoneType->setCurrentIndex(HalftoneShapeOf(p.halftoneType));
    } else {
      // Clearing the check mark also makes the two tests below disable the line and shape boxes.
      CheckBoxHalftone->setChecked(false);
    }
    ComboBoxHalftoneLine->setEnabled(gray && CheckBoxHalftone->isChecked());
    ComboBoxHalftoneType->setEnabled(gray && CheckBoxHalftone->isChecked());
    std::string status;
    // The picture is built once per load and kept in layerPicture; Redraw runs on every mouse move
    // and only pastes it.
    BuildLayerPicture(*layer, *doc, PaintBoxPreview.width, PaintBoxPreview.height, layerPicture,
                      status);
    if (kind == kLayer1 || kind == kLayer8) picker_.SetColor(layer->GetColor());
    StatusBar->showMessage(QString::fromStdString(status));
  }
  Redraw();
}

void TFormLayerProperty::ApplyToProperties(TMangaLayerProp& prop) const {
  // The slider holds a fraction, which is cut off: 127.9 becomes 127. The clamp comes before the
  // narrowing, since 256 would wrap to 0 in a uint8_t.
  prop.alpha = uint8_t(std::clamp(int(std::trunc(slider_.GetValue(0))), 0, 255));
  prop.mode = ComboBoxMode->currentIndex();
  prop.antiAlias = ComboBoxAA->currentIndex();
  prop.draft = CheckBoxDraft->isChecked() ? 1 : 0;
}

void TFormLayerProperty::Redraw() {
  // The whole image is painted again from the background up, so each part drawn later covers what
  // lies beneath and no old marker remains.
  client_.Fill(0xFFF0F0F0);
  const CMangaLayer* layer = Layer();
  slider_.Render();
  slider_.PaintToImage(client_);
  // Swatch.
  CImage32 swatch(PaintBox.width, PaintBox.height);
  if (layer && LabelColor->isEnabled()) {
    swatch.Fill(layer->GetColor());
    // The second frame is inset by one pixel on each side, which makes the red border two pixels
    // thick.
    swatch.DrawRectFrame(0, 0, PaintBox.width, PaintBox.height, 0xFFFF0000, 255);
    swatch.DrawRectFrame(1, 1, PaintBox.width - 2, PaintBox.height - 2, 0xFFFF0000, 255);
  } else {
    swatch.FillCheckerOffset(0xFFFFFFFF, kCheckerLight, 6, 0, 0);
  }
  CopyInto(client_, swatch, PaintBox);
  // Preview.
  CImage32 preview(PaintBoxPreview.width, PaintBoxPreview.height);
  preview.FillCheckerOffset(0xFFFFFFFF, kCheckerLight, 6, 0, 0);
  // Centres the picture: a preview 200 wide and a picture 150 wide give 100 - 75 = 25. The offsets
  // are members because PaintBoxPreviewMouse needs them to turn a click back into a place in the
  // picture.
  pictureX = preview.Width() / 2 - layerPicture.Width() / 2;
  pictureY = preview.Height() / 2 - layerPicture.Height() / 2;
  if (layer) {
    TBltParam32 over;
    over.kind = 6;
    preview.BlitImage(over, pictureX, pictureY, layerPicture);
  }
  // Drawn after the picture so that the border stays visible over it; at 128 of 255 it is about
  // half transparent.
  preview.DrawRectFrame(0, 0, preview.Width(), preview.Height(), 0xFF000000, 128);
  CopyInto(client_, preview, PaintBoxPreview);
  // Colour.
  if (layer && LabelColor->isEnabled()) {
    // The colour holds red, green and blue from bits 16, 8 and 0: 0xFF336699 reads as 51, 102 and
    // 153.
    const uint32_t c = layer->GetColor();
    LabelR->setText(QString("R : %1").arg((c >> 16) & 0xFF));
    LabelG->setText(QString("G : %1").arg((c >> 8) & 0xFF));
    LabelB->setText(QString("B : %1").arg(c & 0xFF));
    LabelDensity->setText(QString::fromStdString(GreyDensityText(c)));
    CopyInto(client_, picker_.GetSquareDisplay(), PaintBoxGrad);
    CopyInto(client_, picker_.GetStripDisplay(), PaintBoxHue);
  } else {
    LabelR->setText("R : ---");
    LabelG->setText("G : ---");
    LabelB->setText("B : ---");
    LabelDensity->setText(QString());
    client_.FillCheckerRect(PaintBoxGrad.x, PaintBoxGrad.y, 128, 128, 0xFFFFFFFF, kCheckerLight, 6,
                            0, 0);
    client_.FillCheckerRect(PaintBoxHue.x, PaintBoxHue.y, 20, 128, 0xFFFFFFFF, kCheckerLight, 6, 0,
                            0);
  }
  for (QLabel* l : {LabelR, LabelG, LabelB, LabelDensity}) l->setEnabled(LabelColor->isEnabled());
  // The percentage is cut off, not rounded: 128 gives 50%, 254 gives 99%, and 100% is shown only
  // at the full 255.
  const QString alpha = QString("%1%").arg(int(std::trunc(slider_.GetValue(0) * 100 / 255)));
  if (LabelAlpha->text() != alpha) LabelAlpha->setText(alpha);
  // Drawing into client_ changes nothing on screen until the box repaints.
  Client->update();
}

void TFormLayerProperty::ColorToLayer() {
  CMangaLayer* layer = Layer();
  // Writes straight to the layer without calling onLayerChanged; during a drag that call waits for
  // the release.
  if (layer && LabelColor->isEnabled()) layer->SetColor(picker_.GetColor());
}

void TFormLayerProperty::FormMouseDown(int x, int y) {
  // Both controls are offered the press, and IsDragging then tells whether the picker took it.
  slider_.MouseDown(x, y);
  picker_.MouseDown(x, y);
  // Only a press in the picker takes its colour: the picker shows the
  // nearest colour it has, which a press elsewhere must not write back.
  if (picker_.IsDragging()) ColorToLayer();
  Redraw();
}

void TFormLayerProperty::FormMouseMove(int x, int y, bool held) {
  if (held) {
    slider_.MouseMove(x, y);
    picker_.MouseMove(x, y);
    if (picker_.IsDragging()) ColorToLayer();
  }
  Redraw();
}

void TFormLayerProperty::FormMouseUp(int, int) {
  slider_.MouseUp();
  // Read before MouseUp ends the drag, as the final colour still has to be written afterwards.
  const bool picking = picker_.IsDragging();
  picker_.MouseUp();
  if (picking) ColorToLayer();
  Redraw();
  // The opacity reaches the layer here, at the release; during the drag only the slider and its
  // percentage change. The callback comes last so that it sees the new values.
  if (CMangaLayer* layer = Layer()) ApplyToProperties(layer->GetProperties());
  if (onLayerChanged) onLayerChanged();
}

void TFormLayerProperty::ComboBoxModeSelect() {
  CWaitCursorScope wait;
  if (CMangaLayer* layer = Layer()) ApplyToProperties(layer->GetProperties());
  if (onLayerChanged) onLayerChanged();
}

void TFormLayerProperty::CheckBoxHalftoneClick() {
  // Only the enabled states change here; the layer's own halftone is left alone.
  ComboBoxHalftoneLine->setEnabled(CheckBoxHalftone->isChecked());
  ComboBoxHalftoneType->setEnabled(CheckBoxHalftone->isChecked());
}

void TFormLayerProperty::PaintBoxClick() {
  CMangaLayer* layer = Layer();
  if (layer == nullptr || !LabelColor->isEnabled()) return;
  // The chooser takes and gives red in the low byte.
  const auto swap = [](uint32_t c) {
    // Swapping twice gives the same colour order again, so one function serves both directions.
    // The top byte is lost: 0xFF112233 becomes 0x00332211.
    return ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
  };
  uint32_t colour = swap(layer->GetColor());
  // A cancelled chooser leaves the layer, the picker and the drawing as they were.
  if (!PickColorDialog(this, 0, colour)) return;
  // Puts back the opaque alpha byte that swap removed.
  layer->SetColor(swap(colour) | 0xFF000000u);
  picker_.SetColor(layer->GetColor());
  Redraw();
  if (onLayerChanged) onLayerChanged();
}

void TFormLayerProperty::PaintBoxPreviewMouse(int x, int y) {
  // The width test also keeps the division below from dividing by zero while no picture has been
  // built.
  if (doc_ == nullptr || layerPicture.Width() <= 0 || !centreView) return;
  // Document pixels per picture pixel, taken from the widths and used for both axes. A document
  // 1200 wide with a picture of 150 gives 8, so x = 65 with pictureX = 25 becomes 40 * 8 = 320.
  // Points beside the picture are not clamped and may fall outside the document.
  const double scale = double(doc_->GetWidth()) / layerPicture.Width();
  centreView(std::trunc((x - pictureX) * scale), std::trunc((y - pictureY) * scale));
}

void TFormLayerProperty::SpeedButtonClick() {
  {
    // The inner block ends the wait cursor before the menu appears.
    CWaitCursorScope wait;
    for (int i = 0; i < 14; ++i) {
      // Without a nameCandidate callback the entries read "Undefined 1" to "Undefined 14". Either
      // way the name passes through SjisToUtf8, so a callback has to supply Shift-JIS.
      const std::string name =
          nameCandidate ? nameCandidate(i) : "Undefined " + std::to_string(i + 1);
      LayerItems[size_t(i)]->setText(QString::fromStdString(SjisToUtf8(name)));
    }
  }
  PopupMenu->popup(QCursor::pos());
}

void TFormLayerProperty::LayerItemClick(int i) {
  // Only the edit field takes the chosen name; the layer keeps its own.
  if (i >= 0 && i < 14) EditName->setText(LayerItems[size_t(i)]->text());
}

void TFormLayerProperty::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  EditName->setFocus();
  EditName->selectAll();
}

bool TFormLayerProperty::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Client) return QDialog::eventFilter(watched, event);
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return QDialog::eventFilter(watched, event);
  const auto* mouse = static_cast<QMouseEvent*>(event);
  const int x = int(mouse->position().x()), y = int(mouse->position().y());
  const bool inPreview = PaintBoxPreview.Contains(x, y);
  const bool left = mouse->buttons() & Qt::LeftButton;
  if (type == QEvent::MouseButtonPress) {
    if (PaintBox.Contains(x, y)) {
      PaintBoxClick();
    } else if (inPreview) {
      // Set for any button, so the rest of the gesture belongs to the preview even when the
      // pointer leaves it, and the slider and picker see neither its moves nor its release.
      previewDrag_ = true;
      // The handler expects coordinates relative to the preview, so the box's origin is
      // subtracted.
      if (left) PaintBoxPreviewMouse(x - PaintBoxPreview.x, y - PaintBoxPreview.y);
    } else {
      FormMouseDown(x, y);
    }
  } else if (type == QEvent::MouseMove) {
    if (previewDrag_) {
      if (left) PaintBoxPreviewMouse(x - PaintBoxPreview.x, y - PaintBoxPreview.y);
    } else {
      FormMouseMove(x, y, mouse->buttons() != Qt::NoButton);
    }
  } else {
    // A release that ends a preview drag writes no properties and does not call onLayerChanged.
    if (previewDrag_)
      previewDrag_ = false;
    else
      FormMouseUp(x, y);
  }
  // The event counts as handled, so Client itself does not receive it.
  return true;
}

}  // namespace gesk

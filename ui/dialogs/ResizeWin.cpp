/*
 * Lets the user enter a new canvas size and pick one of nine anchor cells, with a small picture of
 * the page and a red frame for the new canvas. Prepare takes the document, fills the edits with
 * its size and renders the page, so it has to come before ShowModal. Each edit handler passes the
 * typed text to sizes, may derive the other side from it, records the shown texts and redraws. A
 * click in the anchor box changes only anchor and redraws. The caller reads PixelWidth,
 * PixelHeight and the anchor afterwards.
 */
#include "ui/dialogs/ResizeWin.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "image/RectHelpers.h"
#include "ui/dialogs/ModalSeam.h"
#include "view/MangaNaviView.h"

namespace gesk {

TFormResize2* FormResize2 = nullptr;

// The edits and unit boxes must exist before sizes is bound to them. textEdited and activated fire
// for the user's input only, so a text or unit set from code does not call these handlers back,
// and width and height cannot drive each other in a loop.
TFormResize2::TFormResize2() : TDialogForm("TFormResize2", "画像サイズの変更") {
  EditWidth = AddNumberEdit("EditWidth", "512");
  ComboBoxX = AddComboBox("ComboBoxX", {"pixel", "cm", "inch", "%"}, 0);
  EditHeight = AddNumberEdit("EditHeight", "512");
  ComboBoxY = AddComboBox("ComboBoxY", {"pixel", "cm", "inch", "%"}, 0);
  CheckBoxAspect = AddCheckBox("CheckBoxAspect", "縦横比を固定", false);
  QLabel* datums = AddLabel("LabelDatums", "基準");
  PaintBox = new TPaintBox(this, "PaintBox", 60, 60);
  layout()->addWidget(PaintBox);
  PaintBox2 = new TPaintBox(this, "PaintBox2", 125, 137);
  layout()->addWidget(PaintBox2);
  ArrangeRows({{AddLabel("LabelWidth", "幅"), EditWidth, ComboBoxX, datums, PaintBox2},
               {AddLabel("LabelHeight", "高さ"), EditHeight, ComboBoxY, PaintBox},
               {nullptr, CheckBoxAspect}});
  AddButtons();
  PaintBox->SetImage(&anchorImage);
  PaintBox2->SetImage(&previewImage);
  sizes.Bind(EditWidth, ComboBoxX, EditHeight, ComboBoxY);
  Remember();
  PaintBox->onDown = [this](QMouseEvent* e) {
    PaintBoxMouseDown(int(e->position().x()), int(e->position().y()));
  };
  QObject::connect(EditWidth, &QLineEdit::textEdited, this, [this] { EditWidthKeyUp(); });
  QObject::connect(EditHeight, &QLineEdit::textEdited, this, [this] { EditHeightKeyUp(); });
  QObject::connect(ComboBoxX, &QComboBox::activated, this, [this] { ComboBoxXSelect(); });
  QObject::connect(ComboBoxY, &QComboBox::activated, this, [this] { ComboBoxYSelect(); });
  DrawPanels();
}

// Without a document 600 stands in, so that unit conversions still have a resolution.
int TFormResize2::Dpi() const { return document ? document->GetDpi() : 600; }

void TFormResize2::Prepare(CMangaEngine* doc, const QString& caption) {
  setWindowTitle(caption);
  document = doc;
  // Both units start as pixels. The document's own size goes in, or 512 x 512 without one.
  sizes.SetUnitsAndSizes(CUnitSizeEdit::kPixel, doc ? doc->GetWidth() : 512, CUnitSizeEdit::kPixel,
                         doc ? doc->GetHeight() : 512, Dpi());
  Remember();
  BuildPreview();
}

int TFormResize2::ShowModal() {
  DrawPanels();
  const int result = TDialogForm::ShowModal();
  // After OK the edits are compared by way of shown_, the texts last recorded by Remember. Every
  // handler that may change a text therefore ends its size work with Remember.
  if (result == mrOk)
    SyncUnitSize(sizes, shown_, EditWidth, ComboBoxX, EditHeight, ComboBoxY, Dpi());
  return result;
}

int32_t TFormResize2::PixelWidth() const { return int32_t(RoundToNearestInt(sizes.Width())); }
int32_t TFormResize2::PixelHeight() const { return int32_t(RoundToNearestInt(sizes.Height())); }

// An empty document, an empty fit or a failed Resize returns early and leaves the former page
// picture and scales in place.
void TFormResize2::BuildPreview() {
  if (!document || document->GetWidth() <= 0 || document->GetHeight() <= 0) return;
  NRECT fit;
  FitAspectRect(previewImage.Width(), previewImage.Height(), document->GetWidth(),
                document->GetHeight(), fit);
  if (fit.width <= 0 || fit.height <= 0 || !pageImage.Resize(fit.width, fit.height)) return;
  // The scales come from the size the picture really has, one per axis, because whole pixels can
  // round the two sides differently. A page 1000 wide drawn 97 wide gives 0.097.
  scaleX = double(pageImage.Width()) / document->GetWidth();
  scaleY = double(pageImage.Height()) / document->GetHeight();
  RenderDocumentImage(*document, pageImage);
}

void TFormResize2::GetNewCorner(int32_t& x, int32_t& y) const {
  x = y = 0;
  if (!document) return;
  // The clamp to 2e9 comes before the cast because converting a double beyond the int32_t range is
  // undefined, and a user can type such a size.
  const auto whole = [](double v) { return int32_t(std::trunc(std::clamp(v, -2e9, 2e9))); };
  GetCanvasAnchorOffset(*document, whole(sizes.Width()), whole(sizes.Height()), anchor, x, y);
}

void TFormResize2::DrawPanels() {
  anchorImage.Fill(0xFFFFFFFF);
  const int cell = anchorImage.Width() / 3;
  // The anchor splits into column and row: 5 is column 2, row 1, so in the 60 pixel box with cells
  // of 20 the frame starts at (40, 20).
  anchorImage.DrawRectFrame((anchor % 3) * cell, (anchor / 3) * cell, cell, cell, 0xFFFF0000, 128);
  PaintBox->update();

  previewImage.Fill(0xFF808080);
  const int ox = (previewImage.Width() - pageImage.Width()) / 2;
  const int oy = (previewImage.Height() - pageImage.Height()) / 2;
  if (document) {
    previewImage.CopyImage(ox, oy, pageImage);
    int32_t x = 0, y = 0;
    GetNewCorner(x, y);
    const double w = std::trunc(sizes.Width()), h = std::trunc(sizes.Height());
    // Canvas coordinates are scaled first and then moved by the page's offset. With a scale of
    // 0.097 and a page 97 wide, ox is (125 - 97) / 2 = 14, and a corner at x = -100 lands at 4,
    // left of the page. A canvas larger than the page thus frames it from outside.
    previewImage.DrawRectFrame(int(x * scaleX + ox), int(y * scaleY + oy), int(w * scaleX),
                               int(h * scaleY), 0xFFFF0000, 255);
  }
  PaintBox2->update();
}

void TFormResize2::PaintBoxMouseDown(int x, int y) {
  const int cell = PaintBox->width() / 3;
  if (cell <= 0 || x < 0 || y < 0) return;
  // In a box 60 wide a click at (45, 25) gives column 2 and row 1, so anchor 5. The clamp puts
  // pixels left over by the division into the last column or row.
  anchor = std::clamp(x / cell, 0, 2) + 3 * std::clamp(y / cell, 0, 2);
  DrawPanels();
}

void TFormResize2::EditWidthKeyUp() {
  sizes.OnWidthTextChange(Dpi());
  // The ratio is that of the document, not of the numbers shown before, so repeated typing adds up
  // no rounding error. For a 600 x 800 document a width of 300 gives a height of 400. The check
  // for a positive width keeps the division valid.
  if (CheckBoxAspect->isChecked() && document && document->GetWidth() > 0)
    sizes.SetHeightPixels(sizes.Width() * document->GetHeight() / document->GetWidth(), Dpi());
  Remember();
  DrawPanels();
}

void TFormResize2::EditHeightKeyUp() {
  sizes.OnHeightTextChange(Dpi());
  if (CheckBoxAspect->isChecked() && document && document->GetHeight() > 0)
    sizes.SetWidthPixels(sizes.Height() * document->GetWidth() / document->GetHeight(), Dpi());
  Remember();
  DrawPanels();
}

void TFormResize2::ComboBoxXSelect() {
  sizes.OnWidthUnitChange(Dpi());
  // The box is set to the unit that sizes holds after the change, so the two agree whatever sizes
  // made of the choice.
  ComboBoxX->setCurrentIndex(sizes.WidthUnit());
  Remember();
}

void TFormResize2::ComboBoxYSelect() {
  sizes.OnHeightUnitChange(Dpi());
  ComboBoxY->setCurrentIndex(sizes.HeightUnit());
  Remember();
}

void TFormResize2::FormActivate() {
  EditWidth->setFocus();
  EditWidth->selectAll();
}

}  // namespace gesk

/*
 * Shows how a document will lie on the printer's paper, and carries the finished bands to a Qt
 * printer. Prepare reads the page metrics, scales page and document into the preview and fills the
 * labels; PaintPreview then composes the picture from those stored values, again at each change of
 * position. CQtPrintTarget is separate from the dialog: BeginDoc opens the job, DrawBand adds to
 * it, and EndDoc or Abort closes it. A print into a file is written under a temporary name, and
 * the printer gets its own file name back whichever way the job ends.
 */
#include "ui/dialogs/PrintOutWin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QPrinterInfo>

#include <cstdio>

#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "image/RectHelpers.h"
#include "image/Units.h"
#include "input/WaitCursor.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/PaintBox.h"
#include "view/MangaNaviView.h"

namespace gesk {

TFormPrintOut* FormPrintOut = nullptr;

namespace {

constexpr int kPreviewW = 200, kPreviewH = 256;

std::string Fixed1(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f", v);  // the "C" locale's point
  return text;
}

// 21 cm and 4960 dots give "21.0cm (4960px)".
QString SizeText(double cm, int dots) {
  return QString::fromStdString(Fixed1(cm) + "cm (" + std::to_string(dots) + "px)");
}

// Pastes the image at (x, y) of the target, clipped.
void PasteAt(CImage32& target, const CImage32& image, int x, int y) {
  // A negative position moves the start inside the source and shortens the copy: x = -10 with a
  // width of 50 gives sx = 10, w = 40, x = 0. sx and w must be worked out before x is set to 0. An
  // image wholly outside ends with w or h not above 0 and is not copied.
  int sx = 0, sy = 0, w = image.Width(), h = image.Height();
  if (x < 0) sx = -x, w += x, x = 0;
  if (y < 0) sy = -y, h += y, y = 0;
  w = std::min(w, target.Width() - x);
  h = std::min(h, target.Height() - y);
  if (w > 0 && h > 0) target.CopyRect(x, y, image, sx, sy, w, h);
}

}  // namespace

bool HasPrinter(const QPrinter& printer) {
  return !printer.outputFileName().isEmpty() || !QPrinterInfo::availablePrinters().isEmpty();
}

// Of the two resolutions only the horizontal one is handed on.
TPrintPage PrintPageOf(const TPageMetrics& m) {
  TPrintPage page;
  page.dpiX = m.resolutionX;
  page.offsetX = m.offsetX;
  page.offsetY = m.offsetY;
  page.printableWidth = m.printableWidth;
  page.printableHeight = m.printableHeight;
  return page;
}

TFormPrintOut::TFormPrintOut() : TDialogForm("TFormPrintOut", "印刷オプション") {
  auto* grid = new QGridLayout;
  PaintBox = new TPaintBox(this, "PaintBox", kPreviewW, kPreviewH);
  // The preview spans the eight rows, 0 to 7, that the labels and inputs fill beside it; another
  // row needs a larger span.
  grid->addWidget(PaintBox, 0, 0, 8, 1);
  int row = 0;
  // Takes row by reference, so each ++row below moves the labels that follow.
  auto label = [&](const char* name, const char* text, int column) {
    auto* l = new QLabel(QString::fromUtf8(text), this);
    l->setObjectName(name);
    grid->addWidget(l, row, column);
    return l;
  };
  label("LabelName", "プリンタ名", 1);
  LabelPrinterName = label("LabelPrinterName", "", 2);
  ++row;
  label("LabelReso", "用紙解像度", 1);
  LabelDpi = label("LabelDpi", "", 2);
  ++row;
  label("LabelSize", "用紙サイズ", 1);
  label("LabelPaperWidth", "幅", 2);
  LabelPaperX = label("LabelPaperX", "", 3);
  ++row;
  label("LabelPaperHeight", "高さ", 2);
  LabelPaperY = label("LabelPaperY", "", 3);
  ++row;
  label("LabelMargin", "マージン", 1);
  label("LabelMarginWidth", "幅", 2);
  LabelMarginX = label("LabelMarginX", "", 3);
  ++row;
  label("LabelMarginHeight", "高さ", 2);
  LabelMarginY = label("LabelMarginY", "", 3);
  ++row;
  label("LabelNum", "印刷部数", 1);
  UpDownNum = new QSpinBox(this);
  UpDownNum->setObjectName("UpDownNum");
  UpDownNum->setRange(1, 1000);
  grid->addWidget(UpDownNum, row, 2, 1, 2);
  ++row;
  label("LabelPos", "印刷位置", 1);
  ComboBoxPos = new QComboBox(this);
  ComboBoxPos->setObjectName("ComboBoxPos");
  ComboBoxPos->addItems({QString::fromUtf8("左上"), QString::fromUtf8("中央")});
  ComboBoxPos->setCurrentIndex(0);
  grid->addWidget(ComboBoxPos, row, 2, 1, 2);
  // The cast relies on the base form's layout being a QBoxLayout.
  static_cast<QBoxLayout*>(layout())->addLayout(grid);
  AddButtons();
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName("StatusBar");
  StatusBar->setSizeGripEnabled(false);
  layout()->addWidget(StatusBar);
  previewView.Resize(kPreviewW, kPreviewH);
  // The box keeps only the pointer, so previewView has to be a member that lives as long as the
  // box can paint.
  PaintBox->SetImage(&previewView);
  OnSelected(ComboBoxPos, [this] { ComboBoxPosChange(); });
}

// Must succeed before the preview means anything, as it sets the metrics, scales and images that
// PaintPreview uses. Metrics that are not positive also return false, but without a message.
bool TFormPrintOut::Prepare(QPrinter* printer, CMangaEngine& engine) {
  if (printer == nullptr || !HasPrinter(*printer)) {
    ShowMessageBox(this, Utf8ToSjis("プリンタが取得できませんでした"), kMessageIconWarning,
                   kMessageButtonsOk);
    return false;
  }
  GetPrinterPageMetrics(metrics, *printer);
  const TPageMetrics& m = metrics;
  if (m.physicalWidth <= 0 || m.physicalHeight <= 0 || m.resolutionX <= 0 || m.resolutionY <= 0)
    return false;
  NRECT fit;
  FitAspectRect(kPreviewW, kPreviewH, m.physicalWidth, m.physicalHeight, fit);
  // A very long, narrow page could round down to nothing; one pixel is the least.
  const int pw = std::max(1, fit.width), ph = std::max(1, fit.height);
  pageImage.Resize(pw, ph);
  const int dpi = engine.GetDpi() > 0 ? engine.GetDpi() : 600;
  // The share of the paper the document covers at its real size. A document 2480 pixels wide at
  // 300 dpi on paper of 4960 dots at 600 dpi gives 0.5 * 2 = 1, the full width; at 600 dpi it
  // gives 0.5.
  const double sx = double(engine.GetWidth()) / m.physicalWidth * (double(m.resolutionX) / dpi);
  const double sy = double(engine.GetHeight()) / m.physicalHeight * (double(m.resolutionY) / dpi);
  // Preview pixels per printer dot: with a page 180 pixels wide for 4960 dots, a margin of 100
  // dots lands at 3.6, rounded to 4.
  previewScaleX = double(pw) / m.physicalWidth;
  previewScaleY = double(ph) / m.physicalHeight;
  // A footprint larger than the page is cut to what the preview can show.
  const int tw = int(std::clamp<long>(std::lround(pw * sx), 1, 4 * kPreviewW));
  const int th = int(std::clamp<long>(std::lround(ph * sy), 1, 4 * kPreviewH));
  docThumb.Resize(tw, th);
  // Put back also when the picture is refused for memory.
  WithWaitCursor([&] { RenderDocumentImage(engine, docThumb); });
  // A printer without a name, as when printing into a file, is shown by its output file name.
  LabelPrinterName->setText(printer->printerName().isEmpty() ? printer->outputFileName()
                                                             : printer->printerName());
  LabelPaperX->setText(SizeText(m.physicalWidthCm, m.physicalWidth));
  LabelPaperY->setText(SizeText(m.physicalHeightCm, m.physicalHeight));
  LabelMarginX->setText(SizeText(PixelToCm(m.offsetX, m.resolutionX), m.offsetX));
  LabelMarginY->setText(SizeText(PixelToCm(m.offsetY, m.resolutionY), m.offsetY));
  LabelDpi->setText(QString::number(m.resolutionX) + " dpi");
  PaintPreview();
  return true;
}

// Composes from the inside out: the document onto the page, then the page onto the checkered view.
// Both are refilled first, so nothing of the previous position remains.
void TFormPrintOut::PaintPreview() {
  previewView.FillCheckerOffset(0xFFFFFFFFu, 0xFFE8E8E8u, 5, 0, 0);
  pageImage.Fill(0xFFFFFFFFu);
  int x = int(std::lround(metrics.offsetX * previewScaleX));
  int y = int(std::lround(metrics.offsetY * previewScaleY));
  if (ComboBoxPos->currentIndex() == 1) {
    // Negative when the footprint is larger than the page: 180 / 2 - 400 / 2 = -110. PasteAt then
    // cuts both sides.
    x = pageImage.Width() / 2 - docThumb.Width() / 2;
    y = pageImage.Height() / 2 - docThumb.Height() / 2;
  }
  PasteAt(pageImage, docThumb, x, y);
  pageImage.DrawRectFrame(x, y, docThumb.Width(), docThumb.Height(), 0xFF0000FFu, 128);
  const int px = previewView.Width() / 2 - pageImage.Width() / 2;
  const int py = previewView.Height() / 2 - pageImage.Height() / 2;
  PasteAt(previewView, pageImage, px, py);
  previewView.DrawRectFrame(px, py, pageImage.Width(), pageImage.Height(), 0xFF000000u, 128);
  // The box does not notice changed pixels by itself and needs the repaint request.
  PaintBox->update();
}

void TFormPrintOut::ComboBoxPosChange() { PaintPreview(); }

void TFormPrintOut::FormActivate() {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

// Deleting an active painter ends it, so the part file is finished before it is removed. After
// EndDoc or Abort there is nothing left to do here.
CQtPrintTarget::~CQtPrintTarget() {
  delete painter_;
  DropFile();
}

// A print into a file goes to a hidden file beside it, which takes the
// file's name only once the print is whole: a print that stops part way
// leaves a file of that name as it was.
bool CQtPrintTarget::BeginDoc() {
  // Puts the origin at the paper's corner instead of the printable area's, so band positions count
  // from there.
  printer_.setFullPage(true);
  file_ = printer_.outputFileName();
  if (!file_.isEmpty()) {
    // Through a link, the file it points to is the one replaced.
    const QFileInfo named(file_);
    const QFileInfo info(named.isSymLink() ? named.symLinkTarget() : file_);
    target_ = info.filePath();
    // In the target's own directory, so that the rename stays on one file system. For "out.pdf"
    // and process 4242 the name is ".out.pdf.kvprint-4242.pdf"; the .pdf ending makes QPrinter
    // write PDF.
    partFile_ = info.dir().filePath("." + info.fileName() + ".kvprint-" +
                                    QString::number(QCoreApplication::applicationPid()) + ".pdf");
    printer_.setOutputFileName(partFile_);
  }
  painter_ = new QPainter;
  // The output name has to be set before this, since begin opens the output.
  if (!painter_->begin(&printer_)) {
    delete painter_;
    painter_ = nullptr;
    DropFile();
    return false;
  }
  // Without it the bands would be stored as JPEG pictures.
  painter_->setRenderHint(QPainter::LosslessImageRendering, true);
  return true;
}

void CQtPrintTarget::DrawBand(int32_t x, int32_t y, const CImage32& band) {
  if (painter_ == nullptr) return;
  // Wraps the band's pixels without a copy; RGB32 ignores their alpha.
  const QImage image(reinterpret_cast<const uchar*>(band.Pixels()), band.Width(), band.Height(),
                     band.Width() * 4, QImage::Format_RGB32);
  painter_->drawImage(QPoint(x, y), image);
}

void CQtPrintTarget::EndDoc() {
  if (painter_ == nullptr) return;
  const bool whole = painter_->end();
  delete painter_;
  painter_ = nullptr;
  if (!partFile_.isEmpty()) {
    // Clearing partFile_ after a successful rename keeps DropFile from removing anything, leaving
    // it only the printer's name to restore. If the painter or the rename fails, the part file is
    // deleted and the target stays untouched.
    if (whole && std::rename(QFile::encodeName(partFile_).constData(),
                             QFile::encodeName(target_).constData()) == 0)
      partFile_.clear();
    DropFile();
  }
}

void CQtPrintTarget::Abort() {
  if (painter_ == nullptr) return;
  // Printers whose engine cannot cancel (Qt's PDF engine cannot) finish the
  // job when the painter ends; a file is then dropped.
  printer_.abort();
  delete painter_;
  painter_ = nullptr;
  DropFile();
}

// Clears both names as it goes, so a second call does nothing.
void CQtPrintTarget::DropFile() {
  if (!partFile_.isEmpty()) QFile::remove(partFile_);
  partFile_.clear();
  if (!file_.isEmpty()) printer_.setOutputFileName(file_);
  file_.clear();
}

}  // namespace gesk

#include "ui/dialogs/PrintOutWin.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QImageReader>
#include <QPageSize>
#include <QProcess>
#include <QStandardPaths>

#include <QRegularExpression>
#include "base/CrtRandom.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "platform/MessageBoxHost.h"
#include "platform/Platform.h"
#include "support/QtTestApp.h"
#include "support/SheetShot.h"
#include "support/TempDir.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {
namespace {

struct Doc {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
};

// Random colours in runs of four rows, white blocks between.
CImage32 Picture(int w, int h, uint32_t seed) {
  CImage32 image(w, h);
  image.Fill(0xFFFFFFFFu);
  CCrtGenerator random(seed);
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; ++x) {
      const uint32_t first = 0xFF000000u | uint32_t(random.Next()) << 9;
      const uint32_t second = uint32_t(random.Next());
      const uint32_t colour = first | second;
      for (int r = y; r < std::min(h, y + 4); ++r)
        if ((x / 9 + r / 4) % 2 == 0) image.SetPixel(x, r, colour);
    }
  return image;
}

// Keeps every band handed to the printer.
class CBandRecorder : public IPrintTarget {
 public:
  bool BeginDoc() override { return true; }
  void DrawBand(int32_t, int32_t, const CImage32& band) override {
    bands.push_back(QImage(reinterpret_cast<const uchar*>(band.Pixels()), band.Width(),
                           band.Height(), band.Width() * 4, QImage::Format_RGB32)
                        .copy());
  }
  void EndDoc() override {}
  std::vector<QImage> bands;
};

bool HavePoppler() {
  return !QStandardPaths::findExecutable("pdftoppm").isEmpty() &&
         !QStandardPaths::findExecutable("pdfimages").isEmpty() &&
         !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

QString RunTool(const QString& program, const QStringList& args) {
  QProcess process;
  process.start(program, args);
  process.waitForFinished(120000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

class PrintToPdf : public ::testing::Test {
 protected:
  // A printer into a PDF file at 600 dpi, as Qt's print dialog leaves it.
  static void MakePdfPrinter(QPrinter& printer, const std::string& path) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(path));
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
  }

  // The printed page as pdftoppm renders it at the printer's resolution.
  QImage Print(CMangaEngine& engine, int position) {
    QPrinter printer(QPrinter::HighResolution);
    MakePdfPrinter(printer, dir / "page.pdf");
    GetPrinterPageMetrics(metrics, printer);
    CQtPrintTarget target(printer);
    EXPECT_TRUE(PrintDocument(target, engine, PrintPageOf(metrics), position, nullptr));
    const QString pdf = QString::fromStdString(dir / "page.pdf");
    info = RunTool("pdfinfo", {pdf});
    // As a plain pixel map: the whole A4 page is too big to squeeze into a
    // PNG and back for every print.
    RunTool("pdftoppm", {"-r", "600", "-singlefile", pdf, QString::fromStdString(dir / "page")});
    return QImage(QString::fromStdString(dir / "page.ppm")).convertToFormat(QImage::Format_RGB32);
  }

  CQtTestApp app;
  TempDir dir;
  // A whole A4 page at 600 dpi is over Qt's default limit on decoded images.
  const bool limit = (QImageReader::setAllocationLimit(512), true);
  TPageMetrics metrics{};
  QString info;
};

TEST_F(PrintToPdf, OnePageThatShowsThePictureOnWhiteAtTheMarginOrCentred) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
  struct Case {
    int dpi, position;
  } cases[] = {{600, 0}, {600, 1}, {350, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi * 10 + c.position);
    Doc doc;
    const CImage32 picture = Picture(210, 130, 3);
    ASSERT_TRUE(doc.engine.CreateFromBitmap32(picture));
    doc.engine.SetDpi(c.dpi);
    const QImage page = Print(doc.engine, c.position);
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains("(A4)")) << info.toStdString();
    // Bands are stored as they are, never as JPEG pictures.
    EXPECT_EQ(TempDir::ReadText(dir / "page.pdf").find("/DCTDecode"), std::string::npos);
    // The PDF page is A4 in whole points, a dot or two off the sheet in dots.
    ASSERT_NEAR(page.width(), metrics.physicalWidth, 3);
    ASSERT_NEAR(page.height(), metrics.physicalHeight, 3);
    const TPrintPlacement at = PlacePrint(210, 130, c.dpi, PrintPageOf(metrics), c.position);
    // The bands are stored dot for dot: the PDF's pictures are the bands the
    // printer was handed, in order.
    CBandRecorder recorder;
    ASSERT_TRUE(PrintDocument(recorder, doc.engine, PrintPageOf(metrics), c.position, nullptr));
    RunTool("pdfimages", {"-png", QString::fromStdString(dir / "page.pdf"),
                          QString::fromStdString(dir / "band")});
    ASSERT_FALSE(recorder.bands.empty());
    for (size_t i = 0; i < recorder.bands.size(); ++i) {
      const QImage stored = QImage(QString::fromStdString(dir / "band") +
                                   QString("-%1.png").arg(i, 3, 10, QChar('0')))
                                .convertToFormat(QImage::Format_RGB32);
      ASSERT_EQ(stored.size(), recorder.bands[i].size()) << i;
      EXPECT_EQ(stored, recorder.bands[i]) << i;
    }
    // The rendered page shows the picture where it was placed (the renderer's
    // A4 is whole points, so allow a dot of rounding).
    int left = page.width(), top = page.height(), right = -1, bottom = -1;
    for (int y = 0; y < page.height(); ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(page.constScanLine(y));
      for (int x = 0; x < page.width(); ++x)
        if ((row[x] | 0xFF000000u) != 0xFFFFFFFFu) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    EXPECT_NEAR(left, at.x, 2);
    EXPECT_NEAR(top, at.y, 2);
    EXPECT_NEAR(right + 1, at.x + at.width, 2);
    EXPECT_NEAR(bottom + 1, at.y + at.height, 3);
  }
}

TEST_F(PrintToPdf, AWhiteDocumentGivesOneBlankPage) {
  if (!HavePoppler()) GTEST_SKIP() << "poppler-utils not installed";
  Doc doc;
  CImage32 white(300, 300);
  white.Fill(0xFFFFFFFFu);
  ASSERT_TRUE(doc.engine.CreateFromBitmap32(white));
  const QImage page = Print(doc.engine, 0);
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
  EXPECT_EQ(TempDir::ReadText(dir / "page.pdf").find("/Subtype /Image"), std::string::npos);
  ASSERT_FALSE(page.isNull());
  for (int y = 0; y < page.height(); y += 7)
    for (int x = 0; x < page.width(); x += 7) ASSERT_EQ(page.pixel(x, y), 0xFFFFFFFFu);
}

TEST(PrintOptions, NoPrinterShowsTheMessageAndNoDialog) {
  CQtTestApp app;
  CreateFormInstance(FormPrintOut);
  Doc doc;
  ASSERT_TRUE(doc.engine.NewCanvas(100, 100, 2));
  CHeadlessPlatform headless;
  const CPlatformScope scope(headless.Services());
  EXPECT_FALSE(FormPrintOut->Prepare(nullptr, doc.engine));
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  EXPECT_EQ(headless.messageBox.Calls()[0].text, "プリンタが取得できませんでした");
  EXPECT_EQ(headless.messageBox.Calls()[0].icon, kMessageIconWarning);
  DestroyFormInstance(FormPrintOut);
}

TEST(PrintOptions, PreparesLabelsAndAPreviewForAPdfPrinter) {
  CQtTestApp app;
  TempDir dir;
  CreateFormInstance(FormPrintOut);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir / "x.pdf"));
  printer.setResolution(600);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setFullPage(true);
  Doc doc;
  ASSERT_TRUE(doc.engine.CreateFromBitmap32(Picture(2400, 3000, 1)));
  ASSERT_TRUE(FormPrintOut->Prepare(&printer, doc.engine));
  EXPECT_EQ(FormPrintOut->LabelDpi->text(), "600 dpi");
  FormPrintOut->ComboBoxPos->setCurrentIndex(1);
  SaveSheetShot(*FormPrintOut, "print_options");
  EXPECT_EQ(FormPrintOut->LabelPaperX->text(), "21.0cm (4961px)");
  EXPECT_EQ(FormPrintOut->LabelPaperY->text(), "29.7cm (7016px)");
  // The page outline sits centred in the preview's checkerboard.
  const CImage32& view = FormPrintOut->PreviewView();
  EXPECT_EQ(view.Width(), 200);
  EXPECT_EQ(view.Height(), 256);
  EXPECT_NE(view.GetPixel(100, 0), view.GetPixel(100, 128));
  DestroyFormInstance(FormPrintOut);
}

}  // namespace
}  // namespace gesk

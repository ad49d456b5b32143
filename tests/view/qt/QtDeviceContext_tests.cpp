/*
 * Checks that pictures keep their pixel values through the Qt device contexts in both directions.
 * A generated pattern is drawn into images, a PDF page and a window, and widgets are captured
 * back, with the results compared pixel by pixel. Drawing is expected to show a pixel's colour
 * opaque instead of blending it, which Shown computes. Tests that read the screen show their
 * window and wait for its exposure first, since nothing of it can be read earlier.
 */
#include "view/qt/QtDeviceContext.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QPaintEvent>
#include <QPrinter>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "image/ImageView.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

class QtDeviceContextTest : public ::testing::Test {
 protected:
  CQtTestApp app;
};

// Opaque colours, a translucent one and a transparent one with colour bits,
// unless only opaque pixels are asked for.
void FillPattern(CImage32& image, bool opaqueOnly) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t colour = uint32_t(x * 37 & 0xFF) << 16 | uint32_t(y * 51 & 0xFF) << 8 |
                              uint32_t((x * y * 13 + 7) & 0xFF);
      // The diagonal x + y picks the alpha: (0, 0) gets 0xFF, (1, 0) gets 0x80 and (2, 0) gets 0.
      // Transparent pixels keep their colour bits, so a blit that blended them would show the
      // background and fail the comparison.
      const uint32_t alpha = opaqueOnly || (x + y) % 3 == 0 ? 0xFF : (x + y) % 3 == 1 ? 0x80 : 0;
      image.SetPixel(x, y, alpha << 24 | colour);
    }
}

// What a window shows of a pixel: its colour, opaque.
uint32_t Shown(uint32_t pixel) { return pixel | 0xFF000000u; }

void WaitUntilExposed(QWindow& window) {
  // Exposure arrives as an event, so events are pumped between the sleeps; 200 rounds of 5 ms
  // allow about a second.
  for (int i = 0; i < 200 && !window.isExposed(); ++i) {
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  ASSERT_TRUE(window.isExposed());
}

TEST_F(QtDeviceContextTest, BltToDCOntoPicturesShowsTheColourOpaque) {
  const QImage::Format formats[] = {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32,
                                    QImage::Format_ARGB32};
  for (const bool opaqueOnly : {true, false}) {
    CImageView view(5, 3);
    FillPattern(view, opaqueOnly);
    for (const QImage::Format format : formats) {
      QImage picture(9, 6, format);
      picture.fill(0xFF777777u);
      {
        // The inner scope ends the painting before the picture's pixels are read.
        QPainter painter(&picture);
        CPainterDC dc(painter);
        ASSERT_TRUE(view.BltToDC(dc, 2, 1));
        // Clipped to the view: only its pixel (4, 2) lands at (8, 5).
        ASSERT_TRUE(view.BltRectToDC(dc, 7, 4, 3, 1, 9, 9));
        // Source column 5 is just past a view 5 wide, so nothing is left to copy; the call must
        // return false and leave the grey at (0, 0).
        EXPECT_FALSE(view.BltRectToDC(dc, 0, 0, 5, 0, 2, 2));
      }
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 9; ++x) {
          uint32_t expected = 0xFF777777u;
          if (x >= 2 && x < 7 && y >= 1 && y < 4) expected = Shown(view.GetPixel(x - 2, y - 1));
          // The second blit shifts by (4, 3): picture columns 7 to 8 and rows 4 to 5 take view
          // columns 3 to 4 and rows 1 to 2. It does not overlap the first blit, which ends at
          // column 6 and row 3.
          if (x >= 7 && y >= 4) expected = Shown(view.GetPixel(x - 4, y - 3));
          ASSERT_EQ(picture.pixel(x, y), expected)
              << "format " << format << (opaqueOnly ? " opaque" : "") << " at " << x << "," << y;
        }
    }
  }
}

TEST_F(QtDeviceContextTest, BltToDCOntoAPdfPrinterGivesThePicturesPixels) {
  TempDir dir;
  CImageView view(24, 16);
  FillPattern(view, false);
  {
    // One point per pixel, no margins.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir / "page.pdf"));
    printer.setResolution(72);
    printer.setFullPage(true);
    printer.setPageSize(
        QPageSize(QSizeF(24, 16), QPageSize::Point, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Leaving this scope ends the print job, so the PDF is complete before pdftoppm opens it.
    QPainter painter(&printer);
    CPainterDC dc(painter);
    ASSERT_TRUE(view.BltToDC(dc, 0, 0));
  }
  QImage picture(24, 16, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&picture);
    CPainterDC dc(painter);
    ASSERT_TRUE(view.BltToDC(dc, 0, 0));
  }
  // Rendered at four pixels per point: the renderer smooths images it draws
  // at their own size, but enlarges them by whole blocks.
  ASSERT_EQ(QProcess::execute("pdftoppm", {"-r", "288", "-png", "-singlefile",
                                           QString::fromStdString(dir / "page.pdf"),
                                           QString::fromStdString(dir / "page")}),
            0);
  const QImage page(QString::fromStdString(dir / "page.png"));
  ASSERT_EQ(page.size(), QSize(96, 64));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 96; ++x)
      ASSERT_EQ(page.pixel(x, y), picture.pixel(x / 4, y / 4)) << x << "," << y;
}

// Paints a fixed pattern; a translucent pattern over nothing.
class CPatternWidget : public QWidget {
 public:
  explicit CPatternWidget(const QImage& pattern) : pattern_(pattern) {
    setAttribute(Qt::WA_TranslucentBackground, pattern.hasAlphaChannel());
    setWindowFlags(Qt::FramelessWindowHint);
    setFixedSize(pattern.size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Source mode stores the pattern's alpha as it is; the default mode would blend it with what
    // the widget already holds.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, pattern_);
  }

 private:
  // Copying a QImage made over outside memory shares that memory, so the image the pattern was
  // built from must outlive the widget.
  QImage pattern_;
};

TEST_F(QtDeviceContextTest, CaptureOfAWidgetGivesItsPixelsOpaque) {
  // Rendered by the widget while hidden, read one pixel beyond it.
  CImage32 translucent(6, 4);
  FillPattern(translucent, false);
  const QImage pattern(translucent.Bits(), 6, 4, int(translucent.Stride()), QImage::Format_ARGB32);
  CPatternWidget hidden(pattern);
  // The widget keeps premultiplied pixels: a translucent one comes back with
  // the colour that survives that, a transparent one black.
  const QImage kept = pattern.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                          .convertToFormat(QImage::Format_ARGB32);
  CImage32 shot;
  // The widget is 6 x 4, so column 6 and row 4 of the shot lie outside it and must come back
  // opaque black.
  ASSERT_TRUE(shot.CaptureDC(CWidgetDC(hidden), 7, 5));
  ASSERT_EQ(shot.Width(), 7);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x)
      ASSERT_EQ(shot.GetPixel(x, y), x < 6 && y < 4 ? Shown(kept.pixel(x, y)) : 0xFF000000u)
          << x << "," << y;

  // Read from the screen while shown.
  CImage32 opaque(6, 4);
  // Only opaque pixels are used here, so the shot can be compared with them directly.
  FillPattern(opaque, true);
  CPatternWidget shown(QImage(opaque.Bits(), 6, 4, int(opaque.Stride()), QImage::Format_RGB32));
  shown.show();
  ASSERT_NE(shown.windowHandle(), nullptr);
  WaitUntilExposed(*shown.windowHandle());
  // repaint() runs paintEvent at once, where update() would only queue it, so the pattern is
  // painted before the capture.
  shown.repaint();
  ASSERT_TRUE(shot.CaptureDC(CScreenDC(*shown.screen(), shown.winId()), 6, 4));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(shot.GetPixel(x, y), opaque.GetPixel(x, y)) << x << "," << y;
}

TEST_F(QtDeviceContextTest, DrawToWindowShowsTheViewInTheWindow) {
  QWindow window;
  // A backing store can only flush to a window with a raster surface.
  window.setSurfaceType(QSurface::RasterSurface);
  window.resize(8, 6);
  window.show();
  WaitUntilExposed(window);
  CBackingStoreWindow surface(window);
  CImageView view(5, 3);
  FillPattern(view, false);
  ASSERT_TRUE(view.DrawToWindow(surface));

  IDeviceContext* lent = surface.GetDC();
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(surface.GetDC(), nullptr);  // one at a time
  surface.ReleaseDC(lent);

  CImage32 shot;
  ASSERT_TRUE(shot.CaptureDC(CScreenDC(*window.screen(), window.winId()), 5, 3));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x)
      ASSERT_EQ(shot.GetPixel(x, y), Shown(view.GetPixel(x, y))) << x << "," << y;
}

}  // namespace
}  // namespace gesk

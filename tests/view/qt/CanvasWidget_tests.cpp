#include "view/qt/CanvasWidget.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>

#include <array>
#include <vector>

#include "support/QtTestApp.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

// Records the paint events a widget receives.
class CPaintLog : public QObject {
 public:
  explicit CPaintLog(QWidget& widget) { widget.installEventFilter(this); }
  std::vector<QRect> rects;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
    return false;
  }
};

// Lets queued repaints happen.
void Settle(int ms = 50) {
  QElapsedTimer timer;
  timer.start();
  do QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  while (timer.elapsed() < ms);
}

// A picture whose every pixel differs: 0xFF, seed, x, y.
void Number(CImageView& image, int seed) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      image.SetPixel(
          x, y, 0xFF000000u | uint32_t(seed) << 16 | uint32_t(x & 255) << 8 | uint32_t(y & 255));
}

// What the widget paints when asked to paint itself whole.
QImage Shown(CCanvasWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What the screen shows of a shown widget, without painting it again.
QImage OnScreen(CCanvasWidget& widget) {
  return widget.screen()
      ->grabWindow(widget.winId())
      .toImage()
      .convertToFormat(QImage::Format_RGB32)
      .copy(0, 0, widget.width(), widget.height());
}

// The same calls go to the widget and to a fake window.
std::array<CWindowSurface*, 2> Both(CCanvasWidget& widget, CFakeWindowSurface& fake) {
  return {&widget, &fake};
}

// The widget shows what the fake window shows after the same calls.
void ExpectSameScreen(CCanvasWidget& widget, const CFakeWindowSurface& fake) {
  const QImage shown = Shown(widget);
  ASSERT_EQ(shown.width(), fake.ClientWidth());
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      ASSERT_EQ(shown.pixel(x, y), fake.PixelAt(x, y)) << x << "," << y;
}

// A paint device whose engine keeps the pictures it is given, as a raster
// target or a printer.
class CPictureLog : public QPaintDevice {
 public:
  explicit CPictureLog(QPaintEngine::Type type) : engine_(type) {}
  std::vector<QImage>& Pictures() { return engine_.pictures; }
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
      case PdmHeight:
        return 100;
      case PdmDepth:
        return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY:
        return 96;
      case PdmDevicePixelRatio:
        return 1;
      case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
      default:
        return 0;
    }
  }

 private:
  struct CEngine : QPaintEngine {
    explicit CEngine(Type type) : type_(type) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawImage(const QRectF&, const QImage& image, const QRectF&,
                   Qt::ImageConversionFlags) override {
      pictures.push_back(image);
    }
    Type type() const override { return type_; }
    Type type_;
    std::vector<QImage> pictures;
  };
  mutable CEngine engine_;
};

TEST(CCanvasWidget, PaintedPictureSharesTheViewImageBytes) {
  CQtTestApp app;
  CImageView image(50, 40);
  Number(image, 1);
  // A canvas paints the rect (5, 6, 10, 8) of the image.
  CPictureLog screen(QPaintEngine::Raster), printer(QPaintEngine::Pdf);
  for (CPictureLog* target : {&screen, &printer}) {
    QPainter painter(target);
    CCanvasWidget widget;
    widget.resize(50, 40);
    image.DrawToWindowRect(widget, 5, 6, 10, 8);
    widget.render(&painter, QPoint(), QRegion(5, 6, 10, 8));
  }
  // The screen's picture is the image's own bytes; a printer gets a copy.
  ASSERT_FALSE(screen.Pictures().empty());
  const QImage& picture = screen.Pictures().back();
  EXPECT_EQ(picture.format(), QImage::Format_RGB32);
  EXPECT_EQ(picture.constBits(), image.Bits() + 6 * image.Stride() + 5 * 4);
  EXPECT_EQ(picture.bytesPerLine(), qsizetype(image.Stride()));
  EXPECT_EQ(picture.size(), QSize(10, 8));
  ASSERT_FALSE(printer.Pictures().empty());
  EXPECT_NE(printer.Pictures().back().constBits(), picture.constBits());
  EXPECT_EQ(printer.Pictures().back().pixel(0, 0), image.GetPixel(5, 6));
}

TEST(CCanvasWidget, PresentOnlySchedulesARepaintOfItsPlace) {
  CQtTestApp app;
  CCanvasWidget widget;
  widget.resize(200, 100);
  widget.show();
  Settle();
  CPaintLog log(widget);
  CImageView image(200, 100);
  Number(image, 1);
  image.DrawToWindowRect(widget, 30, 40, 20, 10);
  EXPECT_TRUE(log.rects.empty());
  // The picture is read when painted, not when presented.
  Number(image, 2);
  Settle();
  ASSERT_EQ(log.rects.size(), 1u);
  EXPECT_EQ(log.rects[0], QRect(30, 40, 20, 10));
  EXPECT_EQ(Shown(widget).pixel(35, 45), image.GetPixel(35, 45));
}

TEST(CCanvasWidget, ShowsPresentsAndGuidesAsTheFakeWindowDoes) {
  CQtTestApp app;
  CCanvasWidget widget;
  widget.resize(120, 80);
  CFakeWindowSurface fake(120, 80);
  CImageView a(120, 80), b(60, 40);
  Number(a, 1);
  Number(b, 2);
  for (CWindowSurface* window : Both(widget, fake)) {
    a.DrawToWindowAt(*window, 0, 0);
    b.DrawToWindowAt(*window, 70, 50);
    a.DrawToWindowRect(*window, 10, 10, 30, 20);
    DrawGuideLine(*window, 0, 30, 119, 60);
    DrawGuideRect(*window, 5, 5, 100, 60);
    window->SetPixel(118, 2, 0xFF00FF00);
  }
  ExpectSameScreen(widget, fake);
  EXPECT_EQ(Shown(widget).pixel(0, 30), kGuideBlack);
  // Presents over the guides remove them where they land.
  for (CWindowSurface* window : Both(widget, fake)) {
    a.DrawToWindowRect(*window, 0, 0, 60, 80);
  }
  ExpectSameScreen(widget, fake);
  EXPECT_EQ(Shown(widget).pixel(0, 30), a.GetPixel(0, 30));
  EXPECT_EQ(Shown(widget).pixel(100, 5), kGuideBlack);
}

TEST(CCanvasWidget, ManyPresentsAreKeptBounded) {
  CQtTestApp app;
  CCanvasWidget widget;
  widget.resize(128, 96);
  CFakeWindowSurface fake(128, 96);
  CImageView a(128, 96), b(128, 96);
  Number(a, 1);
  Number(b, 2);
  for (CWindowSurface* window : Both(widget, fake)) {
    a.DrawToWindowAt(*window, 0, 0);
    // The brush cursor's kind of traffic: small overlapping rects of a
    // second picture that never cover each other.
    for (int i = 0; i < 300; ++i) (i % 3 ? b : a).DrawToWindowRect(*window, i % 97, i % 71, 9, 7);
  }
  EXPECT_LE(widget.PieceCount(), CCanvasWidget::kMaxPieces);
  ExpectSameScreen(widget, fake);
  // A partial repaint of the picture on screen adds nothing; a present
  // covering everything replaces all.
  const size_t pieces = widget.PieceCount();
  b.DrawToWindowAt(widget, 0, 0);
  EXPECT_EQ(widget.PieceCount(), 1u);
  b.DrawToWindowRect(widget, 20, 20, 10, 10);
  EXPECT_EQ(widget.PieceCount(), 1u);
  EXPECT_GT(pieces, 1u);
}

TEST(CCanvasWidget, ForgottenImageStaysOnScreen) {
  CQtTestApp app;
  CCanvasWidget widget;
  widget.resize(64, 48);
  auto image = std::make_unique<CImageView>(64, 48);
  Number(*image, 3);
  image->DrawToWindowAt(widget, 0, 0);
  const QImage before = Shown(widget);
  widget.Forget(*image);
  image.reset();
  EXPECT_EQ(widget.PieceCount(), 0u);
  EXPECT_EQ(Shown(widget), before);
}

TEST(CCanvasWidget, PresentDuringPaintDrawsInThatPaintAndSchedulesNothing) {
  CQtTestApp app;
  CCanvasWidget widget;
  CImageView image(160, 120);
  Number(image, 4);
  int handled = 0;
  widget.SetPaintHandler([&] {
    ++handled;
    image.DrawToWindowAt(widget, 0, 0);
    DrawGuideLine(widget, 0, 0, 159, 0);
  });
  widget.resize(160, 120);
  CPaintLog log(widget);
  widget.show();
  Settle(200);
  ASSERT_EQ(log.rects.size(), 1u);  // the first exposure, and no more
  EXPECT_EQ(handled, 1);
  widget.update();
  Settle(200);
  EXPECT_EQ(log.rects.size(), 2u);
  const QImage shown = OnScreen(widget);
  EXPECT_EQ(shown.pixel(80, 60), image.GetPixel(80, 60));
  EXPECT_EQ(shown.pixel(80, 0), kGuideBlack);
  EXPECT_EQ(shown.pixel(80, 1), kGuideWhite);
}

TEST(CCanvasWidget, GuideStaysUntilAPaintPresentsOverIt) {
  CQtTestApp app;
  CCanvasWidget widget;
  CImageView image(160, 120);
  Number(image, 5);
  int handled = 0;
  widget.SetPaintHandler([&] {
    ++handled;
    image.DrawToWindowAt(widget, 0, 0);
  });
  widget.resize(160, 120);
  widget.show();
  Settle();
  ASSERT_EQ(handled, 1);
  // Showing the guide repaints its place without the handler.
  DrawGuideLine(widget, 10, 50, 150, 50);
  Settle();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(OnScreen(widget).pixel(80, 50), kGuideBlack);
  EXPECT_EQ(OnScreen(widget).pixel(80, 51), kGuideWhite);
  // A repaint of part of the window presents over the guide there only.
  widget.update(0, 0, 80, 120);
  Settle();
  EXPECT_EQ(handled, 2);
  const QImage shown = OnScreen(widget);
  EXPECT_EQ(shown.pixel(70, 50), image.GetPixel(70, 50));
  EXPECT_EQ(shown.pixel(90, 50), kGuideBlack);
}

}  // namespace
}  // namespace gesk

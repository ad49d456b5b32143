// Painting the canvas widget under offscreen Qt: a full-HD view picture,
// whole and a 256 x 256 rect of it, per paint; beside the same paints from
// an ARGB32 picture, which Qt converts on every paint.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <memory>

#include "view/qt/CanvasWidget.h"

namespace gesk {
namespace {

constexpr int kViewW = 1920;
constexpr int kViewH = 1080;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

// A view picture with something in every pixel.
CImageView& Picture() {
  static CImageView picture(kViewW, kViewH);
  static const bool drawn = [] {
    for (int y = 0; y < kViewH; ++y)
      for (int x = 0; x < kViewW; ++x) picture.SetPixel(x, y, 0xFF000000u | x * 7 << 8 | y * 3);
    return true;
  }();
  (void)drawn;
  return picture;
}

// The reference: the same bytes of the painted rect wrapped as an ARGB32
// picture, as the canvas widget wraps them as RGB32.
class CArgbWidget : public QWidget {
 public:
  CArgbWidget() { setAttribute(Qt::WA_OpaquePaintEvent); }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const CImageView& p = Picture();
    const QRect r = event->rect();
    const QImage picture(p.Bits() + size_t(r.y()) * p.Stride() + size_t(r.x()) * 4, r.width(),
                         r.height(), qsizetype(p.Stride()), QImage::Format_ARGB32);
    QPainter painter(this);
    painter.drawImage(r.topLeft(), picture);
  }
};

// Counts the paint events a widget receives, so that a benchmark is sure
// every repaint painted.
class CPaintCount : public QObject {
 public:
  explicit CPaintCount(QWidget& widget) { widget.installEventFilter(this); }
  int64_t paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Shows the widget and waits until it can be painted.
void Expose(QWidget& widget) {
  widget.resize(kViewW, kViewH);
  widget.show();
  for (int i = 0; i < 100 && !widget.windowHandle()->isExposed(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  QCoreApplication::processEvents();
}

void Report(benchmark::State& state, int side, const CPaintCount& count) {
  if (count.paints < int64_t(state.iterations())) state.SkipWithError("a repaint did not paint");
  const double pixels = side ? double(side) * side : double(kViewW) * kViewH;
  state.counters["MP/s"] =
      benchmark::Counter(pixels * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

QRect Area(int side) { return side ? QRect(800, 400, side, side) : QRect(0, 0, kViewW, kViewH); }

void BM_CanvasWidgetPaint(benchmark::State& state) {
  App();
  const int side = int(state.range(0));
  CCanvasWidget widget;
  Expose(widget);
  Picture().DrawToWindowAt(widget, 0, 0);
  QCoreApplication::processEvents();
  CPaintCount count(widget);
  for (auto _ : state) widget.repaint(Area(side));
  Report(state, side, count);
}
BENCHMARK(BM_CanvasWidgetPaint)->Arg(0)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_Argb32WidgetPaint(benchmark::State& state) {
  App();
  const int side = int(state.range(0));
  CArgbWidget widget;
  Expose(widget);
  CPaintCount count(widget);
  for (auto _ : state) widget.repaint(Area(side));
  Report(state, side, count);
}
BENCHMARK(BM_Argb32WidgetPaint)->Arg(0)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk

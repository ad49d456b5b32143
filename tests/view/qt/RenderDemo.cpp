// A small viewer of a generated document through the canvas view's render:
// an 8-bit paper tone shown as a halftone screen, 32-bit colour with a
// multiply layer clipped to it, 1-bit line art, the grid, the rulers and a
// selection with its tint and marching ants, at 50 % and then turned by 30
// degrees. Run it under an X server (for instance xvfb-run); --shots DIR
// writes what the screen shows as render_50.png and render_30deg.png,
// --check compares the screen with the same calls on a fake window.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/TileBlit.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaViewBCB.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {
namespace {

constexpr int kW = 1200, kH = 900;
constexpr int kViewW = 640, kViewH = 480;
// How long each stage waits for the window to show what it must.
constexpr int kWaitMs = 30000;

void Disc(CImageTile32& tiles, int cx, int cy, int r, uint32_t colour) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) tiles.SetPixel(x, y, colour);
}

void MakeDocument(CMangaEngine& engine) {
  engine.NewCanvas(kW, kH, kLayer8);
  CMangaLayer& tone = *engine.GetCurrentLayer();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      tone.GetTile8().SetPixel(x, y, uint8_t(std::min(255, 20 + (x + y) * 100 / (kW + kH))));
  tone.SetColor(0xFF304060);
  tone.SetHalftone(1, 40, true);

  CMangaLayer& colour = AddCanvasLayer(engine, kLayer32);
  Disc(colour.GetTile32(), 420, 380, 260, 0xE04080E0);
  FillRect(colour.GetTile32(), 700, 120, 380, 300, 0xFFF0C040);
  CMangaLayer& clipped = AddCanvasLayer(engine, kLayer32);
  for (int k = 0; k < 12; ++k)
    FillRect(clipped.GetTile32(), 150 + k * 60, 100, 28, 700, 0xFFE04030);
  clipped.GetProperties().clipping = 1;
  clipped.GetProperties().mode = 1;  // multiply

  CMangaLayer& ink = AddCanvasLayer(engine, kLayer1);
  const NRECT panels[] = {{40, 40, 560, 820}, {640, 40, 520, 420}, {640, 500, 520, 360}};
  for (const NRECT& p : panels) {
    FillRectValue(ink.GetTile1(), p.x, p.y, p.width, 6, 1);
    FillRectValue(ink.GetTile1(), p.x, p.y + p.height - 6, p.width, 6, 1);
    FillRectValue(ink.GetTile1(), p.x, p.y, 6, p.height, 1);
    FillRectValue(ink.GetTile1(), p.x + p.width - 6, p.y, 6, p.height, 1);
  }
  ink.SetColor(0xFF101010);
  for (int i = 0; i < engine.GetLayerCount(); ++i) engine.GetLayer(i)->RefreshAll();

  CMangaSelect& selection = *engine.GetCurrentSelection();
  for (int y = 560; y < 820; ++y)
    for (int x = 700; x < 1100; ++x)
      if ((x - 900) * (x - 900) / 4 + (y - 690) * (y - 690) <= 120 * 120)
        selection.GetMask().SetPixel(x, y, 255);
  selection.RefreshRect(0, 0, kW, kH);
  selection.GetAnts().Build(selection.GetMask());
}

bool Grab(QWidget& widget, QImage& out) {
  const QPoint at = widget.mapToGlobal(QPoint(0, 0));
  out = QGuiApplication::primaryScreen()
            ->grabWindow(0, at.x(), at.y(), kViewW, kViewH)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
  return !out.isNull();
}

int Run(int argc, char** argv) {
  bool check = false;
  QString shots;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--check")) check = true;
    if (!std::strcmp(argv[i], "--shots") && i + 1 < argc) shots = argv[++i];
  }
  QApplication app(argc, argv);
  CMangaSystem system;
  CMangaAlign align;
  CMangaEngine engine(&align, &system);
  system.SetSelectionDisplay(3);  // tint and ants
  system.SetRulerShow(true);
  system.GetGridSettings().SetShow(true);
  system.GetGridSettings().SetPixelSpacing(100, 100);
  MakeDocument(engine);

  CCanvasWidget canvas;
  canvas.setWindowTitle("kelvor+ render");
  canvas.setFixedSize(kViewW, kViewH);
  CMangaViewBCB view;
  view.SetEngine(&engine);
  view.SetSize(kViewW, kViewH);
  view.GetViewInfo().SetZoom(0.5);
  view.CenterCanvas();
  // The paint handler presents the picture with the ants of the stage
  // reached, so a paint at any time shows what the stage must show. The
  // first stage begins once the window has been painted.
  int stage = 0;
  int phase = 0;
  canvas.SetPaintHandler([&] {
    view.Present(&canvas);
    if (stage > 0) view.DrawAnts(&canvas, phase, 0, 0, false, false);
    if (stage != 0) return;
    stage = -1;
    QTimer::singleShot(0, [&] {
      view.Redraw(&canvas);
      phase = 3;
      view.DrawAnts(&canvas, phase, 0, 0, false, false);
      stage = 1;
    });
  });
  canvas.move(40, 40);
  canvas.show();

  // The pixels of the screen that differ from the same calls on a fake
  // window; `report` prints the first few. -1 when the screen cannot be
  // read.
  const auto countWrong = [&](const char* name, QImage& shown, bool report) {
    if (!Grab(canvas, shown)) return -1;
    CFakeWindowSurface expected(kViewW, kViewH);
    view.Present(&expected);
    view.DrawAnts(&expected, phase, 0, 0, false, false);
    int wrong = 0;
    for (int y = 0; y < kViewH; ++y)
      for (int x = 0; x < kViewW; ++x)
        if ((shown.pixel(x, y) & 0xFFFFFF) != (expected.PixelAt(x, y) & 0xFFFFFF) &&
            ++wrong <= 5 && report)
          std::fprintf(stderr, "%s (%d, %d): %08x, expected %08x\n", name, x, y, shown.pixel(x, y),
                       expected.PixelAt(x, y));
    return wrong;
  };

  // Each stage waits for the screen to show what it must (with --check) or
  // for the time to be up (a loaded machine may take seconds to map the
  // window and bring the paints to the screen), then keeps its shot and
  // reports the last differences.
  int status = 0;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const bool late = clock.elapsed() > kWaitMs;
    if (stage <= 0) {
      if (!late) return;
      std::fprintf(stderr, "the window was not painted within %d ms\n", kWaitMs);
      status = 1;
      poll.stop();
      app.quit();
      return;
    }
    const char* name = stage == 1 ? "render_50.png" : "render_30deg.png";
    QImage shown;
    const int wrong = countWrong(name, shown, late);
    if (wrong < 0) {
      std::fprintf(stderr, "%s: the screen could not be read\n", name);
      status = 1;
    } else {
      if (check && wrong > 0 && !late) return;
      if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        shown.save(shots + "/" + name, "PNG");
      }
      if (check) {
        std::fprintf(stderr, "%s: %d of %d pixels differ\n", name, wrong, kViewW * kViewH);
        if (wrong) status = 1;
      }
    }
    if (stage == 1 && wrong >= 0) {
      stage = 2;
      view.SetRotation(&canvas, 30 * std::numbers::pi / 180, true);
      phase = 4;
      view.DrawAnts(&canvas, phase, 0, 0, false, false);
      clock.restart();
      return;
    }
    poll.stop();
    app.quit();
  });
  poll.start(50);
  app.exec();
  return status;
}

}  // namespace
}  // namespace gesk

int main(int argc, char** argv) { return gesk::Run(argc, argv); }

// A small window with a document's canvas view: a presented picture with
// guides over it and the two scroll bars. Run under a real X server (for
// instance xvfb-run) to look at it; --check grabs the screen and verifies
// what the window shows, --hold keeps it open for a screenshot.

#include <QApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/TileBlit.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaViewBCB.h"
#include "view/qt/CanvasWidget.h"
#include "view/qt/QtScrollBar.h"

namespace gesk {
namespace {

constexpr uint32_t kPaper = 0xFFF4F1E8;
constexpr uint32_t kInk = 0xFF202020;
constexpr uint32_t kAround = 0xFF707070;

// A comic page of three framed panels with a little colour in each.
void DrawPage(CMangaEngine& engine) {
  engine.NewCanvas(560, 400, kLayer32);
  CImageTile32& tiles = engine.GetCurrentLayer()->GetTile32();
  FillRect(tiles, 0, 0, 560, 400, kPaper);
  const NRECT panels[] = {{20, 20, 330, 170}, {370, 20, 170, 170}, {20, 210, 520, 170}};
  const uint32_t colours[] = {0xFF5B8DD6, 0xFFE8B04A, 0xFF7DBE6A};
  for (int i = 0; i < 3; ++i) {
    const NRECT& p = panels[i];
    FillRect(tiles, p.x, p.y, p.width, p.height, kInk);
    FillRect(tiles, p.x + 4, p.y + 4, p.width - 8, p.height - 8, kPaper);
    FillRect(tiles, p.x + 30, p.y + 40, p.width / 3, p.height / 2, colours[i]);
  }
  engine.GetCurrentLayer()->RefreshAll();
}

// The picture at zoom 1, unrotated, as the renderer will make it: the
// canvas where the view puts it, grey around it.
void MakePicture(CMangaViewBCB& view, CMangaEngine& engine) {
  CImageView& picture = view.GetCanvasImage();
  picture.Fill(kAround);
  CImage32 page(engine.GetWidth(), engine.GetHeight());
  engine.FlattenToImage32(page, TComposeOptions(), nullptr);
  double x, y;
  view.CanvasToScreen(0, 0, x, y);
  picture.CopyImage(int(x), int(y), page);
}

// A rubber band across the first panel and a frame around the third.
void Guides(CWindowSurface& window) {
  DrawGuideLine(window, 60, 70, 360, 220);
  DrawGuideRect(window, 55, 255, 530, 180);
}

// How long the check waits for the window to show what it must.
constexpr int kWaitMs = 30000;

// The pixels of the window on the screen that differ from what it must
// show: the same calls on a fake window. `report` prints the first few.
int CountWrong(CCanvasWidget& canvas, CMangaViewBCB& view, bool report) {
  const QPoint at = canvas.mapToGlobal(QPoint(0, 0));
  const QImage shown = QGuiApplication::primaryScreen()
                           ->grabWindow(0, at.x(), at.y(), 640, 480)
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  CFakeWindowSurface expected(640, 480);
  view.Present(&expected);
  Guides(expected);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (shown.pixel(x, y) != expected.PixelAt(x, y) && ++wrong <= 5 && report)
        std::fprintf(stderr, "(%d, %d): %08x, expected %08x\n", x, y, shown.pixel(x, y),
                     expected.PixelAt(x, y));
  return wrong;
}

int Run(int argc, char** argv) {
  bool check = false;
  int hold = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--check")) check = true;
    if (!std::strcmp(argv[i], "--hold") && i + 1 < argc) hold = std::atoi(argv[++i]);
  }
  QApplication app(argc, argv);
  CMangaSystem system;
  CMangaEngine engine(nullptr, &system);
  DrawPage(engine);

  QWidget window;
  window.setWindowTitle("kelvor+ canvas");
  auto* grid = new QGridLayout(&window);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  auto* canvas = new CCanvasWidget;
  canvas->setFixedSize(640, 480);
  auto* hBar = new QScrollBar(Qt::Horizontal);
  auto* vBar = new QScrollBar(Qt::Vertical);
  grid->addWidget(canvas, 0, 0);
  grid->addWidget(vBar, 0, 1);
  grid->addWidget(hBar, 1, 0);
  CQtScrollBar h(*hBar), v(*vBar);

  CMangaViewBCB view;
  view.SetEngine(&engine);
  view.SetScrollBars(&h, &v);
  view.SetSize(canvas->ClientWidth(), canvas->ClientHeight());
  MakePicture(view, engine);
  // The document window's paint handler presents the picture. The guides
  // go on once it has run: a paint that calls it presents the picture over
  // them.
  bool painted = false, guided = false;
  canvas->SetPaintHandler([&] {
    view.Present(canvas);
    if (painted) return;
    painted = true;
    QTimer::singleShot(0, [&] {
      Guides(*canvas);
      guided = true;
    });
  });
  window.move(40, 40);
  window.show();

  // With --check, the screen is read again until it shows what it must or
  // the time is up (a loaded machine may take seconds to map the window and
  // bring the paints to the screen); the last differences are reported.
  int status = 0;
  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const bool late = clock.elapsed() > kWaitMs;
    if (!guided) {
      if (!late) return;
      std::fprintf(stderr, "the window was not painted within %d ms\n", kWaitMs);
      status = 1;
    } else if (check) {
      const int wrong = CountWrong(*canvas, view, late);
      if (wrong && !late) return;
      std::fprintf(stderr, "%d of %d pixels differ\n", wrong, 640 * 480);
      status = wrong ? 1 : 0;
    }
    poll.stop();
    QTimer::singleShot(hold, &app, &QApplication::quit);
  });
  poll.start(50);
  app.exec();
  return status;
}

}  // namespace
}  // namespace gesk

int main(int argc, char** argv) { return gesk::Run(argc, argv); }

// A small window hosting the 3D scene view, as the 3D editor will: the
// window's resize, mouse, key and wheel events go to the view, which
// presents into the canvas widget. Keys 1, 2 and 3 pick the select, move
// and rotate modes. Run under an X server (for instance xvfb-run) to use it;
// --shots DIR keeps screenshots in select and rotate mode, --check verifies
// that the window shows what the view drew, --hold MS keeps it open.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

#include <cstdio>
#include <cstring>
#include <string>

#include "document/Scene3D.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "tests/support/Scene3DFixture.h"
#include "view/Scene3DView.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {
namespace {

constexpr int kWidth = 900, kHeight = 600;  // wider than the picture: checker beside it

// The virtual-key code of the keys the view knows; 0 for others.
int VirtualKey(int key) {
  switch (key) {
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_Plus:
      return VK_OEM_PLUS;
    case Qt::Key_Minus:
      return VK_OEM_MINUS;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    default:
      return 0;
  }
}

class CScene3DHost : public CCanvasWidget {
 public:
  CScene3DHost(CScene3DView& view, CHeadlessPlatform& platform) : view_(view), platform_(platform) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    SetPaintHandler([this] { view_.Present(*this); });
  }

 protected:
  void resizeEvent(QResizeEvent*) override { view_.Resize(*this, ClientWidth(), ClientHeight()); }
  void mousePressEvent(QMouseEvent* e) override {
    Alt(e->modifiers());
    view_.MouseDown(*this, Px(e->position().x()), Px(e->position().y()),
                    e->button() == Qt::RightButton ? 1 : 0);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    Alt(e->modifiers());
    view_.MouseMove(*this, Px(e->position().x()), Px(e->position().y()));
  }
  void mouseReleaseEvent(QMouseEvent*) override { view_.MouseUp(); }
  void wheelEvent(QWheelEvent* e) override {
    if (e->angleDelta().y() > 0)
      view_.ZoomIn(*this);
    else if (e->angleDelta().y() < 0)
      view_.ZoomOut(*this);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() >= Qt::Key_1 && e->key() <= Qt::Key_3) {
      view_.SetMode(e->key() - Qt::Key_1);
      view_.Draw(*this);
      return;
    }
    if (const int key = VirtualKey(e->key())) view_.KeyDown(*this, key);
  }

 private:
  // Widget coordinates in device pixels, as the client area counts them.
  int Px(double v) const { return int(v * devicePixelRatioF()); }
  void Alt(Qt::KeyboardModifiers m) { platform_.keys.SetKeyDown(VK_MENU, m & Qt::AltModifier); }

  CScene3DView& view_;
  CHeadlessPlatform& platform_;
};

void FillScene(CObjects3DList& list) {
  scene3d_test::AddStageRoofAndStairs(list);
  scene3d_test::AddRedBox(list).rx = 0.2;
}

bool Grab(QWidget& widget, const std::string& path) {
  const QPoint at = widget.mapToGlobal(QPoint(0, 0));
  return QGuiApplication::primaryScreen()
      ->grabWindow(0, at.x(), at.y(), widget.width(), widget.height())
      .save(QString::fromStdString(path));
}

int Run(int argc, char** argv) {
  bool check = false;
  int hold = 0;
  std::string shots;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--check")) check = true;
    if (!std::strcmp(argv[i], "--hold") && i + 1 < argc) hold = std::atoi(argv[++i]);
    if (!std::strcmp(argv[i], "--shots") && i + 1 < argc) shots = argv[++i];
  }
  QApplication app(argc, argv);
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  CObjects3DList list;
  FillScene(list);
  CScene3D scene;
  scene.SetObjects(&list);
  scene.GetCamera().Reset();
  CScene3DView view(&scene);

  CScene3DHost host(view, platform);
  host.setWindowTitle("kelvor+ 3D scene");
  host.setFixedSize(kWidth, kHeight);
  host.move(40, 40);
  host.show();

  int status = 0;
  QTimer::singleShot(500, [&] {
    if (!shots.empty() && !Grab(host, shots + "/scene3d_select.png")) status = 1;
    view.SetMode(CScene3DView::kModeRotate);
    view.Draw(host);
  });
  QTimer::singleShot(1000, [&] {
    if (!shots.empty() && !Grab(host, shots + "/scene3d_rotate.png")) status = 1;
    if (check) {
      const QPoint at = host.mapToGlobal(QPoint(0, 0));
      const QImage shown = QGuiApplication::primaryScreen()
                               ->grabWindow(0, at.x(), at.y(), kWidth, kHeight)
                               .toImage()
                               .convertToFormat(QImage::Format_RGB32);
      const CImageView& drawn = view.GetWindowImage();
      int wrong = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          if ((shown.pixel(x, y) & 0xFFFFFF) != (drawn.GetPixel(x, y) & 0xFFFFFF) && ++wrong <= 5)
            std::fprintf(stderr, "(%d, %d): %08x, expected %08x\n", x, y, shown.pixel(x, y),
                         drawn.GetPixel(x, y));
      std::fprintf(stderr, "%d of %d pixels differ\n", wrong, kWidth * kHeight);
      if (wrong) status = 1;
    }
    QTimer::singleShot(hold, &app, &QApplication::quit);
  });
  app.exec();
  return status;
}

}  // namespace
}  // namespace gesk

int main(int argc, char** argv) { return gesk::Run(argc, argv); }

#include <gtest/gtest.h>
#include <QPaintEvent>

#include "support/QtTestApp.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {
namespace {

// The display scale asked of the applications made while it lives; the
// variable is put back after, so later applications in the same program
// get the scale they would have had.
class CScaleFactor {
 public:
  explicit CScaleFactor(const char* factor)
      : had_(qEnvironmentVariableIsSet("QT_SCALE_FACTOR")), old_(qgetenv("QT_SCALE_FACTOR")) {
    qputenv("QT_SCALE_FACTOR", factor);
  }
  ~CScaleFactor() {
    if (had_)
      qputenv("QT_SCALE_FACTOR", old_);
    else
      qunsetenv("QT_SCALE_FACTOR");
  }

 private:
  bool had_;
  QByteArray old_;
};

// At a display scale of 2 the client area counts device pixels and a
// presented picture is shown pixel for pixel.
TEST(CCanvasWidget, OneViewPixelIsOneDevicePixel) {
  CScaleFactor scale("2");
  CQtTestApp app;
  CCanvasWidget widget;
  widget.resize(100, 50);
  ASSERT_EQ(widget.devicePixelRatioF(), 2.0);
  EXPECT_EQ(widget.ClientWidth(), 200);
  EXPECT_EQ(widget.ClientHeight(), 100);
  CImageView image(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) image.SetPixel(x, y, 0xFF000000u | x << 8 | y);
  image.DrawToWindowAt(widget, 0, 0);
  DrawGuideLine(widget, 0, 51, 199, 51);
  const QImage shown = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shown.size(), QSize(200, 100));
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      const uint32_t expected = y == 51   ? kGuideBlack
                                : y == 52 ? kGuideWhite
                                          : image.GetPixel(x, y);
      ASSERT_EQ(shown.pixel(x, y), expected) << x << "," << y;
    }
}

}  // namespace
}  // namespace gesk

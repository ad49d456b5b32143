/*
 * Checks which cursor slots carry a resource name and that each named slot from 5 to 66 yields its
 * own 64 by 64 picture at pixel ratio 2.
 */
#include "app/Cursors.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <cstdlib>
#include <string>

namespace gesk {
namespace {

TEST(Cursors, EverySlotHasItsOwnSharpPicture) {
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  // Pixmaps and cursors need a running QApplication. It keeps references to argc and argv, so both
  // must outlive it.
  QApplication app(argc, argv);
  EXPECT_STREQ(CursorResourceName(5), "BRUSH");
  EXPECT_STREQ(CursorResourceName(58), "HANDROT");
  EXPECT_STREQ(CursorResourceName(66), "MOVELINK");
  EXPECT_EQ(CursorResourceName(7), nullptr);
  EXPECT_EQ(CursorResourceName(59), nullptr);
  EXPECT_EQ(CursorResourceName(67), nullptr);
  EXPECT_EQ(GetScreenCursor(7).shape(), Qt::ArrowCursor);

  // 72 cells of 64 pixels, enough for the 62 slots the loop can visit.
  QImage sheet(64 * 12, 64 * 6, QImage::Format_ARGB32);
  sheet.fill(Qt::lightGray);
  std::vector<QImage> seen;
  for (int slot = 5; slot <= 66; ++slot) {
    if (CursorResourceName(slot) == nullptr) continue;
    const QCursor cursor = GetScreenCursor(slot);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << slot;
    const QPixmap picture = cursor.pixmap();
    EXPECT_EQ(picture.devicePixelRatio(), 2.0) << slot;
    EXPECT_EQ(picture.size(), QSize(64, 64)) << slot;
    const QImage image = picture.toImage();
    for (const QImage& other : seen) EXPECT_NE(image, other) << CursorResourceName(slot);
    seen.push_back(image);
    const int cell = int(seen.size()) - 1;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const QRgb pixel = image.pixel(x, y);
        // Clear pixels are skipped so that the grey shows through. Cell 13 falls in column 1 of
        // row 1, at 64, 64.
        if (qAlpha(pixel) > 0) sheet.setPixel((cell % 12) * 64 + x, (cell / 12) * 64 + y, pixel);
      }
  }
  if (const char* out = std::getenv("KV_CURSOR_SHEET")) sheet.save(out);
}

}  // namespace
}  // namespace gesk

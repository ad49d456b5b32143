/*
 * Checks the quarter and half turns that rotate plain and tiled images in place. Hand-worked
 * pixels pin down the plain turns first, and the tiled turns are then compared with plain turns of
 * the same content, so the second test leans on the first. The later tests cover which tiles exist
 * after a turn and how often a progress callback runs.
 */
#include "image/ImageRotate.h"

#include <gtest/gtest.h>

#include "base/CrtRandom.h"
#include "platform/Platform.h"

namespace gesk {
namespace {

TEST(ImageRotate, QuarterTurnsOfAPlainImage) {
  // 3 x 2:  a b c
  //         d e f
  CImage32 image(3, 2);
  // The low bits hold the reading-order index, so d, at column 0 of row 1, is 0xFF000003.
  for (int i = 0; i < 6; ++i) image.SetPixel(i % 3, i / 3, 0xFF000000u + i);
  CImage32 cw(image), ccw(image), twice(image), half(image);
  RotateCW90(cw);
  ASSERT_EQ(cw.Width(), 2);
  ASSERT_EQ(cw.Height(), 3);
  EXPECT_EQ(cw.GetPixel(0, 0), 0xFF000003u);  // d
  EXPECT_EQ(cw.GetPixel(1, 2), 0xFF000002u);  // c
  RotateCCW90(ccw);
  EXPECT_EQ(ccw.GetPixel(0, 0), 0xFF000002u);  // c
  EXPECT_EQ(ccw.GetPixel(1, 2), 0xFF000003u);  // d
  RotateCW90(twice);
  RotateCW90(twice);
  Rotate180(half);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(twice.GetPixel(i % 3, i / 3), half.GetPixel(i % 3, i / 3));
  EXPECT_EQ(half.GetPixel(0, 0), 0xFF000005u);

  CImage8 gray(3, 2);
  for (int i = 0; i < 6; ++i) gray.SetPixel(i % 3, i / 3, uint8_t(i));
  RotateCCW90(gray);
  EXPECT_EQ(gray.Width(), 2);
  EXPECT_EQ(gray.GetPixel(0, 0), 2);
}

// Tiled turns agree with the plain turn of the same pixels, and empty areas
// stay without tiles.
TEST(ImageRotate, TiledTurnsMatchPlainTurns) {
  using Turn = void (*)(CImage8&, TProgressCallback);
  using TileTurn = void (*)(CImageTile8&, TProgressCallback);
  // The pair's element types pick the plain or tiled overload. Function pointers carry no default
  // arguments, hence the explicit nullptr in the calls below.
  const std::pair<Turn, TileTurn> turns[] = {
      {&RotateCW90, &RotateCW90}, {&RotateCCW90, &RotateCCW90}, {&Rotate180, &Rotate180}};
  for (const auto& [plainTurn, tileTurn] : turns) {
    CImageTile8 tiles;
    tiles.Resize(300, 100);
    CImage8 plain(300, 100);
    plain.Fill(0);
    CrtSrand(3);
    for (int i = 0; i < 500; ++i) {
      // Keeping x below 128 fills only the first of three tile columns. A counterclockwise turn
      // sends x to row 299 - x, that is 172 to 299, so one source tile spreads over two target
      // tile rows and the first must stay missing.
      const int x = CrtRand() % 128, y = CrtRand() % 100;
      const uint8_t v = uint8_t(1 + CrtRand() % 255);
      tiles.SetPixel(x, y, v);
      plain.SetPixel(x, y, v);
    }
    plainTurn(plain, nullptr);
    tileTurn(tiles, nullptr);
    ASSERT_EQ(tiles.Width(), plain.Width());
    ASSERT_EQ(tiles.Height(), plain.Height());
    for (int y = 0; y < plain.Height(); ++y)
      for (int x = 0; x < plain.Width(); ++x)
        ASSERT_EQ(tiles.GetPixel(x, y), plain.GetPixel(x, y)) << x << "," << y;
    for (int r = 0; r < tiles.TileRows(); ++r)
      for (int c = 0; c < tiles.TileCols(); ++c) {
        if (!tiles.HasTile(c, r)) continue;
        bool any = false;
        for (int y = r * 128; y < r * 128 + 128; ++y)
          for (int x = c * 128; x < c * 128 + 128; ++x) any |= tiles.GetPixel(x, y) != 0;
        EXPECT_TRUE(any) << "tile " << c << "," << r << " holds nothing";
      }
  }
}

TEST(ImageRotate, EmptyTiledImagesStayEmpty) {
  CImageTile32 colour;
  colour.Resize(300, 100);
  RotateCW90(colour);
  EXPECT_EQ(colour.Width(), 100);
  EXPECT_EQ(colour.CountTiles(), 0);
  CImageTile1 bits;
  bits.Resize(130, 130);
  // This blank tile must not survive the turn: only the pixel's tile is counted afterwards.
  bits.GetOrCreateTile(1, 1);
  bits.SetPixel(0, 129, 1);
  Rotate180(bits);
  EXPECT_EQ(bits.CountTiles(), 1);
  EXPECT_EQ(bits.GetPixel(129, 0), 1);
  RotateCCW90(bits);
  EXPECT_EQ(bits.GetPixel(0, 0), 1);
}

CHeadlessPlatform* g_headless = nullptr;
// Runs on across both turns of the test below without a reset, so the second expectation is a sum.
int g_reports = 0;
// Counts a report and lets the next one through the throttle.
int32_t CountReports(TProgressInfo) {
  ++g_reports;
  g_headless->tick.Advance(100);
  return 0;  // a turn cannot be stopped
}

TEST(ImageRotate, TurnsReportProgressAndRunToTheEnd) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  g_headless = &headless;
  headless.tick.Set(1000000);
  CImageTile8 tiles;
  tiles.Resize(256, 384);
  tiles.SetPixel(0, 0, 1);
  tiles.SetPixel(255, 383, 2);
  // The source has three tile rows but the result only two, so three reports mean one per source
  // tile row.
  RotateCW90(tiles, &CountReports);
  EXPECT_EQ(g_reports, 3);  // one per tile row
  EXPECT_EQ(tiles.GetPixel(383, 0), 1);
  EXPECT_EQ(tiles.GetPixel(0, 255), 2);
  CImage8 plain(4, 2);
  plain.Fill(0);
  RotateCW90(plain, &CountReports);
  EXPECT_EQ(g_reports, 3 + 4);  // one per target row
  g_headless = nullptr;
}

}  // namespace
}  // namespace gesk

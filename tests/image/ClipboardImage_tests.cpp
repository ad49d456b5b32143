/*
 * Copies tiled images to a clipboard held in memory, checks the bytes of the resulting
 * device-independent bitmap, and pastes bitmaps back into plain images. The copy and paste
 * functions take no clipboard argument; the fixture's scope object makes them use the fixture's
 * clipboard. A bitmap here is a 40-byte header, a palette for 8 and 1 bit, then rows padded to
 * four bytes, the bottom row first.
 */
#include "image/ClipboardImage.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "base/LittleEndian.h"
#include "image/Dib.h"
#include "support/DibBuilder.h"

namespace gesk {
namespace {

class ClipboardImageTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> Dib() {
    std::vector<uint8_t> data;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. After a failure the vector may be empty, so callers assert its
    // size before indexing it.
    EXPECT_TRUE(clipboard.GetData(TClipboardFormat::Dib, data));
    return data;
  }

  CMemoryClipboard clipboard;
  // Declared after the clipboard it refers to, so it is built later and destroyed earlier.
  CClipboardScope scope{clipboard};
};

TEST_F(ClipboardImageTest, EightBitCopyHasTheReversedGreyPalette) {
  CImageTile8 tiles;
  ASSERT_TRUE(tiles.Resize(3, 2));
  tiles.SetPixel(0, 0, 200);
  tiles.SetPixel(2, 1, 7);
  ASSERT_TRUE(CopyTiledImage8ToClipboard(tiles));
  const std::vector<uint8_t> dib = Dib();
  // 40 bytes of header, 256 palette entries of 4 bytes, and two rows of 3 pixels padded to 4 bytes
  // each.
  ASSERT_EQ(dib.size(), 40u + 1024 + 4 * 2);
  // Entry 0 is white and entry 255 black. The reversal lies in the palette alone: the pixel bytes
  // 200 and 7 are stored unchanged.
  EXPECT_EQ(LoadLE32(&dib[40]), 0x00FFFFFFu);
  EXPECT_EQ(LoadLE32(&dib[40 + 4 * 255]), 0u);
  EXPECT_EQ(LoadLE32(&dib[32]), 256u);  // colours used
  EXPECT_EQ(LoadLE32(&dib[20]), 8u);    // image size
  // Bottom row stored first.
  const std::vector<uint8_t> rows(dib.begin() + 1064, dib.end());
  EXPECT_EQ(rows, (std::vector<uint8_t>{0, 0, 7, 0, 200, 0, 0, 0}));
}

TEST_F(ClipboardImageTest, OneBitRowsWriteOnlyTheBytesOfTheImage) {
  CImageTile1 tiles;
  ASSERT_TRUE(tiles.Resize(10, 1));
  tiles.SetPixel(0, 0, 1);
  tiles.SetPixel(9, 0, 1);
  ASSERT_TRUE(CopyTiledImage1ToClipboard(tiles));
  const std::vector<uint8_t> dib = Dib();
  ASSERT_EQ(dib.size(), 40u + 8 + 4);
  EXPECT_EQ(LoadLE32(&dib[40]), 0u);
  EXPECT_EQ(LoadLE32(&dib[44]), 0x00FFFFFFu);
  // Pixels 0 and 9 set the bits 0x80 and 0x40, and the bytes are stored inverted as 0x7F and 0xBF.
  // The inversion covers whole bytes, including the six unused bits of the second one, but not the
  // two padding bytes, which stay 0.
  EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 48, dib.end()),
            (std::vector<uint8_t>{0x7F, 0xBF, 0x00, 0x00}));
}

TEST_F(ClipboardImageTest, ThirtyTwoBitPixelsKeepAlpha) {
  CImageTile32 tiles;
  ASSERT_TRUE(tiles.Resize(1, 1));
  tiles.SetPixel(0, 0, 0x80102030u);
  ASSERT_TRUE(CopyTiledImage32ToClipboard(tiles));
  const std::vector<uint8_t> dib = Dib();
  ASSERT_EQ(dib.size(), 44u);
  // The pixel is stored as a little-endian word: blue, green, red, then alpha.
  EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 40, dib.end()),
            (std::vector<uint8_t>{0x30, 0x20, 0x10, 0x80}));
  EXPECT_EQ(BuildDib32FromTiles(nullptr).size(), 40u);  // no image: 0 x 0
}

TEST_F(ClipboardImageTest, CopiesPasteBackAtTheirDepth) {
  // Images wider than one tile, with missing tiles in between.
  CImageTile32 tiles32;
  CImageTile8 tiles8;
  CImageTile1 tiles1;
  // The one-bit image is 299 wide so that its rows end inside a byte; the last x set below, 298,
  // is its last column.
  ASSERT_TRUE(tiles32.Resize(300, 3) && tiles8.Resize(300, 3) && tiles1.Resize(299, 3));
  for (int x : {0, 5, 130, 298}) {
    tiles32.SetPixel(x, x % 3, 0x7F000000u | uint32_t(x));
    tiles8.SetPixel(x, x % 3, uint8_t(x));
    tiles1.SetPixel(x, x % 3, 1);
  }
  CImage32 image32;
  CImage8 image8;
  CImage1 image1;
  int depth = 0;

  ASSERT_TRUE(CopyTiledImage32ToClipboard(tiles32));
  ASSERT_TRUE(PasteDibFromClipboard(&image32, &image8, &image1, depth));
  EXPECT_EQ(depth, 32);
  ASSERT_EQ(image32.Width(), 300);
  ASSERT_EQ(image32.Height(), 3);

  ASSERT_TRUE(CopyTiledImage8ToClipboard(tiles8));
  ASSERT_TRUE(PasteDibFromClipboard(&image32, &image8, &image1, depth));
  EXPECT_EQ(depth, 8);

  ASSERT_TRUE(CopyTiledImage1ToClipboard(tiles1));
  ASSERT_TRUE(PasteDibFromClipboard(&image32, &image8, &image1, depth));
  EXPECT_EQ(depth, 1);
  // 299 is 37 * 8 + 3, so byte 37 of a row holds three pixels, in its low bits. The mask 0xF8 at
  // the end picks the five bits beyond them.
  ASSERT_EQ(image1.Width(), 299);

  // The comparison waits until the three pastes are done, so it also shows that a paste leaves the
  // images of the other depths alone.
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 300; ++x) {
      ASSERT_EQ(image32.GetPixel(x, y), tiles32.GetPixel(x, y)) << x << "," << y;
      ASSERT_EQ(image8.GetPixel(x, y), tiles8.GetPixel(x, y)) << x << "," << y;
      if (x < 299) {
        ASSERT_EQ(image1.GetBit(x, y), tiles1.GetPixel(x, y)) << x << "," << y;
      }
    }
  }
  // The bits past the width stay clear.
  EXPECT_EQ(image1.GetByteAt(37, 0) & 0xF8, 0);
}

TEST_F(ClipboardImageTest, PastesByBitCountAndReportsDepthAlone) {
  struct Case {
    TTestDib dib;
    bool ok;
    int depth;
  };
  // 24 and 16 bits are reported as 32, the depth of the image they are pasted into. Four bits per
  // pixel, and 32 bits with compression 2, are refused.
  const Case cases[] = {
      {TTestDib(1, 1, 24).Rows({{1, 2, 3, 0}}), true, 32},
      {TTestDib(1, 1, 16).Rows({{0, 0, 0, 0}}), true, 32},
      {TTestDib(2, 1, 4).Palette(std::vector<uint32_t>(16)).Rows({{0x12, 0, 0, 0}}), false, 0},
      {TTestDib(1, 1, 32).Compression(2).Rows({{0, 0, 0, 0}}), false, 0},
  };
  for (const Case& c : cases) {
    clipboard.SetData(TClipboardFormat::Dib, BuildTestDib(c.dib));
    int depth = 0;
    // Null destinations are allowed: the call then just tells whether the bitmap can be pasted and
    // at which depth.
    EXPECT_EQ(PasteDibFromClipboard(nullptr, nullptr, nullptr, depth), c.ok) << c.dib.bitCount;
    EXPECT_EQ(depth, c.depth) << c.dib.bitCount;
  }
  clipboard.SetData(TClipboardFormat::Dib, BuildTestDib(cases[0].dib));
  CImage32 image;
  int depth = 0;
  ASSERT_TRUE(PasteDibFromClipboard(&image, nullptr, nullptr, depth));
  // The stored bytes 1, 2, 3 are blue, green and red. The source has no alpha, so the pixel
  // becomes opaque.
  EXPECT_EQ(image.GetPixel(0, 0), 0xFF030201u);

  clipboard.Empty();
  EXPECT_FALSE(PasteDibFromClipboard(&image, nullptr, nullptr, depth));
}

TEST_F(ClipboardImageTest, LayerCopyLeavesTheMarkerThatTextTakesAway) {
  CImageTile8 tiles;
  ASSERT_TRUE(tiles.Resize(2, 2));
  ASSERT_TRUE(CopyTiledImage8ToClipboard(tiles));
  EXPECT_TRUE(ClipboardHasDib());
  EXPECT_TRUE(ClipboardHasOwnImage());
  // Copying text replaces the whole content, the bitmap as well as the marker.
  ASSERT_TRUE(CopyTextToClipboard("abc"));
  EXPECT_FALSE(ClipboardHasOwnImage());
  EXPECT_FALSE(ClipboardHasDib());
}

TEST_F(ClipboardImageTest, ALockedClipboardIsLeftAsItWas) {
  ASSERT_TRUE(CopyTextToClipboard("keep"));
  clipboard.SetLocked(true);
  CImageTile32 tiles;
  ASSERT_TRUE(tiles.Resize(1, 1));
  EXPECT_FALSE(CopyTiledImage32ToClipboard(tiles));
  int depth = 0;
  EXPECT_FALSE(PasteDibFromClipboard(nullptr, nullptr, nullptr, depth));
  // Unlocked before looking inside, so that the checks below can read what the refused copy left
  // there.
  clipboard.SetLocked(false);
  EXPECT_FALSE(clipboard.HasFormat(TClipboardFormat::Dib));
  std::vector<uint8_t> text;
  ASSERT_TRUE(clipboard.GetData(TClipboardFormat::Text, text));
  EXPECT_EQ(text, (std::vector<uint8_t>{'k', 'e', 'e', 'p', 0}));
}

}  // namespace
}  // namespace gesk

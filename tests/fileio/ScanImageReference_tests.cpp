// A plain second reading of how a scanned frame becomes an image: SANE's
// 1-bit rows (leftmost pixel in the high bit, 1 = black) become ink, 8-bit
// grey becomes density 255 - value, 24-bit RGB becomes opaque colour, and the
// dpi is the whole part of the x resolution but at least 10. Compared with
// the fast code on seeded random frames, padded rows and short buffers.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "fileio/TwainSane.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

TTwainImage RandomFrame(refrandom::Rng& rng, int bits) {
  TTwainImage scan;
  scan.bitsPerPixel = bits;
  scan.width = rng.Int(1, 70);
  scan.height = rng.Int(1, 40);
  const int minimum = bits == 1 ? (scan.width + 7) / 8 : scan.width * bits / 8;
  scan.bytesPerLine = minimum + (rng.Chance(0.3) ? rng.Int(1, 5) : 0);
  scan.xResolution = rng.Chance(0.2) ? rng.Real(-5, 12) : rng.Real(0, 1300);
  scan.yResolution = rng.Real(0, 1300);
  scan.pixels.resize(size_t(scan.bytesPerLine) * scan.height);
  for (uint8_t& b : scan.pixels) b = uint8_t(rng.Int(0, 255));
  return scan;
}

int RefDpi(double resolution) { return std::max(10, int(std::trunc(resolution))); }

TEST(ScanImageReference, FramesConvertSampleBySample) {
  refrandom::Rng rng(3510);
  for (int n = 0; n < refrandom::Cases(600); ++n) {
    const int bits = (int[]){1, 8, 24}[rng.Int(0, 2)];
    const TTwainImage scan = RandomFrame(rng, bits);
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    int depth = -1, dpi = -1;
    ASSERT_TRUE(ConvertScan(scan, image32, image8, image1, depth, dpi)) << n;
    ASSERT_EQ(dpi, RefDpi(scan.xResolution)) << scan.xResolution;
    ASSERT_EQ(depth, bits == 24 ? 32 : bits);
    int wrong = 0;
    for (int y = 0; y < scan.height; ++y) {
      const uint8_t* row = scan.pixels.data() + size_t(y) * scan.bytesPerLine;
      for (int x = 0; x < scan.width; ++x) {
        if (bits == 1) {
          ASSERT_EQ(image1.Width(), scan.width);
          ASSERT_EQ(image1.Height(), scan.height);
          wrong += image1.GetBit(x, y) != ((row[x / 8] >> (7 - x % 8)) & 1);
        } else if (bits == 8) {
          ASSERT_EQ(image8.Width(), scan.width);
          ASSERT_EQ(image8.Height(), scan.height);
          wrong += image8.GetPixel(x, y) != 255 - row[x];
        } else {
          ASSERT_EQ(image32.Width(), scan.width);
          ASSERT_EQ(image32.Height(), scan.height);
          const uint32_t want = 0xFF000000u | uint32_t(row[3 * x]) << 16 |
                                uint32_t(row[3 * x + 1]) << 8 | row[3 * x + 2];
          wrong += image32.GetPixel(x, y) != want;
        }
      }
    }
    ASSERT_EQ(wrong, 0) << "case " << n << " bits " << bits << " " << scan.width << "x"
                        << scan.height << " line " << scan.bytesPerLine;
  }
}

// Depths other than 1, 8 and 24 (16-bit grey, 48-bit colour) and frames whose
// buffer cannot hold their rows give nothing, never a read past the end.
TEST(ScanImageReference, OtherDepthsAndShortBuffersGiveNothing) {
  refrandom::Rng rng(3511);
  for (int n = 0; n < refrandom::Cases(200); ++n) {
    const int bits = (int[]){1, 8, 24}[rng.Int(0, 2)];
    TTwainImage scan = RandomFrame(rng, bits);
    const int kind = rng.Int(0, 3);
    if (kind == 0) scan.bitsPerPixel = (int[]){0, 2, 4, 16, 32, 48, -8}[rng.Int(0, 6)];
    if (kind == 1) scan.pixels.resize(scan.pixels.size() - size_t(rng.Int(1, scan.bytesPerLine)));
    if (kind == 2)
      scan.bytesPerLine =
          rng.Int(-3, (bits == 1 ? (scan.width + 7) / 8 : scan.width * bits / 8) - 1);
    if (kind == 3) scan.width = rng.Chance(0.5) ? 0 : -scan.width;
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    int depth = 0, dpi = 0;
    EXPECT_FALSE(ConvertScan(scan, image32, image8, image1, depth, dpi))
        << "kind " << kind << " bits " << scan.bitsPerPixel << " " << scan.width << "x"
        << scan.height << " line " << scan.bytesPerLine << " of " << scan.pixels.size();
    EXPECT_EQ(depth, 0);
  }
}

}  // namespace
}  // namespace gesk

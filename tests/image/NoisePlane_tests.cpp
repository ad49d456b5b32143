/*
 * Checks the 512-pixel repeating noise plane, which is shared state: each fill replaces the last,
 * so every test fills it before reading.
 */
#include "image/NoisePlane.h"

#include <gtest/gtest.h>

#include "base/CrtRandom.h"
#include "platform/Platform.h"

namespace gesk {
namespace {

TEST(NoisePlane, FilledRowByRowFromTheGenerator) {
  FillNoisePlane(1);
  EXPECT_EQ(GetNoisePixel(0, 0), 346 & 0xFF);
  EXPECT_EQ(GetNoisePixel(1, 0), 130);
  EXPECT_EQ(GetNoisePixel(2, 0), 10982 & 0xFF);
  CrtSrand(1);
  // Skips the 512 draws of row 0; the next one belongs to (0, 1).
  for (int i = 0; i < 512; ++i) CrtRand();
  EXPECT_EQ(GetNoisePixel(0, 1), CrtRand() & 0xFF);
}

TEST(NoisePlane, InitSeedsFromTheClock) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  headless.tick.Set(4242);
  FillNoisePlane(4242);
  const uint8_t a = GetNoisePixel(7, 300);
  // Overwrites the expected content, so the final match can only come from InitNoisePlane.
  FillNoisePlane(1);
  InitNoisePlane();
  EXPECT_EQ(GetNoisePixel(7, 300), a);
}

TEST(NoisePlane, RepeatsEvery512PixelsAlsoBelowZero) {
  FillNoisePlane(99);
  // Plain % would turn -1 into -1, but the coordinate must wrap to 511.
  EXPECT_EQ(GetNoisePixel(513, -1), GetNoisePixel(1, 511));
  EXPECT_EQ(GetNoisePixel(-512, 1024), GetNoisePixel(0, 0));
  EXPECT_EQ(GetNoisePixel(-32768, 32767), GetNoisePixel(0, 511));
}

}  // namespace
}  // namespace gesk

#include "image/BlendPixel.h"

#include <gtest/gtest.h>

#include "image/BlendKinds.h"
#include "image/BltTable.h"

namespace gesk {
namespace {

TEST(BlendMath, Div255IsFloorDivisionOverTheWholeRange) {
  for (int t = 0; t <= 65535; ++t) ASSERT_EQ(div255(t), t / 255) << t;
  static_assert(div255(65025) == 255 && div255(254) == 0 && div255(255) == 1);
}

TEST(BlendPixel, OverOpaqueCopiesColourAndKeepsTargetAlpha) {
  EXPECT_EQ(BlendPixelOverOpaque(0x40102030u, 0xFFA0B0C0u, 255), 0x40A0B0C0u);
  EXPECT_EQ(BlendPixelOverOpaque(0x00102030u, 0xFFA0B0C0u, 255), 0x00A0B0C0u);
  // Nothing at opacity 0 or from a transparent source.
  EXPECT_EQ(BlendPixelOverOpaque(0x40102030u, 0xFFA0B0C0u, 0), 0x40102030u);
  EXPECT_EQ(BlendPixelOverOpaque(0x40102030u, 0x00A0B0C0u, 255), 0x40102030u);
  // Half-way: a = div255(255 * 128) = 128, channel = div255(s * 128 + d * 127).
  EXPECT_EQ(BlendPixelOverOpaque(0xFF000000u, 0xFFFFFFFFu, 128), 0xFF808080u);
}

TEST(BlendPixel, OverOntoTransparentTakesSourceColourExactly) {
  EXPECT_EQ(BlendPixelOver(0x00000000u, 0xFF3366CCu, 128), 0x803366CCu);
  EXPECT_EQ(BlendPixelOver(0x00FFFFFFu, 0xFF3366CCu, 128), 0x803366CCu);
  // Nothing to weigh: the target stays.
  EXPECT_EQ(BlendPixelOver(0x00123456u, 0x00FFFFFFu, 255), 0x00123456u);
}

TEST(BlendPixel, MultiplyByWhiteChangesNothing) {
  for (int op : {1, 77, 128, 255}) {
    EXPECT_EQ(MultiplyPixelOverOpaque(0xC0123456u, 0xFFFFFFFFu, op), 0xC0123456u);
    EXPECT_EQ(MultiplyPixelOverOpaque(0xC0123456u, 0x80FFFFFFu, op), 0xC0123456u);
  }
  // Black at full strength gives black, alpha kept.
  EXPECT_EQ(MultiplyPixelOverOpaque(0xC0123456u, 0xFF000000u, 255), 0xC0000000u);
}

TEST(BlendPixel, AlphaCompositingModesOntoOpaqueGiveTheModeColour) {
  // a = div255(128 * 255) = 128: add puts s * 128 / 256 on each channel.
  EXPECT_EQ(AddPixelOver(0xFF102030u, 0x80405060u, 255), 0xFF304860u);
  // Full strength multiply: channel = d * s / 255 (floored).
  EXPECT_EQ(MultiplyPixelOver(0xFF808080u, 0xFF808080u, 255), 0xFF404040u);
  EXPECT_EQ(ScreenPixelOver(0xFF000000u, 0xFF808080u, 255), 0xFF808080u);
  EXPECT_EQ(OverlayPixelOver(0xFF000000u, 0xFFFFFFFFu, 255), 0xFF000000u);
  // 255 - div255(1 * 255): the hard-light formula lands one short of white.
  EXPECT_EQ(OverlayPixelOver(0xFFFFFFFFu, 0xFF000000u, 255), 0xFFFEFEFEu);
}

TEST(BlendPixel, AlphaCompositingModesMixWithSourceOverOnTranslucentTargets) {
  // Onto a transparent target every mode gives the source colour and alpha.
  for (auto f : {AddPixelOver, MultiplyPixelOver, OverlayPixelOver, ScreenPixelOver}) {
    EXPECT_EQ(f(0x00000000u, 0xFF204060u, 255), 0xFF204060u);
    EXPECT_EQ(f(0x00000000u, 0xFF204060u, 0), 0x00000000u);
  }
  // Alpha composites as source-over: 128 over 128 -> div255(255*128 + 128*255 - 128*128).
  EXPECT_EQ(PixA(MultiplyPixelOver(0x80FFFFFFu, 0x80000000u, 255)), 191);
}

TEST(BlendPixel, InverseOver) {
  // Opaque black over opaque white at full strength inverts white to black.
  EXPECT_EQ(InversePixelOver(0xFFFFFFFFu, 0xFF000000u, 255), 0xFF000000u);
  // White source has no inverting strength.
  EXPECT_EQ(InversePixelOver(0xFF336699u, 0xFFFFFFFFu, 255), 0xFF336699u);
  EXPECT_EQ(InversePixelOver(0x00000000u, 0x00000000u, 255), 0x00000000u);
}

TEST(BlendPixel, KeepAlphaModes) {
  EXPECT_EQ(AddPixelScaled(0x80F00010u, 0xFF202020u, 255), 0x80FF2030u);
  EXPECT_EQ(SubtractPixelScaled(0x80F00010u, 0xFF202020u, 255), 0x80D00000u);
  EXPECT_EQ(AddPixelScaled(0x80F00010u, 0x00202020u, 255), 0x80F00010u);
  EXPECT_EQ(ScreenPixelOverOpaque(0x40000000u, 0xFF808080u, 255), 0x40808080u);
  EXPECT_EQ(OverlayPixelOverOpaque(0x40FFFFFFu, 0xFF000000u, 255), 0x40FEFEFEu);
}

TEST(BlendPixel, MeanOfTwoByTwoIgnoresTransparentColour) {
  const uint32_t block[4] = {0xFFFF0000u, 0xFF0000FFu, 0x0000FF00u, 0x0000FF00u};
  EXPECT_EQ(MeanPixel2x2(block, 2), 0x7F7F007Fu);
  const uint32_t clear[4] = {0x00FFFFFFu, 0, 0, 0x00FFFFFFu};
  EXPECT_EQ(MeanPixel2x2(clear, 2), 0u);
  const uint8_t bytes[4] = {1, 2, 3, 6};
  EXPECT_EQ(MeanValue2x2(bytes, 2), 3);
}

TEST(BlendPixel, EightBitValues) {
  EXPECT_EQ(BlendValue8(10, 200, 0), 10);
  EXPECT_EQ(BlendValue8(10, 200, 255), 200);
  EXPECT_EQ(BlendValue8(0, 255, 128), 128);
  EXPECT_EQ(AddValue8(200, 255, 255), 255);
  EXPECT_EQ(AddValue8(10, 100, 128), 60);
  EXPECT_EQ(SubtractValue8(10, 255, 255), 0);
  EXPECT_EQ(SubtractValue8(100, 100, 128), 50);
}

TEST(BlendKinds, OnlyFourKindsChangeTargetsFromEmptySources) {
  for (int kind = -2; kind < 30; ++kind) {
    const bool keeps = kind == 0 || kind == 5 || kind == 14 || kind == 18;
    EXPECT_EQ(BltKindSkipsEmptySource(kind), !keeps) << kind;
  }
}

TEST(BltTable, DistancesInSixteenSixteen) {
  const CBltTable& t = GetBltTable();
  EXPECT_EQ(t.Distance(0, 0), 0);
  EXPECT_EQ(t.Distance(3, 4), 327680);
  EXPECT_EQ(t.Distances()[3 * 512 + 4], 327680);
  EXPECT_EQ(t.Distance(1, 1), 92681);  // truncated, not rounded
  EXPECT_EQ(t.Distance(0, 511), 511 * 65536);
  EXPECT_EQ(&GetBltTable(), &t);
}

}  // namespace
}  // namespace gesk

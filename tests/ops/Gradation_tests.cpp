/*
 * Pins down gradation drawing at three levels: the ramp value from 0 to 255 at a point, the
 * renderers that turn it into pixels at 32, 8 and 1 bits, and DrawGradation on a fake host with
 * undo, a selection and layer properties. The DrawGradation tests share a pattern: ink the layer,
 * call TakeLayerCopy so the before-edit copy agrees with it, draw, then check the layer and the
 * undo stack. The progress clock, report counter and busy flag outlive a single draw, so the
 * cancel test sets and resets them itself.
 */
#include "ops/Gradation.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/ToolState.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using testing_ops::LayerPixels;

// Samples the ramp at the listed x on one row, so a whole curve is compared as a single vector and
// a failure prints all its values.
std::vector<int> RowOf(const CGradientRamp& ramp, std::initializer_list<int> xs, int y = 0) {
  std::vector<int> out;
  for (int x : xs) out.push_back(ramp.At(x, y));
  return out;
}

// The linear ramps are 256 pixels long so that one pixel is one step of t and the expected values
// can be read straight off x.
TEST(GradientRamp, LinearWrapsAndCircles) {
  // Clamp: t = x up to 254, then 255; 0 before the start.
  const CGradientRamp clamp(0, 0, 256, 0, kGradLinear, kGradClamp);
  EXPECT_EQ(RowOf(clamp, {-5, 0, 1, 128, 254, 255, 256, 1000}),
            (std::vector<int>{0, 0, 1, 128, 254, 255, 255, 255}));
  const CGradientRamp repeat(0, 0, 256, 0, kGradLinear, kGradRepeat);
  // Repeat keeps the low eight bits of t, so 257 reads 1, and -1, one pixel before the start,
  // reads 255.
  EXPECT_EQ(RowOf(repeat, {0, 255, 256, 257, -1}), (std::vector<int>{0, 255, 0, 1, 255}));
  const CGradientRamp mirror(0, 0, 256, 0, kGradLinear, kGradMirror);
  // Mirror folds at multiples of 256, so the peak is two pixels wide: 255 and 256 both read 255,
  // then 257 reads 254. Left of the start the sign is dropped, and -3 reads 3.
  EXPECT_EQ(RowOf(mirror, {0, 255, 256, 257, 512, -3}), (std::vector<int>{0, 255, 255, 254, 0, 3}));
  // A vertical ramp runs down the rows.
  const CGradientRamp down(7, 0, 7, 256, kGradLinear, kGradClamp);
  // The start is in column 7, yet x = 100 has no effect because the ramp's direction has no
  // horizontal part.
  EXPECT_EQ(down.At(100, 100), 100);

  // The circle follows the squared distance: half the radius gives 63.
  const CGradientRamp circle(0, 0, 100, 0, kGradCircle, kGradClamp);
  EXPECT_EQ(RowOf(circle, {0, 50, 99, 100, 150}), (std::vector<int>{0, 63, 249, 255, 255}));
  // A 3-4-5 triangle: distance 50 off the axis must match x = 50 on it.
  EXPECT_EQ(circle.At(30, 40), 63);
  const CGradientRamp rings(0, 0, 100, 0, kGradCircle, kGradRepeat);
  // Repeat and mirror follow the plain distance, not its square: 50 gives 127 here against 63 with
  // clamp, and 101 gives 257, which wraps to 1.
  EXPECT_EQ(RowOf(rings, {0, 50, 100, 101}), (std::vector<int>{0, 127, 255, 1}));
  const CGradientRamp back(0, 0, 100, 0, kGradCircle, kGradMirror);
  // At 150 the distance scales to 382, which is 126 into the falling half, hence 255 - 126 = 129.
  EXPECT_EQ(RowOf(back, {50, 101, 150}), (std::vector<int>{127, 254, 129}));
  const CGradientRamp reversed(0, 0, 100, 0, kGradCircleReversed, kGradClamp);
  // The reversal is taken from the finished clamp value: 255 - 63 = 192 at half the radius.
  EXPECT_EQ(RowOf(reversed, {0, 50, 100}), (std::vector<int>{255, 192, 0}));
}

TEST(GradientRamp, FarFromTheOriginTheFixedPointStaysWhole) {
  // A one-pixel ramp begun 40000 pixels left of the layer: its constant
  // and every pixel's product pass 2^31, yet the whole layer lies past the
  // end.
  const CGradientRamp far(-40000, 0, -39999, 0, kGradLinear, kGradClamp);
  // The constant alone is 40000 * 65536 = 2621440000, too large for a signed 32-bit integer; if it
  // wrapped, these points could read as lying before the start.
  EXPECT_EQ(RowOf(far, {0, 1, 300, 32767}), (std::vector<int>{255, 255, 255, 255}));
  CImageTile8 image;
  image.Resize(300, 20);
  ASSERT_TRUE(RenderGradient8(image, nullptr, NRECT(0, 0, 300, 20), -40000, 0, 0, 255, -39999, 0,
                              200, 255, 0, 0, kGradLinear, kGradClamp, kGradToBackground, false,
                              nullptr));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(image.GetPixel(x, y), 200) << x << "," << y;
  // And a short ramp left of the start reads 0 however far along it lies.
  const CGradientRamp behind(40000, 3, 40001, 3, kGradLinear, kGradClamp);
  // 39999 is a single pixel short of the start, the nearest whole pixel that must still read 0.
  EXPECT_EQ(RowOf(behind, {0, 5000, 39999}), (std::vector<int>{0, 0, 0}));
}

TEST(RenderGradient, EndsOfTheRampAtEachDepth) {
  // 8 bits: t = 255 gives d1 exactly, t = 0 keeps d0.
  CImageTile8 grey;
  grey.Resize(300, 4);
  // The ramp is 256 long again, so t equals x until the clamp, and column 299 lies beyond the end.
  RenderGradient8(grey, nullptr, NRECT(0, 0, 300, 4), 0, 0, 30, 255, 256, 0, 201, 255, 0, 0,
                  kGradLinear, kGradClamp, kGradToBackground, false, nullptr);
  EXPECT_EQ(grey.GetPixel(0, 2), 30);
  // The quotient is 115.8, and integer division must leave 115.
  EXPECT_EQ(grey.GetPixel(128, 2), (201 * 128 + 127 * 30) / 255);
  EXPECT_EQ(grey.GetPixel(255, 2), 201);
  EXPECT_EQ(grey.GetPixel(299, 2), 201);

  // 32 bits, the second circle fading the foreground: transparent at the
  // centre, the full foreground at the radius.
  CImageTile32 colour;
  colour.Resize(300, 300);
  RenderGradient32(colour, nullptr, NRECT(0, 0, 300, 300), 150, 150, 0xFF2040C0, 255, 250, 150,
                   0xFFFFFFFF, 255, 0, 0, kGradCircleReversed, kGradClamp, kGradForegroundOnly,
                   false, nullptr);
  EXPECT_EQ(colour.GetPixel(150, 150), 0u);
  EXPECT_EQ(colour.GetPixel(250, 150), 0xFF2040C0u);
  EXPECT_EQ(colour.GetPixel(150, 299), 0xFF2040C0u);
  // Halfway out the circle gives 63, reversed to 192, which leaves a strength of 255 - 192 = 63.
  // On an empty pixel that strength becomes the alpha.
  EXPECT_EQ(colour.GetPixel(200, 150) >> 24, uint32_t(255 * 63 / 255 * 255 / 255) & 0xFF);

  // 1 bit, fading only adds ink: white over a checkerboard changes nothing.
  CImageTile1 bits;
  bits.Resize(200, 50);
  // Sets the pixels where x + y is even, which is why the check below expects (x + y + 1) & 1.
  for (int y = 0; y < 50; ++y)
    for (int x = (y & 1); x < 200; x += 2) bits.SetPixel(x, y, 1);
  RenderGradient1(bits, nullptr, NRECT(0, 0, 200, 50), 0, 0, 0, 200, 0, 255, 0, 0, kGradLinear,
                  kGradClamp, kGradForegroundOnly, CDitherRef(), nullptr);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 200; ++x) ASSERT_EQ(bits.GetPixel(x, y), (x + y + 1) & 1) << x << "," << y;
  // Black fading out inks the near end and not the far one.
  RenderGradient1(bits, nullptr, NRECT(0, 0, 200, 50), 0, 0, 255, 200, 0, 255, 0, 0, kGradLinear,
                  kGradClamp, kGradForegroundOnly, CDitherRef(), nullptr);
  // Both probes have x + y odd and were blank in the checkerboard, so the ink at (1, 0) can only
  // come from this pass.
  EXPECT_EQ(bits.GetPixel(1, 0), 1);
  EXPECT_EQ(bits.GetPixel(199, 0), 0);

  // Start = end renders nothing.
  EXPECT_FALSE(RenderGradient8(grey, nullptr, NRECT(0, 0, 300, 4), 9, 9, 0, 255, 9, 9, 255, 255, 0,
                               0, kGradLinear, kGradClamp, kGradToBackground, false, nullptr));
}

// Every pixel of a layer.

std::vector<uint32_t> CopyPixels(FakeEditHost& host) {
  // Reads the engine's before-edit images instead of the layer itself, row by row over the layer's
  // size, so the result can be compared directly with LayerPixels.
  std::vector<uint32_t> out;
  CMangaLayer& layer = host.Layer();
  for (int y = 0; y < layer.GetHeight(); ++y)
    for (int x = 0; x < layer.GetWidth(); ++x)
      out.push_back(layer.GetType() == kLayer32 ? host.engine.GetBeforeEditImage32().GetPixel(x, y)
                    : layer.GetType() == kLayer8
                        ? host.engine.GetBeforeEditImage8().GetPixel(x, y)
                        : host.engine.GetBeforeEditImage1().GetPixel(x, y));
  return out;
}

void Scribble(CMangaLayer& layer) {
  for (int y = 0; y < layer.GetHeight(); y += 3)
    for (int x = 0; x < layer.GetWidth(); x += 7) {
      if (layer.GetType() == kLayer32) layer.GetTile32().SetPixel(x, y, 0xFF00FF00u + uint32_t(x));
      // The | 1 keeps the value odd and so never 0, which would count as a blank pixel.
      if (layer.GetType() == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(x | 1));
      if (layer.GetType() == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
    }
}

TEST(DrawGradation, RecordsOnceAndUndoRestoresEveryDepth) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(300, 200, kind);
    Scribble(host.Layer());
    host.engine.TakeLayerCopy();
    const std::vector<uint32_t> before = LayerPixels(host.Layer());
    host.control.SetForeColor(0xFF000000);
    host.control.SetBackColor(0xFFFFFFFF);
    host.Options().gradFill = kGradToBackground;
    DrawGradation(&host, nullptr, 10, 10, 250, 150, nullptr);
    ASSERT_EQ(host.undo.GetCount(), 1) << kind;
    EXPECT_EQ(host.undo.PeekUndo()->label, "Gradation");
    // With no selection the whole layer is painted, also beyond the two ends of the ramp, so the
    // record has to cover all of it.
    EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(0, 0, 300, 200));
    const std::vector<uint32_t> after = LayerPixels(host.Layer());
    // Without this check the undo comparison below would also pass if nothing had been drawn.
    EXPECT_NE(after, before);
    EXPECT_EQ(CopyPixels(host), after) << "the copy matches the layer again";
    EXPECT_FALSE(GetBusyFlag());
    host.undo.UndoRedo(0, host.engine, nullptr);
    EXPECT_EQ(LayerPixels(host.Layer()), before) << kind;
  }
}

// Every report gets through, and the 50th asks to stop.
uint32_t FastClock() {
  // Each reading is 1000 later than the last, so throttling by elapsed time does not swallow a
  // report.
  static uint32_t now = 0;
  return now += 1000;
}
// The callback receives nothing but the progress info, so its count lives here and must be zeroed
// before each draw that uses it.
int gReports = 0;
int32_t CancelAt50(TProgressInfo) { return ++gReports < 50 ? 1 : 0; }

TEST(DrawGradation, RefusalsAndCancelLeaveEverythingAsItWas) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(200, 130, kind);
    Scribble(host.Layer());
    host.engine.TakeLayerCopy();
    const std::vector<uint32_t> before = LayerPixels(host.Layer());
    DrawGradation(&host, nullptr, 20, 20, 20, 20, nullptr);  // start = end
    // A raised busy flag stands for another operation in progress; the draw must refuse and not
    // merely wait.
    SetBusyFlag(1);
    DrawGradation(&host, nullptr, 0, 0, 100, 0, nullptr);
    SetBusyFlag(0);
    host.Layer().GetProperties().visible = 0;
    DrawGradation(&host, nullptr, 0, 0, 100, 0, nullptr);
    host.Layer().GetProperties().visible = 1;
    host.Layer().GetProperties().locked = 1;
    DrawGradation(&host, nullptr, 0, 0, 100, 0, nullptr);
    host.Layer().GetProperties().locked = 0;
    // A cancel part way down.
    gReports = 0;
    SetProgressClock(&FastClock);
    DrawGradation(&host, nullptr, 0, 0, 100, 0, &CancelAt50);
    SetProgressClock(nullptr);
    // Exactly 50 shows that the draw got as far as the request to stop and sent no report after
    // it.
    EXPECT_EQ(gReports, 50);
    EXPECT_EQ(host.undo.GetCount(), 0) << kind;
    // Rows painted before the cancel have to be put back, and the before-edit copy must be
    // unchanged as well.
    EXPECT_EQ(LayerPixels(host.Layer()), before) << kind;
    EXPECT_EQ(CopyPixels(host), before) << kind;
    EXPECT_FALSE(GetBusyFlag());
  }
}

TEST(DrawGradation, SelectionAndOffsetLayer) {
  FakeEditHost host(256, 256, kLayer8);
  CMangaLayer& layer = host.Layer();
  layer.GetTile8().Resize(384, 256);
  layer.SetSize(384, 256);
  // Canvas x is layer x - 128, so canvas column 0 is layer column 128.
  layer.SetOffset(-128, 0);
  host.engine.TakeLayerCopy();
  Scribble(layer);
  host.engine.TakeLayerCopy();
  const std::vector<uint32_t> before = LayerPixels(layer);
  CImageTile8& sel = host.engine.GetCurrentSelection()->GetMask();
  for (int y = 140; y < 160; ++y)
    for (int x = 20; x < 40; ++x) sel.SetPixel(x, y, 255);
  host.control.SetForeColor(0xFF000000);
  host.Options().gradFill = kGradForegroundOnly;
  host.Options().gradType = kGradCircle;
  // Canvas points: the circle's centre is at canvas (30, 150).
  DrawGradation(&host, nullptr, 30, 150, 130, 150, nullptr);
  ASSERT_EQ(host.undo.GetCount(), 1);
  // The selection covers layer x 148 to 167 and y 140 to 159, inside the single 128-pixel tile at
  // (128, 128); the expected size is one more than the tile's.
  EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(128, 128, 129, 129));
  const std::vector<uint32_t> after = LayerPixels(layer);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 384; ++x) {
      // The selection's canvas columns 20 to 39, moved by 128 into layer positions; the rows are
      // the same in both.
      const bool inside = x >= 148 && x < 168 && y >= 140 && y < 160;
      if (!inside) {
        ASSERT_EQ(after[size_t(y) * 384 + x], before[size_t(y) * 384 + x]) << x << "," << y;
      }
    }
  EXPECT_EQ(layer.GetTile8().GetPixel(158, 150), 255) << "full black at the centre";
}

TEST(DrawGradation, ProtectedAlphaKeepsTransparentTilesTransparent) {
  // 1 bit is left out because RenderGradient1 takes no protect argument.
  for (int kind : {kLayer32, kLayer8}) {
    FakeEditHost host(400, 300, kind);
    CMangaLayer& layer = host.Layer();
    // Ink in one tile only, with a blank pixel inside it.
    for (int y = 130; y < 200; ++y)
      for (int x = 130; x < 200; ++x) {
        if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0xFF808080);
        if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, 100);
      }
    if (kind == kLayer32) layer.GetTile32().SetPixel(150, 150, 0);
    if (kind == kLayer8) layer.GetTile8().SetPixel(150, 150, 0);
    layer.GetProperties().protectAlpha = 1;
    host.engine.TakeLayerCopy();
    host.control.SetForeColor(0xFFFF0000);
    host.control.SetBackColor(0xFF0000FF);
    host.Options().gradFill = kGradToBackground;
    DrawGradation(&host, nullptr, 0, 0, 400, 300, nullptr);
    // The ramp spans the whole layer, but only the tile that holds ink may be touched and
    // recorded.
    EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(128, 128, 129, 129));
    if (kind == kLayer32) {
      CImageTile32& tiles = layer.GetTile32();
      EXPECT_EQ(tiles.GetPixel(150, 150) >> 24, 0u);
      EXPECT_EQ(tiles.GetPixel(160, 160) >> 24, 255u);
      EXPECT_NE(tiles.GetPixel(160, 160), 0xFF808080u);
      EXPECT_EQ(tiles.GetPixel(10, 10), 0u);
      EXPECT_EQ(tiles.GetPixel(300, 250), 0u);
    } else {
      CImageTile8& tiles = layer.GetTile8();
      EXPECT_EQ(tiles.GetPixel(150, 150), 0);
      EXPECT_NE(tiles.GetPixel(160, 160), 100);
      EXPECT_EQ(tiles.GetPixel(135, 210), 0) << "blank pixels of the tile stay blank";
      // Still one tile: drawing over blank areas must not create new ones.
      EXPECT_EQ(tiles.CountTiles(), 1);
    }
  }
}

}  // namespace
}  // namespace gesk

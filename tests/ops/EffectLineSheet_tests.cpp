// A sheet of the concentration, speed and flash lines applied to 32-, 8-
// and 1-bit layers (the last column through the halftone screen), for
// review by eye; written to $KV_SHEET_DIR/effect_lines.png when that is set.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "document/MangaUndo.h"
#include "ops/EffectLineApply.h"
#include "support/DebugPng.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

constexpr int kW = 300, kH = 220, kGap = 6;

// The layer's pixels over white.
uint32_t OverWhite(CMangaLayer& layer, int x, int y) {
  switch (layer.GetType()) {
    case kLayer32: {
      const uint32_t c = layer.GetTile32().GetPixel(x, y);
      const uint32_t a = c >> 24;
      // Blends one channel over white, with 127 added so the division rounds to nearest: value 16
      // at alpha 128 gives (2048 + 32385 + 127) / 255 = 135.
      auto ch = [&](int s) { return ((c >> s & 255) * a + 255 * (255 - a) + 127) / 255; };
      return 0xFF000000 | ch(16) << 16 | ch(8) << 8 | ch(0);
    }
    case kLayer8: {
      // The 8-bit value counts as an amount of ink, so it is inverted: 0 shows white and 255
      // black.
      const uint32_t v = 255 - layer.GetTile8().GetPixel(x, y);
      return 0xFF000000 | v << 16 | v << 8 | v;
    }
    default:
      return layer.GetTile1().GetPixel(x, y) ? 0xFF000000 : 0xFFFFFFFF;
  }
}

TEST(EffectLineSheet, EveryGeneratorOnEveryDepth) {
  using Run = std::function<void(CMangaEngine&, CMangaUndo&, const TEffectApply&)>;
  // One entry per sheet row; each gets a new engine and undo list for every column.
  const Run rows[] = {
      [](CMangaEngine& e, CMangaUndo& u, const TEffectApply& how) {
        CConcentLine line;
        line.halfWidth = 6;
        line.waveCount = 5;
        line.waveAmplitude = 0.08;
        ApplyConcentLines(e, u, line, kW * 0.45, kH * 0.55, how);
      },
      [](CMangaEngine& e, CMangaUndo& u, const TEffectApply& how) {
        CRyusenLine line;
        line.length = 0.75;
        line.halfWidth = 5;
        line.angle = 0.5;
        ApplyRyusenLines(e, u, line, how);
      },
      [](CMangaEngine& e, CMangaUndo& u, const TEffectApply& how) {
        CUniLine line;
        line.halfWidth = 6;
        line.length = 0.4;
        ApplyUniLines(e, u, line, kW / 2, kH / 2, how);
      },
  };
  struct Column {
    int kind;
    bool halftone;
  } columns[] = {{kLayer32, false}, {kLayer8, false}, {kLayer1, false}, {kLayer1, true}};
  CImage32 sheet;
  // The factors 4 and 3 must match the lengths of columns and rows, since the cell loop writes by
  // index. The sheet is 1224 by 678 pixels.
  ASSERT_TRUE(sheet.Resize(4 * (kW + kGap), 3 * (kH + kGap)));
  // This grey stays visible in the 6-pixel gaps right of and below each cell.
  sheet.Fill(0xFF808080);
  int row = 0;
  for (const Run& run : rows) {
    int col = 0;
    for (const Column& c : columns) {
      testing_doc::Doc d;
      d.engine.NewCanvas(kW, kH, c.kind);
      CMangaUndo undo;
      TEffectApply how;
      // Every cell uses the same seed, so differences along a row come from the layer kind, colour
      // and halftone setting rather than from new random lines.
      how.seed = 777;
      how.colour = c.kind == kLayer32 ? 0xFF1040C0 : 0xFF000000;
      how.halftone = c.halftone;
      run(d.engine, undo, how);
      EXPECT_EQ(undo.GetCount(), 1);
      CMangaLayer& layer = *d.engine.GetCurrentLayer();
      // Cells sit at a pitch of 306 by 226, so row 1, column 2 starts at (612, 226).
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          sheet.RowAddress(row * (kH + kGap) + y)[col * (kW + kGap) + x] = OverWhite(layer, x, y);
      ++col;
    }
    ++row;
  }
  // Without the variable no file is written, and the test checks only that each apply recorded one
  // undo step.
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/effect_lines.png", sheet));
  }
}

}  // namespace
}  // namespace gesk

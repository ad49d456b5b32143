// The layer commands for review by eye: one 8-bit drawing (a ramp, a
// letter F, a dotted line and a ring) after each of mirror, upside down,
// extend by 3, shrink by 2, homogenize to 128, and a cut of a rectangle
// pasted back as a new layer; panels in reading order, each with a red
// frame, the cut panel showing the hole and the paste panel the new layer
// alone in blue. Written to $KV_SHEET_DIR/layer_commands.png when that is
// set.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/Clipboard.h"
#include "ops/LayerClipboard.h"
#include "ops/LayerCommands.h"
#include "ops/SelectOps.h"
#include "support/DebugPng.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

constexpr int kW = 160, kH = 120, kColumns = 4;

void Draw(CImageTile8& t) {
  for (int x = 10; x < 70; ++x)
    for (int y = 10; y < 22; ++y) t.SetPixel(x, y, uint8_t(40 + x * 3));
  for (int y = 30; y < 100; ++y)
    for (int x = 20; x < 28; ++x) t.SetPixel(x, y, 255);
  for (int x = 28; x < 60; ++x)
    for (int y = 30; y < 37; ++y) t.SetPixel(x, y, 255);
  for (int x = 28; x < 50; ++x)
    for (int y = 58; y < 64; ++y) t.SetPixel(x, y, 180);
  for (int x = 70; x < 150; x += 6) t.SetPixel(x, 105, 255);
  for (int a = 0; a < 360; ++a)
    t.SetPixel(int(115 + 28 * std::cos(a * 3.14159 / 180)),
               int(60 + 28 * std::sin(a * 3.14159 / 180)), 255);
}

TEST(LayerSheet, MirrorFlipExtendShrinkHomogenizeCutAndPaste) {
  CMemoryClipboard clipboard;
  CClipboardScope scope(clipboard);
  std::vector<std::function<void(FakeEditHost&)>> steps = {
      [](FakeEditHost&) {},
      [](FakeEditHost& h) { MirrorLayer(&h, nullptr); },
      [](FakeEditHost& h) { FlipLayerVertical(&h, nullptr); },
      [](FakeEditHost& h) { ExtendLayer(&h, nullptr, 3, nullptr); },
      [](FakeEditHost& h) { ShrinkLayer(&h, nullptr, 2, nullptr); },
      [](FakeEditHost& h) { HomogenizeLayer(&h, nullptr, 128, nullptr); },
      [](FakeEditHost& h) {
        h.Options().selectAA = 0;
        SelectRect(&h, nullptr, 15, 25, 60, 45, 60, 45, 0);
        CutToClipboard(&h, nullptr);
      },
      [](FakeEditHost& h) {
        h.Options().selectAA = 0;
        SelectRect(&h, nullptr, 15, 25, 60, 45, 60, 45, 0);
        CutToClipboard(&h, nullptr);
        PasteFromClipboard(&h, nullptr);
      },
  };
  const int rows = int(steps.size() + kColumns - 1) / kColumns;
  CImage32 sheet(kColumns * (kW + 4), rows * (kH + 4));
  sheet.Fill(0xFFFFFFFF);
  for (size_t i = 0; i < steps.size(); ++i) {
    FakeEditHost host(kW, kH, kLayer8);
    Draw(host.Layer().GetTile8());
    steps[i](host);
    const bool pasted = host.engine.GetLayerCount() > 1;
    const CImageTile8& t = host.Layer().GetTile8();
    const int ox = int(i % kColumns) * (kW + 4) + 2, oy = int(i / kColumns) * (kH + 4) + 2;
    for (int y = -1; y <= kH; ++y)
      for (int x = -1; x <= kW; ++x) {
        const bool edge = x < 0 || y < 0 || x == kW || y == kH;
        const uint32_t v = edge ? 0 : t.GetPixel(x, y);
        const uint32_t c = edge     ? 0xFFD02020u
                           : pasted ? 0xFF000000u | (255 - v) << 16 | (255 - v) << 8 | 255u
                                    : 0xFF000000u | (255 - v) * 0x010101u;
        sheet.SetPixel(ox + x, oy + y, c);
      }
  }
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/layer_commands.png", sheet));
  }
}

}  // namespace
}  // namespace gesk

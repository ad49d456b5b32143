// Pictures for review by eye, written to $KV_SHEET_DIR when that is set: a
// page divided by a point split, a 2 x 3 grid and a slanted drag
// (panel_division.png), and a picture turned 30 degrees and scaled 1.5
// without and with filtering (free_transform.png).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>

#include "image/Image32.h"
#include "ops/FreeTransform.h"
#include "ops/PanelDivision.h"
#include "support/DebugPng.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// With the variable unset nothing is written and the tests rest on their other checks. A failed
// write is reported as a test failure without ending the test.
void WriteSheet(const std::string& name, const CImage32& sheet) {
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng((std::filesystem::path(dir) / name).string(), sheet));
  }
}

TEST(TransformSheet, PanelDivision) {
  FakeEditHost host(600, 400, kLayerVector);
  host.system.SetFrameMarginUnit(1);
  host.system.SetFrameMarginX(12);
  host.system.SetFrameMarginY(16);
  CMangaLayer& layer = host.Layer();
  CMangaVector* page = host.engine.InsertVectorObject(&layer, 0);
  page->SetFrameRect(20, 20, 560, 360, 3);
  // The cuts run in order, each on the panels the last one left: the split makes two of one, the
  // grid puts 2 x 3 = 6 in place of the panel at (300, 300), and the drag cuts one more in two, so
  // 2 - 1 + 6 + 1 = 8.
  SplitFrameAtPoint(&host, nullptr, 300, 150, 1);
  DivideFrameGrid(&host, nullptr, 300, 300, 2, 3, 10, 10, 1);
  DivideFrameByDrag(&host, nullptr, 250, 0, 350, 170, 0);
  CVectorList& objects = layer.GetVectorList();
  EXPECT_EQ(objects.GetCount(), 8);

  CImage32 sheet(600, 400);
  sheet.Fill(0xFFFFFFFFu);
  TVectorDrawParam param;
  param.Init();
  for (int32_t i = 0; i < objects.GetCount(); ++i) objects.GetItem(i)->Render(sheet, param);
  WriteSheet("panel_division.png", sheet);
}

TEST(TransformSheet, TurnedAndScaled) {
  // Stripes and a ring over transparency.
  CImageTile32 src;
  src.Resize(120, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const int dx = x - 60, dy = y - 40, r2 = dx * dx + dy * dy;
      // The ring is tested first and so covers the stripes: (60, 8) has r2 = 1024, between 900 and
      // 1296, while (60, 40) has r2 = 0 and lies in stripe 60 / 6 = 10, which is even.
      if (r2 > 30 * 30 && r2 < 36 * 36)
        src.SetPixel(x, y, 0xFF2040C0u);
      else if ((x / 6) % 2 == 0 && y > 8 && y < 72)
        src.SetPixel(x, y, 0xFFE02020u);
    }
  CImageTile32 nearest, smooth;
  // At 1.5 the source measures 180 x 120, with a diagonal of about 216, so 260 x 260 holds it at
  // any angle around the middle.
  nearest.Resize(260, 260);
  smooth.Resize(260, 260);
  TTransformParam param;
  TransformImage32(nearest, 130, 130, std::numbers::pi / 6, 1.5, 1.5, src, param);
  // Both calls share param, so the unfiltered picture has to be made before this.
  param.interpolate = 1;
  TransformImage32(smooth, 130, 130, std::numbers::pi / 6, 1.5, 1.5, src, param);
  EXPECT_TRUE(nearest.HasAnyTile());

  // Two 260-pixel pictures with a 20-pixel gap between them, hence the second one's offset of 280.
  CImage32 sheet(540, 260);
  sheet.Fill(0xFFFFFFFFu);
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 260; ++x) {
      sheet.BlendPixel(x, y, nearest.GetPixel(x, y), 255);
      sheet.BlendPixel(280 + x, y, smooth.GetPixel(x, y), 255);
    }
  WriteSheet("free_transform.png", sheet);
}

}  // namespace
}  // namespace gesk

/*
 * Checks the program-wide settings: the zoom table, the display defaults, the panel colour taken
 * from the platform, the copy and paste bookkeeping and the limits of the grid settings. Each test
 * builds its own object, so no setting carries over. Only the panel colour needs a platform
 * installed first.
 */
#include "document/MangaSystem.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace gesk {
namespace {

TEST(CMangaSystem, ZoomTableHas25AscendingSteps) {
  CMangaSystem system;
  const auto& z = system.GetZoomTable();
  ASSERT_EQ(z.size(), 25u);
  EXPECT_EQ(z[0], 0.015625);
  // Doubles are compared exactly, so the table has to form this step by the same multiplication.
  EXPECT_EQ(z[1], 1.33 * 0.015625);
  EXPECT_EQ(z[11], 1.33 * 0.5);
  EXPECT_EQ(z[12], 1.0);
  EXPECT_EQ(z[13], 1.5);
  EXPECT_EQ(z[24], 64.0);
  for (size_t i = 1; i < z.size(); ++i) EXPECT_LT(z[i - 1], z[i]) << i;
}

TEST(CMangaSystem, DefaultsOfTheDisplaySettings) {
  CMangaSystem s;
  EXPECT_EQ(s.GetCopyDpi(), 600);
  EXPECT_TRUE(s.IsCheckerBackground());
  EXPECT_FALSE(s.IsFitZoom());
  EXPECT_FALSE(s.IsLayerPreview());
  EXPECT_FALSE(s.IsQuickMask());
  EXPECT_EQ(s.GetQuickMaskErase(), 0);
  // Colours are 0xAARRGGBB, here opaque red; the strength of the overlay is the separate alpha of
  // 96.
  EXPECT_EQ(s.GetQuickMaskColor(), 0xFFFF0000u);
  EXPECT_EQ(s.GetQuickMaskAlpha(), 96);
  EXPECT_EQ(s.GetSelectionDisplay(), 1);
  EXPECT_EQ(s.GetSelectColorValue(), 0xFF0000FFu);
  EXPECT_EQ(s.GetSelectColorAlpha(), 96);
  EXPECT_TRUE(s.IsRulerShow());
  EXPECT_FALSE(s.IsBrushSizeShow());
  EXPECT_FALSE(s.IsSkipGrid());
  EXPECT_EQ(s.GetRotateStep(), 30);
  EXPECT_EQ(s.GetFrameMarginX(), 2);
  EXPECT_EQ(s.GetFrameMarginY(), 6);
  EXPECT_EQ(s.GetFrameMarginUnit(), 0);
  EXPECT_EQ(s.GetThumbnailSize(), 36);
  EXPECT_FALSE(s.IsZoomCenter());

  const TGridSettings& g = s.GetGridSettings();
  EXPECT_EQ(g.GetUnit(), 1);
  EXPECT_EQ(g.GetPixelX(), 100);
  EXPECT_EQ(g.GetPixelY(), 100);
  EXPECT_EQ(g.GetCmX(), 1.0);
  EXPECT_EQ(g.GetSpacing2Y(), 1.0);
  EXPECT_EQ(g.GetZoom(), 8);
  EXPECT_TRUE(g.IsShown());
  EXPECT_TRUE(g.IsZoomEnabled());
  EXPECT_EQ(s.GetDither().GetMode(), 0);
}

TEST(CMangaSystem, PanelColorIsTheOpaqueMenuBarColour) {
  CHeadlessPlatform headless;
  // GetPanelColor is static and reads the installed platform, so the scope must be alive during
  // the call. It is declared after the platform it uses and therefore ends first.
  CPlatformScope scope(headless.Services());
  headless.colors.SetMenuBarColorRef(0x00336699u);  // COLORREF: R 0x99, G 0x66, B 0x33
  EXPECT_EQ(CMangaSystem::GetPanelColor(), 0xFF996633u);
}

TEST(CMangaSystem, CopyBookkeeping) {
  CMangaSystem s;
  s.SetCopyDpi(0);
  EXPECT_EQ(s.GetCopyDpi(), 600);
  s.SetCopyDpi(350);
  EXPECT_EQ(s.GetCopyDpi(), 350);

  // These pointers serve as identities only. Neither address holds an engine, so the bookkeeping
  // may compare them but must not read through them.
  const auto* source = reinterpret_cast<const CMangaEngine*>(&s);
  const auto* other = reinterpret_cast<const CMangaEngine*>(&s.GetGridSettings());
  s.SetCopySource(source);
  s.SetCopyOrigin(40, 60);
  int x = -1, y = -1;
  // For an engine other than the copy source both outputs are still written, as zero; the -1 start
  // values would show one left alone.
  s.GetPasteOrigin(other, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  s.GetPasteOrigin(source, x, y);
  EXPECT_EQ(x, 40);
  EXPECT_EQ(y, 60);
}

TEST(TGridSettings, SettersClampAndSwitchUnit) {
  TGridSettings g;
  // Pixels are held to 5 to 1000 and the other two units to 0.1 to 100, so 2 becomes 5 and 250.0
  // becomes 100.0. Each setter also makes its own unit the current one.
  g.SetPixelSpacing(2, 5000);
  EXPECT_EQ(g.GetUnit(), 0);
  EXPECT_EQ(g.GetPixelX(), 5);
  EXPECT_EQ(g.GetPixelY(), 1000);
  g.SetCmSpacing(0.01, 250.0);
  EXPECT_EQ(g.GetUnit(), 1);
  EXPECT_EQ(g.GetCmX(), 0.1);
  EXPECT_EQ(g.GetCmY(), 100.0);
  g.SetThirdSpacing(3.5, -1.0);
  EXPECT_EQ(g.GetUnit(), 2);
  EXPECT_EQ(g.GetSpacing2X(), 3.5);
  EXPECT_EQ(g.GetSpacing2Y(), 0.1);
}

}  // namespace
}  // namespace gesk

/*
 * Pins which extensions the application opens and saves, how its |-separated filter strings turn
 * into Qt's form, and how a file name yields the lower-case extension that the two lookups match.
 */
#include "fileio/FileFilters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gesk {
namespace {

TEST(ExtensionLists, OpenableAndSavable) {
  struct Case {
    const char* extension;
    bool openable, savable;
  };
  // Matching is exact: the dot belongs to the extension and case counts, so .PNG fails where .png
  // passes. .kvxbin is refused here although the open filter below lists its pattern.
  const Case cases[] = {
      {".jpg", true, true},      {".jpeg", true, true}, {".png", true, true},
      {".tga", true, true},      {".tif", true, true},  {".tiff", true, true},
      {".bmp", true, true},      {".kvp", true, true},  {".kvx", true, true},
      {".psd", true, true},      {".rvl", true, false}, {".kvxmob", true, false},
      {".kvxbin", false, false}, {".bs", false, false}, {".PNG", false, false},
      {"png", false, false},     {"", false, false},    {".gif", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsOpenableExtension(c.extension), c.openable) << c.extension;
    EXPECT_EQ(IsSavableExtension(c.extension), c.savable) << c.extension;
  }
}

TEST(DialogFilters, OpenAndImageFiltersInQtForm) {
  const std::vector<std::string> open = ToDialogFilters(BuildOpenFilter());
  ASSERT_EQ(open.size(), 9u);
  EXPECT_EQ(open[0],
            "画像ファイル (*.bmp *.png *.jpeg *.jpg *.tga *.tif *.tiff *.kvp *.kvx *.kvxbin "
            "*.kvxmob *.rvl *.psd)");
  EXPECT_EQ(open[1], "kelvor+ (*.kvp) (*.kvp)");
  EXPECT_EQ(open[2], "kelvor+ (*.kvx+.kvxbin) (*.kvx *.kvxbin)");
  EXPECT_EQ(open[3], "PSD (*.psd) (*.psd)");
  EXPECT_EQ(open[6], "JPEG (*.jpg) (*.jpg *.jpeg)");
  EXPECT_EQ(open[8], "TIFF (*.tif) (*.tif *.tiff)");

  const std::vector<std::string> image = ToDialogFilters(BuildImageFilter());
  ASSERT_EQ(image.size(), 6u);
  EXPECT_EQ(image[0], "画像ファイル (*.bmp *.png *.jpeg *.jpg *.tga *.tif *.tiff)");
  EXPECT_EQ(image[5], "TIFF (*.tif) (*.tif *.tiff)");

  // Fields alternate between name and pattern list. Brackets already in a name stay, the real
  // patterns follow them, and ; becomes a space.
  EXPECT_EQ(ToDialogFilterText("A|*.a|B (*.b)|*.b;*.c"), "A (*.a);;B (*.b) (*.b *.c)");
  // A last name with no pattern after it, B here, is dropped.
  EXPECT_EQ(ToDialogFilterText("A|*.a|B"), "A (*.a)");
}

TEST(DialogFilters, LowerExtensionTakesTheFileNamesLastDot) {
  EXPECT_EQ(LowerExtension("/a/Page.Backup.KVX"), ".kvx");
  // The dot in the folder a.d does not count, only one after the last slash.
  EXPECT_EQ(LowerExtension("/a.d/page"), "");
  EXPECT_EQ(LowerExtension("page."), ".");
}

}  // namespace
}  // namespace gesk

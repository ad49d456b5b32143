#include "fileio/ImageImport.h"

#include <gtest/gtest.h>

#include <string>

#include "fileio/FileTools.h"

namespace gesk {
namespace {

// The reader is chosen by the extension exactly as given: callers
// lower-case it. Every import is at 600 dpi except a TIFF with its own.
TEST(LoadImageFile, ChoosesTheReaderByTheExtension) {
  struct Case {
    const char* file;
    const char* extension;
    bool loads;
    int dpi;
  };
  const Case cases[] = {
      {"bmp/magick-32-alpha.bmp", ".bmp", true, 600},
      {"jpeg/magick-colour.jpg", ".jpg", true, 600},
      {"jpeg/magick-grey.jpg", ".jpeg", true, 600},
      {"png/magick-rgb8-72dpi.png", ".png", true, 600},
      {"tga/magick-type2-rgb.tga", ".tga", true, 600},
      {"tiff/hand-grey-blackiszero.tif", ".tif", true, 600},
      {"tiff/hand-1bit-blackiszero.tif", ".tiff", true, 600},
      {"png/magick-rgb8.png", ".PNG", false, 600},
      {"png/magick-rgb8.png", ".gif", false, 600},
      {"jpeg/magick-colour.jpg", ".png", false, 600},  // the signature decides
      {"bmp/magick-24.bmp", ".jpg", false, 600},
      {"tiff/magick-rgb.tif", ".tif", true, 600},  // ImageMagick's layout
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + c.extension);
    CImage32 image(1, 1);
    image.Fill(0x01020304);
    int dpi = 0;
    EXPECT_EQ(LoadImageFile(image, std::string("../fuzz/corpus/") + c.file, c.extension, dpi),
              c.loads);
    EXPECT_EQ(dpi, c.dpi);
    if (!c.loads) continue;
    EXPECT_GT(image.Width(), 1);
    for (uint32_t p : PixelsOf(image)) ASSERT_EQ(p >> 24, 255u);  // opaque, a BMP with alpha too
  }
}

// PSD files import their composite; a file of another format is refused.
TEST(LoadImageFile, PsdFilesImportTheirComposite) {
  CImage32 image;
  int dpi = 0;
  EXPECT_FALSE(LoadImageFile(image, "../fuzz/corpus/png/magick-rgb8.png", ".psd", dpi));
  ASSERT_TRUE(LoadImageFile(image, "../fuzz/corpus/psd_composite/magick-layers.psd", ".psd", dpi));
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(image.Height(), 30);
  EXPECT_EQ(image.GetPixel(0, 0), 0xFFFF0000u);  // the gradient's red top
}

}  // namespace
}  // namespace gesk

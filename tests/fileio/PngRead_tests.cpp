#include "fileio/PngRead.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "fileio/FileTools.h"
#include "fileio/ImageImport.h"
#include "fileio/PngWrite.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

bool Has(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// Every colour type and depth ImageMagick writes, interlaced ones too, as
// it decodes them, except where we differ on purpose: 16-bit samples are
// cut to their high byte, transparency chunks are not applied, and the open
// path takes grey images as densities 255 - v.
TEST(CPngDecoder, ReadsImageMagicksFilesAsItDecodesThem) {
  ASSERT_TOOL("convert");
  int files = 0;
  for (const std::string& path : CorpusFiles("png", "magick-")) {
    const std::string name = NameOf(path);
    SCOPED_TRACE(name);
    std::vector<uint32_t> expected = MagickDecoded(path, Has(name, "16"));
    if (Has(name, "trns")) {
      for (uint32_t& p : expected) p |= 0xFF000000u;
    }
    CPngDecoder decoder;
    ASSERT_TRUE(decoder.Open(path));
    EXPECT_EQ(decoder.GetDpi(), 600);  // also for the file that says 72
    CImage32 image;
    ASSERT_TRUE(CopyPngToImage32(decoder, &image, nullptr));
    EXPECT_EQ(PixelsOf(image), expected);
    KeepReadForReview(path, image);

    CPngDecoder again;
    ASSERT_TRUE(again.Open(path));
    if (again.GetBitsPerPixel() == 8 && again.GetColorType() != PNG_COLOR_TYPE_PALETTE) {
      CImageTile8 tiles;
      ASSERT_TRUE(ReadPngTile8(again, &tiles, nullptr));
      std::vector<uint32_t> densities;
      for (uint32_t p : expected) densities.push_back(255 - (p & 255));
      EXPECT_EQ(PixelsOf(tiles), densities);
    } else {
      CImageTile32 tiles;
      ASSERT_TRUE(ReadPngTile32(again, &tiles, nullptr));
      EXPECT_EQ(PixelsOf(tiles), expected);
    }
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST(CPngDecoder, HeaderGivesTheClassOfEachColourType) {
  struct Case {
    const char* file;
    int bits, colorType;
  };
  const Case cases[] = {{"magick-grey1.png", 8, 0},
                        {"magick-palette4.png", 8, 3},
                        {"magick-rgb16.png", 24, 2},
                        {"magick-greyalpha8.png", 32, 4},
                        {"magick-rgba8.png", 32, 6}};
  for (const Case& c : cases) {
    CPngDecoder decoder;
    ASSERT_TRUE(decoder.Open(std::string("../fuzz/corpus/png/") + c.file)) << c.file;
    EXPECT_EQ(decoder.GetBitsPerPixel(), c.bits) << c.file;
    EXPECT_EQ(decoder.GetColorType(), c.colorType) << c.file;
    EXPECT_EQ(decoder.GetWidth(), 35) << c.file;
    EXPECT_EQ(decoder.GetHeight(), 23) << c.file;
  }
}

// A one-bit grey image comes in as an 8-bit layer with black as full ink.
TEST(ReadPngTile8, BlackIsFullInk) {
  TempDir dir;
  CImageTile1 bits;
  FillTiles(bits, 130, 3, [](int x, int y) { return uint8_t((x + y) % 3 == 0); });
  ASSERT_TRUE(WritePngTile1(bits, dir / "bits.png", nullptr));
  CPngDecoder decoder;
  ASSERT_TRUE(decoder.Open(dir / "bits.png"));
  CImageTile8 tiles;
  ASSERT_TRUE(ReadPngTile8(decoder, &tiles, nullptr));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 130; ++x) ASSERT_EQ(tiles.GetPixel(x, y), bits.GetPixel(x, y) ? 255 : 0);
  }
  // Only the grey class converts to densities.
  CPngDecoder colour;
  ASSERT_TRUE(colour.Open("../fuzz/corpus/png/magick-rgb8.png"));
  EXPECT_FALSE(ReadPngTile8(colour, &tiles, nullptr));
}

// The palette is the file's; an index past it is opaque black, in both
// readers, and a 16-entry palette gives entry 3 for index 3.
TEST(CPngDecoder, PaletteIndicesPastThePaletteAreOpaqueBlack) {
  const char* path = "../fuzz/corpus/png/hand-palette4-short-plte.png";
  std::vector<uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  expected.resize(16, 0xFF000000);
  expected.insert(expected.end(), expected.begin(), expected.end());
  CPngDecoder decoder;
  ASSERT_TRUE(decoder.Open(path));
  CImageTile32 tiles;
  ASSERT_TRUE(ReadPngTile32(decoder, &tiles, nullptr));
  EXPECT_EQ(PixelsOf(tiles), expected);
  CImage32 image;
  int dpi = 0;
  ASSERT_TRUE(LoadImageFile(image, path, ".png", dpi));
  EXPECT_EQ(PixelsOf(image), expected);

  TempDir dir;
  FILE* out = fopen((dir / "p16.png").c_str(), "wb");
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, 2, 1, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {png_byte(i * 16), png_byte(255 - i), png_byte(i)};
  png_set_PLTE(png, info, palette, 16);
  png_byte alpha[16] = {0, 0, 0, 0};  // transparent entries, not applied
  png_set_tRNS(png, info, alpha, 16, nullptr);
  png_write_info(png, info);
  png_byte row[1] = {0x3F};
  png_write_row(png, row);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  fclose(out);
  ASSERT_TRUE(LoadImageFile(image, dir / "p16.png", ".png", dpi));
  EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0xFF30FC03, 0xFFF0F00F}));
}

// Files that are not PNGs, or broken ones, are refused, and the open then
// ends in the "Open failed" message.
TEST(CPngDecoder, RefusesWhatIsNotAWholePng) {
  struct Case {
    const char* file;
    bool opens;  // the header is good and only the pixels are broken
  };
  const Case cases[] = {{"bad-jpeg-named-png.png", false},
                        {"bad-huge-side.png", false},  // 40000 wide
                        {"bad-truncated.png", true},
                        {"bad-idat-data.png", true},
                        {"bad-idat-crc.png", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string("../fuzz/corpus/png/") + c.file;
    CPngDecoder decoder;
    EXPECT_EQ(decoder.Open(path), c.opens);
    CImageTile32 tiles;
    EXPECT_FALSE(ReadPngTile32(decoder, &tiles, nullptr));
    CImage32 image;
    int dpi = 0;
    EXPECT_FALSE(LoadImageFile(image, path, ".png", dpi));
  }
  EXPECT_EQ(OpenFailedMessage("../fuzz/corpus/png/bad-jpeg-named-png.png"),
            "\203t\203@\203C\203\213\202\314\223\307\202\335\215\236\202\335\202\311\216\270"
            "\224s\202\265\202\334\202\265\202\275\n\n../fuzz/corpus/png/bad-jpeg-named-png.png");
}

TEST(CPngDecoder, DecodesOnceAndNeedsAnOpenFile) {
  CPngDecoder decoder;
  CImageTile32 tiles;
  EXPECT_FALSE(ReadPngTile32(decoder, &tiles, nullptr));
  EXPECT_FALSE(decoder.Open("../fuzz/corpus/png/missing.png"));
  ASSERT_TRUE(decoder.Open("../fuzz/corpus/png/magick-rgba8.png"));
  EXPECT_FALSE(ReadPngTile32(decoder, nullptr, nullptr));
  EXPECT_TRUE(ReadPngTile32(decoder, &tiles, nullptr));
  EXPECT_FALSE(ReadPngTile32(decoder, &tiles, nullptr));
}

}  // namespace
}  // namespace gesk

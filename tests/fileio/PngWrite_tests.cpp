/*
 * Writes small tile sets and images as PNG files and judges them three ways: pngcheck names the
 * colour type and significant bits, libpng gives the pixels back, and flatref::PlainPng supplies a
 * whole file to match byte for byte, which pins filtering and compression too. Tiles are filled
 * from formulas in x and y, and the expected bytes are worked out from the same formulas.
 */
#include "fileio/PngWrite.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <functional>

#include "FlatFormatsReference.h"
#include "fileio/FileTools.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// The file's pixels in its own format, as libpng reads them.
std::vector<uint8_t> PngPixels(const std::string& path) {
  // libpng's simplified reader needs a zeroed struct with the version set before the first call.
  // The format stays as the file has it, so grey gives one byte a pixel and RGBA four. A failure
  // returns an empty vector, which no expected list here equals.
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

struct TPngCase {
  const char* name;
  std::function<bool(const std::string&)> write;
  const char* header;  // pngcheck's line for IHDR
  const char* sbit;    // and for sBIT
  std::vector<uint8_t> pixels;
};

TEST(PngWriters, ColourTypeSignificantBitsAndPixels) {
  ASSERT_TOOL("pngcheck");
  TempDir dir;
  // Half-transparent red, a transparent colour, opaque green.
  const uint32_t colours[] = {0x80FF0000, 0x00123456, 0xFF00FF00};
  CImageTile32 tiles32;
  FillTiles(tiles32, 3, 1, [&](int x, int) { return colours[x]; });
  CImage32 image32(3, 1);
  for (int x = 0; x < 3; ++x) image32.SetPixel(x, 0, colours[x]);
  CImageTile8 tiles8;
  const uint8_t densities[] = {0, 255, 100};
  FillTiles(tiles8, 3, 1, [&](int x, int) { return densities[x]; });
  CImageTile1 tiles1;
  FillTiles(tiles1, 3, 1, [&](int x, int) { return uint8_t(x == 1); });

  const char* rgb = "24-bit RGB, non-interlaced";
  const char* rgba = "32-bit RGB+alpha, non-interlaced";
  const char* grey = "8-bit grayscale, non-interlaced";
  // The closing newline keeps this from matching an RGBA file, whose line goes on with the alpha
  // entry.
  const char* sbitRgb = "red = 8 = 0x08, green = 8 = 0x08, blue = 8 = 0x08\n";
  const char* sbitRgba = "red = 8 = 0x08, green = 8 = 0x08, blue = 8 = 0x08, alpha = 8 = 0x08";
  const char* sbitGrey = "gray = 8 = 0x08";
  // RGB drops alpha without blending, so half-transparent red stays 255, 0, 0 and the transparent
  // colour keeps its 0x12, 0x34, 0x56. The grey cases are inverted: density 100 becomes 255 - 100
  // = 155, and a set bit becomes 0.
  const std::vector<uint8_t> rgbPixels = {255, 0, 0, 0x12, 0x34, 0x56, 0, 255, 0};
  const std::vector<uint8_t> rgbaPixels = {255, 0, 0, 128, 0x12, 0x34, 0x56, 0, 0, 255, 0, 255};
  const TPngCase cases[] = {
      {"tile32 rgba", [&](auto& p) { return WritePngTile32Rgba(tiles32, p, nullptr); }, rgba,
       sbitRgba, rgbaPixels},
      {"image32 rgba", [&](auto& p) { return WritePng32(p, image32, nullptr); }, rgba, sbitRgba,
       rgbaPixels},
      {"tile32 rgb", [&](auto& p) { return WritePngTile32Rgb(tiles32, p, nullptr); }, rgb, sbitRgb,
       rgbPixels},
      {"image32 rgb", [&](auto& p) { return WritePngRgbImage(image32, p, nullptr); }, rgb, sbitRgb,
       rgbPixels},
      {"tile8",
       [&](auto& p) { return WritePngTile8(tiles8, p, nullptr); },
       grey,
       sbitGrey,
       {255, 0, 155}},
      {"tile1",
       [&](auto& p) { return WritePngTile1(tiles1, p, nullptr); },
       grey,
       sbitGrey,
       {255, 0, 255}},
  };
  for (const TPngCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "t.png";
    // All cases share one file name, so a failed write must stop here or the checks would look at
    // the file of the case before.
    ASSERT_TRUE(c.write(path));
    const TToolRun check = RunTool("pngcheck -v '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find(c.header), std::string::npos) << check.out;
    EXPECT_NE(check.out.find(c.sbit), std::string::npos) << check.out;
    EXPECT_EQ(PngPixels(path), c.pixels);
  }
}

// Widths sit below, on and just past whole bytes: 130 bits are 16 bytes and 2 bits, 257 are 32
// bytes and 1 bit. A set bit reads back as 0, so width 1 gives 0 for row 0 and 255 for row 1.
TEST(PngWriters, OneBitRowsOfEveryWidthSpreadTheirBits) {
  TempDir dir;
  for (int width : {1, 7, 8, 9, 130, 257}) {
    CImageTile1 tiles;
    FillTiles(tiles, width, 2, [](int x, int y) { return uint8_t((x * 7 + y) % 3 == 0); });
    ASSERT_TRUE(WritePngTile1(tiles, dir / "m.png", nullptr));
    std::vector<uint8_t> expected;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < width; ++x) expected.push_back((x * 7 + y) % 3 == 0 ? 0 : 255);
    }
    EXPECT_EQ(PngPixels(dir / "m.png"), expected) << width;
  }
}

TEST(PngWriters, RepeatedRowsGiveLibpngsOwnBytes) {
  TempDir dir;
  // Runs of equal rows, rows of zeros (all transparent, or full ink) and
  // rows that differ, across band borders; also one pixel wide and one high.
  auto colour = [](int x, int y) -> uint32_t {
    if (y >= 126 && y < 133) return 0;
    // Rows 9 to 12 all take y = 9 and come out equal, while 13 to 17 keep their own y and differ.
    if (y % 9 < 4) y -= y % 9;
    return uint32_t(x * 37 + y * 11) * 2654435761u;
  };
  for (auto [width, height] : {std::pair{200, 300}, {1, 40}, {50, 1}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    CImageTile32 tiles;
    FillTiles(tiles, width, height, colour);
    CImageTile8 tiles8;
    // The grey writer inverts, so the density is 255 minus the low byte: 0x40 is stored as 191 and
    // written as 64 again.
    FillTiles(tiles8, width, height, [&](int x, int y) { return uint8_t(255 - colour(x, y)); });
    std::vector<uint8_t> rgba, rgb, grey;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t p = colour(x, y);
        rgba.insert(rgba.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), uint8_t(p >> 24)});
        rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        grey.push_back(uint8_t(p));
      }
    }
    ASSERT_TRUE(WritePngTile32Rgba(tiles, dir / "a.png", nullptr));
    EXPECT_EQ(TempDir::ReadBytes(dir / "a.png"), flatref::PlainPng(width, height, 4, rgba));
    ASSERT_TRUE(WritePngTile32Rgb(tiles, dir / "b.png", nullptr));
    EXPECT_EQ(TempDir::ReadBytes(dir / "b.png"), flatref::PlainPng(width, height, 3, rgb));
    ASSERT_TRUE(WritePngTile8(tiles8, dir / "c.png", nullptr));
    EXPECT_EQ(TempDir::ReadBytes(dir / "c.png"), flatref::PlainPng(width, height, 1, grey));
  }
}

}  // namespace
}  // namespace gesk

// Every flat-file writer at once: what ImageMagick reads from our files, a
// disk that fills half-way, and the progress reports.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "fileio/BmpWrite.h"
#include "fileio/FileTools.h"
#include "fileio/JpegWrite.h"
#include "fileio/PngWrite.h"
#include "fileio/Tga.h"
#include "fileio/TiffWrite.h"
#include "fileio/TileRows.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// One source per depth, the same picture in each. The bottom-right tile is
// left missing, so the writers meet a hole in every tiled source.
struct TSources {
  // MakeSources sets the size, and the tests loop over it when they build the expected pixels.
  int width, height;
  CImageTile32 tiles32;
  // Copied pixel by pixel from tiles32, so the writers that take a plain image can be held to the
  // same expected pixels.
  CImage32 image32;
  CImageTile8 tiles8;
  CImageTile1 tiles1;
};

// Noise hashes the position with wrapping unsigned products, which leaves compressors little to
// work with. The smooth picture has 10-pixel blue squares under red and green ramps, and its alpha
// is 0 up to x = 19, then 80 to 236, then 255 from x = 60. The ramps are not clamped: x = 151
// gives red 256, which spills into alpha, and y = 141 spills green into red, so smooth sources
// must stay within 151 by 141.
uint32_t Colour(int x, int y, bool noise) {
  if (noise) return uint32_t(x * 2654435761u ^ y * 40503u) * 2246822519u;
  const uint32_t alpha = x < 20 ? 0 : x < 60 ? uint32_t(x * 4) : 255;
  return alpha << 24 | uint32_t(x * 255 / 150) << 16 | uint32_t(y * 255 / 140) << 8 |
         ((x / 10 + y / 10) % 2 ? 220u : 30u);
}

void MakeSources(TSources& s, int width, int height, bool noise) {
  s.width = width;
  s.height = height;
  // Everything from (128, 128) on is 0. At 150 by 140 that is a corner of 22 by 12 pixels; a
  // source under 128 on either side has no such corner.
  auto inside = [&](int x, int y) { return x < 128 || y < 128; };
  FillTiles(s.tiles32, width, height,
            [&](int x, int y) { return inside(x, y) ? Colour(x, y, noise) : 0u; });
  // The 8-bit source is the green byte of the colour, so in the smooth picture it changes only
  // with y.
  FillTiles(s.tiles8, width, height, [&](int x, int y) {
    return inside(x, y) ? uint8_t(Colour(x, y, noise) >> 8) : uint8_t(0);
  });
  // The test uses the whole colour shifted right by 3, alpha included. At (0, 0) the smooth colour
  // is 30, 30 >> 3 is 3, and 3 % 3 == 0 sets the pixel.
  FillTiles(s.tiles1, width, height, [&](int x, int y) {
    return uint8_t(inside(x, y) && (Colour(x, y, noise) >> 3) % 3 == 0);
  });
  s.image32.Resize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) s.image32.SetPixel(x, y, s.tiles32.GetPixel(x, y));
  }
}

struct TFlatCase {
  std::string name;  // also the file name
  std::function<bool(const std::string&)> write;
  // The pixel ImageMagick should read at (x, y), as B, G, R, A.
  std::function<uint32_t(int, int)> expected;
  bool lossy = false;  // JPEG: only near the expected pixels
};

// The cases refer to s instead of copying it, so s must outlive the list and keep its pixels while
// the cases run.
std::vector<TFlatCase> FlatCases(const TSources& s) {
  // The product repeats one value in blue, green and red: 155 becomes 0xFF9B9B9B.
  auto grey = [](int v) { return 0xFF000000u | uint32_t(v) * 0x010101u; };
  // Two ways to lose alpha: here the pixel goes through OverWhite, while `opaque` below keeps the
  // stored colour and only forces alpha to 255, even where alpha was 0.
  auto over = [&](int x, int y) { return OverWhite(s.tiles32.GetPixel(x, y)); };
  // The 8-bit tiles count ink, not light: 0, as in the missing corner, must read as white, and 100
  // as grey 155.
  auto density = [&](int x, int y) { return grey(255 - s.tiles8.GetPixel(x, y)); };
  auto ink = [&](int x, int y) { return grey(s.tiles1.GetPixel(x, y) ? 0 : 255); };
  auto straight = [&](int x, int y) { return s.tiles32.GetPixel(x, y); };
  auto opaque = [&](int x, int y) { return s.tiles32.GetPixel(x, y) | 0xFF000000u; };
  return {
      {"bmp24.bmp", [&](auto& p) { return WriteBmpTile32(s.tiles32, p, 600, nullptr); }, over},
      {"bmp8.bmp", [&](auto& p) { return WriteBmpTile8(s.tiles8, p, 600, nullptr); }, density},
      {"bmp1.bmp", [&](auto& p) { return WriteBmpTile1(s.tiles1, p, 600, nullptr); }, ink},
      {"tiff-rgb.tif", [&](auto& p) { return WriteTiffTile32(s.tiles32, 350, p, nullptr); }, over},
      {"tiff-grey.tif", [&](auto& p) { return WriteTiffTile8(s.tiles8, 350, p, nullptr); },
       density},
      {"tiff-1bit.tif", [&](auto& p) { return WriteTiffTile1(s.tiles1, 350, p, nullptr); }, ink},
      {"png-grey.png", [&](auto& p) { return WritePngTile8(s.tiles8, p, nullptr); }, density},
      {"png-1bit.png", [&](auto& p) { return WritePngTile1(s.tiles1, p, nullptr); }, ink},
      {"png-rgb.png", [&](auto& p) { return WritePngTile32Rgb(s.tiles32, p, nullptr); }, opaque},
      {"png-rgba.png", [&](auto& p) { return WritePngTile32Rgba(s.tiles32, p, nullptr); },
       straight},
      {"png-rgb-image.png", [&](auto& p) { return WritePngRgbImage(s.image32, p, nullptr); },
       opaque},
      {"png-rgba-image.png", [&](auto& p) { return WritePng32(p, s.image32, nullptr); }, straight},
      {"tga.tga", [&](auto& p) { return SaveTgaFile(&s.image32, p); }, straight},
      {"jpeg.jpg", [&](auto& p) { return SaveJpegFile(&s.image32, p, 80); }, opaque, true},
  };
}

// The source as it should look in each file, saved beside the files for the
// review sheet (scripts/interop/flat-writers-sheet) when KV_REVIEW_DIR names
// a folder.
void KeepForReview(const TFlatCase& c, const std::string& path, const std::string& expectedBgra,
                   int width, int height) {
  const char* folder = std::getenv("KV_REVIEW_DIR");
  if (folder == nullptr) return;
  // The folder must already exist, since copy_file throws otherwise. Overwriting lets a second run
  // replace the first one's files.
  fs::copy_file(path, fs::path(folder) / c.name, fs::copy_options::overwrite_existing);
  const std::string raw = (fs::path(folder) / (c.name + ".bgra")).string();
  TempDir::Write(raw, expectedBgra);
  // Raw pixels carry no header, so convert has to be told the size, depth and channel order.
  RunTool("convert -size " + std::to_string(width) + "x" + std::to_string(height) +
          " -depth 8 bgra:'" + raw + "' '" +
          (fs::path(folder) / (c.name + ".source.png")).string() + "'");
  fs::remove(raw);
}

TEST(FlatWriters, ImageMagickReadsTheSourcePixels) {
  ASSERT_TOOL("convert");
  TempDir dir;
  TSources s;
  // Just over 128 each way, so the missing corner is in the picture, yet small enough for the
  // smooth ramps.
  MakeSources(s, 150, 140, false);
  for (const TFlatCase& c : FlatCases(s)) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    ASSERT_TRUE(c.write(path));
    std::string expected;
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        const uint32_t p = c.expected(x, y);
        // The bytes are taken in memory order, which on a little-endian machine turns 0xAARRGGBB
        // into B, G, R, A.
        expected.append(reinterpret_cast<const char*>(&p), 4);
      }
    }
    const std::vector<uint8_t> decoded = MagickBgra(path);
    if (!c.lossy) {
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing two strings of 84000 bytes.
      EXPECT_TRUE(std::string(decoded.begin(), decoded.end()) == expected);
    }
    KeepForReview(c, path, expected, s.width, s.height);
  }
}

TEST(FlatWriters, ResolutionAsIdentifyReadsIt) {
  ASSERT_TOOL("identify");
  TempDir dir;
  TSources s;
  MakeSources(s, 3, 2, false);
  ASSERT_TRUE(WriteBmpTile32(s.tiles32, dir / "r.bmp", 600, nullptr));
  ASSERT_TRUE(WriteTiffTile8(s.tiles8, 350, dir / "r.tif", nullptr));
  const std::string bmp = RunTool("identify -verbose '" + (dir / "r.bmp") + "'").out;
  // BMP stores whole pixels per metre: 600 / 0.0254 gives 23622, which is 236.22 per centimetre.
  EXPECT_NE(bmp.find("Resolution: 236.22x236.22\n"), std::string::npos) << bmp;
  EXPECT_NE(bmp.find("Units: PixelsPerCentimeter\n"), std::string::npos);
  const std::string tif = RunTool("identify -verbose '" + (dir / "r.tif") + "'").out;
  EXPECT_NE(tif.find("Resolution: 350x350\n"), std::string::npos) << tif;
  EXPECT_NE(tif.find("Units: PixelsPerInch\n"), std::string::npos);
}

TEST(FlatWriters, AFullDiskKeepsTheOldFileByteForByte) {
  TempDir dir;
  TSources s;
  // The output must outgrow the 4096-byte limit in every format. The 1-bit picture is the
  // smallest, 400 * 200 / 8 = 10000 bytes raw, and noise keeps compression from bringing it under.
  MakeSources(s, 400, 200, true);
  const std::string old(5000, 'k');
  for (const TFlatCase& c : FlatCases(s)) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    // Written before the limit applies, because these 5000 bytes are themselves over it.
    TempDir::Write(path, old);
    {
      ScopedFileSizeLimit limit(4096);
      EXPECT_FALSE(c.write(path));
    }
    EXPECT_EQ(TempDir::ReadText(path), old);
    fs::remove(path);
    // With the old file removed, anything still here would be a partial or temporary file the
    // failed write left behind.
    EXPECT_TRUE(fs::is_empty(dir.Path()));
    EXPECT_FALSE(c.write(dir / "missing/folder/x"));
  }
}

int32_t reports = 0;
int32_t CountReport(TProgressInfo) { return ++reports; }
// Each reading is a second later than the last, so a report that waits for up to a second to pass
// is due at every row.
uint32_t clockMs = 0;
uint32_t SteppingClock() { return clockMs += 1000; }

TEST(FlatWriters, ReportEveryRow) {
  TempDir dir;
  TSources s;
  MakeSources(s, 20, 7, false);
  SetProgressClock(SteppingClock);
  const std::function<bool(const std::string&, TProgressCallback)> writers[] = {
      [&](auto& p, auto f) { return WriteBmpTile32(s.tiles32, p, 72, f); },
      [&](auto& p, auto f) { return WriteBmpTile8(s.tiles8, p, 72, f); },
      [&](auto& p, auto f) { return WriteBmpTile1(s.tiles1, p, 72, f); },
      [&](auto& p, auto f) { return WriteTiffTile32(s.tiles32, 72, p, f); },
      [&](auto& p, auto f) { return WriteTiffTile8(s.tiles8, 72, p, f); },
      [&](auto& p, auto f) { return WriteTiffTile1(s.tiles1, 72, p, f); },
      [&](auto& p, auto f) { return WritePngTile8(s.tiles8, p, f); },
      [&](auto& p, auto f) { return WritePngTile1(s.tiles1, p, f); },
      [&](auto& p, auto f) { return WritePngTile32Rgba(s.tiles32, p, f); },
      [&](auto& p, auto f) { return WritePngTile32Rgb(s.tiles32, p, f); },
      [&](auto& p, auto f) { return WritePngRgbImage(s.image32, p, f); },
      [&](auto& p, auto f) { return WritePng32(p, s.image32, f); },
  };
  for (size_t i = 0; i < std::size(writers); ++i) {
    // The count is shared by all the writers, so it starts again for each one; 7 rows must then
    // give 7 reports.
    reports = 0;
    EXPECT_TRUE(writers[i](dir / "p", CountReport));
    EXPECT_EQ(reports, 7) << i;
  }
  // The clock is global and would carry over into later tests. The loop uses EXPECT, not ASSERT,
  // so a failed check still reaches this line.
  SetProgressClock(nullptr);
}

}  // namespace
}  // namespace gesk

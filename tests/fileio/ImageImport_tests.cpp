#include "fileio/ImageImport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/MemoryBudget.h"
#include "fileio/FileTools.h"
#include "fileio/PsdRead.h"
#include "platform/Platform.h"
#include "support/AllocationWatch.h"
#include "support/TempDir.h"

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

std::string Bytes(const std::vector<uint8_t>& v) { return {v.begin(), v.end()}; }

std::string BigEndian32(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A grey PNG of zeros, its rows deflated as tightly as zlib can.
std::string ZeroPng(uint32_t width, uint32_t height) {
  auto chunk = [](const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return BigEndian32(uint32_t(data.size())) + body +
           BigEndian32(
               uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
  };
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         chunk("IHDR", BigEndian32(width) + BigEndian32(height) + std::string("\x08\0\0\0\0", 5)) +
         chunk("IDAT", Bytes(DeflatedZeros(size_t(height) * (width + 1)))) + chunk("IEND", "");
}

// A run-length grey TGA (type 11) of one value: a packet of 128 per two bytes.
// Mapped, a run-length colour-mapped one (type 9) of one 32-bit colour.
std::string RunLengthTga(uint16_t width, uint16_t height, bool mapped = false) {
  std::string t(18, '\0');
  t[2] = mapped ? 9 : 11;
  if (mapped) t[1] = 1, t[5] = 1, t[7] = 32;
  t[12] = char(width), t[13] = char(width >> 8);
  t[14] = char(height), t[15] = char(height >> 8);
  t[16] = 8;
  t[17] = 0x20;
  if (mapped) t += "\x40\x80\xC0\xFF";
  const std::string packet = mapped ? std::string("\xFF\0", 2) : "\xFF\x40";
  for (size_t n = size_t(width) * height / 128; n > 0; --n) t += packet;
  return t;
}

// An RGB PSD whose composite is PackBits runs of zeros, 128 per two bytes.
std::string PackedPsd(uint32_t width, uint32_t height) {
  const auto be16 = [](uint32_t v) { return std::string{char(v >> 8), char(v)}; };
  std::string p = "8BPS" + be16(1) + std::string(6, '\0') + be16(3) + BigEndian32(height) +
                  BigEndian32(width) + be16(8) + be16(3) + std::string(12, '\0') + be16(1);
  std::string row;
  for (uint32_t n = width / 128; n > 0; --n) row += std::string("\x81\0", 2);
  for (uint32_t r = 0; r < height * 3; ++r) p += be16(uint32_t(row.size()));
  for (uint32_t r = 0; r < height * 3; ++r) p += row;
  return p;
}

// A few bytes can claim a page of 30000 pixels square. A size the file does
// not hold is refused from the header, before anything of it is allocated;
// a page whose pixels it holds but that does not fit the memory there is
// (here 32 MiB: a claim may take half) is refused with the out-of-memory
// message, also before it is allocated. With the memory there, the files
// that hold their pixels import.
TEST(LoadImageFile, HostileSizesAreRefusedBeforeTheyAreAllocated) {
  if (!ScopedAllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer runtime";
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  TempDir dir;
  TempDir::Write(dir / "zeros.png", ZeroPng(4096, 2048));
  TempDir::Write(dir / "runs.tga", RunLengthTga(4096, 4096));
  // Indices that fit, colours looked up from the map that do not.
  TempDir::Write(dir / "mapped.tga", RunLengthTga(4096, 2048, true));
  // A page that fits, with the plane read beside it not.
  TempDir::Write(dir / "page-and-plane.psd", PackedPsd(4096, 896));
  const std::string corpus = "../fuzz/corpus/";
  const struct {
    std::string file;
    const char* extension;
    bool held;  // the file holds its pixels: only memory stands in the way
  } cases[] = {
      {corpus + "psd_composite/hostile-30000-square-raw.psd", ".psd", false},
      {corpus + "psd_composite/hostile-30000-square-packbits.psd", ".psd", false},
      {corpus + "png/hostile-30000-square-tiny-idat.png", ".png", false},
      {corpus + "bmp/hostile-rle8-24000-square.bmp", ".bmp", true},
      {dir / "zeros.png", ".png", true},
      {dir / "runs.tga", ".tga", true},
      {dir / "mapped.tga", ".tga", true},
      {dir / "page-and-plane.psd", ".psd", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A file not found would be refused too, and prove nothing.
    ASSERT_TRUE(std::filesystem::is_regular_file(c.file));
    const size_t shown = platform.messageBox.Calls().size();
    {
      CMemoryBudgetScope budget(int64_t(32) << 20);
      ScopedAllocationWatch watch;
      CImage32 image;
      int dpi = 0;
      EXPECT_FALSE(LoadImageFile(image, c.file, c.extension, dpi));
      // Nothing beyond what fits; nothing at all of a size the file lacks.
      EXPECT_LE(watch.Largest(), c.held ? size_t(16) << 20 : size_t(1) << 20);
    }
    const auto& calls = platform.messageBox.Calls();
    ASSERT_EQ(calls.size(), shown + (c.held ? 1 : 0));
    if (c.held) {
      EXPECT_EQ(calls.back().text.rfind("Not enough memory\n\n", 0), 0u);
    }
    if (!c.held || c.extension == std::string(".bmp")) continue;
    CMemoryBudgetScope plenty(int64_t(1) << 30);
    CImage32 image;
    int dpi = 0;
    ASSERT_TRUE(LoadImageFile(image, c.file, c.extension, dpi));
    EXPECT_EQ(image.Width(), 4096);
  }
  // The PSD reader of grey and 1-bit composites refuses the same way.
  ScopedAllocationWatch watch;
  CImage8 grey;
  CImage1 mono;
  const auto psd = TempDir::ReadBytes(corpus + "psd_mono/hostile-30000-square-grey.psd");
  ASSERT_FALSE(psd.empty());
  EXPECT_FALSE(ReadPsdMonoBytes(psd.data(), psd.size(), &grey, &mono));
  EXPECT_LT(watch.Largest(), size_t(1) << 20);
}

}  // namespace
}  // namespace gesk

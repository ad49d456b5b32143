#include "fileio/JpegRead.h"

#include <gtest/gtest.h>

#include <cstdio>
// jpeglib.h needs FILE declared first.
#include <jpeglib.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fileio/FileTools.h"
#include "fileio/ImageImport.h"
#include "fileio/JpegWrite.h"
#include "platform/Platform.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using Bytes = std::vector<uint8_t>;

// Each channel of a within `levels` of b's.
bool Near(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int levels) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int c = 0; c < 32; c += 8) {
      if (std::abs(int(a[i] >> c & 255) - int(b[i] >> c & 255)) > levels) return false;
    }
  }
  return true;
}

// Colour, grey and progressive files decode exactly as ImageMagick decodes
// them (the same library underneath); CMYK within a level of its
// conversion. Every pixel is opaque.
TEST(LoadJpegFile, ReadsImageMagicksFilesAsItDecodesThem) {
  ASSERT_TOOL("convert");
  int files = 0;
  for (const std::string& path : CorpusFiles("jpeg", "magick-")) {
    const std::string name = NameOf(path);
    SCOPED_TRACE(name);
    CImage32 image;
    ASSERT_TRUE(LoadJpegFile(image, path));
    KeepReadForReview(path, image);
    const std::vector<uint32_t> ours = PixelsOf(image), theirs = MagickDecoded(path);
    if (name.find("cmyk") != std::string::npos) {
      EXPECT_TRUE(Near(ours, theirs, 1));
    } else {
      EXPECT_EQ(ours, theirs);
    }
    // From memory, the same pixels.
    const Bytes bytes = TempDir::ReadBytes(path);
    CImage32 fromMemory;
    ASSERT_TRUE(DecodeJpegCallback(fromMemory, bytes.data(), bytes.size()));
    EXPECT_EQ(PixelsOf(fromMemory), ours);
    ++files;
  }
  EXPECT_GT(files, 0);
}

// CMYK and YCCK as libjpeg writes them for Adobe (inverted samples, the
// Adobe marker) become the colours ImageMagick makes of them.
TEST(LoadJpegFile, TurnsCmykAndYcckIntoColour) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const int width = 16, height = 8;
  Bytes samples;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      samples.insert(samples.end(), {uint8_t(255 - x * 16), uint8_t(255 - y * 30),
                                     uint8_t(x * 8 + y * 10), uint8_t(200 + x)});
    }
  }
  for (J_COLOR_SPACE space : {JCS_CMYK, JCS_YCCK}) {
    const std::string path = dir / (space == JCS_CMYK ? "cmyk.jpg" : "ycck.jpg");
    FILE* out = fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, space);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
      JSAMPROW row = samples.data() + y * width * 4;
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    fclose(out);
    CImage32 image;
    ASSERT_TRUE(LoadJpegFile(image, path));
    EXPECT_TRUE(Near(PixelsOf(image), MagickDecoded(path), 1)) << path;
  }
}

// Truncated and broken files, and sides past 32760, are refused; the side
// before anything is decoded, so the target keeps its size.
TEST(DecodeJpegFromMemory, RefusesBrokenFilesAndHugeSides) {
  const Bytes good = TempDir::ReadBytes("../fuzz/corpus/jpeg/magick-colour.jpg");
  Bytes wide = good;
  // The width in the frame header (SOF0): marker, length, precision, height.
  for (size_t at = 2; at + 9 < wide.size(); ++at) {
    if (wide[at] == 0xFF && wide[at + 1] == 0xC0) {
      wide[at + 7] = 40000 >> 8;
      wide[at + 8] = 40000 & 255;
      break;
    }
  }
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"40000 wide", wide},
      {"truncated", TempDir::ReadBytes("../fuzz/corpus/jpeg/bad-truncated.jpg")},
      {"truncated progressive",
       TempDir::ReadBytes("../fuzz/corpus/jpeg/bad-truncated-progressive.jpg")},
      {"no image", Bytes(good.begin(), good.begin() + 200)},
      {"not a JPEG", Bytes(100, 0x42)},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    CImage32 image(3, 2);
    EXPECT_FALSE(DecodeJpegFromMemory(image, c.bytes.data(), c.bytes.size())) << c.name;
    if (c.bytes == wide) {
      EXPECT_EQ(image.Width(), 3);
    }
  }
  CImage32 image;
  EXPECT_FALSE(LoadJpegFile(image, "../fuzz/corpus/jpeg/missing.jpg"));
  EXPECT_TRUE(DecodeJpegFromMemory(image, good.data(), good.size()));
}

// A colour JPEG whose components come in scans of their own, one after
// another (sequential, not interleaved).
Bytes SeparateScansJpeg() {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = 40;
  cinfo.image_height = 24;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_scan_info scans[3] = {};
  for (int c = 0; c < 3; ++c) {
    scans[c].comps_in_scan = 1;
    scans[c].component_index[0] = c;
    scans[c].Se = 63;
  }
  cinfo.scan_info = scans;
  cinfo.num_scans = 3;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(40 * 3);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40 * 3; ++x) row[x] = static_cast<unsigned char>(x * 2 + y * 5);
    JSAMPROW rows = row.data();
    jpeg_write_scanlines(&cinfo, &rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// A file that lacks only its closing marker (some writers leave it out)
// still holds every pixel, baseline, progressive or with a scan per
// component: it opens as it would with the marker.
TEST(DecodeJpegFromMemory, OpensAFileWithoutItsClosingMarker) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const char* name : {"magick-colour.jpg", "magick-progressive.jpg", "magick-grey.jpg"}) {
    files.emplace_back(name, TempDir::ReadBytes(std::string("../fuzz/corpus/jpeg/") + name));
  }
  files.emplace_back("separate scans", SeparateScansJpeg());
  for (const auto& [name, whole] : files) {
    ASSERT_GT(whole.size(), 2u);
    ASSERT_EQ(whole[whole.size() - 2], 0xFF);
    ASSERT_EQ(whole[whole.size() - 1], 0xD9);
    CImage32 expected, image;
    ASSERT_TRUE(DecodeJpegFromMemory(expected, whole.data(), whole.size())) << name;
    ASSERT_TRUE(DecodeJpegFromMemory(image, whole.data(), whole.size() - 2)) << name;
    EXPECT_EQ(PixelsOf(image), PixelsOf(expected)) << name;
  }
  // Cut where a later scan begins, the file lacks that scan: refused.
  for (const auto& [name, file] : {files[1], files[3]}) {
    int scans = 0;
    for (size_t at = 2; at + 1 < file.size(); ++at) {
      if (file[at] != 0xFF || file[at + 1] != 0xDA || scans++ == 0) continue;
      CImage32 image;
      EXPECT_FALSE(DecodeJpegFromMemory(image, file.data(), at))
          << name << " cut at scan " << scans;
    }
    EXPECT_GT(scans, 2) << name;
  }
}

class CNoMemoryImage : public CImage32 {
 public:
  bool Resize(int, int) override { return false; }
};

// The file loader tells when the image does not fit; the memory decoder
// only fails.
TEST(LoadJpegFile, TellsWhenTheImageDoesNotFitInMemory) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  CImage32 page(2000, 1500);
  page.Fill(0xFF808080);
  uint8_t* bytes = nullptr;
  size_t size = 0;
  ASSERT_TRUE(EncodeJpegToMemory(&page, 50, bytes, size));
  TempDir dir;
  TempDir::Write(dir / "page.jpg", std::string(reinterpret_cast<char*>(bytes), size));
  CNoMemoryImage image;
  EXPECT_FALSE(DecodeJpegFromMemory(image, bytes, size));
  EXPECT_TRUE(platform.messageBox.Calls().empty());
  free(bytes);
  EXPECT_FALSE(LoadJpegFile(image, dir / "page.jpg"));
  ASSERT_EQ(platform.messageBox.Calls().size(), 1u);
  EXPECT_EQ(platform.messageBox.Calls()[0].text, "Not enough memory\n\n11 MB");
}

}  // namespace
}  // namespace gesk

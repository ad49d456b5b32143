// A second reading of File > Open's raster branches: which tiled image a
// TIFF or BMP reader fills becomes the page, the resolution each reader
// gives, and what the recent flag and file locking add afterwards.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/HeadlessMainWindow.h"
#include "app/OpenReaders.h"
#include "app/childwin.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "fileio/FlatFormatsReference.h"
#include "fileio/PngWrite.h"
#include "image/Image32.h"
#include "platform/MessageBoxHost.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

class OpenRasterReference : public HeadlessMainWindow {
 protected:
  ~OpenRasterReference() override { OpenReaders() = DefaultOpenReaders(); }
  std::string Touch(const std::string& name) {
    TempDir::Write(dir / name, "x");
    return dir / name;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& call : headless.messageBox.Calls()) texts.push_back(call.text);
    return texts;
  }
  TempDir dir;
};

// The reader's depth picks the image: 24 the 32-bit one, 8 the 8-bit, 1 the
// 1-bit, each at the reader's resolution. Any other depth gives no page, so
// the open fails instead of reporting a document that was never made.
TEST_F(OpenRasterReference, TiffDepthPicksTheImageAndItsResolution) {
  const struct {
    int depth;
    bool opens;
    int32_t kind;
  } cases[] = {{24, true, kLayer32}, {8, true, kLayer8}, {1, true, kLayer1}, {16, false, 0}};
  for (const auto& c : cases) {
    const size_t boxes = Boxes().size();
    OpenReaders().readTiff = [&](CImageTile32* i32, CImageTile8* i8, CImageTile1* i1, int& dpi,
                                 int& depth, const std::string&, TProgressCallback) {
      i32->Resize(11, 7);
      i8->Resize(11, 7);
      i1->Resize(11, 7);
      dpi = 144;
      depth = c.depth;
      return true;
    };
    OpenReaders().loadImageFile = [](CImage32&, const std::string&, const std::string&, int&) {
      return false;
    };
    const int before = form->DocumentWindowCount();
    const std::string path = Touch("scan" + std::to_string(c.depth) + ".TIFF");
    EXPECT_EQ(form->OpenFile(path, true), c.opens) << c.depth;
    EXPECT_EQ(form->DocumentWindowCount(), before + (c.opens ? 1 : 0)) << c.depth;
    if (!c.opens) {
      ASSERT_EQ(Boxes().size(), boxes + 1) << c.depth;
      EXPECT_EQ(Boxes().back(), SjisToUtf8(GetMessageText(88)) + "\n\n" + path);
      EXPECT_NE(form->recentFiles.Entry(0), path);
      continue;
    }
    CMangaEngine* e = form->GetActiveChild()->GetEngine();
    EXPECT_EQ(e->GetName(), path);
    EXPECT_EQ(e->GetDpi(), 144) << c.depth;
    EXPECT_EQ(e->GetWidth(), 11) << c.depth;
    ASSERT_EQ(e->GetLayerCount(), 1);
    EXPECT_EQ(e->GetLayer(0)->GetType(), c.kind) << c.depth;
    EXPECT_EQ(Boxes().size(), boxes) << c.depth;
  }
}

// 24 bits, an 8-bit palette with colour, a grey one and 1 bit reach their
// readers and give pages of the matching depth at the reader's resolution;
// any other raster file takes the resolution LoadImageFile gives. Without
// the recent flag the lists and the last file stay as they were, but a lock
// is still taken.
TEST_F(OpenRasterReference, BmpPalettesAndOtherFilesAndTheRecentFlag) {
  std::vector<std::string> calls;
  int bits = 24;
  bool coloured = false;
  TOpenReaders& r = OpenReaders();
  r.probeBmp = [&](const std::string&, int& b, bool& compressed, bool& c) {
    b = bits;
    compressed = false;
    c = coloured;
    return true;
  };
  r.readBmp24 = [&](CImageTile32* t, const std::string&, int& dpi, TProgressCallback) {
    calls.push_back("24");
    dpi = 96;
    return t->Resize(5, 3);
  };
  r.readBmp8Colour = [&](CImageTile32* t, const std::string&, int& dpi, TProgressCallback) {
    calls.push_back("8 colour");
    dpi = 97;
    return t->Resize(5, 3);
  };
  r.readBmp8Grey = [&](CImageTile8* t, const std::string&, int& dpi, TProgressCallback) {
    calls.push_back("8 grey");
    dpi = 98;
    return t->Resize(5, 3);
  };
  r.readBmp1 = [&](CImageTile1* t, const std::string&, int& dpi, TProgressCallback) {
    calls.push_back("1");
    dpi = 99;
    return t->Resize(5, 3);
  };
  r.loadImageFile = [&](CImage32& image, const std::string&, const std::string& ext, int& dpi) {
    calls.push_back("image " + ext);
    dpi = 72;
    return image.Resize(4, 4);
  };
  const struct {
    int bits;
    bool coloured;
    const char* name;
    const char* call;
    int32_t kind;
    int dpi;
  } cases[] = {
      {24, false, "a.bmp", "24", kLayer32, 96},
      {8, true, "b.Bmp", "8 colour", kLayer32, 97},
      {8, false, "c.bmp", "8 grey", kLayer8, 98},
      {1, false, "d.bmp", "1", kLayer1, 99},
      {24, false, "e.jpg", "image .jpg", kLayer32, 72},
  };
  for (const auto& c : cases) {
    calls.clear();
    bits = c.bits;
    coloured = c.coloured;
    const std::string path = Touch(c.name);
    ASSERT_TRUE(form->OpenFile(path, true)) << c.name;
    EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.name;
    CMangaEngine* e = form->GetActiveChild()->GetEngine();
    EXPECT_EQ(e->GetDpi(), c.dpi) << c.name;
    ASSERT_EQ(e->GetLayerCount(), 1);
    EXPECT_EQ(e->GetLayer(0)->GetType(), c.kind) << c.name;
    EXPECT_EQ(form->recentFiles.Entry(0), path);
    EXPECT_EQ(form->recentFolders.Entry(0), dir.Path().string());
    EXPECT_EQ(form->lastOpenFile, path);
  }

  form->fileLock = true;
  const std::string last = form->lastOpenFile;
  const std::string quiet = Touch("template.jpg");
  ASSERT_TRUE(form->OpenFile(quiet, false));
  EXPECT_EQ(form->GetActiveChild()->GetEngine()->GetName(), quiet);
  EXPECT_EQ(form->recentFiles.Entry(0), last);
  EXPECT_EQ(form->lastOpenFile, last);
  EXPECT_TRUE(std::filesystem::exists(quiet + ".lock"));
  EXPECT_TRUE(Boxes().empty());
}

// A 4 x 3 palette PNG, written here since the program writes none.
bool WritePalettePng(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, 4, 3, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {{255, 0, 0}, {0, 0, 255}};
  png_set_PLTE(png, info, palette, 2);
  png_write_info(png, info);
  png_byte row[4] = {0, 1, 0, 1};
  for (int y = 0; y < 3; ++y) png_write_row(png, row);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  return true;
}

// The real readers: grey pictures become grey or 1-bit layers, colour and
// palette pictures colour layers; TIFF and BMP keep their resolution, PNG
// opens at 600 dpi.
TEST_F(OpenRasterReference, RealFilesOpenAsLayersOfTheirDepth) {
  CImageTile8 grey;
  ASSERT_TRUE(grey.Resize(4, 3));
  CImageTile1 mono;
  ASSERT_TRUE(mono.Resize(4, 3));
  CImageTile32 colour;
  ASSERT_TRUE(colour.Resize(4, 3));
  ASSERT_TRUE(WritePngTile8(grey, dir / "grey.png", nullptr));
  ASSERT_TRUE(WritePngTile32Rgb(colour, dir / "colour.png", nullptr));
  ASSERT_TRUE(WritePalettePng(dir / "palette.png"));
  const auto write = [&](const std::string& name, const flatref::Bytes& bytes) {
    TempDir::Write(dir / name, std::string(bytes.begin(), bytes.end()));
  };
  write("grey.bmp", flatref::Bmp8(grey, 150));
  write("mono.bmp", flatref::Bmp1(mono, 300));
  write("mono.tif", flatref::Tiff1(mono, 200));
  write("grey.tiff", flatref::Tiff8(grey, 400));
  const struct {
    const char* name;
    int32_t kind;
    int dpi;
  } cases[] = {{"grey.png", kLayer8, 600},     {"colour.png", kLayer32, 600},
               {"palette.png", kLayer32, 600}, {"grey.bmp", kLayer8, 150},
               {"mono.bmp", kLayer1, 300},     {"mono.tif", kLayer1, 200},
               {"grey.tiff", kLayer8, 400}};
  for (const auto& c : cases) {
    ASSERT_TRUE(form->OpenFile(dir / c.name, true)) << c.name;
    const CMangaEngine& e = *form->GetActiveChild()->GetEngine();
    EXPECT_EQ(e.GetName(), dir / c.name);
    EXPECT_EQ(e.GetWidth(), 4) << c.name;
    EXPECT_EQ(e.GetHeight(), 3) << c.name;
    EXPECT_EQ(e.GetDpi(), c.dpi) << c.name;
    ASSERT_EQ(e.GetLayerCount(), 1) << c.name;
    EXPECT_EQ(e.GetLayer(0)->GetType(), c.kind) << c.name;
  }
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace gesk

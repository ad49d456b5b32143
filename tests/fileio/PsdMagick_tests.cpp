#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "fileio/FileTools.h"
#include "fileio/PngWrite.h"
#include "fileio/PsdComposite.h"
#include "fileio/PsdRead.h"
#include "fileio/PsdRefusal.h"
#include "fileio/PsdTools.h"
#include "fileio/PsdWrite.h"
#include "support/DocumentFixture.h"
#include "support/TempDir.h"

// Our PSD files as ImageMagick reads them, and ImageMagick's PSD files as we
// read them.

namespace gesk {
namespace {

using namespace psd_test;
using testing_doc::Doc;
using testing_doc::InsertLayer;

// Three layers: a filled bottom, a multiplied half-opaque one at an offset
// and a Japanese-named screen layer.
void MakePage(CMangaEngine& e) {
  e.NewCanvas(90, 70, kLayer32);
  CMangaLayer& paper = *e.GetLayer(0);
  paper.SetName("paper");
  for (int y = 0; y < 70; ++y) {
    for (int x = 0; x < 90; ++x)
      paper.GetTile32().SetPixel(x, y, 0xFF000000 | uint32_t(x * 2 << 16 | y * 3 << 8 | 0x40));
  }
  CMangaLayer* shade = InsertLayer(e, kLayer32);
  shade->SetName("shade");
  shade->GetProperties().mode = 1;
  shade->GetProperties().alpha = 128;
  for (int y = 12; y < 30; ++y) {
    for (int x = 5; x < 40; ++x) shade->GetTile32().SetPixel(x, y, 0xC0206080);
  }
  CMangaLayer* light = InsertLayer(e, kLayer8);
  light->SetName("\x8C\xF5");  // "light" in Japanese
  light->SetColor(0xFFFFEE00);
  light->GetProperties().mode = 5;
  for (int x = 50; x < 80; ++x) light->GetTile8().SetPixel(x, 60, uint8_t(x * 3));
}

std::vector<uint32_t> Pixels(const CImage32& image) {
  std::vector<uint32_t> p;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) p.push_back(image.GetPixel(x, y));
  }
  return p;
}

TEST(PsdMagick, ListsOurLayersWithNamesOffsetsAndModes) {
  ASSERT_TOOL("identify");
  TempDir dir;
  Doc d;
  MakePage(d.engine);
  const std::string path = dir / "x.psd";
  TSaveOptions options;
  ASSERT_TRUE(WritePsdDocument(path, d.engine, options, nullptr, nullptr, nullptr));
  const TToolRun list = RunTool("identify -format '%s %[label] %g\\n' '" + path + "'");
  ASSERT_EQ(list.status, 0);
  EXPECT_EQ(list.out,
            "0  90x70+0+0\n"
            "1 paper 90x70+0+0\n"
            "2 shade 35x18+5+12\n"
            "3 \x8C\xF5 30x1+50+60\n");  // the Pascal name, as stored
  const TToolRun verbose = RunTool("identify -verbose '" + path + "[2]'");
  EXPECT_NE(verbose.out.find("Compose: Multiply"), std::string::npos);
  // 128 of 255, in ImageMagick's 16-bit range.
  EXPECT_NE(verbose.out.find("psd:layer.opacity: 32896"), std::string::npos);
  EXPECT_NE(RunTool("identify -verbose '" + path + "[3]'").out.find("Compose: Screen"),
            std::string::npos);

  CImage32 ours;
  ASSERT_TRUE(ReadPsdComposite(path, ours));
  EXPECT_EQ(MagickDecoded(path + "[0]"), Pixels(ours));
}

TEST(PsdMagick, OurFlatFilesDecodeAlike) {
  ASSERT_TOOL("convert");
  TempDir dir;
  for (const int kind : {kLayer1, kLayer8, kLayer32}) {
    for (int compress = 0; compress < 2; ++compress) {
      SCOPED_TRACE(kind * 10 + compress);
      Doc d;
      d.engine.NewCanvas(131, 5, kind);
      CMangaLayer& layer = *d.engine.GetLayer(0);
      if (kind == kLayer32) layer.GetTile32().FillAll(0xFFFFFFFF);
      for (int x = 0; x < 131; ++x) {
        layer.GetTile1().SetPixel(x, x % 5, x % 3 != 0 ? 1 : 0);
        layer.GetTile8().SetPixel(x, x % 5, uint8_t(x));
        layer.GetTile32().SetPixel(x, x % 5, 0xFF000000 | uint32_t(x * 0x020103));
      }
      const std::string path = dir / "x.psd";
      TSaveOptions options;
      options.compress = uint8_t(compress);
      ASSERT_TRUE(WritePsdDocument(path, d.engine, options, nullptr, nullptr, nullptr));
      CImage32 ours;
      ASSERT_TRUE(ReadPsdComposite(path, ours));
      EXPECT_EQ(MagickDecoded(path), Pixels(ours));
    }
  }
}

// A page whose clip groups stand on a dark red 8-bit and a dark red 1-bit
// base, each with a clipping layer over part of it, saved with the
// black-or-white option: ImageMagick's merged image is the one of the same
// page whose bases are black already, and no pixel keeps the red.
TEST(PsdMagick, MonochromeMergedImageTurnsClipBasesBlackOrWhite) {
  ASSERT_TOOL("convert");
  TempDir dir;
  constexpr uint32_t kDarkRed = 0xFF780000;
  auto save = [&](uint32_t baseColour, const std::string& path) {
    Doc d;
    d.engine.NewCanvas(16, 10, kLayer32);
    d.engine.GetLayer(0)->GetTile32().FillAll(0xFFFFFFFF);
    CMangaLayer* grey = InsertLayer(d.engine, kLayer8);
    grey->SetColor(baseColour);
    for (int y = 1; y < 5; ++y) {
      for (int x = 1; x < 8; ++x) grey->GetTile8().SetPixel(x, y, x == 7 ? 128 : 255);
    }
    CMangaLayer* blue = InsertLayer(d.engine, kLayer32);
    blue->GetProperties().clipping = 1;
    for (int y = 0; y < 10; ++y) {
      for (int x = 5; x < 10; ++x) blue->GetTile32().SetPixel(x, y, 0xFF2040C0);
    }
    CMangaLayer* ink = InsertLayer(d.engine, kLayer1);
    ink->SetColor(baseColour);
    for (int y = 6; y < 9; ++y) {
      for (int x = 2; x < 13; ++x) ink->GetTile1().SetPixel(x, y, 1);
    }
    CMangaLayer* yellow = InsertLayer(d.engine, kLayer8);
    yellow->SetColor(0xFFFFEE00);  // white when forced
    yellow->GetProperties().clipping = 1;
    for (int y = 0; y < 10; ++y) {
      for (int x = 8; x < 15; ++x) yellow->GetTile8().SetPixel(x, y, 255);
    }
    TSaveOptions options;
    options.monochrome = 1;
    ASSERT_TRUE(WritePsdDocument(path, d.engine, options, nullptr, nullptr, nullptr));
  };
  const std::string red = dir / "red.psd", black = dir / "black.psd";
  save(kDarkRed, red);
  save(0xFF000000, black);
  const std::vector<uint32_t> merged = MagickDecoded(red + "[0]");
  ASSERT_EQ(merged.size(), 160u);
  EXPECT_EQ(merged, MagickDecoded(black + "[0]"));
  EXPECT_EQ(std::count(merged.begin(), merged.end(), kDarkRed), 0);
  // Black where a base shows, white where the yellow covers the 1-bit one.
  EXPECT_EQ(merged[2 * 16 + 2], 0xFF000000u);
  EXPECT_EQ(merged[7 * 16 + 3], 0xFF000000u);
  EXPECT_EQ(merged[7 * 16 + 10], 0xFFFFFFFFu);
  CImage32 ours;
  ASSERT_TRUE(ReadPsdComposite(red, ours));
  EXPECT_EQ(Pixels(ours), merged);
}

// ImageMagick's Bitmap-mode file with a layer: the layer's packed bits are
// refused for that reason, and the composite reads as ImageMagick reads it.
TEST(PsdMagick, ItsBitmapFileWithALayerIsRefusedAndItsCompositeReads) {
  ASSERT_TOOL("convert");
  const std::string path = "../fuzz/corpus/psd_document/magick-bitmap-layer.psd";
  Doc d;
  EXPECT_FALSE(ReadPsdDocument(path, d.engine, true, false, nullptr));
  EXPECT_EQ(ProbePsdRefusal(path), EPsdRefusal::kBitmapLayers);
  CImage32 composite;
  ASSERT_TRUE(ReadPsdComposite(path, composite));
  const std::vector<uint32_t> magick = MagickDecoded(path + "[0]");
  ASSERT_EQ(magick.size(), 160u);
  EXPECT_EQ(Pixels(composite), magick);
}

TEST(PsdMagick, ItsLayeredFilesOpenWithTheSameLayers) {
  ASSERT_TOOL("convert");
  TempDir dir;
  const std::string comp = dir / "comp.png", l1 = dir / "l1.png", l2 = dir / "l2.png";
  ASSERT_EQ(RunTool("convert -size 40x30 gradient:red-blue " + comp).status, 0);
  ASSERT_EQ(
      RunTool("convert -size 40x30 xc:none -fill '#20C040' -draw 'circle 20,15 20,5' " + l1).status,
      0);
  ASSERT_EQ(
      RunTool("convert -size 12x9 xc:'#804020' -alpha set -channel A -fx 'i/12' " + l2).status, 0);
  const std::string path = dir / "x.psd";
  ASSERT_EQ(RunTool("convert " + comp + " " + l1 + " \\( " + l2 +
                    " -set page +5+7 \\) -depth 8 -compress RLE " + path)
                .status,
            0);
  Doc d;
  ASSERT_TRUE(ReadPsdDocument(path, d.engine, false, false, nullptr));
  ASSERT_EQ(d.engine.GetLayerCount(), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // ImageMagick's layer i + 1, placed on the canvas, as it decodes it.
    const std::string placed = dir / "placed.png";
    ASSERT_EQ(RunTool("convert '" + path + "[" + std::to_string(i + 1) +
                      "]' -repage 40x30 -background none -flatten " + placed)
                  .status,
              0);
    const std::vector<uint32_t> magick = MagickDecoded(placed);
    ASSERT_EQ(magick.size(), 40u * 30u);
    CMangaLayer& layer = *d.engine.GetLayer(i);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const uint32_t m = magick[size_t(y * 40 + x)];
        const uint32_t ours =
            layer.GetTile32().GetPixel(x - layer.GetOffsetX(), y - layer.GetOffsetY());
        if ((m >> 24) == 0 && (ours >> 24) == 0) continue;  // transparent either way
        ASSERT_EQ(ours, m) << x << "," << y;
      }
    }
  }
  // ZIP channels, ImageMagick's default, are refused.
  ASSERT_EQ(RunTool("convert " + comp + " " + l1 + " -depth 8 " + path).status, 0);
  Doc zip;
  EXPECT_FALSE(ReadPsdDocument(path, zip.engine, false, false, nullptr));
}

}  // namespace
}  // namespace gesk

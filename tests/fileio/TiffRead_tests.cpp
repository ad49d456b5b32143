#include "fileio/TiffRead.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "base/LittleEndian.h"
#include "fileio/FileTools.h"
#include "fileio/ImageImport.h"
#include "fileio/TiffRefusal.h"
#include "fileio/TiffWrite.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using Bytes = std::vector<uint8_t>;

// The directory entry of a tag in a file whose directory is at 8; its
// value field, or null.
uint8_t* EntryValue(Bytes& file, uint16_t tag) {
  const size_t count = Le16(file, 8);
  for (size_t i = 0; i < count; ++i) {
    uint8_t* e = file.data() + 10 + 12 * i;
    if (Le16(file, 10 + 12 * i) == tag) return e + 8;
  }
  return nullptr;
}

// The sample images, written by our own TIFF writer.
struct TOwnFiles {
  CImageTile32 colour;
  CImageTile8 grey;
  CImageTile1 ink;
  Bytes colourFile, greyFile, inkFile;

  explicit TOwnFiles(const TempDir& dir) {
    FillTiles(colour, 131, 3,
              [](int x, int y) { return 0xFF000000u | uint32_t(x * 977 + y * 31); });
    FillTiles(grey, 130, 2, [](int x, int y) { return uint8_t(x * 3 + y); });
    FillTiles(ink, 133, 2, [](int x, int y) { return uint8_t((x * 5 + y) % 3 == 0); });
    EXPECT_TRUE(WriteTiffTile32(colour, 350, dir / "c.tif", nullptr));
    EXPECT_TRUE(WriteTiffTile8(grey, 300, dir / "g.tif", nullptr));
    EXPECT_TRUE(WriteTiffTile1(ink, 1200, dir / "i.tif", nullptr));
    colourFile = TempDir::ReadBytes(dir / "c.tif");
    greyFile = TempDir::ReadBytes(dir / "g.tif");
    inkFile = TempDir::ReadBytes(dir / "i.tif");
  }
};

TEST(ReadTiffTiles, ReadsBackOurOwnFiles) {
  TempDir dir;
  const TOwnFiles own(dir);
  CImageTile32 tiles32;
  CImageTile8 tiles8;
  CImageTile1 tiles1;
  struct Case {
    const Bytes* file;
    int depth, dpi;
  };
  for (const Case& c :
       {Case{&own.colourFile, 24, 350}, {&own.greyFile, 8, 300}, {&own.inkFile, 1, 1200}}) {
    int depth = 0, dpi = 600;
    ASSERT_TRUE(ReadTiffTiles(&tiles32, &tiles8, &tiles1, dpi, depth, *c.file, nullptr));
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(dpi, c.dpi);
  }
  EXPECT_EQ(PixelsOf(tiles32), PixelsOf(own.colour));
  EXPECT_EQ(PixelsOf(tiles8), PixelsOf(own.grey));
  EXPECT_EQ(PixelsOf(tiles1), PixelsOf(own.ink));
  // No bit past the width is set in the last tile's bytes.
  EXPECT_EQ(tiles1.GetTile(1, 0)->GetByteAt(0, 0) & 0xE0, 0);

  // The general import takes each into colour: ink and density as black
  // and grey on opaque white, and the TIFF's own resolution.
  const std::pair<const char*, std::vector<uint32_t>> imports[] = {
      {"c.tif", PixelsOf(own.colour)},
      {"g.tif",
       [&] {
         std::vector<uint32_t> p;
         for (uint32_t d : PixelsOf(own.grey)) p.push_back(0xFF000000u | (255 - d) * 0x010101u);
         return p;
       }()},
      {"i.tif",
       [&] {
         std::vector<uint32_t> p;
         for (uint32_t bit : PixelsOf(own.ink)) p.push_back(bit ? 0xFF000000u : 0xFFFFFFFFu);
         return p;
       }()},
  };
  for (const auto& [name, expected] : imports) {
    CImage32 image;
    int dpi = 0;
    ASSERT_TRUE(LoadImageFile(image, dir / name, ".tif", dpi)) << name;
    EXPECT_EQ(PixelsOf(image), expected) << name;
    EXPECT_EQ(dpi, name[0] == 'c' ? 350 : name[0] == 'g' ? 300 : 1200) << name;
  }
}

// The same picture stored BlackIsZero (data inverted) opens equal to our
// own WhiteIsZero file, at 1 and at 8 bits.
TEST(ReadTiffTiles, BlackIsZeroGivesTheSameInk) {
  TempDir dir;
  const TOwnFiles own(dir);
  for (const Bytes* file : {&own.greyFile, &own.inkFile}) {
    Bytes black = *file;
    StoreLE32(EntryValue(black, 262), 1);
    for (size_t at = LoadLE32(EntryValue(black, 273)); at < black.size(); ++at) black[at] ^= 0xFF;
    CImageTile8 white8, black8;
    CImageTile1 white1, black1;
    int dpi = 0, depth = 0;
    ASSERT_TRUE(ReadTiffTiles(nullptr, &white8, &white1, dpi, depth, *file, nullptr));
    ASSERT_TRUE(ReadTiffTiles(nullptr, &black8, &black1, dpi, depth, black, nullptr));
    EXPECT_EQ(PixelsOf(black8), PixelsOf(white8));
    EXPECT_EQ(PixelsOf(black1), PixelsOf(white1));
  }
}

// ImageMagick's uncompressed files, whose directory follows the pixels, in
// one strip and in strips of a few rows (the last one shorter), at every
// depth: each opens at its depth as ImageMagick decodes it, and the strips
// give the same picture as the single strip.
TEST(ReadTiffImage, ImageMagickFilesInOneOrSeveralStrips) {
  ASSERT_TOOL("convert");
  const struct {
    const char* name;
    int depth;
  } files[] = {{"magick-rgb", 24},        {"magick-rgb-strips", 24}, {"magick-grey", 8},
               {"magick-grey-strips", 8}, {"magick-bilevel", 1},     {"magick-bilevel-strips", 1}};
  std::map<std::string, std::vector<uint32_t>> read;
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::string path = std::string("../fuzz/corpus/tiff/") + f.name + ".tif";
    CImageTile32 tiles32;
    CImageTile8 tiles8;
    CImageTile1 tiles1;
    int dpi = 600, depth = 0;
    ASSERT_TRUE(ReadTiffTiles(&tiles32, &tiles8, &tiles1, dpi, depth, path, nullptr));
    EXPECT_EQ(depth, f.depth);
    CImage32 image;
    ASSERT_TRUE(LoadImageFile(image, path, ".tif", dpi));
    EXPECT_EQ(image.Width(), 35);
    EXPECT_EQ(image.Height(), 23);
    read[f.name] = PixelsOf(image);
    EXPECT_EQ(read[f.name], MagickDecoded(path));
    KeepReadForReview(path, image);
  }
  for (const char* name : {"magick-rgb", "magick-grey", "magick-bilevel"})
    EXPECT_EQ(read[std::string(name) + "-strips"], read[name]) << name;
}

// Subset files laid out by hand: grey and 1-bit BlackIsZero come in as
// ImageMagick decodes them, and so does grey in two strips whose offsets
// are two SHORTs in the entry and whose second strip is stored first; RGB
// whose BitsPerSample lists 8, 8, 8 opens without SamplesPerPixel (which
// ImageMagick takes as 1, a grey image three times as wide), and the later
// of its resolutions, 300/1 then 600/1, wins.
TEST(ReadTiffImage, HandMadeSubsetFiles) {
  ASSERT_TOOL("convert");
  for (const char* name :
       {"hand-grey-blackiszero.tif", "hand-1bit-blackiszero.tif", "hand-grey-short-strips.tif"}) {
    const std::string path = std::string("../fuzz/corpus/tiff/") + name;
    CImage32 image;
    int dpi = 0;
    ASSERT_TRUE(LoadImageFile(image, path, ".tif", dpi)) << name;
    EXPECT_EQ(PixelsOf(image), MagickDecoded(path)) << name;
    KeepReadForReview(path, image);
  }
  CImageTile32 tiles;
  int dpi = 72, depth = 0;
  ASSERT_TRUE(ReadTiffTiles(&tiles, nullptr, nullptr, dpi, depth,
                            "../fuzz/corpus/tiff/hand-rgb-no-samples.tif", nullptr));
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(dpi, 600);
  ASSERT_EQ(tiles.Width(), 13);
  ASSERT_EQ(tiles.Height(), 5);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 13; ++x) {
      const uint32_t r = (x * 19 + y * 40) % 256, g = (r + 85) % 256, b = (r + 170) % 256;
      EXPECT_EQ(tiles.GetPixel(x, y), 0xFF000000u | r << 16 | g << 8 | b);
    }
  }
}

// Everything outside the subset is refused by both readers and by the
// general import, leaves the images and the resolution as they were, and
// the open ends in the "Open failed" message with the path: damaged files,
// and ImageMagick's compressed, big-endian, tiled, 16-bit, palette and
// alpha ones.
TEST(ReadTiffTiles, RefusesWhatIsOutsideTheSubset) {
  TempDir dir;
  const TOwnFiles own(dir);
  auto patched = [&](const Bytes& file, uint16_t tag, uint32_t value) {
    Bytes b = file;
    StoreLE32(EntryValue(b, tag), value);
    return b;
  };
  auto header = [&](size_t at, uint8_t value) {
    Bytes b = own.greyFile;
    b[at] = value;
    return b;
  };
  auto directoryAt = [&](uint32_t offset) {
    Bytes b = own.greyFile;
    StoreLE32(b.data() + 4, offset);
    return b;
  };
  // Two strips of 3 and 2 rows, offsets as SHORTs in the entry, RowsPerStrip
  // its last entry's value.
  const Bytes strips = TempDir::ReadBytes("../fuzz/corpus/tiff/hand-grey-short-strips.tif");
  auto rowsPerStrip = [&](uint16_t rows) {
    Bytes b = strips;
    const size_t count = Le16(b, 8);
    for (size_t i = 0; i < count; ++i)
      if (Le16(b, 10 + 12 * i) == 278) StoreLE32(b.data() + 10 + 12 * i + 8, rows);
    return b;
  };
  auto cutStrips = [&](size_t bytes) { return Bytes(strips.begin(), strips.end() - long(bytes)); };
  // StripOffsets retagged as TileOffsets; the 1-bit file given a FillOrder.
  Bytes tiled = own.greyFile;
  StoreLE32(EntryValue(tiled, 273) - 8, 324 | 4 << 16);
  Bytes fill = own.inkFile;
  StoreLE32(EntryValue(fill, 296) - 8, 266 | 3 << 16);
  StoreLE32(EntryValue(fill, 266), 2);
  struct Case {
    std::string name;
    Bytes file;
  };
  std::vector<Case> cases = {
      {"big-endian", header(0, 'M')},
      {"directory inside the header", directoryAt(4)},
      {"directory at the file's end", directoryAt(uint32_t(own.greyFile.size()))},
      {"directory cut short", directoryAt(uint32_t(own.greyFile.size() - 20))},
      {"RowsPerStrip 0 with two strips", rowsPerStrip(0)},
      {"three strips of 2 rows, two offsets", rowsPerStrip(2)},
      {"a strip cut short", cutStrips(1)},
      {"TileOffsets instead of strips", tiled},
      {"FillOrder 2", fill},
      {"RGB as YCbCr", patched(own.colourFile, 262, 6)},
      {"too wide", patched(own.inkFile, 256, 32761)},
      {"too high", patched(own.greyFile, 257, 40000)},
      {"strip offset past the end", patched(own.greyFile, 273, 0xFFFFFFF0u)},
      {"resolution past the end", patched(own.greyFile, 282, uint32_t(own.greyFile.size()))},
  };
  for (const std::string& path : CorpusFiles("tiff", "bad-"))
    cases.push_back({NameOf(path), TempDir::ReadBytes(path)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImageTile32 tiles32;
    CImageTile8 tiles8;
    CImageTile1 tiles1;
    tiles8.Resize(3, 3);
    tiles8.SetPixel(1, 1, 77);
    CImage32 image(2, 2);
    image.Fill(0x12345678);
    int dpi = 123, depth = 5;
    EXPECT_FALSE(ReadTiffTiles(&tiles32, &tiles8, &tiles1, dpi, depth, c.file, nullptr));
    EXPECT_EQ(tiles8.Width(), 3);
    EXPECT_EQ(tiles8.GetPixel(1, 1), 77);
    EXPECT_EQ(dpi, 123);
    EXPECT_EQ(depth, 5);
    CImage8 grey;
    CImage1 bits;
    EXPECT_FALSE(ReadTiffImage(&image, &grey, &bits, dpi, depth, c.file, nullptr));
    const std::string path = dir / "x.tif";
    TempDir::Write(path, std::string(c.file.begin(), c.file.end()));
    EXPECT_FALSE(LoadImageFile(image, path, ".tif", dpi));
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(4, 0x12345678));
  }
  // A reader given no image of the depth found refuses too.
  int dpi = 0, depth = 0;
  CImageTile32 tiles32;
  EXPECT_FALSE(ReadTiffTiles(&tiles32, nullptr, nullptr, dpi, depth, own.greyFile, nullptr));
  EXPECT_EQ(OpenFailedMessage("/scans/a.tif"),
            "\203t\203@\203C\203\213\202\314\223\307\202\335\215\236\202\335\202\311\216\270"
            "\224s\202\265\202\334\202\265\202\275\n\n/scans/a.tif");
}

// The reason of a refusal comes from the first directory's fields, in
// either byte order: each of ImageMagick's refused kinds and the hand-made
// ones names its own, the first in the order compression, tiles, palette,
// sample bits, alpha, planes, byte order when a file shows several
// (ImageMagick's palette file has 4-bit samples); the files the reader
// takes, damaged files and files that are no TIFF name none.
TEST(ProbeTiffRefusal, NamesTheFirstReasonTheDirectoryShows) {
  TempDir dir;
  const TOwnFiles own(dir);
  auto patched = [&](const Bytes& file, std::initializer_list<std::pair<uint16_t, uint32_t>> tags) {
    Bytes b = file;
    for (const auto& [tag, value] : tags) StoreLE32(EntryValue(b, tag), value);
    return b;
  };
  const std::string corpus = "../fuzz/corpus/tiff/";
  auto file = [&](const char* name) { return TempDir::ReadBytes(corpus + name); };
  const struct {
    std::string name;
    Bytes file;
    ETiffRefusal why;
    uint32_t detail;  // the compression or the bits, where the reason has one
  } cases[] = {
      {"LZW", file("bad-magick-lzw.tif"), ETiffRefusal::kCompressed, 5},
      {"Deflate", file("bad-magick-deflate.tif"), ETiffRefusal::kCompressed, 8},
      {"PackBits", file("bad-magick-packbits.tif"), ETiffRefusal::kCompressed, 32773},
      {"G4", file("bad-magick-g4.tif"), ETiffRefusal::kCompressed, 4},
      {"grey LZW", file("bad-lzw.tif"), ETiffRefusal::kCompressed, 5},
      {"tiled", file("bad-magick-tiled.tif"), ETiffRefusal::kTiled, 0},
      {"16-bit", file("bad-magick-grey16.tif"), ETiffRefusal::kSampleBits, 16},
      {"16-bit by hand", file("bad-16bit-grey.tif"), ETiffRefusal::kSampleBits, 16},
      {"4-bit", patched(own.greyFile, {{258, 4}}), ETiffRefusal::kSampleBits, 4},
      {"palette", file("bad-magick-palette.tif"), ETiffRefusal::kPalette, 0},
      {"palette by hand", file("bad-palette.tif"), ETiffRefusal::kPalette, 0},
      {"RGBA", file("bad-magick-rgba.tif"), ETiffRefusal::kAlpha, 0},
      {"grey with a second sample", patched(own.greyFile, {{277, 2}}), ETiffRefusal::kAlpha, 0},
      {"planar", file("bad-magick-planar.tif"), ETiffRefusal::kPlanar, 0},
      {"big-endian", file("bad-magick-msb.tif"), ETiffRefusal::kBigEndian, 0},
      {"16-bit LZW palette", patched(own.greyFile, {{259, 5}, {258, 16}, {262, 3}}),
       ETiffRefusal::kCompressed, 5},
      {"16-bit grey with a second sample", patched(own.greyFile, {{258, 16}, {277, 2}}),
       ETiffRefusal::kSampleBits, 16},
      // Colour models the reader does not take name no reason: their
      // fourth or third sample is no alpha.
      {"CMYK", patched(own.colourFile, {{262, 5}, {277, 4}}), ETiffRefusal::kNone, 0},
      {"YCbCr", patched(own.colourFile, {{262, 6}}), ETiffRefusal::kNone, 0},
      {"CIELab", patched(own.colourFile, {{262, 8}}), ETiffRefusal::kNone, 0},
      {"ours", own.colourFile, ETiffRefusal::kNone, 0},
      {"ImageMagick's in strips", file("magick-grey-strips.tif"), ETiffRefusal::kNone, 0},
      {"strip past the end", file("bad-strip-past-end.tif"), ETiffRefusal::kNone, 0},
      {"directory past the end",
       [&] {
         Bytes b = own.greyFile;
         StoreLE32(b.data() + 4, uint32_t(b.size()));
         return b;
       }(),
       ETiffRefusal::kNone, 0},
      {"header only", Bytes(own.greyFile.begin(), own.greyFile.begin() + 8), ETiffRefusal::kNone,
       0},
      {"mixed byte order mark",
       [&] {
         Bytes b = own.greyFile;
         b[0] = 'M';
         return b;
       }(),
       ETiffRefusal::kNone, 0},
      {"empty", Bytes(), ETiffRefusal::kNone, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / "x.tif";
    TempDir::Write(path, std::string(c.file.begin(), c.file.end()));
    for (const TTiffRefusal& found :
         {ProbeTiffRefusal(std::span<const uint8_t>(c.file)), ProbeTiffRefusal(path)}) {
      EXPECT_EQ(found.why, c.why);
      if (c.why == ETiffRefusal::kCompressed) {
        EXPECT_EQ(found.compression, c.detail);
      }
      if (c.why == ETiffRefusal::kSampleBits) {
        EXPECT_EQ(found.bits, c.detail);
      }
      EXPECT_EQ(TiffRefusalText(found).empty(), c.why == ETiffRefusal::kNone);
    }
  }
  EXPECT_EQ(ProbeTiffRefusal(dir / "missing.tif").why, ETiffRefusal::kNone);
}

}  // namespace
}  // namespace gesk

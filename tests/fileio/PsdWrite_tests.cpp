/*
 * Builds documents in memory, saves them through WritePsdDocument and checks the bytes on disk
 * from two sides. Layout and FileBytes give the header, resources, layer records and channel data
 * by offset, while ReadPsdComposite, ReadPsdThumbnail and ReadPsdDocument show what a reader gets
 * back. Expected pixels come from the layers' own tiles, from FlattenToImage32 or from a small
 * model written in the test. The last tests make a save fail by file size, by path or by memory,
 * and require the file already there to survive.
 */
#include "fileio/PsdWrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "fileio/JpegRead.h"
#include "fileio/JpegWrite.h"
#include "fileio/PsdBytes.h"
#include "fileio/PsdComposite.h"
#include "fileio/PsdRead.h"
#include "fileio/PsdTools.h"
#include "image/AllocationLimit.h"
#include "support/DocumentFixture.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

using namespace psd_test;
using testing_doc::Doc;
using testing_doc::InsertLayer;

// Saves with default TSaveOptions. Tests that vary compression, black-or-white or halftone output
// call WritePsdDocument themselves. With no encoder the thumbnail is stored raw.
bool Write(CMangaEngine& e, const std::string& path, const CImage32* thumbnail = nullptr,
           TPsdJpegEncoder encoder = nullptr) {
  TSaveOptions options;
  return WritePsdDocument(path, e, options, thumbnail, encoder, nullptr);
}

// A lone opaque layer needs no layer section, so its length is 0 and the merged image alone
// carries the page. A single pixel that is not opaque brings the section back.
TEST(WritePsdDocument, OnePlainLayerIsWrittenFlatInItsOwnMode) {
  TempDir dir;
  // The mode column is the PSD header's colour mode: 3 is RGB, 1 greyscale and 0 bitmap. A 32-bit
  // layer has four channels even when it is written flat.
  const struct {
    const char* name;
    int kind;
    bool transparentPixel;
    uint32_t channels, depth, mode;
    bool flat;
  } cases[] = {
      {"opaque 32", kLayer32, false, 4, 8, 3, true},
      {"one transparent pixel", kLayer32, true, 4, 8, 3, false},
      {"8 bits", kLayer8, false, 1, 8, 1, true},
      {"1 bit", kLayer1, false, 1, 1, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Doc d;
    d.engine.NewCanvas(21, 5, c.kind);
    CMangaLayer& layer = *d.engine.GetLayer(0);
    if (c.kind == kLayer32) {
      layer.GetTile32().FillAll(0xFF336699);
      if (c.transparentPixel) layer.GetTile32().SetPixel(3, 2, 0x80FF0000);
    } else if (c.kind == kLayer8) {
      // The largest density is 12 * 20 = 240, so no value wraps in a byte, and x % 5 spreads the
      // pixels over all five rows.
      for (int x = 0; x < 21; ++x) layer.GetTile8().SetPixel(x, x % 5, uint8_t(12 * x));
    } else {
      // A width of 21 is not a multiple of 8, so each packed row ends in a byte that is only
      // partly used.
      for (int x = 0; x < 21; x += 2) layer.GetTile1().SetPixel(x, x % 5, 1);
    }
    const std::string path = dir / "x.psd";
    ASSERT_TRUE(Write(d.engine, path));
    const Bytes b = FileBytes(path);
    const TLayout l = Layout(b);
    EXPECT_EQ(l.channels, c.channels);
    EXPECT_EQ(l.depth, c.depth);
    EXPECT_EQ(l.mode, c.mode);
    EXPECT_EQ(l.width, 21u);
    EXPECT_EQ(l.height, 5u);
    EXPECT_EQ(l.sectionLength == 0, c.flat);
    if (!c.flat) {
      EXPECT_EQ(l.count, -1);  // the composite's alpha is the merged transparency
    }

    CImage32 composite;
    ASSERT_TRUE(ReadPsdComposite(path, composite));
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 21; ++x) {
        uint32_t expected = 0xFFFFFFFF;
        if (c.kind == kLayer32) {
          expected = c.transparentPixel && x == 3 && y == 2 ? 0x80FF0000 : 0xFF336699;
        } else if (c.kind == kLayer8) {
          // Density counts ink, so it is inverted to get brightness, and the multiplication copies
          // the grey into all three colour bytes. At (10, 0) the density is 120, the grey is 135 =
          // 0x87 and the pixel is 0xFF878787.
          const uint32_t grey = 255 - layer.GetTile8().GetPixel(x, y);
          expected = 0xFF000000 | grey * 0x010101;
        } else if (layer.GetTile1().GetPixel(x, y) != 0) {
          expected = 0xFF000000;
        }
        ASSERT_EQ(composite.GetPixel(x, y), expected) << x << "," << y;
      }
    }
  }
}

// Five layers, each with different properties, go into one file. The records come in the engine's
// layer order, so records[i] belongs to GetLayer(i).
TEST(WritePsdDocument, LayerRecordsCarryRectFlagsKeysAndNames) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(300, 200, kLayer32);
  d.engine.GetLayer(0)->GetTile32().SetPixel(140, 7, 0xFF00FF00);
  d.engine.GetLayer(0)->GetTile32().SetPixel(150, 9, 0xFF00FF00);
  InsertLayer(d.engine, kLayer32);  // empty
  CMangaLayer* named = InsertLayer(d.engine, kLayer8);
  named->SetName("abcde");
  named->GetProperties().visible = 0;
  named->GetProperties().protectAlpha = 1;
  named->GetProperties().mode = 2;  // add
  named->GetProperties().alpha = 77;
  CMangaLayer* inverse = InsertLayer(d.engine, kLayer1);
  inverse->GetProperties().mode = 3;
  inverse->GetProperties().clipping = 1;
  CMangaLayer* multiply = InsertLayer(d.engine, kLayer32);
  multiply->GetProperties().mode = 1;
  const std::string path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, path));
  const Bytes b = FileBytes(path);
  const TLayout l = Layout(b);

  // Both blocks have 22 bytes ahead of their data: 22 + 16 makes 38 and 22 + 2 makes 24. The id
  // follows the four-byte signature, hence the offset of 4 below.
  EXPECT_EQ(l.resourcesLength, 38u + 24u);
  EXPECT_EQ(Be16(b, l.resourcesAt + 4), 1005u);
  EXPECT_EQ(Be16(b, l.resourcesAt + 38 + 4), 1024u);
  // The resolution is 16.16 fixed point, with the whole number in the upper half.
  EXPECT_EQ(Be32(b, l.resourcesAt + 22), 600u << 16);
  EXPECT_EQ(Be16(b, l.resourcesAt + 38 + 22), 4u);  // the current layer
  ASSERT_EQ(l.count, -5);
  // A length does not count its own four bytes. The section also holds the layer info's length
  // field and the closing mask length, four bytes each, which is why the info is 8 shorter.
  EXPECT_EQ(l.sectionLength, l.imageAt - l.sectionAt - 4);
  EXPECT_EQ(l.infoLength, l.sectionLength - 8);

  // Bottom and right are exclusive: pixels at (140, 7) and (150, 9) give rows 7 to 10 and columns
  // 140 to 151.
  const TRecord& drawn = l.records[0];
  EXPECT_EQ(std::vector<int32_t>({drawn.top, drawn.left, drawn.bottom, drawn.right}),
            std::vector<int32_t>({7, 140, 10, 151}));
  // A layer with no pixels still gets a 1 by 1 rect and all four channels; id -1 is its
  // transparency.
  const TRecord& empty = l.records[1];
  EXPECT_EQ(std::vector<int32_t>({empty.top, empty.left, empty.bottom, empty.right}),
            std::vector<int32_t>({0, 0, 1, 1}));
  EXPECT_EQ(empty.ids, std::vector<int16_t>({0, 1, 2, -1}));

  const TRecord& n = l.records[2];
  // 11 is 8 + 2 for hidden + 1 for protected alpha. The visible, unprotected layer in records[3]
  // has the 8 alone.
  EXPECT_EQ(n.flags, 11);
  EXPECT_EQ(n.opacity, 77);
  EXPECT_EQ(n.key, "scrn");
  // The name block is padded to a multiple of 4: one length byte, five characters and two zeros
  // make 8.
  EXPECT_EQ(n.nameBlock, 8u);
  EXPECT_EQ(b[n.nameAt], 5);
  EXPECT_EQ(std::string(b.begin() + long(n.nameAt + 1), b.begin() + long(n.nameAt + 6)), "abcde");
  EXPECT_EQ(b[n.nameAt + 6], 0);
  EXPECT_EQ(b[n.nameAt + 7], 0);
  // The name block plus 8, and the Unicode name: 12 bytes of block header,
  // the count and 5 characters.
  EXPECT_EQ(n.extra, 16u + 12 + 4 + 10);
  // The Unicode block starts right after the 8 bytes of the name block, and its key follows a
  // four-byte signature, so the key is at 8 + 4 = 12.
  EXPECT_EQ(std::string(b.begin() + long(n.nameAt + 12), b.begin() + long(n.nameAt + 16)), "luni");

  EXPECT_EQ(l.records[3].key, "norm");
  EXPECT_EQ(l.records[3].clipping, 1);
  EXPECT_EQ(l.records[3].flags, 8);
  EXPECT_EQ(l.records[4].key, "mul ");

  // The channel lengths lead from one channel's data to the next.
  size_t at = l.channelDataAt;
  for (const TRecord& r : l.records) {
    for (uint32_t length : r.lengths) {
      EXPECT_EQ(Be16(b, at), 1u);  // PackBits
      at += length;
    }
  }
  // The channel data is rounded up to an even length and followed by the four-byte mask length. If
  // it ended at 101, the image data would start at 102 + 4 = 106.
  EXPECT_EQ((at + 1) / 2 * 2 + 4, l.imageAt);
}

// The merged image must equal the engine's own flattening for both values of compress, so the
// choice of packing may change the bytes but not a pixel.
TEST(WritePsdDocument, CompositeIsThePageOverTransparency) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(130, 140, kLayer32);
  // The diagonal wraps after 130 columns, so row 135 has its pixel at x = 5. The ink row drawn
  // below therefore crosses one opaque pixel and is over transparency everywhere else.
  for (int y = 0; y < 140; ++y) d.engine.GetLayer(0)->GetTile32().SetPixel(y % 130, y, 0xFF102030);
  CMangaLayer* ink = InsertLayer(d.engine, kLayer8);
  ink->SetColor(0xFFFF0000);
  for (int x = 0; x < 130; ++x) ink->GetTile8().SetPixel(x, 135, 200);
  ink->GetProperties().alpha = 128;
  for (int compress = 0; compress < 2; ++compress) {
    const std::string path = dir / "x.psd";
    TSaveOptions options;
    options.compress = uint8_t(compress);
    ASSERT_TRUE(WritePsdDocument(path, d.engine, options, nullptr, nullptr, nullptr));
    CImage32 read, expected(130, 140);
    ASSERT_TRUE(ReadPsdComposite(path, read));
    TComposeOptions compose;
    // A zero background leaves uncovered pixels transparent. With an opaque one the expected image
    // would have no alpha to compare.
    compose.background = 0;
    ASSERT_EQ(d.engine.FlattenToImage32(expected, compose, nullptr), 1);
    for (int y = 0; y < 140; ++y) {
      for (int x = 0; x < 130; ++x) ASSERT_EQ(read.GetPixel(x, y), expected.GetPixel(x, y));
    }
  }
}

// The decoded bytes of a layer's channel (packed).
Bytes ChannelBytes(const Bytes& b, const TLayout& l, size_t layer, int channel) {
  // Channel data has no index, so the position is the sum of all lengths before it: every channel
  // of the lower layers, then this layer's earlier channels. The channel argument is a position in
  // the record, so 3 means transparency.
  size_t at = l.channelDataAt;
  for (size_t i = 0; i < layer; ++i) {
    for (uint32_t n : l.records[i].lengths) at += n;
  }
  for (int c = 0; c < channel; ++c) at += l.records[layer].lengths[size_t(c)];
  const TRecord& r = l.records[layer];
  const size_t w = size_t(r.right - r.left), h = size_t(r.bottom - r.top);
  // Skips the two-byte compression word and the table with one two-byte packed length per row. The
  // packed rows follow without gaps, so one decode call can fill the whole w * h buffer.
  at += 2 + 2 * h;
  Bytes out(w * h);
  CPsdCursor in(b.data() + at, b.size() - at);
  EXPECT_TRUE(PackBitsDecode(in, out.data(), out.size()));
  return out;
}

// The 8-bit layer's channels, and the merged image with them, take the
// black-or-white and the density options.
TEST(WritePsdDocument, EightBitLayersFollowTheColourAndHalftoneOptions) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(128, 4, kLayer32);
  CMangaLayer* ink = InsertLayer(d.engine, kLayer8);
  // By the weights used in the monochrome test below, the luminance is (19595 * 48 + 38469 * 128 +
  // 7471 * 240) / 65535 = 116, under 128, so the forced colour is black.
  ink->SetColor(0xFF3080F0);  // dark blue: black when forced
  for (int x = 0; x < 128; ++x) ink->GetTile8().SetPixel(x, 1, 100);
  // This dot brings row 0 into the layer's rect, and the line in row 1 reaches both edges. The
  // rect is then 128 by 2 from the origin, so y * 128 + x indexes the channel by canvas position.
  ink->GetTile8().SetPixel(0, 0, 255);
  ink->SetHalftone(1, 60, true);
  ink->RebuildHalftone();
  const struct {
    uint8_t monochrome, plainGray;
    uint8_t red;
    bool screen;
  } cases[] = {
      {0, 0, 0x30, true},
      {1, 0, 0x00, true},
      {0, 1, 0x30, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.monochrome * 10 + c.plainGray);
    TSaveOptions options;
    options.monochrome = c.monochrome;
    options.plainGray = c.plainGray;
    const std::string path = dir / "x.psd";
    ASSERT_TRUE(WritePsdDocument(path, d.engine, options, nullptr, nullptr, nullptr));
    const Bytes b = FileBytes(path);
    const TLayout l = Layout(b);
    // The colour channel is filled evenly over the rect, even where the layer is transparent; the
    // shape is in the alpha alone.
    EXPECT_EQ(ChannelBytes(b, l, 1, 0), Bytes(128 * 2, c.red));
    const Bytes alpha = ChannelBytes(b, l, 1, 3);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 128; ++x) {
        // A screened layer has only 0 or 255 as alpha, taken from the 1-bit tiles that the
        // halftone fills. With plainGray the density itself is the alpha.
        const uint8_t expected = c.screen ? (ink->GetTile1().GetPixel(x, y) != 0 ? 255 : 0)
                                          : ink->GetTile8().GetPixel(x, y);
        ASSERT_EQ(alpha[size_t(y * 128 + x)], expected) << x << "," << y;
      }
    }
    if (c.screen) {
      EXPECT_NE(alpha[128 + 1], 100);  // the screen, not the densities
    }
    // The merged image shows the layer as it is written, so that a reader
    // of either sees the same picture.
    CImage32 merged;
    ASSERT_TRUE(ReadPsdComposite(path, merged));
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 128; ++x) {
        const uint32_t p = merged.GetPixel(x, y);
        // The bottom layer is empty, so nothing mixes with the ink and the merged alpha must equal
        // the layer's own.
        ASSERT_EQ(p >> 24, alpha[size_t(y * 128 + x)]) << x << "," << y;
        if (p >> 24 != 0) {
          ASSERT_EQ(p >> 16 & 0xFF, c.red) << x << "," << y;
        }
      }
    }
  }
}

// The merged image of a page saved with the black-or-white option, against
// a model of its own: every 1- and 8-bit layer, the base of a clip group as
// much as any other, shows in white when its colour's luminance is 128 or
// more and in black otherwise; a clipping layer shows only over its group's
// base, and nothing of a group whose base is hidden. The pages are random
// stacks of opaque normal layers, so that no blend rounds.
TEST(WritePsdDocument, MonochromeMergedImageMatchesAModelOnRandomStacks) {
  TempDir dir;
  const std::string path = dir / "x.psd";
  constexpr int kW = 7, kH = 5;
  // The greys 0x80 and 0x7F lie on either side of the threshold. Pure green has luminance 149 and
  // turns white; pure blue has 29 and turns black.
  const uint32_t colours[] = {0xFF780000, 0xFF808080, 0xFF7F7F7F, 0xFFFFEE00, 0xFF2040C0,
                              0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  // The weights add up to 65535, so a grey of v has luminance exactly v: 0x808080 gives 128 and is
  // white, 0x7F7F7F gives 127 and is black.
  auto mono = [](uint32_t c) {
    const uint32_t y =
        (19595 * (c >> 16 & 0xFF) + 38469 * (c >> 8 & 0xFF) + 7471 * (c & 0xFF)) / 65535;
    return y >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
  };
  // The fixed seed gives the same pages on every run, so a trial number in a failure message is
  // enough to find its page again.
  std::mt19937 rng(109);
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    Doc d;
    d.engine.NewCanvas(kW, kH, kLayer32);
    const int count = 2 + int(rng() % 5);
    for (int i = 1; i < count; ++i) {
      const int pick = int(rng() % 3);
      InsertLayer(d.engine, pick == 0 ? kLayer1 : pick == 1 ? kLayer8 : kLayer32);
    }
    for (int i = 0; i < count; ++i) {
      CMangaLayer& l = *d.engine.GetLayer(i);
      const uint32_t colour = colours[rng() % std::size(colours)];
      l.SetColor(colour);
      const bool visible = rng() % 5 != 0;
      l.GetProperties().visible = visible ? 1 : 0;
      // The bottom layer is kept from clipping, so every clipping layer has a base below it.
      const bool clipping = i > 0 && rng() % 5 < 2;
      l.GetProperties().clipping = clipping ? 1 : 0;
      for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
          // A pixel is either fully drawn or left out, so each alpha is 0 or 255 and the model can
          // replace colours instead of blending them.
          const bool on = rng() % 2 != 0;
          if (!on) continue;
          if (l.GetType() == kLayer1) {
            l.GetTile1().SetPixel(x, y, 1);
          } else if (l.GetType() == kLayer8) {
            l.GetTile8().SetPixel(x, y, 255);
          } else {
            const uint32_t pixel = colours[rng() % std::size(colours)];
            l.GetTile32().SetPixel(x, y, pixel);
          }
        }
      }
    }
    TSaveOptions options;
    options.monochrome = 1;
    ASSERT_TRUE(WritePsdDocument(path, d.engine, options, nullptr, nullptr, nullptr));
    CImage32 merged;
    ASSERT_TRUE(ReadPsdComposite(path, merged));
    ASSERT_EQ(merged.Width(), kW);
    ASSERT_EQ(merged.Height(), kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        // The layer's pixel as drawn, 0 where it has none.
        auto shown = [&](const CMangaLayer& l) -> uint32_t {
          if (l.GetType() == kLayer1) return l.GetTile1().GetPixel(x, y) ? mono(l.GetColor()) : 0;
          if (l.GetType() == kLayer8) return l.GetTile8().GetPixel(x, y) ? mono(l.GetColor()) : 0;
          return l.GetTile32().GetPixel(x, y);
        };
        // page holds the finished groups, group the pixel of the one being built, and open tells
        // whether its base is visible. A new base first puts the old group on the page. A clipping
        // layer replaces group only where group already has a pixel, so it can recolour the base
        // but not extend it.
        uint32_t page = 0, group = 0;
        bool open = false;
        for (int i = 0; i < count; ++i) {
          const CMangaLayer& l = *d.engine.GetLayer(i);
          if (!l.IsClipping()) {
            if (group >> 24) page = group;
            open = l.IsVisible();
            group = open ? shown(l) : 0;
          } else if (open && l.IsVisible() && group >> 24 && shown(l) >> 24) {
            group = shown(l);
          }
        }
        // No further base follows to close the topmost group, so it is put on the page here.
        if (group >> 24) page = group;
        const uint32_t got = merged.GetPixel(x, y);
        if (page >> 24) {
          ASSERT_EQ(got, page) << x << "," << y;
        } else {
          // Where nothing is drawn only the alpha is compared, as the colour under zero alpha is
          // left open.
          ASSERT_EQ(got >> 24, 0u) << x << "," << y;
        }
      }
    }
  }
}

// A Pascal string has one length byte, so 255 is the limit. With 254 letters and a two-byte
// character the cut would fall inside the character, so 254 are kept. In the last case every byte
// of the pairs looks like a lead byte, so pairs must be counted from the start: 1 + 2 * 127 = 255.
TEST(PsdPascalName, LongNamesAreCutBetweenShiftJisCharacters) {
  const std::string kana = "\x82\xA0";  // one two-byte character
  const struct {
    std::string name;
    size_t kept;
  } cases[] = {
      {"abc", 3},
      {std::string(255, 'a'), 255},
      {std::string(300, 'a'), 255},
      {std::string(254, 'a') + kana, 254},
      {std::string(253, 'a') + kana + "b", 255},
      {std::string(1, 'a') + std::string(2 * 200, '\x82'), 255},  // 0x82 0x82 pairs after one byte
  };
  for (const auto& c : cases) EXPECT_EQ(PsdPascalName(c.name), c.name.substr(0, c.kept));
}

TEST(WritePsdDocument, LongNameKeepsItsWholeTextInTheUnicodeBlock) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(4, 4, kLayer32);
  InsertLayer(d.engine, kLayer32);
  // 253 + 4 bytes are 257, so the short name ends after the first kana at 255. Getting the second
  // one back shows that the reader took the Unicode block.
  const std::string name = std::string(253, 'a') + "\x82\xA0\x82\xA0";
  d.engine.GetLayer(1)->SetName(name);
  const std::string path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, path));
  const Bytes b = FileBytes(path);
  EXPECT_EQ(b[Layout(b).records[1].nameAt], 255);
  Doc back;
  ASSERT_TRUE(ReadPsdDocument(path, back.engine, false, false, nullptr));
  EXPECT_EQ(back.engine.GetLayer(1)->GetNameString(), name);
}

TEST(WritePsdDocument, ThumbnailsReadBackRawAndAsJpeg) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(40, 30, kLayer32);
  CImage32 thumbnail(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x)
      thumbnail.SetPixel(x, y, 0xFF000000 | uint32_t(x * 50 << 16 | y * 90));
  }
  const std::string path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, path, &thumbnail));
  const TLayout l = Layout(FileBytes(path));
  // 28 bytes of header and rows of 16 bytes (5 x 3 padded to 4).
  EXPECT_EQ(l.resourcesLength, 38u + 24u + 4 + 2 + 10 + 4 + 28 + 48);
  CImage32 read;
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ReadPsdThumbnail(path, read, w, h, nullptr));
  // The size handed back is that of the document, 40 by 30, not that of the thumbnail.
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  ASSERT_EQ(read.Width(), 5);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(read.GetPixel(x, y), thumbnail.GetPixel(x, y));
  }

  // JPEG loses detail, so only the size is compared. Without a decoder callback the read must
  // fail.
  ASSERT_TRUE(Write(d.engine, path, &thumbnail, &EncodeJpegQuality90));
  CImage32 jpeg;
  EXPECT_FALSE(ReadPsdThumbnail(path, jpeg, w, h, nullptr));
  ASSERT_TRUE(ReadPsdThumbnail(path, jpeg, w, h, &DecodeJpegCallback));
  EXPECT_EQ(jpeg.Width(), 5);
  EXPECT_EQ(jpeg.Height(), 3);
}

TEST(WritePsdDocument, FailedSaveLeavesTheExistingFile) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(500, 400, kLayer32);
  // The varied pixels keep the packed file above the 4096-byte limit, which the last check
  // confirms. The alpha of 0x80 stays intact because x * y is at most 199101 and fits in the low
  // 24 bits.
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 500; ++x)
      d.engine.GetLayer(0)->GetTile32().SetPixel(x, y, 0x80000000u | uint32_t(x * y));
  }
  const std::string path = dir / "x.psd";
  WriteBytes(path, {'o', 'l', 'd'});
  {
    // The limit lasts for this block only, so the later save to the same path can succeed and show
    // that the limit caused the failure.
    ScopedFileSizeLimit limit(4096);
    EXPECT_FALSE(Write(d.engine, path));
  }
  EXPECT_EQ(FileBytes(path), Bytes({'o', 'l', 'd'}));
  EXPECT_FALSE(Write(d.engine, dir / "missing/x.psd"));
  EXPECT_TRUE(Write(d.engine, path));
  EXPECT_GT(FileBytes(path).size(), 4096u);
}

// Memory running out part way refuses the save, whatever buffer it was
// (nothing is read from one that could not be had); the file already there
// stays as it was and nothing is left beside it. With room enough the save
// writes what it writes with memory to spare.
TEST(WritePsdDocument, OutOfMemoryLeavesTheExistingFile) {
  TempDir dir;
  Doc d;
  d.engine.NewCanvas(130, 300, kLayer32);
  for (int y = 0; y < 300; ++y) d.engine.GetLayer(0)->GetTile32().SetPixel(y % 130, y, 0xFF102030);
  CMangaLayer* ink = InsertLayer(d.engine, kLayer8);
  for (int x = 0; x < 130; ++x) ink->GetTile8().SetPixel(x, 280, 200);
  const std::string spare = dir / "spare.psd", path = dir / "x.psd";
  ASSERT_TRUE(Write(d.engine, spare));
  int refused = 0;
  bool written = false;
  // The allowance grows by one until a save succeeds, so the failure moves step by step through
  // the allocations of the save.
  for (int64_t allowed = 0; allowed < 1000 && !written; ++allowed) {
    WriteBytes(path, {'o', 'l', 'd'});
    // A refusal may come back as false or as std::bad_alloc; either way written stays false. The
    // limit ends with the try block, before the files are read for checking.
    try {
      CImageAllocationLimit limit(allowed);
      written = Write(d.engine, path);
    } catch (const std::bad_alloc&) {
    }
    if (written) {
      EXPECT_EQ(FileBytes(path), FileBytes(spare)) << allowed;
      continue;
    }
    ++refused;
    ASSERT_EQ(FileBytes(path), Bytes({'o', 'l', 'd'})) << allowed;
    // The two entries are spare.psd and x.psd, so a leftover temporary file would make it three.
    ASSERT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2)
        << allowed;
  }
  EXPECT_TRUE(written);
  // At least one refusal is needed, or the limit would have had no effect and the loop would have
  // shown nothing.
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace gesk

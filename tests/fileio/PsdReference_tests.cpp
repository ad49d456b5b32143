// PackBits, the PSD writer's layout and the layered reader against plain
// restatements on seeded random rows, documents and files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "fileio/PsdBytes.h"
#include "fileio/PsdRead.h"
#include "fileio/PsdTools.h"
#include "fileio/PsdWrite.h"
#include "support/DocumentFixture.h"
#include "support/PsdReference.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// More cases with KV_REFERENCE_CASES=n for a longer run by hand.
using refrandom::Cases;

using refrandom::Rng;

using psdref::Bytes;
using testing_doc::Doc;
using testing_doc::InsertLayer;

// Rows of runs and noise: short and long runs, literals, the 125 limit.
Bytes RandomRow(Rng& rng, int n) {
  // Builds the row from pieces that are each one repeated value or noise. The inner loop also
  // tests the size, so the last piece is clipped and the row is exactly n bytes; n of 0 gives an
  // empty row.
  Bytes row;
  while (int(row.size()) < n) {
    // Half the pieces are 1 to 3 bytes, around the point where a repeat starts to pay off as a
    // run. The others reach 300, more than one PackBits packet can cover (128 bytes), so long runs
    // and literals have to be split.
    const int len = rng.Chance(0.5) ? rng.Int(1, 3) : rng.Int(1, 300);
    const bool run = rng.Chance(0.5);
    // Only four values are used, so noise holds chance repeats and two neighbouring pieces can
    // join into a longer run.
    const uint8_t v = uint8_t(rng.Int(0, 3));
    for (int k = 0; k < len && int(row.size()) < n; ++k)
      row.push_back(run ? v : uint8_t(rng.Int(0, 3)));
  }
  return row;
}

// Each case makes three comparisons with the reference: the encoder on a mixed row, the
// uniform-row shortcut on its own length and value, and the decoder on the encoded row after it
// may have been damaged.
TEST(PsdReference, PackBitsPacketsMatch) {
  Rng rng(5201);
  for (int i = 0; i < Cases(3000); ++i) {
    const Bytes row = RandomRow(rng, rng.Int(0, 700));
    Bytes got;
    PackBitsEncode(row.data(), row.size(), got);
    const Bytes want = psdref::PackBitsEncode(row.data(), int(row.size()));
    ASSERT_EQ(got, want) << "case " << i;

    const int n = rng.Int(0, 1000);
    const uint8_t v = uint8_t(rng.Int(0, 255));
    Bytes uniform;
    PackBitsUniformRow(size_t(n), v, uniform);
    ASSERT_EQ(uniform, psdref::PackBitsUniformRow(n, v)) << "n " << n;

    // decoding: whole streams, and streams cut, altered or given a wrong count
    Bytes stream = want;
    size_t count = row.size();
    // A draw of 0 falls to the default and leaves the stream whole. Case 1 drops at least one
    // byte, case 3 moves the count by up to 5 without going below 0, and case 4 may insert inside
    // a packet, where 0x80 is then taken as data and shifts what follows.
    switch (rng.Int(0, 4)) {
      case 1:
        if (!stream.empty()) stream.resize(size_t(rng.Int(0, int(stream.size()) - 1)));
        break;
      case 2:
        if (!stream.empty())
          stream[size_t(rng.Int(0, int(stream.size()) - 1))] = uint8_t(rng.Int(0, 255));
        break;
      case 3:
        count = size_t(std::max(0, int(count) + rng.Int(-5, 5)));
        break;
      case 4:
        stream.insert(stream.begin() + rng.Int(0, int(stream.size())), 0x80);  // a no-op header
        break;
      default:
        break;
    }
    size_t pos = 0;
    Bytes wantOut;
    const bool wantOk = psdref::PackBitsDecode(stream.data(), stream.size(), pos, wantOut, count);
    // One byte more than asked for, filled with 0xEE as a guard. It is checked whether or not the
    // stream decodes, so a refused stream must not overrun the buffer either.
    Bytes gotOut(count + 1, 0xEE);
    CPsdCursor in(stream.data(), stream.size());
    ASSERT_EQ(PackBitsDecode(in, gotOut.data(), count), wantOk) << "case " << i;
    ASSERT_EQ(gotOut[count], 0xEE) << "wrote past the count, case " << i;
    // For a refused stream only the verdict and the guard byte count; partial output and the
    // cursor position are left open. On success the cursor must stop where the reference did,
    // which may be before the end of the stream when the count was lowered.
    if (wantOk) {
      ASSERT_TRUE(std::equal(wantOut.begin(), wantOut.end(), gotOut.begin())) << "case " << i;
      ASSERT_EQ(in.Position(), pos) << "case " << i;
    }
  }
}

// ---- the writer ---------------------------------------------------------

struct Bounds {
  // The defaults are the one-pixel box at the origin that TightBounds returns for a layer with
  // nothing drawn.
  int x = 0, y = 0, w = 1, h = 1;
};

// Scans the whole canvas for nonzero pixels and turns the inclusive extremes into a size: a single
// pixel at (5, 7) gives x 5, y 7, w 1, h 1. On a 32-bit layer any nonzero value counts, even one
// whose alpha is 0.
Bounds TightBounds(const CMangaLayer& layer, int W, int H) {
  int x0 = W, y0 = H, x1 = -1, y1 = -1;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint32_t v = 0;
      if (layer.GetType() == kLayer32) v = layer.GetTile32().GetPixel(x, y);
      if (layer.GetType() == kLayer8) v = layer.GetTile8().GetPixel(x, y);
      if (layer.GetType() == kLayer1) v = layer.GetTile1().GetPixel(x, y);
      if (v) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  // x1 is still -1 only if no pixel was set. The expected record is then 1 by 1, not zero-sized,
  // so its channels still hold one byte each.
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Channel c (0 red .. 3 alpha) of layer pixel (x, y) as the writer's table gives it.
uint8_t ChannelByte(const CMangaLayer& layer, int c, int x, int y) {
  uint32_t argb = 0;
  if (layer.GetType() == kLayer32) {
    argb = layer.GetTile32().GetPixel(x, y);
  } else {
    const uint32_t a = layer.GetType() == kLayer8 ? layer.GetTile8().GetPixel(x, y)
                                                  : (layer.GetTile1().GetPixel(x, y) ? 255u : 0u);
    // An 8-bit or 1-bit tile holds coverage, which becomes the alpha, while the colour comes from
    // the layer. With colour 0xFF102030 and tile value 0x80 the result is 0x80102030, so channel 0
    // is 0x10 and channel 3 is 0x80.
    argb = (layer.GetColor() & 0x00FFFFFF) | a << 24;
  }
  const int shift[4] = {16, 8, 0, 24};
  return uint8_t(argb >> shift[c]);
}

std::string RandomName(Rng& rng) {
  std::string s;
  // The long lengths lie on both sides of 255, the most a Pascal length byte can state. Two-byte
  // characters are pushed as a pair, so a name may end one byte longer than n but is not left with
  // half a character.
  const int n = rng.Chance(0.3) ? rng.Int(200, 300) : rng.Int(0, 12);
  const bool japanese = rng.Chance(0.5);
  while (int(s.size()) < n) {
    if (japanese && rng.Chance(0.7)) {
      s.push_back(char(0x82));
      s.push_back(char(0xA0 + rng.Int(0, 50)));  // hiragana
    } else {
      s.push_back(char('a' + rng.Int(0, 25)));
    }
  }
  return s;
}

// The Pascal name the writer must give: whole, or cut to 255 bytes between
// characters.
std::string PascalName(const std::string& name) {
  // 255 bytes still fit the length byte, so cutting starts at 256.
  if (name.size() < 256) return name;
  size_t keep = 0;
  for (size_t i = 0; i < name.size();) {
    const uint8_t b = uint8_t(name[i]);
    // These are the Shift-JIS lead byte ranges; such a byte and the next form one character. After
    // 254 single-byte letters a pair would end at 256, so the loop stops and keeps 254 bytes, not
    // 255.
    const size_t len = ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
    if (i + len > 255) break;
    i += len;
    keep = i;
  }
  return name.substr(0, keep);
}

// Fills up to four rectangles, clipped to the canvas by the way w and h are drawn; later ones
// overwrite earlier ones. With no strokes the layer stays as it was, which is how the empty-layer
// bounds get exercised.
void Paint(Rng& rng, CMangaLayer& layer, int W, int H) {
  const int strokes = rng.Int(0, 4);
  for (int s = 0; s < strokes; ++s) {
    const int x0 = rng.Int(0, W - 1), y0 = rng.Int(0, H - 1);
    const int w = rng.Int(1, W - x0), h = rng.Int(1, H - y0);
    const bool dense = rng.Chance(0.5);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) {
        // Sparse strokes set about one pixel in twenty, so the tight bounds are often smaller than
        // the rectangle.
        if (!dense && !rng.Chance(0.05)) continue;
        if (layer.GetType() == kLayer32)
          layer.GetTile32().SetPixel(x, y,
                                     rng.Chance(0.8) ? 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF))
                                                     : uint32_t(rng.Int(0, 0x7FFFFFFF)));
        else if (layer.GetType() == kLayer8)
          layer.GetTile8().SetPixel(x, y, uint8_t(rng.Int(0, 255)));
        else
          layer.GetTile1().SetPixel(x, y, uint8_t(rng.Int(0, 1)));
      }
  }
}

TEST(PsdReference, WrittenLayeredFilesFollowTheLayout) {
  Rng rng(5211);
  TempDir dir;
  // Indexed by the layer's mode. Modes 0 and 3 share a key, as do 2 and 5, so the key alone does
  // not tell those apart.
  const std::string keys[6] = {"norm", "mul ", "scrn", "norm", "over", "scrn"};
  for (int i = 0; i < Cases(60); ++i) {
    Doc d;
    const int W = rng.Int(1, 300), H = rng.Int(1, 200);
    const int kinds[3] = {kLayer32, kLayer8, kLayer1};
    ASSERT_TRUE(d.engine.NewCanvas(W, H, kinds[rng.Int(0, 2)]));
    const int extra = rng.Int(1, 4);
    for (int k = 0; k < extra; ++k) ASSERT_NE(InsertLayer(d.engine, kinds[rng.Int(0, 2)]), nullptr);
    for (int k = 0; k < d.engine.GetLayerCount(); ++k) {
      CMangaLayer& layer = *d.engine.GetLayer(k);
      Paint(rng, layer, W, H);
      auto& p = layer.GetProperties();
      p.mode = rng.Int(0, 5);
      p.alpha = uint8_t(rng.Int(0, 255));
      p.visible = uint8_t(rng.Int(0, 1));
      p.protectAlpha = uint8_t(rng.Int(0, 1));
      p.clipping = uint8_t(rng.Int(0, 1));
      p.color = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
      layer.SetName(RandomName(rng));
    }
    TSaveOptions options;
    options.compress = uint8_t(rng.Int(0, 1));
    const std::string path = dir / "x.psd";
    ASSERT_TRUE(WritePsdDocument(path, d.engine, options, nullptr, nullptr, nullptr));
    const Bytes bytes = psd_test::FileBytes(path);
    std::string error;
    const auto f = psdref::Parse(bytes, error);
    ASSERT_TRUE(f) << "case " << i << ": " << error;
    EXPECT_EQ(f->version, 1);
    EXPECT_EQ(f->channels, 4);
    EXPECT_EQ(f->depth, 8);
    EXPECT_EQ(f->mode, 3);
    EXPECT_EQ(f->width, uint32_t(W));
    EXPECT_EQ(f->height, uint32_t(H));
    ASSERT_EQ(f->resources.size(), 2u);
    Bytes res;
    for (const Bytes& b : {psdref::ResolutionBlock(d.engine.GetDpi()),
                           psdref::TargetLayerBlock(d.engine.GetCurrentLayerIndex())})
      res.insert(res.end(), b.begin(), b.end());
    // Offset 34 is the 26-byte header, the 4-byte length of an empty colour mode section and the
    // 4-byte length of the resources. The blocks are compared byte for byte, resolution first and
    // target layer second.
    EXPECT_EQ(Bytes(bytes.begin() + 34, bytes.begin() + 34 + long(res.size())), res);
    ASSERT_EQ(f->rawLayerCount, -d.engine.GetLayerCount());
    ASSERT_EQ(f->compositeCompression, options.compress);
    for (int k = 0; k < d.engine.GetLayerCount(); ++k) {
      SCOPED_TRACE("case " + std::to_string(i) + ", layer " + std::to_string(k));
      const CMangaLayer& layer = *d.engine.GetLayer(k);
      const psdref::Layer& L = f->layers[size_t(k)];
      const Bounds b = TightBounds(layer, W, H);
      // Bottom and right are exclusive: a box at y 7 with height 1 has top 7 and bottom 8.
      EXPECT_EQ(std::vector<int>({L.top, L.left, L.bottom, L.right}),
                std::vector<int>({b.y, b.x, b.y + b.h, b.x + b.w}));
      const auto& p = layer.GetProperties();
      EXPECT_EQ(L.key, keys[p.mode]);
      EXPECT_EQ(L.opacity, p.alpha);
      EXPECT_EQ(L.clipping, p.clipping);
      // Bit 3 is set on each layer, bit 0 means protected alpha and bit 1 means hidden, the
      // reverse of the visible property. A visible protected layer gives 9, a hidden unprotected
      // one 10.
      EXPECT_EQ(L.flags, 8 + (p.protectAlpha ? 1 : 0) + (p.visible ? 0 : 2));
      EXPECT_EQ(L.filler, 0);
      EXPECT_EQ(L.name, PascalName(layer.GetNameString()));
      EXPECT_TRUE(L.hasLuni);
      ASSERT_EQ(L.channels.size(), 4u);
      const int16_t ids[4] = {0, 1, 2, -1};
      for (int c = 0; c < 4; ++c) {
        const psdref::Channel& ch = L.channels[size_t(c)];
        EXPECT_EQ(ch.id, ids[c]);
        EXPECT_EQ(ch.compression, options.compress);
        // Must stop the test on failure, since the loops below index the data by the box size.
        ASSERT_EQ(ch.data.size(), size_t(b.w) * b.h);
        for (int y = 0; y < b.h; ++y)
          for (int x = 0; x < b.w; ++x)
            ASSERT_EQ(ch.data[size_t(y) * b.w + x], ChannelByte(layer, c, b.x + x, b.y + y))
                << "channel " << c << " at " << x << "," << y;
      }
    }
  }
}

// A single layer that needs no layer section is written as a plain composite whose colour mode
// follows the layer type: RGB for 32-bit, greyscale for 8-bit, bitmap for 1-bit.
TEST(PsdReference, WrittenFlatFilesFollowTheLayout) {
  Rng rng(5221);
  TempDir dir;
  for (int i = 0; i < Cases(60); ++i) {
    Doc d;
    const int W = rng.Int(1, 300), H = rng.Int(1, 200);
    const int kinds[3] = {kLayer32, kLayer8, kLayer1};
    const int kind = kinds[i % 3];
    ASSERT_TRUE(d.engine.NewCanvas(W, H, kind));
    CMangaLayer& layer = *d.engine.GetLayer(0);
    if (kind == kLayer32) layer.GetTile32().FillAll(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
    Paint(rng, layer, W, H);
    // Paint can leave translucent pixels, so alpha is forced back to 255 afterwards. The
    // expectation of an empty layer section below is for a fully opaque 32-bit layer.
    if (kind == kLayer32)
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
          layer.GetTile32().SetPixel(x, y, layer.GetTile32().GetPixel(x, y) | 0xFF000000u);
    TSaveOptions options;
    options.compress = uint8_t(rng.Int(0, 1));
    const std::string path = dir / "x.psd";
    ASSERT_TRUE(WritePsdDocument(path, d.engine, options, nullptr, nullptr, nullptr));
    const Bytes bytes = psd_test::FileBytes(path);
    std::string error;
    const auto f = psdref::Parse(bytes, error);
    ASSERT_TRUE(f) << "case " << i << ": " << error;
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(f->layerSectionLength, 0u);
    EXPECT_EQ(f->mode, kind == kLayer32 ? 3 : kind == kLayer8 ? 1 : 0);
    EXPECT_EQ(f->depth, kind == kLayer1 ? 1 : 8);
    ASSERT_EQ(f->composite.size(), kind == kLayer32 ? 4u : 1u);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (kind == kLayer32) {
          for (int c = 0; c < 4; ++c)
            ASSERT_EQ(f->composite[size_t(c)][size_t(y) * W + x], ChannelByte(layer, c, x, y))
                << x << "," << y;
        } else if (kind == kLayer8) {
          // The tile stores coverage and the file stores brightness, so the value is inverted: an
          // untouched 0 is written as 255, white.
          ASSERT_EQ(f->composite[0][size_t(y) * W + x], 255 - layer.GetTile8().GetPixel(x, y))
              << x << "," << y;
        } else {
          // Eight pixels share a byte with the leftmost in the top bit. Pixel x 10 is in byte 1 of
          // the row, at shift 5. Unlike greyscale, the bit is not inverted.
          const uint8_t byte = f->composite[0][size_t(y) * f->compositeRowBytes + size_t(x / 8)];
          ASSERT_EQ((byte >> (7 - x % 8)) & 1, layer.GetTile1().GetPixel(x, y)) << x << "," << y;
        }
      }
  }
}

// ---- the layered reader -------------------------------------------------

psdref::BuildLayer RandomLayer(Rng& rng, int W, int H) {
  psdref::BuildLayer L;
  // Layers may start left of or above the canvas, run past its far edges or lie wholly outside it.
  L.left = rng.Int(-60, W), L.top = rng.Int(-60, H);
  // One time in ten the width is zero, and likewise the height, which leaves the channels without
  // any pixel data.
  L.right = L.left + (rng.Chance(0.1) ? 0 : rng.Int(1, 200));
  L.bottom = L.top + (rng.Chance(0.1) ? 0 : rng.Int(1, 150));
  const int nc = rng.Chance(0.8) ? rng.Int(3, 4) : rng.Int(1, 2);
  if (nc == 1) L.ids = {0};
  if (nc == 2) L.ids = {0, -1};
  // Channels may be missing or out of order; {2, 0, -1} has no green. Four channels keep the
  // builder's default ids unless reordered here.
  if (nc == 3)
    L.ids = rng.Chance(0.5) ? std::vector<int16_t>{0, 1, 2} : std::vector<int16_t>{2, 0, -1};
  if (nc == 4 && rng.Chance(0.3)) L.ids = {-1, 2, 1, 0};
  const size_t area = size_t(L.right - L.left) * size_t(L.bottom - L.top);
  for (size_t c = 0; c < L.ids.size(); ++c) {
    Bytes data(area);
    const bool flat = rng.Chance(0.3);
    const uint8_t v = uint8_t(rng.Int(0, 255));
    for (auto& b : data) b = flat ? v : uint8_t(rng.Chance(0.5) ? 0 : rng.Int(0, 255));
    L.data.push_back(data);
  }
  // The last two keys are not in the table the writer test expects, so the reader also meets blend
  // modes from outside that set.
  const char* keys[] = {"norm", "mul ", "scrn", "over", "diss", "lddg"};
  L.key = keys[rng.Int(0, 5)];
  L.opacity = uint8_t(rng.Int(0, 255));
  L.clipping = uint8_t(rng.Int(0, 2));
  L.flags = uint8_t(8 | rng.Int(0, 3));
  const size_t n = size_t(rng.Int(0, 20));
  const char nameC = char('A' + rng.Int(0, 25));
  L.name = std::string(n, nameC);
  L.packbits = rng.Chance(0.7);
  return L;
}

// Builds random layered files and requires the engine to agree with the reference reader on
// acceptance, properties and pixels. Every fifth file is cut short; if both readers still accept
// it, its content is compared like that of a whole one.
TEST(PsdReference, LayeredReaderMatches) {
  Rng rng(5231);
  for (int i = 0; i < Cases(150); ++i) {
    const int W = rng.Int(1, 260), H = rng.Int(1, 200);
    std::vector<psdref::BuildLayer> layers;
    const int n = rng.Int(1, 4);
    for (int k = 0; k < n; ++k) layers.push_back(RandomLayer(rng, W, H));
    std::vector<Bytes> composite(4, Bytes(size_t(W) * H, 0x80));
    Bytes res;
    if (rng.Chance(0.7)) {
      const Bytes r = psdref::ResolutionBlock(rng.Int(72, 1200));
      res.insert(res.end(), r.begin(), r.end());
    }
    if (rng.Chance(0.5)) {
      const Bytes t = psdref::TargetLayerBlock(rng.Int(0, n - 1));
      res.insert(res.end(), t.begin(), t.end());
    }
    Bytes file = psdref::Builder::Build(W, H, 3, 4, composite, layers, res, rng.Chance(0.5));
    const bool cut = i % 5 == 4;
    if (cut) file.resize(size_t(rng.Int(0, int(file.size()) - 1)));
    SCOPED_TRACE("case " + std::to_string(i));
    const auto want = psdref::Read(file);
    Doc d;
    const bool ok = ReadPsdDocumentBytes(file.data(), file.size(), d.engine, false, false, nullptr);
    ASSERT_EQ(ok, bool(want));
    if (!ok) continue;
    ASSERT_EQ(d.engine.GetLayerCount(), int(want->layers.size()));
    if (want->dpi > 0) {
      EXPECT_EQ(d.engine.GetDpi(), want->dpi);
    }
    // Without a target layer block the last layer in the file becomes the current one.
    EXPECT_EQ(d.engine.GetCurrentLayerIndex(), want->target >= 0 ? want->target : n - 1);
    for (int k = 0; k < n; ++k) {
      SCOPED_TRACE("layer " + std::to_string(k));
      const CMangaLayer& layer = *d.engine.GetLayer(k);
      const psdref::ReadLayer& L = want->layers[size_t(k)];
      ASSERT_EQ(layer.GetType(), kLayer32);
      const auto& p = layer.GetProperties();
      EXPECT_EQ(p.mode, L.mode);
      EXPECT_EQ(p.alpha, L.opacity);
      EXPECT_EQ(bool(p.clipping), L.clipping);
      EXPECT_EQ(bool(p.protectAlpha), L.protect);
      EXPECT_EQ(bool(p.visible), L.visible);
      EXPECT_EQ(layer.GetNameString(), L.name);
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          // Both sides are compared in canvas coordinates: the reference through the layer's left
          // and top, the engine through its own offsets. With left at -10, canvas x 0 is layer
          // column 10. Canvas pixels outside the layer are expected to be clear.
          const int lx = x - L.left, ly = y - L.top;
          uint32_t expected = 0;
          if (lx >= 0 && ly >= 0 && lx < L.width && ly < L.height)
            expected = L.argb[size_t(ly) * L.width + lx];
          const uint32_t got = layer.GetTile32().GetPixel(x - p.ofsx, y - p.ofsy);
          if ((expected >> 24) == 0) {
            ASSERT_EQ(got >> 24, 0u) << x << "," << y;  // colour of clear pixels may go
          } else {
            ASSERT_EQ(got, expected) << x << "," << y;
          }
        }
    }
  }
}

TEST(PsdReference, LayerlessReaderMatches) {
  Rng rng(5241);
  for (int i = 0; i < Cases(150); ++i) {
    const int W = rng.Int(1, 300), H = rng.Int(1, 200);
    // The modes take turns, and since the cut comes every fifth case, each mode is also tested
    // with cut files.
    const int mode = (i % 3 == 0) ? 0 : (i % 3 == 1) ? 1 : 3;
    const int channels = mode == 3 ? rng.Int(3, 4) : 1;
    // Bitmap rows are padded to whole bytes: a width of 10 takes 2 bytes.
    const size_t rowBytes = mode == 0 ? size_t(W + 7) / 8 : size_t(W);
    std::vector<Bytes> composite;
    for (int c = 0; c < channels; ++c) {
      Bytes plane(rowBytes * H);
      const bool flat = rng.Chance(0.3);
      const uint8_t v = uint8_t(rng.Int(0, 255));
      for (auto& b : plane) b = flat ? v : uint8_t(rng.Chance(0.5) ? 0 : rng.Int(0, 255));
      composite.push_back(plane);
    }
    Bytes file = psdref::Builder::Build(W, H, mode, channels, composite, {}, {}, false);
    const bool cut = i % 5 == 4;
    if (cut) file.resize(size_t(rng.Int(0, int(file.size()) - 1)));
    SCOPED_TRACE("case " + std::to_string(i) + " mode " + std::to_string(mode));
    const auto want = psdref::Read(file);
    Doc d;
    const bool ok = ReadPsdDocumentBytes(file.data(), file.size(), d.engine, false, false, nullptr);
    // a file cut before its composite is refused; one cut inside the
    // composite may be refused or opened with what it holds
    if (cut) {
      if (!want) {
        EXPECT_FALSE(ok);
      }
      continue;
    }
    ASSERT_TRUE(want);
    ASSERT_TRUE(ok);
    ASSERT_EQ(d.engine.GetLayerCount(), 1);
    const CMangaLayer& layer = *d.engine.GetLayer(0);
    ASSERT_EQ(layer.GetType(), mode == 0 ? kLayer1 : mode == 1 ? kLayer8 : kLayer32);
    const auto& p = layer.GetProperties();
    ASSERT_EQ(p.ofsx, 0);
    ASSERT_EQ(p.ofsy, 0);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const size_t at = size_t(y) * rowBytes;
        if (mode == 0) {
          ASSERT_EQ(layer.GetTile1().GetPixel(x, y),
                    (composite[0][at + size_t(x / 8)] >> (7 - x % 8)) & 1)
              << x << "," << y;
        } else if (mode == 1) {
          ASSERT_EQ(layer.GetTile8().GetPixel(x, y), 255 - composite[0][at + size_t(x)])
              << x << "," << y;
        } else {
          // The result is expected to be opaque even when the file has a fourth channel; that
          // plane does not enter the expected value.
          const uint32_t rgb = uint32_t(composite[0][at + size_t(x)]) << 16 |
                               uint32_t(composite[1][at + size_t(x)]) << 8 |
                               composite[2][at + size_t(x)];
          ASSERT_EQ(layer.GetTile32().GetPixel(x, y), 0xFF000000u | rgb) << x << "," << y;
        }
      }
  }
}

}  // namespace
}  // namespace gesk

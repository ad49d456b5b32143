// The bitmap reader and writer against the plain models of DibReference.h,
// over random bitmaps and random damage to them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "image/ClipboardImage.h"
#include "image/Dib.h"
#include "image/DibBlock.h"
#include "image/DibReference.h"

namespace gesk {
namespace {

// Runs the reader over a block and checks it against the model: both refuse,
// or both read the same pixels.
void ExpectReadsLikeTheModel(const std::vector<uint8_t>& block, const char* what, int seed) {
  const CDIB dib(block);
  // The length is tested first because U32 reads four bytes without a bounds check.
  if (block.size() >= 4 && dibref::U32(block, 0) == 12) {
    // The old core header has a reading of its own (tested apart); here it
    // only has to stay inside the block.
    CImage32 image32;
    CImage8 image8;
    CImage1 image1;
    // Damage can leave huge dimensions, so a failed Resize ends the chain before anything is
    // copied into an image of the wrong size.
    if (dib.IsValid() && image32.Resize(dib.Width(), dib.Height()) &&
        image8.Resize(dib.Width(), dib.Height()) && image1.Resize(dib.Width(), dib.Height())) {
      dib.CopyTo32(image32);
      dib.CopyTo8(image8);
      dib.CopyTo1(image1);
    }
    return;
  }
  const dibref::Decoded want = dibref::Decode(block);
  ASSERT_EQ(dib.IsValid(), want.ok) << what << " " << seed;
  if (!want.ok) {
    EXPECT_EQ(dib.BitCount(), 0) << what << " " << seed;
    return;
  }
  ASSERT_EQ(dib.Width(), want.width) << seed;
  ASSERT_EQ(dib.Height(), want.height) << seed;
  ASSERT_EQ(dib.BitCount(), want.bitCount) << seed;
  const int w = want.width, h = want.height;
  // A 4-bit bitmap matches none of these branches: the model keeps no pixels for it, so its size
  // and depth are all that is compared.
  if (want.bitCount == 1) {
    CImage1 image;
    ASSERT_TRUE(image.Resize(w, h));
    // Starting from all ones makes CopyTo1 prove that it clears bits as well as sets them.
    image.Fill(1);
    dib.CopyTo1(image);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(image.GetBit(x, y), want.bits1[size_t(y) * w + x])
            << seed << " " << x << "," << y;
  } else if (want.bitCount == 8) {
    CImage8 image;
    ASSERT_TRUE(image.Resize(w, h));
    // Ink is 255 minus the luma of the table entry, so white 0xFFFFFF reads as 0 and black as 255.
    dib.CopyTo8(image);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(image.GetPixel(x, y), want.ink8[size_t(y) * w + x])
            << seed << " " << x << "," << y;
  } else if (want.bitCount >= 16) {
    CImage32 image;
    ASSERT_TRUE(image.Resize(w, h));
    // Depths 16 and 24 store no alpha and must read as 255; depth 32 keeps its fourth byte.
    dib.CopyTo32(image);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(image.GetPixel(x, y), want.argb[size_t(y) * w + x])
            << std::hex << seed << " " << x << "," << y;
  }
}

TEST(DibReference, RandomBitmapsReadLikeTheModel) {
  std::mt19937 rng(1501);
  for (int i = 0; i < 4000; ++i) {
    const dibref::Generated g = dibref::RandomBitmap(rng);
    // Without this check a malformed bitmap from the generator would be refused by both sides and
    // pass unnoticed.
    ASSERT_TRUE(dibref::Decode(g.block).ok) << i;
    ExpectReadsLikeTheModel(g.block, "well-formed", i);
    // A failed ASSERT returns from the helper alone, so the loop has to stop itself.
    if (HasFatalFailure()) return;
  }
}

TEST(DibReference, DamagedBitmapsAreRefusedOrReadLikeTheModel) {
  // Each block is copied to its own exact-size buffer, so a read past its end
  // is caught by the address sanitizer.
  std::mt19937 rng(1502);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Values at the edges of the arithmetic: as a colour count 0x40000000 makes a table of 2^32
  // bytes, which is 0 in 32 bits, and as a height 0x80000000 has no positive counterpart.
  static const uint32_t kNasty[] = {0,          1,          2,          3,          12,
                                    40,         255,        256,        257,        0x7FFF,
                                    0xFFFF,     0x10000,    0x3FFFFFFF, 0x40000000, 0x7FFFFFFF,
                                    0x80000000, 0xFFFFFFFF, 0xFFFFFFFE, 0x20000000, 0x01000000};
  // Offsets of the header size, width, height, depth, compression and colour count, then the first
  // two masks when the bitmap has bit fields.
  static const int kFields[] = {0, 4, 8, 14, 16, 32, 40, 44};
  for (int i = 0; i < 6000; ++i) {
    std::vector<uint8_t> b = dibref::RandomBitmap(rng).block;
    const int damage = pick(0, 5);
    if (damage == 0) {
      b.resize(size_t(pick(0, int(b.size()) - 1)));  // truncated
    } else if (damage <= 3) {
      const size_t at = size_t(kFields[pick(0, 7)]);
      const uint32_t v = kNasty[pick(0, 19)];
      if (at == 14) {
        // The depth is a two-byte field and gets 0 to 40 instead, which mixes the valid depths
        // with the ones between them.
        if (at + 2 <= b.size()) dibref::Put16(b, at, uint16_t(pick(0, 40)));
      } else if (at + 4 <= b.size()) {
        // The room check matters: a 24-bit bitmap of one pixel can be 40 + 4 = 44 bytes, with
        // nothing at offset 44 to overwrite.
        dibref::Put32(b, at, v);
      }
    } else if (damage == 4) {
      b[size_t(pick(0, int(b.size()) - 1))] = uint8_t(rng());
    } else {
      b.resize(b.size() + size_t(pick(1, 64)), 0xAB);  // more than the rows need
    }
    // Truncating b does not shrink its allocation, so the fresh copy is what puts the end of the
    // buffer at the last byte.
    const std::vector<uint8_t> exact(b);
    ExpectReadsLikeTheModel(exact, "damaged", i);
    if (HasFatalFailure()) return;

    // The bitmap file around it, when there is one, reads back the same way.
    const std::vector<uint8_t> file = BmpFileFromDib(exact);
    // An empty file means refusal, and the writer has to refuse exactly the blocks the reader
    // refuses.
    ASSERT_EQ(file.empty(), !CDIB(exact).IsValid()) << i;
    if (!file.empty()) {
      std::vector<uint8_t> back;
      ASSERT_TRUE(DibFromBmpFile(file, back)) << i;
      ExpectReadsLikeTheModel(back, "through a file", i);
      if (HasFatalFailure()) return;
    }
  }
}

// Per-pixel values of a random sparse tiled image, as the model takes them.
template <class TTiles>
std::vector<uint32_t> FillRandomly(TTiles& tiles, std::mt19937& rng, uint32_t valueMask) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const int w = pick(1, 300), h = pick(0, 9) == 0 ? pick(120, 260) : pick(1, 6);
  // EXPECT, as ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(tiles.Resize(w, h));
  // Pixels that get no dot stay 0 here, so the tiles must read 0 there too.
  std::vector<uint32_t> pixels(size_t(w) * h, 0);
  const int dots = pick(0, 40);
  for (int k = 0; k < dots; ++k) {
    const int x = pick(0, w - 1), y = pick(0, h - 1);
    const uint32_t v = uint32_t(rng()) & valueMask;
    tiles.SetPixel(x, y, static_cast<typename TTiles::Pixel>(v));
    // Dots may hit the same pixel twice; the last value wins on both sides.
    pixels[size_t(y) * w + x] = v;
  }
  return pixels;
}

TEST(DibReference, LayerCopiesMatchTheModelAndPasteBack) {
  std::mt19937 rng(1503);
  CMemoryClipboard clipboard;
  // The copy and paste calls below name no clipboard; the scope directs them to this one.
  CClipboardScope scope(clipboard);
  for (int i = 0; i < 300; ++i) {
    CImageTile32 t32;
    CImageTile8 t8;
    CImageTile1 t1;
    const int depth = i % 3 == 0 ? 32 : i % 3 == 1 ? 8 : 1;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> dib;
    int w = 0, h = 0;
    if (depth == 32) {
      pixels = FillRandomly(t32, rng, 0xFFFFFFFF);
      w = t32.Width(), h = t32.Height();
      dib = BuildDib32FromTiles(&t32);
      ASSERT_TRUE(CopyTiledImage32ToClipboard(t32));
    } else if (depth == 8) {
      pixels = FillRandomly(t8, rng, 0xFF);
      w = t8.Width(), h = t8.Height();
      dib = BuildDib8FromTiles(&t8);
      ASSERT_TRUE(CopyTiledImage8ToClipboard(t8));
    } else {
      pixels = FillRandomly(t1, rng, 1);
      w = t1.Width(), h = t1.Height();
      dib = BuildDib1FromTiles(&t1);
      ASSERT_TRUE(CopyTiledImage1ToClipboard(t1));
    }
    // Compared byte for byte, padding included. For a 1-bit row of 1, 0, 1 the model packs 0xA0
    // and stores the inverse, 0x5F, so unused bits of that byte are 1 while the padding bytes
    // after it are 0.
    ASSERT_EQ(dib, dibref::Encode(depth, w, h, pixels)) << i << " depth " << depth;
    std::vector<uint8_t> onClipboard;
    ASSERT_TRUE(clipboard.GetData(TClipboardFormat::Dib, onClipboard));
    ASSERT_EQ(onClipboard, dib);
    ASSERT_TRUE(ClipboardHasOwnImage());

    CImage32 i32;
    CImage8 i8;
    CImage1 i1;
    int got = 0;
    // All three images are offered, and got tells which depth was pasted; the loop reads that
    // image alone.
    ASSERT_TRUE(PasteDibFromClipboard(&i32, &i8, &i1, got));
    ASSERT_EQ(got, depth);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t v = pixels[size_t(y) * w + x];
        const uint32_t back = depth == 32  ? i32.GetPixel(x, y)
                              : depth == 8 ? i8.GetPixel(x, y)
                                           : uint32_t(i1.GetBit(x, y));
        ASSERT_EQ(back, v) << i << " " << x << "," << y;
      }
  }
}

TEST(DibReference, PrivateBlocksAreTakenOnlyWhenThePayloadFits) {
  std::mt19937 rng(1504);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 3000; ++i) {
    std::vector<uint8_t> b(size_t(pick(0, 40)));
    for (auto& v : b) v = uint8_t(rng());
    // Random bytes would hardly ever form the tag, so three in four blocks that can hold it are
    // given it.
    if (b.size() >= 4 && pick(0, 3) > 0) std::memcpy(b.data(), "GESK", 4);
    if (b.size() >= 12 && pick(0, 1)) {
      // The third size is the largest that fits and the fourth one too many: in a 20-byte block 8
      // is taken and 9 refused.
      const int32_t sizes[] = {
          0, 1, int32_t(b.size()) - 12, int32_t(b.size()) - 11, -1, INT32_MIN, INT32_MAX};
      dibref::Put32(b, 8, uint32_t(sizes[pick(0, 6)]));
    }
    // Reference: header present, tag, 0 <= size <= what follows the header.
    bool want = b.size() >= 12 && std::memcmp(b.data(), "GESK", 4) == 0;
    const int32_t size = b.size() >= 12 ? dibref::I32(b, 8) : 0;
    // want comes first because b.size() - 12 would wrap round to a huge number for a block shorter
    // than the header.
    want = want && size >= 0 && uint64_t(size) <= b.size() - 12;

    const std::vector<uint8_t> exact(b);
    TClipboardBlockHeader header;
    std::vector<uint8_t> payload;
    ASSERT_EQ(ReadClipboardBlock(exact, header, &payload), want) << i;
    if (want) {
      EXPECT_EQ(header.kind, dibref::I32(b, 4));
      EXPECT_EQ(header.size, size);
      // Bytes after the stated size are left out: size 1 in a 20-byte block gives a payload of one
      // byte.
      EXPECT_EQ(payload, std::vector<uint8_t>(b.begin() + 12, b.begin() + 12 + size));
    }
  }
}

}  // namespace
}  // namespace gesk

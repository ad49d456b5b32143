// The tile and row streams and the time hash against plain restatements on
// seeded random images and seeded damage to the streams.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/BitStream.h"
#include "fileio/TileStream.h"
#include "fileio/TimeHash.h"
#include "image/ImageTile.h"
#include "support/LayerStreamReference.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// More cases with KV_REFERENCE_CASES=n for a longer run by hand.
using refrandom::Cases;

using refrandom::Rng;

using streamref::Bytes;
using streamref::Tiles;

// Bits per pixel as the reference code expects them. Colour is tested first, then one-bit tiles,
// and what remains counts as 8 bits.
template <class TTiles>
constexpr int kBpp = TTiles::Depth::kIsColor  ? 32
                     : TTiles::Depth::kIsBits ? 1
                                              : 8;

// Gives the separately named functions of the three depths one set of names, so that a typed test
// can be written once. The primary template has no body, so using a tile type without a
// specialization fails to compile.
template <class TTiles>
struct Ops;
template <>
struct Ops<CImageTile32> {
  static bool WriteTiles(const CImageTile32& t, CBitStream& s) { return WriteTileStream32(t, s); }
  static bool ReadTiles(CImageTile32& t, const Bytes& b) {
    return ReadTileStream32(t, b.data(), b.size());
  }
  static bool WriteRows(CImageTile32& t, CBitStream& s) { return WriteRowStream32(t, s); }
  static bool ReadRows(CImageTile32& t, const Bytes& b) {
    return ReadRowStream32(t, b.data(), b.size());
  }
  static int32_t RowBytes(const CImageTile32& t) { return RowStreamBytes32(t); }
};
template <>
struct Ops<CImageTile8> {
  static bool WriteTiles(const CImageTile8& t, CBitStream& s) { return WriteTileStream8(t, s); }
  static bool ReadTiles(CImageTile8& t, const Bytes& b) {
    return ReadTileStream8(t, b.data(), b.size());
  }
  static bool WriteRows(CImageTile8& t, CBitStream& s) { return WriteRowStream8(t, s); }
  static bool ReadRows(CImageTile8& t, const Bytes& b) {
    return ReadRowStream8(t, b.data(), b.size());
  }
  static int32_t RowBytes(const CImageTile8& t) { return RowStreamBytes8(t); }
};
template <>
struct Ops<CImageTile1> {
  static bool WriteTiles(const CImageTile1& t, CBitStream& s) { return WriteTileStream1(t, s); }
  static bool ReadTiles(CImageTile1& t, const Bytes& b) {
    return ReadTileStream1(t, b.data(), b.size());
  }
  static bool WriteRows(CImageTile1& t, CBitStream& s) { return WriteRowStream1(t, s); }
  static bool ReadRows(CImageTile1& t, const Bytes& b) {
    return ReadRowStream1(t, b.data(), b.size());
  }
  static int32_t RowBytes(const CImageTile1& t) { return RowStreamBytes1(t); }
};

// The tiles as the reference holds them: every allocated tile's raw bytes.
template <class TTiles>
Tiles ToRef(const TTiles& image) {
  // Keys are {row, column} although TileSlot takes the column first. Empty slots get no key, which
  // keeps a missing tile distinct from an allocated tile full of zeros. The size and depth are set
  // before the loop because TileBytes is asked of this same object.
  Tiles t;
  t.width = image.Width(), t.height = image.Height(), t.bpp = kBpp<TTiles>;
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c)
      if (const auto* tile = image.TileSlot(c, r)) {
        const uint8_t* p = tile->Bits();
        t.tiles[{r, c}] = Bytes(p, p + t.TileBytes());
      }
  return t;
}

// A random image: some tiles allocated and left zero, sparse or dense
// pixels, values also past the width and height inside the edge tiles.
template <class TTiles>
void RandomImage(Rng& rng, TTiles& image) {
  // With tiles of 128 pixels a side, 600 by 420 gives at most 5 columns and 4 rows. The image is
  // filled through a reference because ASSERT macros need a function that returns void.
  const auto [w, h] = rng.IntTwo(1, 600, 1, 420);
  ASSERT_TRUE(image.Resize(w, h));
  // Gives a chance of 0, 0.3, 0.6 or 0.9 for the whole image. At 0 no tile is allocated, so
  // streams of an image without tiles are covered too.
  const double tileChance = rng.Int(0, 3) * 0.3;
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c) {
      if (!rng.Chance(tileChance)) continue;
      auto* tile = image.GetOrCreateTile(c, r);
      ASSERT_NE(tile, nullptr);
      const int kind = rng.Int(0, 3);  // zero, sparse, dense, uniform
      // Counts the bytes of the whole tile, not just the part inside the image, so edge tiles also
      // get values beyond the width and height.
      const size_t n = size_t(TTiles::kTileRowBytes) * TTiles::kTileSide;
      uint8_t* p = tile->Bits();
      const uint8_t u = uint8_t(rng.Int(0, 255));
      for (size_t i = 0; i < n; ++i) {
        // Kind 0 matches none of these lines and leaves the new tile as it was created. Kind 1
        // sets about one byte in a hundred, kind 2 picks from 0, 85, 170 and 255, and kind 3
        // repeats one value.
        if (kind == 1) p[i] = rng.Chance(0.01) ? uint8_t(rng.Int(0, 255)) : 0;
        if (kind == 2) p[i] = uint8_t(rng.Int(0, 3) * 85);
        if (kind == 3) p[i] = u;
      }
    }
}

Bytes Of(const CBitStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetSize()); }

// Damage: cut the stream, or overwrite one word or byte.
Bytes Damage(Rng& rng, Bytes b) {
  // The ranges below end at size - 1, which would be -1 for an empty stream.
  if (b.empty()) return b;
  switch (rng.Int(0, 3)) {
    case 0:
      // The new length is at most size - 1, so at least one byte is lost.
      b.resize(size_t(rng.Int(0, int(b.size()) - 1)));
      break;
    case 1: {  // a header word early in the stream
      // Picks a 4-byte aligned offset up to 64. It can equal the stream's size: with 64 bytes, 64
      // / 4 = 16 allows offset 64, where the loop below writes nothing. Damage can therefore leave
      // a stream unchanged, and the tests must take the expected result from the reference instead
      // of assuming a failure.
      const size_t at = size_t(rng.Int(0, int(std::min<size_t>(b.size(), 64) / 4))) * 4;
      // Small counts, values around the tile side of 128, and the largest signed and unsigned
      // 32-bit numbers, plus one random value.
      const uint32_t vals[] = {0,   1,   2,   3,          5,          64,
                               127, 128, 129, 0x7FFFFFFF, 0xFFFFFFFF, uint32_t(rng.Int(0, 70000))};
      const uint32_t v = vals[rng.Int(0, 11)];
      // Writes the word low byte first. The bound check lets a word be cut at the end: with 10
      // bytes and offset 8, two bytes are written.
      for (int k = 0; k < 4 && at + k < b.size(); ++k) b[at + k] = uint8_t(v >> (8 * k));
      break;
    }
    case 2:
      // XOR with a single set bit always changes the chosen byte.
      b[size_t(rng.Int(0, int(b.size()) - 1))] ^= uint8_t(1 << rng.Int(0, 7));
      break;
    default: {
      // Adds 1 to 9 equal bytes after the end, so the readers also meet trailing data.
      const size_t n = size_t(rng.Int(1, 9));
      const uint8_t x = uint8_t(rng.Int(0, 255));
      b.insert(b.end(), n, x);
      break;
    }
  }
  return b;
}

// Pixels of the image (inside width and height) against the reference's,
// skipping one tile.
template <class TTiles>
::testing::AssertionResult SamePixels(const TTiles& got, const Tiles& want,
                                      std::pair<int, int> skip = {-1, -1}) {
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x) {
      // The pair to skip is {row, column}, like the keys of the reference's map. The default {-1,
      // -1} matches no tile because y / 128 and x / 128 are not negative.
      if (y / 128 == skip.first && x / 128 == skip.second) continue;
      if (uint32_t(got.GetPixel(x, y)) != want.Get(x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << uint32_t(got.GetPixel(x, y))
               << ", expected " << want.Get(x, y);
    }
  return ::testing::AssertionSuccess();
}

template <class TTiles>
class LayerStreamReference : public ::testing::Test {};
using Depths = ::testing::Types<CImageTile32, CImageTile8, CImageTile1>;
TYPED_TEST_SUITE(LayerStreamReference, Depths);

TYPED_TEST(LayerStreamReference, TileStreamBytesMatch) {
  // Adding the depth gives each tile type its own seed, here 4133, 4109 and 4102, so the three
  // runs do not share one random sequence.
  Rng rng(4101 + kBpp<TypeParam>);
  for (int i = 0; i < Cases(120); ++i) {
    TypeParam image;
    RandomImage(rng, image);
    CBitStream out(1 << 20);
    EXPECT_TRUE(Ops<TypeParam>::WriteTiles(image, out));
    ASSERT_EQ(Of(out), streamref::WriteTileStream(ToRef(image))) << "case " << i;
  }
}

TYPED_TEST(LayerStreamReference, TileStreamReadingMatchesOnWholeAndDamagedStreams) {
  Rng rng(4111 + kBpp<TypeParam>);
  for (int i = 0; i < Cases(200); ++i) {
    TypeParam source;
    RandomImage(rng, source);
    Bytes stream = streamref::WriteTileStream(ToRef(source));
    // Every fourth case, starting with the first, keeps the stream whole, so successful reads are
    // covered as well.
    const bool damaged = i % 4 != 0;
    if (damaged) stream = Damage(rng, stream);
    TypeParam got;
    ASSERT_TRUE(got.Resize(source.Width(), source.Height()));
    Tiles want;
    want.width = source.Width(), want.height = source.Height(), want.bpp = kBpp<TypeParam>;
    std::pair<int, int> failed;
    // The reference decides whether the stream is acceptable and reports a tile through failed.
    // That tile is left out of the pixel comparison, while the pixels of the other tiles must
    // agree even when the read fails.
    const bool wantOk = streamref::ReadTileStream(want, stream.data(), stream.size(), &failed);
    ASSERT_EQ(Ops<TypeParam>::ReadTiles(got, stream), wantOk) << "case " << i;
    ASSERT_TRUE(SamePixels(got, want, failed)) << "case " << i;
    if (wantOk) {
      // the same tiles exist, also those holding zeros
      const Tiles gotRef = ToRef(got);
      // Equal counts together with a lookup of each wanted key prove that both sides hold the same
      // set of tiles. The raw bytes are compared too, which covers the parts of edge tiles that
      // GetPixel is not asked for.
      ASSERT_EQ(gotRef.tiles.size(), want.tiles.size()) << "case " << i;
      for (auto& [key, raw] : want.tiles) ASSERT_EQ(gotRef.tiles.at(key), raw) << "case " << i;
    }
  }
}

TYPED_TEST(LayerStreamReference, RowStreamRecordsMatch) {
  Rng rng(4121 + kBpp<TypeParam>);
  for (int i = 0; i < Cases(120); ++i) {
    TypeParam image;
    RandomImage(rng, image);
    const Tiles ref = ToRef(image);
    const size_t R = size_t(streamref::RowStreamBytes(ref.bpp, ref.width));
    ASSERT_EQ(size_t(Ops<TypeParam>::RowBytes(image)), R);
    CBitStream out(1 << 20);
    EXPECT_TRUE(Ops<TypeParam>::WriteRows(image, out));
    const Bytes got = Of(out), want = streamref::WriteRowStream(ref);
    // Must come before the loop, which reads both streams at the same offsets and takes its end
    // from the expected one.
    ASSERT_EQ(got.size(), want.size()) << "case " << i;
    const size_t defined = streamref::DefinedBytes(ref.bpp, ref.width);
    // At one bit per pixel a width such as 13 leaves 13 % 8 = 5 pixels in a last, partly used
    // byte. Other depths end on whole bytes.
    const int spareBits = ref.bpp == 1 ? ref.width % 8 : 0;
    // Each record is 4 bytes followed by R bytes of row data. The comparison covers those 4 bytes
    // and the defined part of the row; the padding up to R may differ.
    for (size_t at = 0; at < want.size(); at += R + 4) {
      ASSERT_TRUE(std::equal(want.begin() + long(at), want.begin() + long(at + 4 + defined),
                             got.begin() + long(at)))
          << "case " << i << ", record at " << at;
      if (spareBits) {
        // The leftover pixels sit in the low bits: 5 of them give the mask 0x1F, and the three
        // high bits are not compared.
        const uint8_t keep = uint8_t((1 << spareBits) - 1);
        ASSERT_EQ(got[at + 4 + defined] & keep, want[at + 4 + defined] & keep) << "case " << i;
      }
    }
  }
}

TYPED_TEST(LayerStreamReference, RowStreamReadingMatchesOnWholeAndDamagedStreams) {
  Rng rng(4131 + kBpp<TypeParam>);
  for (int i = 0; i < Cases(200); ++i) {
    TypeParam source;
    RandomImage(rng, source);
    Bytes stream = streamref::WriteRowStream(ToRef(source));
    // bytes past the width carry noise, which the reader must not keep
    const size_t R = size_t(streamref::RowStreamBytes(kBpp<TypeParam>, source.Width()));
    const size_t defined = streamref::DefinedBytes(kBpp<TypeParam>, source.Width());
    // Runs before Damage, while the records still start at multiples of R + 4. Noise begins one
    // byte after the defined ones, because at one bit per pixel the byte at that index can still
    // hold pixels.
    for (size_t at = 0; at + R + 4 <= stream.size(); at += R + 4)
      for (size_t k = defined + 1; k < R; ++k) stream[at + 4 + k] = uint8_t(rng.Int(0, 255));
    if (i % 3 != 0) stream = Damage(rng, stream);
    TypeParam got;
    ASSERT_TRUE(got.Resize(source.Width(), source.Height()));
    Tiles want;
    want.width = source.Width(), want.height = source.Height(), want.bpp = kBpp<TypeParam>;
    const bool wantOk = streamref::ReadRowStream(want, stream.data(), stream.size());
    ASSERT_EQ(Ops<TypeParam>::ReadRows(got, stream), wantOk) << "case " << i;
    // No tile is skipped here, so after a failed read too the pixels must match the reference
    // everywhere.
    ASSERT_TRUE(SamePixels(got, want)) << "case " << i;
    const Tiles gotRef = ToRef(got);
    ASSERT_EQ(gotRef.tiles.size(), want.tiles.size()) << "case " << i;
    // Both readers must have created the same tiles, also after a failure. The contents were
    // compared as pixels above.
    for (auto& [key, raw] : want.tiles) ASSERT_TRUE(gotRef.tiles.count(key)) << "case " << i;
  }
}

TEST(LayerStreamReference, TimeHashMatchesPlainMd5) {
  Rng rng(4141);
  for (int i = 0; i < Cases(400); ++i) {
    std::string t;
    // MD5 works on blocks of 64 bytes and pads the last one, so lengths from 0 to 130 cover inputs
    // of one, two and three blocks, including the lengths where padding spills into another block.
    const int n = rng.Int(0, 130);
    // Odd cases use digits alone; even ones use byte values from 1 to 255, leaving out the zero
    // byte.
    for (int k = 0; k < n; ++k)
      t.push_back(i % 2 ? char('0' + rng.Int(0, 9)) : char(rng.Int(1, 255)));
    const std::string want = streamref::MakeTimeHash(t);
    ASSERT_EQ(MakeTimeHash(t), want) << "case " << i;
    EXPECT_TRUE(CheckTimeHash(t, want));
    std::string upper = want;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    // The check is case-sensitive, so upper case is refused unless the hash happens to contain no
    // letters and both strings are equal.
    EXPECT_EQ(CheckTimeHash(t, upper), upper == want);
    // One character short, one too many, and the right hash for a different text must all be
    // refused.
    EXPECT_FALSE(CheckTimeHash(t, want.substr(0, 31)));
    EXPECT_FALSE(CheckTimeHash(t, want + "0"));
    EXPECT_FALSE(CheckTimeHash(t + "0", want));
  }
}

}  // namespace
}  // namespace gesk

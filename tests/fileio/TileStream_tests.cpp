/*
 * Checks the two stream forms of tile images, compressed tiles and plain rows, at all three pixel
 * depths. TDepth maps each image type to its stream functions, tile size and test values, so the
 * typed tests run the same code for each depth. Images go through a writer and back through the
 * reader, while streams built by hand with PutWord and PutTileRecord test what the reader refuses
 * and how much it keeps. A tile stream is a count, the tile side 128, then one padded record per
 * tile; a row stream repeats a row number followed by that row's bytes.
 */
#include "fileio/TileStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "base/LittleEndian.h"
#include "base/ZlibBuffer.h"

namespace gesk {
namespace {

// The braces pick the vector's range constructor, so the result is a copy that no longer depends
// on the stream.
std::vector<uint8_t> Bytes(const CBitStream& s) { return {s.GetData(), s.GetData() + s.GetSize()}; }

void PutWord(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4];
  StoreLE32(b, v);
  out.insert(out.end(), b, b + 4);
}

// One tile record as the writer lays it out, of a tile whose bytes are all
// `fill`, followed by its padding.
void PutTileRecord(std::vector<uint8_t>& out, uint32_t x, uint32_t y, size_t raw, uint8_t fill) {
  // Twice the raw size leaves ample room for the deflated tile; n receives the length really used,
  // which goes into the record unpadded.
  std::vector<uint8_t> pixels(raw, fill), packed(raw * 2);
  size_t n = 0;
  ASSERT_TRUE(ZlibDeflateBuffer(pixels.data(), raw, packed.data(), n, packed.size()));
  PutWord(out, x);
  PutWord(out, y);
  PutWord(out, 0);
  PutWord(out, uint32_t(n));
  out.insert(out.end(), packed.begin(), packed.begin() + long(n));
  while (out.size() % 4) out.push_back(0);
}

// The three depths through one typed suite.
template <class TTiles>
struct TDepth;
template <>
struct TDepth<CImageTile32> {
  // One 128 x 128 tile at 4 bytes a pixel; the other depths take 1 byte and 1 bit a pixel, giving
  // 16384 and 2048.
  static constexpr size_t kRaw = 65536;
  static bool Write(const CImageTile32& t, CBitStream& s) { return WriteTileStream32(t, s); }
  static bool Read(CImageTile32& t, const std::vector<uint8_t>& b) {
    return ReadTileStream32(t, b.data(), b.size());
  }
  static bool WriteRows(CImageTile32& t, CBitStream& s) { return WriteRowStream32(t, s); }
  static bool ReadRows(CImageTile32& t, const std::vector<uint8_t>& b) {
    return ReadRowStream32(t, b.data(), b.size());
  }
  // The unsigned product wraps, and the shift leaves 24 bits of colour, so alpha is 0xFF
  // throughout and no value equals the clear pixel 0. For i = 1 the result is 0xFF9E3779.
  static uint32_t Value(int i) { return 0xFF000000u | uint32_t(i * 2654435761u >> 8); }
};
template <>
struct TDepth<CImageTile8> {
  static constexpr size_t kRaw = 16384;
  static bool Write(const CImageTile8& t, CBitStream& s) { return WriteTileStream8(t, s); }
  static bool Read(CImageTile8& t, const std::vector<uint8_t>& b) {
    return ReadTileStream8(t, b.data(), b.size());
  }
  static bool WriteRows(CImageTile8& t, CBitStream& s) { return WriteRowStream8(t, s); }
  static bool ReadRows(CImageTile8& t, const std::vector<uint8_t>& b) {
    return ReadRowStream8(t, b.data(), b.size());
  }
  // The remainder is 0 to 254, so adding 1 keeps the value within 1 to 255 and never clear; i = 7
  // gives 259 % 255 + 1 = 5.
  static uint8_t Value(int i) { return uint8_t(1 + i * 37 % 255); }
};
template <>
struct TDepth<CImageTile1> {
  static constexpr size_t kRaw = 2048;
  static bool Write(const CImageTile1& t, CBitStream& s) { return WriteTileStream1(t, s); }
  static bool Read(CImageTile1& t, const std::vector<uint8_t>& b) {
    return ReadTileStream1(t, b.data(), b.size());
  }
  static bool WriteRows(CImageTile1& t, CBitStream& s) { return WriteRowStream1(t, s); }
  static bool ReadRows(CImageTile1& t, const std::vector<uint8_t>& b) {
    return ReadRowStream1(t, b.data(), b.size());
  }
  static uint8_t Value(int) { return 1; }
};

// An ASSERT in a helper leaves only the helper: the comparison stops at the first differing pixel,
// but the calling test goes on.
template <class TTiles>
void ExpectSamePixels(const TTiles& a, const TTiles& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

// A scattered picture: some pixels in several tiles, one tile left alone.
template <class TTiles>
void Scatter(TTiles& t, int w, int h) {
  t.Resize(w, h);
  for (int i = 0; i < 900; ++i) {
    const int x = (i * 7919) % w, y = (i * 104729) % h;
    // Keeps tile (0, 0) unset, so the round trip also covers a tile that has no record in the
    // stream.
    if (x < 128 && y < 128) continue;
    t.SetPixel(x, y, TDepth<TTiles>::Value(i));
  }
}

template <class TTiles>
class TileStreamTest : public ::testing::Test {};
using Depths = ::testing::Types<CImageTile32, CImageTile8, CImageTile1>;
TYPED_TEST_SUITE(TileStreamTest, Depths);

TYPED_TEST(TileStreamTest, EmptyImageIsOneZeroWordAndReadsBackEmpty) {
  using D = TDepth<TypeParam>;
  TypeParam t;
  t.Resize(300, 200);
  CBitStream s(1024);
  ASSERT_TRUE(D::Write(t, s));
  // With no tiles the count stands alone; the side word is left out.
  EXPECT_EQ(Bytes(s), (std::vector<uint8_t>{0, 0, 0, 0}));
  TypeParam back;
  back.Resize(300, 200);
  EXPECT_TRUE(D::Read(back, Bytes(s)));
  EXPECT_EQ(back.CountTiles(), 0);
  // A stream of no bytes at all is also accepted as an empty image.
  EXPECT_TRUE(D::Read(back, {}));
}

TYPED_TEST(TileStreamTest, RoundTripKeepsEveryPixelAndSkipsPadding) {
  using D = TDepth<TypeParam>;
  TypeParam t;
  Scatter(t, 700, 300);
  CBitStream s(1024);
  ASSERT_TRUE(D::Write(t, s));
  const std::vector<uint8_t> bytes = Bytes(s);
  ASSERT_EQ(LoadLE32(bytes.data()), uint32_t(t.CountTiles()));
  ASSERT_EQ(LoadLE32(bytes.data() + 4), 128u);
  // Walk the records: in tile order, each padded with zeros to 4 bytes; the
  // fixture must hold a record that needs padding.
  size_t at = 8;
  int padded = 0, last = -1;
  for (int i = 0; i < t.CountTiles(); ++i) {
    const uint32_t x = LoadLE32(&bytes[at]), y = LoadLE32(&bytes[at + 4]);
    const uint32_t size = LoadLE32(&bytes[at + 12]);
    EXPECT_TRUE(t.HasTile(int(x), int(y)));
    // Tiles must come row by row with x rising inside a row. The factor 100 exceeds the number of
    // columns, so the key orders by y first; starting last at -1 would let tile (0, 0) through as
    // key 0.
    EXPECT_GT(int(y * 100 + x), last);
    last = int(y * 100 + x);
    EXPECT_EQ(LoadLE32(&bytes[at + 8]), 0u);
    // The size word excludes both the 16 byte record header and the padding, which is stepped over
    // separately.
    at += 16 + size;
    if (size % 4) ++padded;
    while (at % 4) EXPECT_EQ(bytes[at++], 0);
  }
  // Ends exactly here, so nothing follows the last record's padding.
  EXPECT_EQ(at, bytes.size());
  EXPECT_GT(padded, 0);
  TypeParam back;
  back.Resize(700, 300);
  ASSERT_TRUE(D::Read(back, bytes));
  EXPECT_EQ(back.CountTiles(), t.CountTiles());
  ExpectSamePixels(t, back);
}

TYPED_TEST(TileStreamTest, MalformedStreamsStopAndKeepWhatWasRead) {
  using D = TDepth<TypeParam>;
  constexpr size_t raw = D::kRaw;
  std::vector<uint8_t> good;
  PutWord(good, 2);
  PutWord(good, 128);
  // Both tiles lie inside the 3 x 2 grid used below. The damaged copies leave this first record
  // intact, so that it can show what is kept.
  PutTileRecord(good, 0, 0, raw, 0x11);
  PutTileRecord(good, 2, 1, raw, 0x22);

  struct TCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int tilesKept;
  };
  std::vector<uint8_t> side64 = good;
  StoreLE32(&side64[4], 64);
  std::vector<uint8_t> column5;
  PutWord(column5, 2);
  PutWord(column5, 128);
  PutTileRecord(column5, 0, 0, raw, 0x11);
  PutTileRecord(column5, 5, 0, raw, 0x22);
  // Padding is at most 3 bytes, so dropping 9 always cuts into the second tile's deflate data.
  std::vector<uint8_t> cut(good.begin(), good.end() - 9);
  std::vector<uint8_t> huge = good;  // the second record claims more than there is
  // Start of the second record: 8 header bytes, the first record's own 16, and its size rounded up
  // to 4. A size of 85 would count as 88.
  const size_t second = 8 + 16 + ((LoadLE32(&good[8 + 12]) + 3) & ~3u);
  // In 32 bit arithmetic this size plus the 16 byte record header wraps to 0, so a bounds check
  // that adds first would miss it.
  StoreLE32(&huge[second + 12], 0xFFFFFFF0u);
  std::vector<uint8_t> garbled = good;
  // Position and size stay valid, so the failure has to come from inflating the data.
  garbled[second + 16 + 3] ^= 0x5A;
  // The count still says 2, so unlike the lone zero word of an empty image this must fail.
  std::vector<uint8_t> countOnly(good.begin(), good.begin() + 4);
  const TCase cases[] = {
      {"second word 64", side64, 0},        {"column outside the grid", column5, 1},
      {"record cut short", cut, 1},         {"size past the end", huge, 1},
      {"damaged deflate data", garbled, 1}, {"count without side", countOnly, 0},
  };
  for (const TCase& c : cases) {
    TypeParam t;
    t.Resize(384, 256);  // 3 x 2 tiles
    EXPECT_FALSE(D::Read(t, c.bytes)) << c.name;
    // Compares only none against some: a tile set up for the failed record does not matter, and
    // the check below names the one that must survive.
    EXPECT_EQ(t.CountTiles() > 0 ? 1 : 0, c.tilesKept) << c.name;
    if (c.tilesKept) {
      EXPECT_TRUE(t.HasTile(0, 0)) << c.name;
    }
  }
  // The undamaged stream must pass, or the failures above would prove nothing about the damage.
  TypeParam t;
  t.Resize(384, 256);
  EXPECT_TRUE(D::Read(t, good));
  EXPECT_EQ(t.CountTiles(), 2);
}

TYPED_TEST(TileStreamTest, RowStreamRoundTripIgnoresBytesPastTheWidth) {
  using D = TDepth<TypeParam>;
  TypeParam t;
  Scatter(t, 300, 260);
  CBitStream s(1024);
  ASSERT_TRUE(D::WriteRows(t, s));
  std::vector<uint8_t> bytes = Bytes(s);
  TypeParam back;
  back.Resize(300, 260);
  ASSERT_TRUE(D::ReadRows(back, bytes));
  ExpectSamePixels(t, back);

  // Ones past the width in every record change nothing; a record outside
  // the image is passed over.
  TypeParam tiny;
  tiny.Resize(100, 3);
  int32_t R = 0;
  // Each function takes one image type, so the calls for the other two must be discarded at
  // compile time. A width of 100 gives 512, 128 or 16 bytes.
  if constexpr (std::is_same_v<TypeParam, CImageTile32>) R = RowStreamBytes32(tiny);
  if constexpr (std::is_same_v<TypeParam, CImageTile8>) R = RowStreamBytes8(tiny);
  if constexpr (std::is_same_v<TypeParam, CImageTile1>) R = RowStreamBytes1(tiny);
  std::vector<uint8_t> rows;
  // Row 1 exists and row 7 lies below the 3 rows of the image. Each record carries 128 pixels, 28
  // of them past the width.
  for (uint32_t y : {1u, 7u}) {
    PutWord(rows, y);
    std::vector<uint8_t> row(size_t(R), 0xFF);
    rows.insert(rows.end(), row.begin(), row.end());
  }
  ASSERT_TRUE(D::ReadRows(tiny, rows));
  for (int x = 0; x < 100; ++x) {
    EXPECT_NE(tiny.GetPixel(x, 1), 0) << x;
    EXPECT_EQ(tiny.GetPixel(x, 0), 0) << x;
  }
  // Inside the tile but past the width stays clear.
  ASSERT_NE(tiny.TileSlot(0, 0), nullptr);
  // Reads the tile directly, at the first column past the width and at the tile's last one.
  EXPECT_EQ(TypeParam::Depth::Get(*tiny.TileSlot(0, 0), 100, 1), 0);
  EXPECT_EQ(TypeParam::Depth::Get(*tiny.TileSlot(0, 0), 127, 1), 0);

  // The last record cut short: false, the rows before it stay.
  TypeParam cut;
  cut.Resize(100, 3);
  // The shortened record is the one for row 7, so a missing byte fails the read even where the row
  // itself would be passed over.
  std::vector<uint8_t> shorter(rows.begin(), rows.end() - 1);
  EXPECT_FALSE(D::ReadRows(cut, shorter));
  EXPECT_NE(cut.GetPixel(0, 1), 0);
}

TEST(RowStreamBytes, RoundsTheWidthUpTo64Pixels) {
  CImageTile32 t32;
  CImageTile8 t8;
  CImageTile1 t1;
  const struct {
    // Width 65 rounds up to 128 pixels: 512 bytes at 32 bits, 128 at 8 bits and 16 at 1 bit.
    int width;
    int32_t r32, r8, r1;
  } cases[] = {{100, 512, 128, 16}, {64, 256, 64, 8}, {65, 512, 128, 16}, {1, 256, 64, 8}};
  for (const auto& c : cases) {
    t32.Resize(c.width, 5);
    t8.Resize(c.width, 5);
    t1.Resize(c.width, 5);
    EXPECT_EQ(RowStreamBytes32(t32), c.r32) << c.width;
    EXPECT_EQ(RowStreamBytes8(t8), c.r8) << c.width;
    EXPECT_EQ(RowStreamBytes1(t1), c.r1) << c.width;
  }
  EXPECT_EQ(TileBytes8(128, 128), 16384);
  EXPECT_EQ(TileBytes1(128, 128), 2048);
}

TEST(TileStream, OnePixelAt250x150IsOneRecordForTile1x1) {
  CImageTile32 t;
  t.Resize(300, 200);
  t.SetPixel(250, 150, 0xFF336699u);
  CBitStream s(1024);
  ASSERT_TRUE(WriteTileStream32(t, s));
  const std::vector<uint8_t> b = Bytes(s);
  // The words read below reach up to byte 23, so a shorter stream must end the test here.
  ASSERT_GE(b.size(), 24u);
  EXPECT_EQ(LoadLE32(&b[0]), 1u);
  EXPECT_EQ(LoadLE32(&b[4]), 128u);
  // 250 / 128 and 150 / 128 both give 1: records hold tile indices, not pixel positions.
  EXPECT_EQ(LoadLE32(&b[8]), 1u);
  EXPECT_EQ(LoadLE32(&b[12]), 1u);
  EXPECT_EQ(b.size(), 24 + ((LoadLE32(&b[20]) + 3) & ~3u));
  CImageTile32 back;
  back.Resize(300, 200);
  ASSERT_TRUE(ReadTileStream32(back, b.data(), b.size()));
  EXPECT_EQ(back.CountTiles(), 1);
  EXPECT_EQ(back.GetPixel(250, 150), 0xFF336699u);
}

}  // namespace
}  // namespace gesk

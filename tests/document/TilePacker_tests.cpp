#include "document/TilePacker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "base/LittleEndian.h"
#include "base/Parallel.h"
#include "support/TileBytes.h"

namespace gesk {
namespace {

std::vector<uint32_t> Words(const CTilePacker32& p) {
  std::vector<uint32_t> w(size_t(p.GetLength() / 4));
  for (size_t i = 0; i < w.size(); ++i) w[i] = LoadLE32(p.GetData() + 4 * i);
  return w;
}

// Every byte of a tile from the generator: dense, but runs of repeats so the
// compressors have something to find.
template <class TTiles>
void FillDense(TTiles& tiles, int col, int row, std::mt19937& rng) {
  auto* tile = tiles.GetOrCreateTile(col, row);
  uint8_t* bits = tile->Bits();
  const size_t n = size_t(tile->Stride()) * tile->Height();
  for (size_t i = 0; i < n; ++i) bits[i] = (i % 7 == 0) ? uint8_t(rng()) : bits[i ? i - 1 : 0];
}

TEST(CTilePacker, EmptyRectHoldsACountOfZeroAndRestoresNothing) {
  CImageTile32 image;
  image.Resize(256, 256);
  image.GetOrCreateTile(0, 0)->Fill(0xFF112233);
  CTilePacker32 packer;
  EXPECT_FALSE(packer.IsValid());
  ASSERT_TRUE(packer.Pack(image, NRECT()));
  EXPECT_EQ(Words(packer), std::vector<uint32_t>{0});
  EXPECT_EQ(packer.GetSize(), 1024);
  image.FreeAllTiles();
  EXPECT_TRUE(packer.Unpack(image));
  EXPECT_FALSE(image.HasAnyTile());
}

TEST(CTilePacker, RecordsMissingAndOneValueTilesInFewBytes) {
  CImageTile32 image;
  image.Resize(384, 256);  // three tile columns
  image.GetOrCreateTile(1, 0)->Fill(0x80FF0000);
  image.GetOrCreateTile(2, 0);  // present, all zero
  CTilePacker32 packer;
  // Columns 1 to 3 of row 0; column 3 lies outside the image.
  ASSERT_TRUE(packer.Pack(image, NRECT(130, 10, 300, 10)));
  EXPECT_EQ(Words(packer),
            (std::vector<uint32_t>{3, 1, 0, 255, 0x80FF0000, 2, 0, 255, 0, 3, 0, 128}));
  EXPECT_EQ(std::vector<uint8_t>(packer.GetData() + 16, packer.GetData() + 20),
            (std::vector<uint8_t>{0x00, 0x00, 0xFF, 0x80}));

  CImageTile32 back;
  back.Resize(384, 256);
  back.GetOrCreateTile(0, 0)->Fill(7);  // outside the rect: kept
  EXPECT_TRUE(packer.Unpack(back));
  ASSERT_NE(back.GetTile(2, 0), nullptr);  // a zero tile comes back present
  EXPECT_TRUE(back.GetTile(2, 0)->IsAll(0));
  EXPECT_TRUE(back.GetTile(1, 0)->IsAll(0x80FF0000));
  EXPECT_TRUE(back.GetTile(0, 0)->IsAll(7));

  CTilePacker32 one;
  one.Pack(image, NRECT(130, 10, 10, 10));
  EXPECT_EQ(Words(one)[0], 1u);
}

TEST(CTilePacker, OneValueTilesOfThe8And1BitDepthsTakeOneByte) {
  CImageTile8 gray;
  gray.Resize(128, 128);
  gray.FillAll(0x5A);
  CTilePacker8 p8;
  p8.Pack(gray, NRECT(0, 0, 1, 1));
  ASSERT_EQ(p8.GetLength(), 20);
  EXPECT_EQ(std::vector<uint8_t>(p8.GetData() + 12, p8.GetData() + 20),
            (std::vector<uint8_t>{255, 0, 0, 0, 0x5A, 0, 0, 0}));

  CImageTile1 bits;
  bits.Resize(128, 128);
  bits.FillAll(1);
  CTilePacker1 p1;
  p1.Pack(bits, NRECT(0, 0, 1, 1));
  ASSERT_EQ(p1.GetLength(), 20);
  EXPECT_EQ(std::vector<uint8_t>(p1.GetData() + 16, p1.GetData() + 20),
            (std::vector<uint8_t>{1, 0, 0, 0}));
  bits.FreeAllTiles();
  p1.Unpack(bits);
  const CImage1* tile = bits.GetTile(0, 0);
  ASSERT_NE(tile, nullptr);
  for (int i = 0; i < tile->Stride() * tile->Height(); ++i) ASSERT_EQ(tile->Bits()[i], 0xFF);
}

// Every mode keeps every depth exactly; records stay 4-byte aligned, and a
// stored 32-bit tile takes 12 + 4 + 65536 bytes.
template <class TTiles>
void CheckRoundTrip(int mode) {
  std::mt19937 rng(mode * 31 + TTiles::kTileRowBytes);
  TTiles image;
  image.Resize(300, 200);
  FillDense(image, 0, 0, rng);
  FillDense(image, 2, 1, rng);
  image.GetOrCreateTile(1, 1)->Fill(1);
  CTilePacker<TTiles> packer(mode);
  ASSERT_TRUE(packer.Pack(image, NRECT(0, 0, 300, 200)));
  EXPECT_EQ(packer.GetLength() % 4, 0);
  TTiles back;
  back.Resize(300, 200);
  back.GetOrCreateTile(1, 0)->Fill(1);  // a cell of the rect that was missing
  EXPECT_TRUE(packer.Unpack(back));
  EXPECT_TRUE(SameTileBytes(image, back)) << "mode " << mode;
}

TEST(CTilePacker, EveryModeRestoresEveryDepthExactly) {
  for (int mode : {kPackStored, kPackLz4, kPackSnappy}) {
    CheckRoundTrip<CImageTile32>(mode);
    CheckRoundTrip<CImageTile8>(mode);
    CheckRoundTrip<CImageTile1>(mode);
  }
  std::mt19937 rng(1);
  CImageTile32 image;
  image.Resize(128, 128);
  FillDense(image, 0, 0, rng);
  CTilePacker32 stored(kPackStored);
  stored.Pack(image, NRECT(0, 0, 128, 128));
  EXPECT_EQ(stored.GetLength(), 4 + 12 + 4 + 65536);
}

// Rows are packed on several threads and joined in order: the stream and
// the capacity charged are the same bytes for any thread count.
TEST(CTilePacker, TheStreamDoesNotDependOnTheThreadCount) {
  std::mt19937 rng(7);
  // A wide image, and a tall one of more tile rows than there are bands.
  for (const auto& [w, h] : {std::pair{128 * 5 + 30, 128 * 6 + 9}, std::pair{200, 128 * 300}}) {
    CImageTile32 image;
    image.Resize(w, h);
    for (int r = 0; r < image.TileRows(); ++r)
      for (int c = 0; c < image.TileCols(); ++c) {
        const int kind = int(rng() % (h > 2000 ? 12 : 3));  // missing, one value, dense
        if (kind == 1) image.GetOrCreateTile(c, r)->Fill(0x80FF2040u);
        if (kind == 2) FillDense(image, c, r, rng);
      }
    for (int mode : {kPackStored, kPackLz4, kPackSnappy}) {
      SetThreadCap(1);
      CTilePacker32 one(mode);
      ASSERT_TRUE(one.Pack(image, NRECT(0, 0, image.Width(), image.Height())));
      SetThreadCap(0);
      CTilePacker32 many(mode);
      ASSERT_TRUE(many.Pack(image, NRECT(0, 0, image.Width(), image.Height())));
      ASSERT_EQ(one.GetLength(), many.GetLength()) << "mode " << mode;
      EXPECT_EQ(std::memcmp(one.GetData(), many.GetData(), size_t(one.GetLength())), 0);
      EXPECT_EQ(one.GetSize(), many.GetSize());
      CImageTile32 back;
      back.Resize(image.Width(), image.Height());
      EXPECT_TRUE(many.Unpack(back));
      EXPECT_TRUE(SameTileBytes(image, back)) << "mode " << mode;
      EXPECT_EQ(LoadLE32(many.GetData()), uint32_t(image.TileCols() * image.TileRows()));
    }
  }
}

// Noise in every cell: a stored stream fills its worst case to the last
// byte, a snappy one nearly, in a block of some MB that one thread packs
// from its start; the bytes are those the bands of three threads write.
TEST(CTilePacker, AStreamAsLongAsItsWorstCaseIsWholeOnOneThread) {
  std::mt19937 rng(5);
  CImageTile32 image;
  image.Resize(128 * 9, 128 * 8 - 3);
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c) {
      auto* tile = image.GetOrCreateTile(c, r);
      uint8_t* bits = tile->Bits();
      for (size_t i = 0; i < size_t(tile->Stride()) * size_t(tile->Height()); ++i)
        bits[i] = uint8_t(rng());
    }
  const NRECT all(0, 0, image.Width(), image.Height());
  for (int mode : {kPackStored, kPackSnappy}) {
    SetThreadCap(1);
    CTilePacker32 one(mode);
    ASSERT_TRUE(one.Pack(image, all));
    SetThreadCap(3);
    CTilePacker32 three(mode);
    ASSERT_TRUE(three.Pack(image, all));
    ASSERT_EQ(one.GetLength(), three.GetLength()) << "mode " << mode;
    EXPECT_EQ(std::memcmp(one.GetData(), three.GetData(), size_t(one.GetLength())), 0);
    EXPECT_EQ(one.GetSize(), three.GetSize());
    CImageTile32 back;
    back.Resize(image.Width(), image.Height());
    EXPECT_TRUE(one.Unpack(back));
    EXPECT_TRUE(SameTileBytes(image, back)) << "mode " << mode;
  }
  SetThreadCap(0);
}

TEST(CTilePacker, AFilterKeepsOnlyThePickedCellsAndUnpackingLeavesTheRest) {
  // Cells picked: a dense one, a missing one and a one-value one; the
  // others, whatever they hold, are neither recorded nor touched.
  std::mt19937 rng(7);
  CImageTile32 image;
  image.Resize(512, 384);
  FillDense(image, 0, 0, rng);
  FillDense(image, 1, 0, rng);
  image.GetOrCreateTile(2, 1)->Fill(0xFF445566);
  image.GetOrCreateTile(3, 2)->Fill(0x10203040);
  const auto pick = [](int32_t c, int32_t r) {
    return (c == 1 && r == 0) || (c == 0 && r == 1) || (c == 3 && r == 2);
  };
  for (int threads : {1, 4}) {
    SetThreadCap(threads);
    CTilePacker32 packer;
    ASSERT_TRUE(packer.Pack(image, NRECT(0, 0, 512, 384), pick));
    EXPECT_EQ(Words(packer)[0], 3u);
    CImageTile32 target;
    target.Resize(512, 384);
    FillDense(target, 0, 0, rng);
    FillDense(target, 0, 1, rng);
    target.GetOrCreateTile(2, 1)->Fill(0xFF000000);
    CImageTile32 expected;
    expected.Resize(512, 384);
    expected.GetOrCreateTile(0, 0)->CopyFrom(*target.GetTile(0, 0));
    expected.GetOrCreateTile(1, 0)->CopyFrom(*image.GetTile(1, 0));
    expected.GetOrCreateTile(2, 1)->Fill(0xFF000000);
    expected.GetOrCreateTile(3, 2)->Fill(0x10203040);
    ASSERT_TRUE(packer.Unpack(target));
    EXPECT_TRUE(SameTileBytes(target, expected)) << threads;
  }
  SetThreadCap(0);
}

// A packer that holds a snapshot packs the next one into that memory where
// it can (no filter): whatever it held, and whether the new stream is longer
// (the memory grows, or the pack starts afresh), shorter or as long, the
// stream and the charge are a fresh packer's, at one thread and at three.
TEST(CTilePacker, PackingAgainWritesWhatAFreshPackerWrites) {
  std::mt19937 rng(11);
  // Cells by share in percent: dense (compressible), noise (not), one
  // value; the rest missing.
  struct TMix {
    int dense, noise, uniform;
  };
  const auto make = [&rng](CImageTile32& image, const TMix& mix) {
    image.Resize(8 * 128, 6 * 128);
    for (int r = 0; r < 6; ++r)
      for (int c = 0; c < 8; ++c) {
        const int roll = int(rng() % 100);
        if (roll < mix.dense) {
          FillDense(image, c, r, rng);
        } else if (roll < mix.dense + mix.noise) {
          auto* tile = image.GetOrCreateTile(c, r);
          for (int i = 0; i < 65536; i += 4) {
            const uint32_t v = rng();
            std::memcpy(tile->Bits() + i, &v, 4);
          }
        } else if (roll < mix.dense + mix.noise + mix.uniform) {
          image.GetOrCreateTile(c, r)->Fill(0xFF000000u | rng());
        }
      }
  };
  const NRECT all(0, 0, 8 * 128, 6 * 128);
  const struct {
    TMix first, second;
    NRECT secondRect;
  } cases[] = {
      {{0, 100, 0}, {0, 100, 0}, all},                      // as long, to the last byte
      {{100, 0, 0}, {100, 0, 0}, all},                      // as long, blocks short of worst
      {{0, 40, 20}, {0, 100, 0}, all},                      // longer: grows
      {{0, 100, 0}, {30, 0, 30}, all},                      // shorter
      {{0, 100, 0}, {50, 50, 0}, NRECT(130, 5, 500, 300)},  // a part of the rect
      {{0, 100, 0}, {50, 50, 0}, NRECT(0, 0, 0, 0)},        // nothing
      {{0, 15, 0}, {0, 100, 0}, all},                       // too short to take it
  };
  for (int mode : {kPackStored, kPackLz4, kPackSnappy})
    for (int threads : {1, 3})
      for (const auto& k : cases) {
        SetThreadCap(threads);
        CImageTile32 first, second;
        make(first, k.first);
        make(second, k.second);
        CTilePacker32 again(mode), fresh(mode);
        ASSERT_TRUE(again.Pack(first, all));
        ASSERT_TRUE(again.Pack(second, k.secondRect));
        ASSERT_TRUE(fresh.Pack(second, k.secondRect));
        const auto where = testing::Message()
                           << "mode " << mode << " threads " << threads << " case " << (&k - cases);
        ASSERT_EQ(again.GetLength(), fresh.GetLength()) << where;
        EXPECT_EQ(std::memcmp(again.GetData(), fresh.GetData(), size_t(fresh.GetLength())), 0)
            << where;
        EXPECT_EQ(again.GetSize(), fresh.GetSize()) << where;
        CImageTile32 back;
        back.Resize(second.Width(), second.Height());
        ASSERT_TRUE(again.Unpack(back));
        if (k.secondRect.width == all.width) {
          EXPECT_TRUE(SameTileBytes(second, back)) << where;
        }
      }
  SetThreadCap(0);
}

// Packed again on several threads, bands of several tile rows each take
// the part of the stream held that their rows filled: a snapshot as long row
// by row as the one held, one that a band outgrows, one shorter in some
// bands, and one of rows within the held ones write what one thread writes,
// plain and against a base (as a redo is packed again at each undo).
TEST(CTilePacker, PackingAgainInBandsWritesWhatOneThreadWrites) {
  std::mt19937 rng(23);
  constexpr int kCols = 3, kRows = 40;
  const NRECT all(0, 0, kCols * 128, kRows * 128);
  const auto noise = [&rng](CImageTile32& image, int c, int r) {
    auto* tile = image.GetOrCreateTile(c, r);
    for (int i = 0; i < 65536; i += 4) {
      const uint32_t v = rng();
      std::memcpy(tile->Bits() + i, &v, 4);
    }
  };
  // Noise (incompressible) in rows 10 to 19, compressible tiles elsewhere.
  CImageTile32 held;
  held.Resize(all.width, all.height);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (r >= 10 && r < 20)
        noise(held, c, r);
      else
        FillDense(held, c, r, rng);
    }
  const auto copyOf = [&held](CImageTile32& into) {
    into.Resize(held.Width(), held.Height());
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) into.GetOrCreateTile(c, r)->CopyFrom(*held.GetTile(c, r));
  };
  // The base holds the same tiles but in rows 14 to 16.
  CImageTile32 under;
  copyOf(under);
  for (int r = 14; r < 17; ++r)
    for (int c = 0; c < kCols; ++c) FillDense(under, c, r, rng);
  // Each case edits a copy of the held pixels: rows [noiseFrom, noiseTo)
  // made noise anew, rows [flatFrom, flatTo) of one value, the outer cells
  // of one row dropped.
  const struct {
    int noiseFrom, noiseTo, flatFrom, flatTo, dropRow;
    NRECT rect;
  } cases[] = {
      {0, 0, 0, 0, -1, all},                                 // as long (the same pixels)
      {20, 24, 0, 0, -1, all},                               // a band outgrows its part
      {0, 0, 12, 16, 3, all},                                // shorter
      {0, 0, 0, 0, -1, NRECT(128, 128 * 9, 200, 128 * 25)},  // rows within the held ones
  };
  for (const auto& k : cases) {
    CImageTile32 now;
    copyOf(now);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kCols; ++c) {
        if (r >= k.noiseFrom && r < k.noiseTo) noise(now, c, r);
        if (r >= k.flatFrom && r < k.flatTo) now.GetTile(c, r)->Fill(0xFF336699u);
        if (r == k.dropRow && c != 1) now.FreeTile(c, r);
      }
    SetThreadCap(1);
    CTilePacker32 base, one, oneDelta;
    ASSERT_TRUE(base.Pack(under, all));
    ASSERT_TRUE(one.Pack(now, k.rect));
    ASSERT_TRUE(oneDelta.PackAgainst(now, k.rect, base));
    for (const int threads : {2, 3}) {
      SetThreadCap(threads);
      const auto where = testing::Message() << "case " << (&k - cases) << " threads " << threads;
      CTilePacker32 again, delta;
      ASSERT_TRUE(again.Pack(held, all));
      ASSERT_TRUE(again.Pack(now, k.rect));
      ASSERT_TRUE(delta.PackAgainst(held, all, base));
      ASSERT_TRUE(delta.PackAgainst(now, k.rect, base));
      for (const auto& [got, want] : {std::pair{&again, &one}, std::pair{&delta, &oneDelta}}) {
        ASSERT_EQ(got->GetLength(), want->GetLength()) << where;
        EXPECT_EQ(std::memcmp(got->GetData(), want->GetData(), size_t(want->GetLength())), 0)
            << where;
        EXPECT_EQ(got->GetSize(), want->GetSize()) << where;
      }
    }
  }
  SetThreadCap(0);
}

TEST(CTilePacker, ChargesTheStreamCapacityInWholeKibibytes) {
  // A stored 1-bit tile (2064 bytes) and 36 missing cells: 2500 bytes.
  std::mt19937 rng(2);
  CImageTile1 bits;
  bits.Resize(128, 128);
  FillDense(bits, 0, 0, rng);
  CTilePacker1 p(kPackStored);
  p.Pack(bits, NRECT(0, 0, 37 * 128, 1));
  EXPECT_EQ(p.GetLength(), 2500);
  EXPECT_EQ(p.GetSize(), 3072);
  // 85 missing cells: exactly 1024 bytes.
  CImageTile1 none;
  none.Resize(128, 128);
  p.Pack(none, NRECT(0, 0, 85 * 128, 1));
  EXPECT_EQ(p.GetLength(), 1024);
  EXPECT_EQ(p.GetSize(), 2048);
}

TEST(CTilePacker, UnpackingIntoASmallerImageStopsAtTheFirstCellOutsideIt) {
  CImageTile8 image;
  image.Resize(384, 128);
  for (int c = 0; c < 3; ++c) image.GetOrCreateTile(c, 0)->Fill(uint8_t(10 + c));
  CTilePacker8 packer;
  packer.Pack(image, NRECT(0, 0, 384, 128));
  CImageTile8 small;
  small.Resize(200, 128);  // two columns
  EXPECT_FALSE(packer.Unpack(small));
  EXPECT_TRUE(small.GetTile(0, 0)->IsAll(10));
  EXPECT_TRUE(small.GetTile(1, 0)->IsAll(11));
}

// Sizes that do not fit the tile end the unpacking instead of writing past
// it; so do a cut stream and a value a depth cannot hold.
TEST(CTilePacker, RefusesRecordsWhoseSizesDoNotFitTheTile) {
  std::mt19937 rng(3);
  CImageTile8 image;
  image.Resize(128, 128);
  FillDense(image, 0, 0, rng);
  struct TCase {
    int mode;
    int offset;  // of the word to change, in the packed bytes
    uint32_t value;
  };
  const TCase cases[] = {
      {kPackStored, 16, 16383},       // stored size short of the tile
      {kPackStored, 16, 16388},       // and beyond it
      {kPackSnappy, 16, 0x7FFFFFF0},  // block size beyond the stream
      {kPackSnappy, 20, 0x00000000},  // block claiming another length
      {kPackLz4, 16, 0x7FFFFFF0},     // block size beyond the stream
      {kPackLz4, 16, 5},              // block cut short
      {kPackSnappy, 0, 2},            // more records than the stream holds
  };
  for (const TCase& c : cases) {
    CTilePacker8 packer(c.mode);
    ASSERT_TRUE(packer.Pack(image, NRECT(0, 0, 128, 128)));
    StoreLE32(const_cast<uint8_t*>(packer.GetData()) + c.offset, c.value);
    CImageTile8 back;
    back.Resize(128, 128);
    EXPECT_FALSE(packer.Unpack(back)) << c.mode << " " << c.offset;
  }
  CImageTile1 bits;
  bits.Resize(128, 128);
  bits.FillAll(1);
  CTilePacker1 p1;
  p1.Pack(bits, NRECT(0, 0, 1, 1));
  const_cast<uint8_t*>(p1.GetData())[16] = 2;  // a bit of 2
  EXPECT_FALSE(p1.Unpack(bits));
}

// Unpacking that tells where it changed the image: every mode and depth, a
// snapshot of 5 x 3 cells against an image whose cells were, at random,
// left as they were, changed in one byte, dropped, made where the snapshot
// has none, filled with the snapshot's one value or another, or missing
// in both; with and without a filter. The pixels are those of the plain
// unpack, and the rects are the maximal runs along each tile row of the
// cells whose pixels or presence differ from the snapshot, none other.
// The cell of now as it was with one byte changed, anywhere in the tile
// (its last rows too), or made where there was none.
template <class TTiles, class TTile>
void ChangeOneByte(TTiles& now, const TTile* was, int col, int row, std::mt19937& rng) {
  if (was)
    now.GetOrCreateTile(col, row)->CopyFrom(*was);
  else
    FillDense(now, col, row, rng);
  auto* tile = now.GetTile(col, row);
  tile->Bits()[rng() % (size_t(tile->Stride()) * size_t(tile->Height()))] ^= 0x01;
}

template <class TTiles>
void CheckChangedCells(int mode, uint32_t seed) {
  std::mt19937 rng(seed);
  constexpr int kCols = 5, kRows = 3, kSide = TTiles::kTileSide;
  TTiles snapshot;
  snapshot.Resize(kCols * kSide - 17, kRows * kSide - 5);
  std::vector<int> kind(kCols * kRows);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      switch (rng() % 3) {
        case 0:
          FillDense(snapshot, c, r, rng);
          break;
        case 1:
          snapshot.GetOrCreateTile(c, r)->Fill(1);
          break;
        default:
          break;  // missing
      }
    }
  const bool filtered = seed % 2 == 1;
  const auto pick = [](int32_t c, int32_t r) { return (c + 2 * r) % 3 != 0; };
  CTilePacker<TTiles> packer(mode);
  ASSERT_TRUE(packer.Pack(snapshot, NRECT(0, 0, snapshot.Width(), snapshot.Height()),
                          filtered ? TCellFilter(pick) : TCellFilter()));
  TTiles now;
  now.Resize(snapshot.Width(), snapshot.Height());
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const auto* was = snapshot.GetTile(c, r);
      switch (rng() % 5) {
        case 0:  // as it was
          if (was) now.GetOrCreateTile(c, r)->CopyFrom(*was);
          break;
        case 1:
          ChangeOneByte(now, was, c, r, rng);
          break;
        case 2:  // the other one-value fill
          now.GetOrCreateTile(c, r)->Fill(0);
          break;
        case 3:  // the snapshot's one value
          now.GetOrCreateTile(c, r)->Fill(1);
          break;
        default:  // dropped, or missing in both
          break;
      }
    }
  std::vector<char> differs(kCols * kRows, 0);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      if (filtered && !pick(c, r)) continue;
      const auto *a = snapshot.GetTile(c, r), *b = now.GetTile(c, r);
      differs[r * kCols + c] =
          !a != !b || (a && std::memcmp(a->Bits(), b->Bits(), size_t(a->Stride()) * a->Height()));
    }
  std::vector<NRECT> expected;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols;) {
      if (!differs[r * kCols + c]) {
        ++c;
        continue;
      }
      const int first = c;
      while (c < kCols && differs[r * kCols + c]) ++c;
      expected.emplace_back(first * kSide, r * kSide, (c - first) * kSide, kSide);
    }
  TTiles plain, told;
  plain.Resize(now.Width(), now.Height());
  told.Resize(now.Width(), now.Height());
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c)
      if (const auto* t = now.GetTile(c, r)) {
        plain.GetOrCreateTile(c, r)->CopyFrom(*t);
        told.GetOrCreateTile(c, r)->CopyFrom(*t);
      }
  ASSERT_TRUE(packer.Unpack(plain));
  std::vector<NRECT> cells;
  ASSERT_TRUE(packer.Unpack(told, cells));
  EXPECT_TRUE(SameTileBytes(plain, told)) << "mode " << mode << " seed " << seed;
  EXPECT_EQ(cells, expected) << "mode " << mode << " seed " << seed;
}

TEST(CTilePacker, UnpackingTellsTheCellsWhosePixelsItChanged) {
  for (int mode : {kPackStored, kPackLz4, kPackSnappy})
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      CheckChangedCells<CImageTile32>(mode, seed);
      CheckChangedCells<CImageTile8>(mode, seed + 100);
      CheckChangedCells<CImageTile1>(mode, seed + 200);
    }
}

// How many records of the stream carry the code.
template <class TPacker>
int CountRecords(const TPacker& packer, uint32_t code) {
  const uint8_t* data = packer.GetData();
  int64_t at = 4;
  int found = 0;
  for (uint32_t k = 0, count = LoadLE32(data); k < count; ++k) {
    const uint32_t got = LoadLE32(data + at + 8);
    at += 12;
    found += got == code;
    if (got == TPacker::kCodeUniform) at += 4;
    if (got == TPacker::kCodeStored || got == TPacker::kCodeLz4 || got == TPacker::kCodeSnappy)
      at += 4 + ((int64_t(LoadLE32(data + at)) + 3) & ~int64_t(3));
  }
  return found;
}

// A snapshot packed against a base (a redo against its undo) keeps the
// cells whose tile bytes the base holds as references, and unpacked with
// that base writes what a full snapshot writes and tells the same changed
// cells: cells of every kind, made, dropped, edited by a byte or left as
// they were; a base of the whole rect and one that kept only some cells;
// the same bytes on one thread and on three, and packed again into its own
// stream. Without its base it is refused.
template <class TTiles>
void CheckPackedAgainstABase(int mode, uint32_t seed) {
  std::mt19937 rng(seed);
  constexpr int kCols = 5, kRows = 3, kSide = TTiles::kTileSide;
  TTiles before, after;
  before.Resize(kCols * kSide - 17, kRows * kSide - 5);
  after.Resize(before.Width(), before.Height());
  int kept = 0;  // cells whose bytes the base holds as they are after
  const bool filtered = seed % 2 == 1;
  const auto pick = [](int32_t c, int32_t r) { return (c + 2 * r) % 3 != 0; };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kCols; ++c) {
      const int was = int(rng() % 3);  // dense, one value, missing
      if (was == 0) FillDense(before, c, r, rng);
      if (was == 1) before.GetOrCreateTile(c, r)->Fill(1);
      const auto* from = before.GetTile(c, r);
      switch (rng() % 4) {
        case 0:  // as it was
          if (from) after.GetOrCreateTile(c, r)->CopyFrom(*from);
          kept += was == 0 && (!filtered || pick(c, r));
          break;
        case 1:
          ChangeOneByte(after, from, c, r, rng);
          break;
        case 2:
          FillDense(after, c, r, rng);
          break;
        default:  // dropped
          break;
      }
    }
  const NRECT all(0, 0, before.Width(), before.Height());
  const auto where = testing::Message() << "mode " << mode << " seed " << seed;
  CTilePacker<TTiles> base(mode), full(mode);
  ASSERT_TRUE(base.Pack(before, all, filtered ? TCellFilter(pick) : TCellFilter()));
  ASSERT_TRUE(full.Pack(after, all));
  std::vector<std::vector<uint8_t>> streams;
  for (const int threads : {1, 3}) {
    SetThreadCap(threads);
    CTilePacker<TTiles> delta(mode);
    ASSERT_TRUE(delta.PackAgainst(after, all, base));
    EXPECT_EQ(CountRecords(delta, CTilePacker<TTiles>::kCodeSame), kept) << where;
    streams.emplace_back(delta.GetData(), delta.GetData() + delta.GetLength());
    ASSERT_TRUE(delta.PackAgainst(after, all, base));  // into its own stream
    streams.emplace_back(delta.GetData(), delta.GetData() + delta.GetLength());
    if (threads > 1) continue;
    EXPECT_LE(delta.GetLength(), full.GetLength()) << where;
    const auto copyOfBefore = [&before](TTiles& into) {
      into.Resize(before.Width(), before.Height());
      for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
          if (const auto* t = before.GetTile(c, r)) into.GetOrCreateTile(c, r)->CopyFrom(*t);
    };
    TTiles fromDelta, fromFull, alone;
    copyOfBefore(fromDelta);
    copyOfBefore(fromFull);
    copyOfBefore(alone);
    std::vector<NRECT> deltaCells, fullCells, aloneCells;
    ASSERT_TRUE(delta.Unpack(fromDelta, deltaCells, &base)) << where;
    ASSERT_TRUE(full.Unpack(fromFull, fullCells));
    EXPECT_TRUE(SameTileBytes(fromDelta, after)) << where;
    EXPECT_EQ(deltaCells, fullCells) << where;
    if (kept > 0) {
      EXPECT_FALSE(delta.Unpack(alone, aloneCells, nullptr)) << where;
    }
  }
  SetThreadCap(0);
  for (const auto& stream : streams) EXPECT_EQ(stream, streams[0]) << where;
}

TEST(CTilePacker, ASnapshotPackedAgainstABaseKeepsOnlyWhatDiffersFromIt) {
  for (int mode : {kPackStored, kPackLz4, kPackSnappy})
    for (uint32_t seed = 1; seed <= 6; ++seed) {
      CheckPackedAgainstABase<CImageTile32>(mode, seed);
      CheckPackedAgainstABase<CImageTile8>(mode, seed + 100);
      CheckPackedAgainstABase<CImageTile1>(mode, seed + 200);
    }
}

}  // namespace
}  // namespace gesk

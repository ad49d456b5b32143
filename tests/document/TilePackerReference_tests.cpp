// The packer against the plain reading of the stream in
// TilePackerReference.h: the same bytes, the same charge and the same tiles
// after unpacking, over random images and rectangles of every depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "base/Parallel.h"
#include "document/TilePacker.h"
#include "tests/document/TilePackerReference.h"

namespace gesk {
namespace {

// Random tile cells: missing, present and zero, one value, one value but
// one pixel, sparse noise or dense noise.
template <class TTiles>
void Scatter(TTiles& image, std::mt19937& rng) {
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c) {
      const int kind = int(rng() % 6);
      if (kind == 0) continue;
      auto* tile = image.GetOrCreateTile(c, r);
      uint8_t* bits = tile->Bits();
      const size_t n = size_t(tile->Stride()) * tile->Height();
      const uint8_t v = (rng() % 3 == 0) ? 0xFF : uint8_t(rng());
      switch (kind) {
        case 1:
          std::fill(bits, bits + n, 0);
          break;
        case 2:
          std::fill(bits, bits + n, v);
          break;
        case 3:
          std::fill(bits, bits + n, v);
          bits[rng() % n] ^= 0x10;
          break;
        case 4:
          std::fill(bits, bits + n, 0);
          for (int k = 0; k < 50; ++k) bits[rng() % n] = uint8_t(rng());
          break;
        default:
          for (size_t i = 0; i < n; i += 4) {
            const uint32_t word = rng();
            std::memcpy(bits + i, &word, std::min<size_t>(4, n - i));
          }
      }
    }
}

// The packer's stream against the expected one, read where it lies: the
// first byte that differs, or a length that does.
template <class TPacker>
testing::AssertionResult SameStream(const TPacker& packer, const std::vector<uint8_t>& want) {
  const size_t length = size_t(packer.GetLength());
  if (length != want.size())
    return testing::AssertionFailure() << "length " << length << ", expected " << want.size();
  // One block compare for the whole stream; the byte by byte search only
  // to name the first difference.
  if (length == 0 || std::memcmp(want.data(), packer.GetData(), length) == 0)
    return testing::AssertionSuccess();
  const auto [at, _] = std::mismatch(want.begin(), want.end(), packer.GetData());
  return testing::AssertionFailure() << "byte " << (at - want.begin()) << " differs";
}

NRECT RandomRect(std::mt19937& rng, int w, int h) {
  if (rng() % 10 == 0) return NRECT();
  const int x = int(rng() % (w + 200)) - 100;
  const int y = int(rng() % (h + 200)) - 100;
  const int rectW = int(rng() % (w + 1));
  const int rectH = int(rng() % (h + 1));
  return NRECT(x, y, rectW, rectH);
}

template <class TTiles>
void CompareDepth(uint32_t seed, int cases) {
  std::mt19937 rng(seed);
  for (int i = 0; i < cases; ++i) {
    const int w = 1 + int(rng() % 400), h = 1 + int(rng() % 300);
    TTiles image;
    ASSERT_TRUE(image.Resize(w, h));
    Scatter(image, rng);
    const NRECT rect = RandomRect(rng, w, h);
    const int mode = (rng() % 4 == 0) ? kPackStored : (rng() % 3 == 0) ? kPackLz4 : kPackSnappy;

    CTilePacker<TTiles> packer(mode);
    ASSERT_TRUE(packer.Pack(image, rect));
    const std::vector<uint8_t> expected = packref::Pack(image, rect, mode);
    const std::vector<uint8_t> got(packer.GetData(), packer.GetData() + packer.GetLength());
    ASSERT_EQ(got, expected) << "case " << i << " rect " << rect.x << "," << rect.y << ","
                             << rect.width << "," << rect.height << " mode " << mode;
    ASSERT_EQ(packer.GetSize(), packref::Charged(expected.size())) << "case " << i;

    // Unpacked into another random image of the same size, or of a smaller
    // one (the records past its grid are dropped).
    const int tw = (rng() % 3 == 0) ? 1 + int(rng() % w) : w;
    const int th = (rng() % 3 == 0) ? 1 + int(rng() % h) : h;
    TTiles target, reference;
    ASSERT_TRUE(target.Resize(tw, th));
    Scatter(target, rng);
    reference.Resize(tw, th);
    reference.Assign(target);
    packer.Unpack(target);
    packref::Unpack(expected, reference);
    ASSERT_TRUE(packref::SameTiles(target, reference)) << "case " << i;
  }
}

TEST(TilePackerReference, StreamChargeAndUnpackAgreeWithThePlainReading) {
  CompareDepth<CImageTile32>(141, 60);
  CompareDepth<CImageTile8>(142, 200);
  CompareDepth<CImageTile1>(143, 600);
}

// The packer's stream, charge and unpacked tiles against the plain reading,
// in every mode and on each of the thread counts.
template <class TTiles>
void ComparePackOnThreads(const TTiles& image, const NRECT& rect,
                          std::initializer_list<int> threadCounts) {
  for (const int mode : {kPackStored, kPackLz4, kPackSnappy}) {
    const std::vector<uint8_t> expected = packref::Pack(image, rect, mode);
    for (const int threads : threadCounts) {
      SetThreadCap(threads);
      CTilePacker<TTiles> packer(mode);
      const bool packed = packer.Pack(image, rect);
      SetThreadCap(0);
      ASSERT_TRUE(packed);
      ASSERT_TRUE(SameStream(packer, expected)) << "mode " << mode << " threads " << threads;
      ASSERT_EQ(packer.GetSize(), packref::Charged(expected.size()));
      TTiles back, reference;
      back.Resize(image.Width(), image.Height());
      reference.Resize(image.Width(), image.Height());
      packer.Unpack(back);
      packref::Unpack(expected, reference);
      ASSERT_TRUE(packref::SameTiles(back, reference));
    }
  }
}

// Tall rectangles (more tile rows than the packer has bands, and a few
// rows fewer) packed on one thread, three and all: the plain stream and
// its charge every time, in every mode.
template <class TTiles>
void CompareThreads(uint32_t seed, int w, int tileRows) {
  std::mt19937 rng(seed);
  TTiles image;
  ASSERT_TRUE(image.Resize(w, tileRows * 128 - int(rng() % 100)));
  Scatter(image, rng);
  for (const NRECT rect : {NRECT(0, 0, image.Width(), image.Height()),
                           NRECT(-130, 200, image.Width(), image.Height() - 900),
                           NRECT(5, 0, 1, image.Height() + 300)}) {
    SCOPED_TRACE(testing::Message() << "rows " << tileRows << " rect y " << rect.y);
    ComparePackOnThreads(image, rect, {1, 3, 0});
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(TilePackerReference, EveryThreadCountWritesThePlainStream) {
  CompareThreads<CImageTile1>(151, 300, 530);
  CompareThreads<CImageTile1>(152, 128, 255);
  CompareThreads<CImageTile8>(153, 200, 260);
  CompareThreads<CImageTile32>(154, 129, 40);
}

// Every height from one tile row to 300, packed whole on every thread count
// from 1 to 8, and with a random filter: the bands the rows are split into
// never show in the stream.
TEST(TilePackerReference, EveryHeightAndThreadCountWritesTheSameStream) {
  std::mt19937 rng(171);
  CImageTile1 image;
  ASSERT_TRUE(image.Resize(128, 300 * 128));
  Scatter(image, rng);
  for (int rows = 1; rows <= 300; ++rows) {
    const NRECT rect(0, 0, image.Width(), rows * 128 - int(rng() % 128));
    std::vector<uint8_t> keep(static_cast<size_t>(rows), 0);
    for (auto& k : keep) k = rng() % 3 != 0;
    const TCellFilter only = [&](int32_t, int32_t r) { return bool(keep[size_t(r)]); };
    const int mode = rows % 2 ? kPackLz4 : kPackStored;
    const std::vector<uint8_t> whole = packref::Pack(image, rect, mode);
    std::vector<uint8_t> filtered;
    for (int threads = 1; threads <= 8; ++threads) {
      SCOPED_TRACE(testing::Message() << "rows " << rows << " threads " << threads);
      SetThreadCap(threads);
      // The filtered pack on one thread and on a count that moves with the
      // height, so that every count meets many heights.
      const bool filter = threads == 1 || threads == 1 + rows % 8;
      CTilePacker<CImageTile1> a(mode), b(mode);
      const bool packed = a.Pack(image, rect) && (!filter || b.Pack(image, rect, only));
      SetThreadCap(0);
      ASSERT_TRUE(packed);
      ASSERT_TRUE(SameStream(a, whole));
      if (!filter) continue;
      if (threads == 1) filtered.assign(b.GetData(), b.GetData() + b.GetLength());
      ASSERT_TRUE(SameStream(b, filtered));
    }
  }
}

// A rectangle whose worst case passes 1 GiB in every mode (130 x 130 cells
// of 32-bit tiles) is packed through the growing band buffers rather than
// one block: the same plain stream, on one thread and all.
TEST(TilePackerReference, AVeryLargeRectangleWritesThePlainStream) {
  CImageTile32 image;
  ASSERT_TRUE(image.Resize(128 * 120, 128 * 120));
  std::mt19937 rng(161);
  for (const auto& [c, r] : {std::pair{0, 0}, std::pair{7, 60}, std::pair{119, 119}}) {
    uint8_t* bits = image.GetOrCreateTile(c, r)->Bits();
    for (size_t i = 0; i < 65536; ++i) bits[i] = uint8_t(rng());
  }
  image.GetOrCreateTile(50, 3)->Fill(0xFF102030u);
  ComparePackOnThreads(image, NRECT(-128 * 5, -128 * 5, 128 * 130, 128 * 130), {1, 0});
}

TEST(TilePackerReference, ChargeAtTheKibSteps) {
  // Missing cells cost 12 bytes: 85 of them and the count make 1024 bytes,
  // which is charged 2048; 84 make 1012, charged 1024.
  CImageTile8 image;
  ASSERT_TRUE(image.Resize(128 * 85, 1));
  for (int cells : {84, 85}) {
    CTilePacker8 packer;
    ASSERT_TRUE(packer.Pack(image, NRECT(0, 0, 128 * cells, 1)));
    EXPECT_EQ(packer.GetLength(), 4 + 12 * cells);
    EXPECT_EQ(packer.GetSize(), packref::Charged(size_t(packer.GetLength())));
    EXPECT_EQ(packer.GetSize(), cells == 85 ? 2048 : 1024);
  }
}

}  // namespace
}  // namespace gesk

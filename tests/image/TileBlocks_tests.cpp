// The tile block slabs: zeroed blocks after reuse, slabs given back, blocks
// made and freed from several threads, and the sanitizer still seeing
// overflows.

#include "image/TileBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "image/ImageTile.h"
#include "image/TileDepth.h"
#include "support/ReferenceRandom.h"

#if KV_TILE_BLOCKS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace gesk {
namespace {

bool AllBytes(const void* p, size_t n, uint8_t v) {
  const auto* b = static_cast<const uint8_t*>(p);
  return std::all_of(b, b + n, [v](uint8_t x) { return x == v; });
}

// The slabs mapped once the empty slab a size keeps for reuse is there: a
// block of the size made and freed leaves it, whether or not a test run
// before in the same process did. Blocks of the size then take that slab
// before any new one.
int64_t SlabsWithTheKeptOneOf(size_t bytes) {
  FreeTileBlock(AllocateTileBlock(bytes, false), bytes);
  return TileBlockStats().slabs;
}

TEST(TileBlocks, SizesOutsideTheSlabsAreRefused) {
  for (size_t bytes : {size_t{0}, size_t{1024}, size_t{3000}, size_t{65535}, size_t{512} << 10})
    EXPECT_EQ(AllocateTileBlock(bytes, true), nullptr) << bytes;
  for (size_t bytes : {size_t{2048}, size_t{16384}, size_t{65536}, size_t{256} << 10})
    EXPECT_TRUE(IsTileBlockSize(bytes)) << bytes;
}

// Blocks dirtied, freed (so whole slabs empty, one kept and reused) and asked
// for again zeroed must read as zeros; the slabs go back once all is freed.
TEST(TileBlocks, ReusedBlocksComeBackZeroedAndEmptySlabsAreReleased) {
  for (size_t bytes : {size_t{2048}, size_t{16384}, size_t{65536}}) {
    SCOPED_TRACE(bytes);
    const int64_t slabsBefore = SlabsWithTheKeptOneOf(bytes);
    const int count = static_cast<int>((size_t{6} << 20) / bytes);  // three slabs' worth
    std::vector<void*> blocks;
    for (int round = 0; round < 3; ++round) {
      for (int i = 0; i < count; ++i) {
        void* b = AllocateTileBlock(bytes, true);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(AllBytes(b, bytes, 0)) << "round " << round << " block " << i;
        std::memset(b, 0xA5, bytes);
        blocks.push_back(b);
      }
      EXPECT_GE(TileBlockStats().slabs, slabsBefore + 2);  // the kept slab and two more
      // Free every other block first, then the rest, so partly used slabs are reused too.
      for (size_t i = 0; i < blocks.size(); i += 2) FreeTileBlock(blocks[i], bytes);
      for (int i = 0; i < count / 2; ++i) {
        void* b = AllocateTileBlock(bytes, true);
        ASSERT_TRUE(AllBytes(b, bytes, 0));
        FreeTileBlock(b, bytes);
      }
      for (size_t i = 1; i < blocks.size(); i += 2) FreeTileBlock(blocks[i], bytes);
      blocks.clear();
      // At most one empty slab per size stays mapped: the kept one, counted
      // in slabsBefore.
      EXPECT_LE(TileBlockStats().slabs, slabsBefore);
    }
  }
}

// Every depth's tiles: a new tile is zero after a dirty tile of its size was freed.
TEST(TileBlocks, NewTilesAreZeroAfterDirtyTilesWereFreed) {
  auto check = [](auto depthTag, uint8_t dirty) {
    using Image = typename decltype(depthTag)::type;
    using Depth = TileDepth<Image>;
    std::vector<std::unique_ptr<Image>> tiles;
    for (int i = 0; i < 80; ++i) {
      tiles.push_back(Depth::NewTileUnset(128));
      std::memset(tiles.back()->Bits(), dirty, static_cast<size_t>(tiles.back()->Stride()) * 128);
    }
    tiles.clear();
    for (int i = 0; i < 80; ++i) {
      auto tile = Depth::NewTile(128);
      ASSERT_EQ(tile->Width(), 128);
      ASSERT_TRUE(AllBytes(tile->Bits(), static_cast<size_t>(tile->Stride()) * 128, 0)) << i;
    }
  };
  check(std::type_identity<CImage32>{}, 0xFF);
  check(std::type_identity<CImage8>{}, 0x7F);
  check(std::type_identity<CImage1>{}, 0xFF);

  CImage32 image(128, 128);
  image.Fill(0x12345678u);
  ASSERT_TRUE(image.ResizeZeroed(128, 128));
  EXPECT_TRUE(AllBytes(image.Bits(), 128 * 128 * 4, 0));
}

// Tiles made and freed from several threads: no block is handed out twice,
// blocks freed by another thread than made them, and everything given back.
TEST(TileBlocks, ThreadsMakeAndFreeBlocksOfEachOther) {
  constexpr int kThreads = 6, kPerThread = 300;
  const size_t sizes[] = {2048, 16384, 65536};
  const int64_t inUseBefore = TileBlockStats().blocksInUse;
  std::vector<std::vector<uint8_t*>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &made, &sizes] {
      for (int i = 0; i < kPerThread; ++i) {
        const size_t bytes = sizes[i % 3];
        auto* b = static_cast<uint8_t*>(AllocateTileBlock(bytes, (i & 4) != 0));
        std::memset(b, t + 1, bytes);
        made[t].push_back(b);
        // Churn: a short-lived block in between.
        void* tmp = AllocateTileBlock(bytes, true);
        if (!AllBytes(tmp, bytes, 0)) made[t].push_back(nullptr);  // flagged below
        FreeTileBlock(tmp, bytes);
      }
    });
  }
  for (auto& th : threads) th.join();
  threads.clear();
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(made[t].size(), size_t{kPerThread}) << "a zeroed block was not zero";
    for (int i = 0; i < kPerThread; ++i)
      ASSERT_TRUE(AllBytes(made[t][i], sizes[i % 3], static_cast<uint8_t>(t + 1)))
          << "block shared between threads, thread " << t << " block " << i;
  }
  EXPECT_EQ(TileBlockStats().blocksInUse, inUseBefore + kThreads * kPerThread);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &made, &sizes] {
      const auto& theirs = made[(t + 1) % kThreads];
      for (int i = 0; i < kPerThread; ++i) FreeTileBlock(theirs[i], sizes[i % 3]);
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(TileBlockStats().blocksInUse, inUseBefore);
}

// A tiled image gives its slabs back when it is freed.
// The VmFlags of the mapping holding p in /proc/self/smaps ("" if none).
std::string MappingFlags(const void* p) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(p);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    unsigned long start = 0, end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 &&
        line.find(':') > line.find(' ')) {
      inside = at >= start && at < end;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line + " ";
    }
  }
  return "";
}

// A huge page is taken whole at its first touch, so a page holding a few
// tiles of a size would pay 2 MB for them: a size's first two slabs refuse
// huge pages, the next ones ask for them. Run in a process of its own, where
// no slab was made before.
TEST(TileBlocksDeathTest, FirstSlabsOfASizeStayOnSmallPages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        constexpr size_t kBytes = 65536;
        constexpr uintptr_t kSlab = uintptr_t{2} << 20;
        std::vector<uintptr_t> slabs;
        while (slabs.size() < 4) {
          void* b = AllocateTileBlock(kBytes, true);
          if (b == nullptr) std::exit(2);
          const uintptr_t slab = reinterpret_cast<uintptr_t>(b) & ~(kSlab - 1);
          if (std::find(slabs.begin(), slabs.end(), slab) == slabs.end()) slabs.push_back(slab);
        }
        bool ok = true;
        for (size_t i = 0; i < slabs.size(); ++i) {
          const std::string flags = MappingFlags(reinterpret_cast<void*>(slabs[i]));
          const bool want = i >= 2;
          if ((flags.find(" hg ") != std::string::npos) != want ||
              (flags.find(" nh ") != std::string::npos) == want) {
            std::fprintf(stderr, "slab %zu: %s\n", i, flags.c_str());
            ok = false;
          }
        }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(TileBlocks, FreedTiledImageGivesItsSlabsBack) {
  const int64_t slabsBefore = SlabsWithTheKeptOneOf(65536);
  {
    CImageTile32 image;
    ASSERT_TRUE(image.Resize(2048, 2048));
    for (int r = 0; r < image.TileRows(); ++r)
      for (int c = 0; c < image.TileCols(); ++c) ASSERT_NE(image.GetOrCreateTile(c, r), nullptr);
    // 256 tiles of 64 KB: eight slabs, the kept one and seven more.
    EXPECT_GE(TileBlockStats().slabs, slabsBefore + 7);
  }
  EXPECT_LE(TileBlockStats().slabs, slabsBefore);  // only the kept slab stays
}

// Strokes made, undone and redone at random: tiles of every depth and of the
// mip sizes come and go in bursts. The slabs mapped never exceed the blocks
// alive plus one spare per size, every new tile is zero, and once all is
// freed only the spares are left.
TEST(TileBlocks, RandomMakeAndFreeKeepsSlabsBoundedByLiveBlocks) {
  struct TLive {
    std::unique_ptr<CImage32> c32;
    std::unique_ptr<CImage8> c8;
    std::unique_ptr<CImage1> c1;
    size_t bytes = 0;
  };
  constexpr int kSizes = 8;  // 2 KB .. 256 KB
  const int64_t inUseBefore = TileBlockStats().blocksInUse;
  refrandom::Rng rng(65);
  std::vector<std::vector<TLive>> strokes;  // each stroke's tiles, undone from the back
  int64_t live = 0;
  size_t liveBytes = 0;
  double worstRatio = 0;
  for (int step = 0; step < 3000; ++step) {
    if (strokes.empty() || rng.Chance(0.55)) {
      std::vector<TLive> stroke(rng.Int(1, 24));
      for (TLive& t : stroke) {
        const int side = 1 << rng.Int(5, 8);  // 32 .. 256
        uint8_t* bits = nullptr;
        switch (rng.Int(0, 2)) {
          case 0:
            t.c32 = rng.Chance(0.5) ? TileDepth<CImage32>::NewTile(side)
                                    : TileDepth<CImage32>::NewTileUnset(side);
            bits = t.c32->Bits();
            t.bytes = static_cast<size_t>(t.c32->Stride()) * side;
            if (!AllBytes(bits, t.bytes, 0)) t.c32->Fill(0);  // unset tiles may hold anything
            break;
          case 1:
            t.c8 = TileDepth<CImage8>::NewTile(side);
            bits = t.c8->Bits();
            t.bytes = static_cast<size_t>(t.c8->Stride()) * side;
            break;
          default:
            t.c1 = TileDepth<CImage1>::NewTile(side);
            bits = t.c1->Bits();
            t.bytes = static_cast<size_t>(t.c1->Stride()) * side;
            break;
        }
        ASSERT_TRUE(AllBytes(bits, t.bytes, 0)) << "step " << step;
        std::memset(bits, 0xC3, t.bytes);  // painted
        if (IsTileBlockSize(t.bytes)) ++live, liveBytes += t.bytes;
      }
      strokes.push_back(std::move(stroke));
    } else {
      // Undo a stroke, from the newest or (the history trimmed) the oldest.
      auto it = rng.Chance(0.8) ? strokes.end() - 1 : strokes.begin();
      for (const TLive& t : *it)
        if (IsTileBlockSize(t.bytes)) --live, liveBytes -= t.bytes;
      strokes.erase(it);
    }
    const TTileBlockStats stats = TileBlockStats();
    ASSERT_EQ(stats.blocksInUse - inUseBefore, live) << "step " << step;
    ASSERT_LE(stats.slabs, stats.blocksInUse + kSizes) << "step " << step;
    if (liveBytes >= (size_t{16} << 20))
      worstRatio = std::max(worstRatio, static_cast<double>(stats.mappedBytes) / liveBytes);
  }
  strokes.clear();
  EXPECT_EQ(TileBlockStats().blocksInUse, inUseBefore);
  if (inUseBefore == 0) {
    EXPECT_LE(TileBlockStats().slabs, kSizes);
  }
  RecordProperty("worstMappedOverLivePercent", static_cast<int>(worstRatio * 100));
}

// A lazy block takes memory only for the pages written, reads as zeros, and
// gives its pages back when freed.
TEST(TileBlocks, LazyBlocksHoldOnlyTheirWrittenPagesAndComeBackEmpty) {
  constexpr size_t kBytes = 65536;
  if (!IsLazyTileBlockSize(kBytes)) GTEST_SKIP() << "pages are not 4 KB here";
  auto* b = static_cast<uint8_t*>(AllocateLazyTileBlock(kBytes));
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(IsLazyTileBlock(b, kBytes));
  if (HeldTilePages(b, kBytes) == ~uint64_t{0}) {
    FreeLazyTileBlock(b, kBytes);
    GTEST_SKIP() << "the system does not tell which pages are held";
  }
  EXPECT_EQ(HeldTilePages(b, kBytes), 0u);
  b[5 * 4096 + 17] = 1;
  b[12 * 4096] = 2;
  EXPECT_EQ(HeldTilePages(b, kBytes), (1u << 5) | (1u << 12));
  EXPECT_EQ(HeldTileBytes(b, kBytes), 2 * 4096);
  std::memset(b, 0xA5, kBytes);
  EXPECT_EQ(HeldTilePages(b, kBytes), ~uint64_t{0});
  void* keep = AllocateLazyTileBlock(kBytes);  // the slab stays in use
  FreeLazyTileBlock(b, kBytes);
  // The same block comes back (once the slab's unused ones are taken) empty
  // and zero.
  std::vector<void*> taken;
  uint8_t* again = nullptr;
  while (taken.size() < 64 && again != b) {
    again = static_cast<uint8_t*>(AllocateLazyTileBlock(kBytes));
    taken.push_back(again);
  }
  ASSERT_EQ(again, b);
  EXPECT_EQ(HeldTilePages(again, kBytes), 0u);
  EXPECT_EQ(again[5 * 4096 + 17], 0);
  for (void* t : taken) FreeLazyTileBlock(t, kBytes);
  FreeLazyTileBlock(keep, kBytes);
  // Ordinary buffers count whole.
  std::vector<uint8_t> plain(kBytes);
  EXPECT_FALSE(IsLazyTileBlock(plain.data(), kBytes));
  EXPECT_EQ(HeldTileBytes(plain.data(), kBytes), static_cast<int64_t>(kBytes));
}

// The pages rows lie on, for the row pitches of the tiles and level squares
// (16, 128, 512 and 1024 bytes) and a pitch whose rows cross page edges.
TEST(TileBlocks, RowPagesAtPageEdgesForEveryPitch) {
  struct TCase {
    size_t rowBytes;
    int y0, y1;
    uint64_t pages;
  };
  const TCase cases[] = {
      {512, 0, 0, 0x1},
      {512, 7, 7, 0x1},
      {512, 8, 8, 0x2},
      {512, 7, 8, 0x3},
      {512, 127, 127, 1u << 15},
      {512, 0, 127, 0xFFFF},
      {512, 9, 8, 0},
      {128, 31, 31, 0x1},
      {128, 32, 32, 0x2},
      {128, 31, 32, 0x3},
      {128, 127, 127, 0x8},
      {128, 0, 127, 0xF},
      {16, 0, 0, 0x1},
      {16, 127, 127, 0x1},
      {16, 255, 256, 0x3},
      {1024, 255, 255, 1ull << 63},
      {1024, 0, 255, ~uint64_t{0}},
      {1024, 16, 259, ~0xFull},
      {1024, 256, 300, 0},
      {3000, 0, 0, 0x1},
      {3000, 1, 1, 0x3},
      {3000, 2, 2, 0x6},
      {3000, 4, 5, 0x1C},
      {4096, 3, 3, 0x8},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(TileRowPages(c.rowBytes, c.y0, c.y1), c.pages)
        << c.rowBytes << " bytes a row, rows " << c.y0 << " to " << c.y1;
}

// The same against the pages each byte of the rows falls on, for every run
// of rows: near the start of the block and around its 64th page.
TEST(TileBlocks, RowPagesAreThePagesOfEveryByteOfTheRows) {
  for (size_t pitch : {size_t{16}, size_t{64}, size_t{128}, size_t{256}, size_t{512},
                       size_t{1024}, size_t{4096}, size_t{3000}, size_t{100}, size_t{5000}}) {
    const int lastRow = int(64 * kLazyPageBytes / pitch) + 2;
    for (int start : {0, std::max(0, lastRow - 150)})
      for (int y0 = start; y0 < start + 150 && y0 <= lastRow; ++y0) {
        uint64_t pages = 0;
        for (int y1 = y0; y1 < start + 150 && y1 <= lastRow; ++y1) {
          for (size_t b = size_t(y1) * pitch; b < size_t(y1 + 1) * pitch; ++b)
            if (b / kLazyPageBytes < 64) pages |= uint64_t{1} << (b / kLazyPageBytes);
          ASSERT_EQ(TileRowPages(pitch, y0, y1), pages)
              << pitch << " bytes a row, rows " << y0 << " to " << y1;
        }
        ASSERT_EQ(TileRowPages(pitch, y0, y0 - 1), 0u) << pitch << " bytes a row, row " << y0;
      }
  }
}

// Pages taken ahead of a writer are held, read as zeros and are exactly the
// ones asked for (runs, single pages, the last page, bits past the block);
// a block of 64 pages takes them all in one run.
TEST(TileBlocks, TakenPagesOfLazyBlocksAreHeldAndReadZeros) {
  if (!IsLazyTileBlockSize(65536)) GTEST_SKIP() << "pages are not 4 KB here";
  auto* b = static_cast<uint8_t*>(AllocateLazyTileBlock(65536));
  auto* big = static_cast<uint8_t*>(AllocateLazyTileBlock(262144));
  ASSERT_NE(b, nullptr);
  ASSERT_NE(big, nullptr);
  if (HeldTilePages(b, 65536) != 0) {
    FreeLazyTileBlock(b, 65536);
    FreeLazyTileBlock(big, 262144);
    GTEST_SKIP() << "the system does not tell which pages are held";
  }
  const uint64_t want = 1u | (7u << 3) | (1u << 15);
  TakeTilePages(b, 65536, want | (uint64_t{1} << 40));
  const uint64_t held = HeldTilePages(b, 65536);
  if (held == 0) {
    FreeLazyTileBlock(b, 65536);
    FreeLazyTileBlock(big, 262144);
    GTEST_SKIP() << "the system does not take pages ahead";
  }
  EXPECT_EQ(held, want);
  for (int page : {0, 3, 4, 5, 15})
    for (size_t i = 0; i < 4096; i += 97) ASSERT_EQ(b[page * 4096 + i], 0) << page;
  b[9 * 4096] = 3;  // written pages still join
  EXPECT_EQ(HeldTilePages(b, 65536), want | (1u << 9));
  TakeTilePages(big, 262144, ~uint64_t{0});
  EXPECT_EQ(HeldTilePages(big, 262144), ~uint64_t{0});
  EXPECT_EQ(big[262143], 0);
  FreeLazyTileBlock(b, 65536);
  FreeLazyTileBlock(big, 262144);
  // Other buffers are left alone.
  std::vector<uint8_t> plain(65536, 7);
  TakeTilePages(plain.data(), plain.size(), ~uint64_t{0});
  EXPECT_EQ(plain[4096], 7);
}

// Lazy blocks made, asked about and freed from many threads at once, across
// slabs that come and go: no block is handed out twice, every block comes
// out reading zeros with none of its pages held, the pages written are the
// ones reported, and the counts return to where they were.
TEST(TileBlocks, LazyBlocksFromManyThreadsStayApartAndComeBackEmpty) {
  if (!IsLazyTileBlockSize(65536)) GTEST_SKIP() << "pages are not 4 KB here";
  constexpr int kThreads = 8, kRounds = 400;
  const size_t sizes[] = {4096, 16384, 65536, 262144};
  const TTileBlockStats before = TileBlockStats();
  // Whether the system tells held pages apart: a fresh block holds none.
  void* probe = AllocateLazyTileBlock(65536);
  const bool tells = HeldTilePages(probe, 65536) == 0;
  FreeLazyTileBlock(probe, 65536);
  std::vector<std::vector<std::pair<uint8_t*, size_t>>> kept(kThreads);
  std::atomic<int> faults{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      refrandom::Rng rng(static_cast<uint32_t>(6510 + t));
      std::vector<std::pair<uint8_t*, size_t>> live;
      for (int i = 0; i < kRounds; ++i) {
        const size_t bytes = sizes[rng.Int(0, 3)];
        const int pages = static_cast<int>(bytes / kLazyPageBytes);
        auto* b = static_cast<uint8_t*>(AllocateLazyTileBlock(bytes));
        if (!b) {
          ++faults;
          continue;
        }
        if (!IsLazyTileBlock(b, bytes) || (tells && HeldTilePages(b, bytes) != 0)) ++faults;
        // Pages written with this thread's mark, the first and the last always.
        uint64_t wrote = 1 | uint64_t{1} << (pages - 1);
        for (int n = rng.Int(0, 3); n > 0; --n) wrote |= uint64_t{1} << rng.Int(0, pages - 1);
        for (int pg = 0; pg < pages; ++pg) {
          uint8_t* at = b + pg * kLazyPageBytes;
          if (!((wrote >> pg) & 1)) continue;
          if (!AllBytes(at, kLazyPageBytes, 0)) ++faults;
          std::memset(at, t + 1, kLazyPageBytes);
        }
        const uint64_t all = pages >= 64 ? ~uint64_t{0} : (uint64_t{1} << pages) - 1;
        const uint64_t held = HeldTilePages(b, bytes);
        if (tells && held != (wrote == all ? ~uint64_t{0} : wrote)) ++faults;
        live.emplace_back(b, bytes);
        // Free a random live block now and then; the rest go to a neighbour.
        if (rng.Chance(0.6)) {
          const int k = rng.Int(0, static_cast<int>(live.size()) - 1);
          auto [p, n] = live[k];
          for (size_t off = 0; off < n; off += kLazyPageBytes)
            if (p[off] != 0 && p[off] != t + 1) ++faults;  // someone else wrote here
          FreeLazyTileBlock(p, n);
          live[k] = live.back();
          live.pop_back();
        }
      }
      kept[t] = std::move(live);
    });
  }
  for (auto& th : threads) th.join();
  threads.clear();
  EXPECT_EQ(faults.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const int owner = (t + 1) % kThreads;
      for (auto [p, n] : kept[owner]) {
        if (p[0] != owner + 1 || p[n - 1] != owner + 1) ++faults;
        FreeLazyTileBlock(p, n);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(faults.load(), 0);
  // The emptied slabs (the one kept per size too) hand out blocks of zeros
  // holding nothing.
  std::vector<uint8_t*> again;
  for (int i = 0; i < 100; ++i) {
    auto* b = static_cast<uint8_t*>(AllocateLazyTileBlock(65536));
    ASSERT_NE(b, nullptr);
    if (tells) {
      EXPECT_EQ(HeldTilePages(b, 65536), 0u) << "block " << i;
    }
    EXPECT_TRUE(AllBytes(b, 65536, 0)) << "block " << i;
    again.push_back(b);
  }
  for (uint8_t* b : again) FreeLazyTileBlock(b, 65536);
  const TTileBlockStats after = TileBlockStats();
  EXPECT_EQ(after.lazyBlocksInUse, before.lazyBlocksInUse);
  // One empty slab per size may stay mapped.
  EXPECT_LE(after.lazySlabs, before.lazySlabs + 4);
}

// Many lazy blocks freed from slabs that stay in use: past what freed blocks
// may keep, their pages go back in bulk. Every block handed out again reads
// as zeros and holds nothing.
TEST(TileBlocks, LazyBlocksFreedInBulkComeBackEmpty) {
  constexpr size_t kBytes = 65536;
  if (!IsLazyTileBlockSize(kBytes)) GTEST_SKIP() << "pages are not 4 KB here";
  constexpr int kBlocks = 600;  // 37.5 MB
  void* probe = AllocateLazyTileBlock(kBytes);
  const bool tells = HeldTilePages(probe, kBytes) == 0;
  FreeLazyTileBlock(probe, kBytes);
  std::vector<uint8_t*> blocks;
  for (int i = 0; i < kBlocks; ++i) {
    auto* b = static_cast<uint8_t*>(AllocateLazyTileBlock(kBytes));
    ASSERT_NE(b, nullptr);
    std::memset(b, 0xA5, kBytes);
    blocks.push_back(b);
  }
  std::vector<uint8_t*> kept;
  for (int i = 0; i < kBlocks; ++i) {
    if (i % 16 == 0) {
      kept.push_back(blocks[i]);  // keeps its slab in use
    } else {
      FreeLazyTileBlock(blocks[i], kBytes);
    }
  }
  std::vector<uint8_t*> again;
  for (int i = 0; i < kBlocks; ++i) {
    auto* b = static_cast<uint8_t*>(AllocateLazyTileBlock(kBytes));
    ASSERT_NE(b, nullptr);
    if (tells) {
      ASSERT_EQ(HeldTilePages(b, kBytes), 0u) << "block " << i;
    }
    ASSERT_TRUE(AllBytes(b, kBytes, 0)) << "block " << i;
    again.push_back(b);
  }
  for (uint8_t* b : again) FreeLazyTileBlock(b, kBytes);
  for (uint8_t* b : kept) FreeLazyTileBlock(b, kBytes);
}

#if KV_TILE_BLOCKS_ASAN
TEST(TileBlocks, SanitizerSeesOverflowsAndFreedBlocks) {
  for (size_t bytes : {size_t{2048}, size_t{65536}}) {
    void* keep = AllocateTileBlock(bytes, false);  // keeps the slab mapped
    auto* b = static_cast<uint8_t*>(AllocateTileBlock(bytes, false));
    EXPECT_FALSE(__asan_address_is_poisoned(b));
    EXPECT_FALSE(__asan_address_is_poisoned(b + bytes - 1));
    EXPECT_TRUE(__asan_address_is_poisoned(b + bytes)) << "no gap after the block";
    FreeTileBlock(b, bytes);
    if ((reinterpret_cast<uintptr_t>(b) >> 21) == (reinterpret_cast<uintptr_t>(keep) >> 21)) {
      EXPECT_TRUE(__asan_address_is_poisoned(b));
    }
    FreeTileBlock(keep, bytes);
  }
  // Lazy blocks are fenced by a page of their own.
  if (IsLazyTileBlockSize(65536)) {
    void* keep = AllocateLazyTileBlock(65536);
    auto* b = static_cast<uint8_t*>(AllocateLazyTileBlock(65536));
    EXPECT_FALSE(__asan_address_is_poisoned(b + 65535));
    EXPECT_TRUE(__asan_address_is_poisoned(b + 65536)) << "no gap after the lazy block";
    FreeLazyTileBlock(b, 65536);
    EXPECT_TRUE(__asan_address_is_poisoned(b));
    FreeLazyTileBlock(keep, 65536);
  }
}
#endif

}  // namespace
}  // namespace gesk

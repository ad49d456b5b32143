// The history's bookkeeping against the plain reading in
// UndoHistoryReference.h: a seeded run of small and large rect steps,
// resolution steps, undos and redos, with the ring, the redo offset, the
// save level, the change counter, the memory charged and the trim to the
// cap compared after every call.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "document/MangaUndo.h"
#include "support/DocumentFixture.h"
#include "tests/document/TilePackerReference.h"
#include "tests/document/UndoHistoryReference.h"

namespace gesk {
namespace {

using testing_doc::Doc;

enum StepKind { kSmall, kLarge, kResolution };

struct Slot {
  StepKind kind = kResolution;
  NRECT rect;
  std::vector<uint8_t> packed;  // the undo's stream of a rect step
};

// Shares of the operations, in percent: small rect steps, steps over the
// whole large layer, resolution steps and undos; the rest are redos.
struct TMix {
  int small, large, resolution, undo;
};

struct TRunResult {
  int trims = 0, maxCount = 0;
};

TRunResult RunHistory(uint32_t seed, int ops, const TMix& mix) {
  TRunResult result;
  Doc d;
  EXPECT_TRUE(d.engine.NewCanvas(1024, 512, kLayer32));
  testing_doc::InsertLayer(d.engine, kLayer32);
  CImageTile32& small = d.engine.GetLayer(0)->GetTile32();
  CImageTile32& large = d.engine.GetLayer(1)->GetTile32();
  std::mt19937 rng(seed);
  // The large layer: every tile noise, about 2 MiB packed.
  for (int r = 0; r < large.TileRows(); ++r)
    for (int c = 0; c < large.TileCols(); ++c) {
      uint8_t* bits = large.GetOrCreateTile(c, r)->Bits();
      for (int i = 0; i < 65536; i += 4) {
        const uint32_t word = rng();
        std::memcpy(bits + i, &word, 4);
      }
    }
  const NRECT whole(0, 0, 1024, 512);
  const std::vector<uint8_t> largeStream = packref::Pack(large, whole, kPackSnappy);
  const int64_t largeSize = packref::Charged(largeStream.size());
  EXPECT_GT(largeSize, 2 << 20);

  // An undo's redo: the rect as it is now, the cells the step left as they
  // were referring to the undo's.
  auto charge = [&](const Slot& s) -> int64_t {
    switch (s.kind) {
      case kSmall:
        return packref::Charged(
            packref::AgainstBase(packref::Pack(small, s.rect, kPackSnappy), s.packed).size());
      case kLarge:
        return packref::Charged(packref::AgainstBase(largeStream, s.packed).size());
      default:
        return 0;
    }
  };

  CMangaUndo undo;
  undoref::History model;
  std::array<Slot, 128> slots{};
  int tag = 0, dpi = 600;
  for (int op = 0; op < ops; ++op) {
    const int pick = int(rng() % 100);
    if (pick < mix.small) {
      const int x = int(rng() % 500), y = int(rng() % 300);
      const int w = 1 + int(rng() % 200);
      const int h = 1 + int(rng() % 200);
      Slot s{kSmall, NRECT(x, y, w, h), {}};
      s.packed = packref::Pack(small, s.rect, kPackSnappy);
      model.Push(tag, packref::Charged(s.packed.size()));
      undo.PushRect32(small, s.rect, 0, std::string("s").append(std::to_string(tag)));
      slots[size_t(undoref::History::Mod(model.position - 1))] = s;
      // The change the step records.
      for (int k = 0; k < 20; ++k) {
        const int pixelX = s.rect.x + int(rng() % uint32_t(s.rect.width));
        const int pixelY = s.rect.y + int(rng() % uint32_t(s.rect.height));
        const unsigned long v = rng() | 1;
        small.SetPixel(pixelX, pixelY, v);
      }
      if (rng() % 4 == 0) small.FreeTile(s.rect.x / 128, s.rect.y / 128);
    } else if (pick < mix.small + mix.large) {
      model.Push(tag, largeSize);
      undo.PushRect32(large, whole, 1, std::string("s").append(std::to_string(tag)));
      slots[size_t(undoref::History::Mod(model.position - 1))] = Slot{kLarge, whole, largeStream};
    } else if (pick < mix.small + mix.large + mix.resolution) {
      model.Push(tag, 0);
      undo.PushResolution(dpi, dpi + 1, std::string("s").append(std::to_string(tag)));
      slots[size_t(undoref::History::Mod(model.position - 1))] = Slot{kResolution, NRECT(), {}};
      d.engine.SetDpi(++dpi);
    } else if (pick < mix.small + mix.large + mix.resolution + mix.undo) {
      const int next = model.PeekUndo();
      model.Undo(next < 0 ? 0 : charge(slots[size_t(next)]));
      undo.UndoRedo(0, d.engine, nullptr);
    } else {
      model.Redo();
      undo.UndoRedo(1, d.engine, nullptr);
    }
    ++tag;
    result.maxCount = std::max(result.maxCount, model.count);

    EXPECT_EQ(undo.GetCount(), model.count) << "op " << op;
    EXPECT_EQ(undo.GetPosition(), model.position) << "op " << op;
    EXPECT_EQ(undo.GetRedoOffset(), model.redoOffset) << "op " << op;
    EXPECT_EQ(undo.GetSaveLevel(), model.saveLevel) << "op " << op;
    EXPECT_EQ(undo.GetChangeCounter(), model.changes) << "op " << op;
    EXPECT_EQ(undo.CanUndo(), model.CanUndo()) << "op " << op;
    EXPECT_EQ(undo.CanRedo(), model.CanRedo()) << "op " << op;
    // (Redo copies that undo kept unpacked are charged as such until packed;
    // left so every other step, the trim packs those it counts.)
    if (op % 2 == 0) {
      undo.PackKeptRedo();
      EXPECT_EQ(undo.GetMemoryUsed(), model.MemoryUsed()) << "op " << op;
    }
    const int u = model.PeekUndo(), r = model.PeekRedo();
    EXPECT_EQ(undo.PeekUndo() != nullptr, u >= 0) << "op " << op;
    EXPECT_EQ(undo.PeekRedo() != nullptr, r >= 0) << "op " << op;
    if (u >= 0) {
      EXPECT_EQ(undo.PeekUndo()->label,
                std::string("s").append(std::to_string(model.tag[size_t(u)])));
    }
    if (r >= 0) {
      EXPECT_EQ(undo.PeekRedo()->label,
                std::string("s").append(std::to_string(model.tag[size_t(r)])));
    }
    if (::testing::Test::HasFailure()) break;
  }
  result.trims = model.trims;
  return result;
}

TEST(MangaUndoReference, TheRingFollowsThePlainReading) {
  const TRunResult run = RunHistory(140, 400, TMix{25, 0, 50, 18});
  EXPECT_EQ(run.maxCount, 128);  // went round the ring
}

TEST(MangaUndoReference, TheTrimToTheCapFollowsThePlainReading) {
  const TRunResult run = RunHistory(141, 48, TMix{5, 80, 0, 12});
  EXPECT_GT(run.trims, 0);
}

}  // namespace
}  // namespace gesk

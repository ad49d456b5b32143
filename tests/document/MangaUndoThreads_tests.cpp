// The history packs its snapshots on the threads it may use. Two documents
// fed the same random strokes (32-, 8- and 1-bit layers and the selection
// mask), undos and redos, one packed on one thread and one on three, must
// stay the same pixels after every move, and their histories the same bytes
// entry for entry, also once the memory cap drops old steps. Each undo and
// redo must give back exactly the document of that point of the history.
// On a tall page, where three and eight threads pack bands of several tile
// rows, the same holds at one, three and eight threads while the redos are
// packed again over and over, and an undo that finds no memory is refused
// with nothing changed.

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <random>
#include <tuple>
#include <vector>

#include "base/Parallel.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "image/AllocationLimit.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

constexpr int kW = 1100, kH = 700;

// Presence and bytes of every tile folded in, so a missing tile and a tile
// of zeros differ.
template <class TTiles>
void Fold(uint64_t& h, const TTiles& tiles) {
  // (Tile bytes come in multiples of 8.)
  const auto mix = [&h](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i += 8) {
      uint64_t w;
      std::memcpy(&w, b + i, 8);
      h = (h ^ w) * 0x100000001B3ull;
      h ^= h >> 29;
    }
  };
  for (int r = 0; r < tiles.TileRows(); ++r)
    for (int c = 0; c < tiles.TileCols(); ++c) {
      const auto* t = tiles.GetTile(c, r);
      const uint64_t present = t ? 1 : 0;
      mix(&present, 8);
      if (t) mix(t->Bits(), size_t(t->Stride()) * size_t(t->Height()));
    }
}

struct TSide {
  Doc d;
  CMangaEngine& e = d.engine;
  CMangaUndo undo;

  explicit TSide(int w = kW, int h = kH) {
    e.NewCanvas(w, h, kLayer32);
    e.GetLayer(0)->GetTile32().FillAll(0xFF204080);
    InsertLayer(e, kLayer8);
    InsertLayer(e, kLayer1);
  }
  uint64_t Pixels() const {
    uint64_t h = 0xCBF29CE484222325ull;
    Fold(h, e.GetLayer(0)->GetTile32());
    Fold(h, e.GetLayer(1)->GetTile8());
    Fold(h, e.GetLayer(2)->GetTile1());
    Fold(h, e.GetSelection(0)->GetMask());
    return h;
  }
};

// The packed bytes of an entry's snapshot, empty without one.
std::vector<uint8_t> Bytes(const TUndoData* entry) {
  if (!entry) return {};
  const auto take = [](const auto& p) {
    std::vector<uint8_t> v(p->GetData(), p->GetData() + p->GetLength());
    v.push_back(uint8_t(p->GetSize() >> 10));
    return v;
  };
  if (entry->packer32) return take(entry->packer32);
  if (entry->packer8) return take(entry->packer8);
  if (entry->packer1) return take(entry->packer1);
  return {};
}

// A stroke of noise (hard for the compressors) or of one value over a
// random rect, which may reach past the layer; recorded before it.
struct TStroke {
  int target;  // 0..2 a layer, 3 the selection mask, 4 a raw copy of layer 0
  NRECT rect;
  bool noise;
  uint32_t seed;
};

template <class TTiles, class TValue>
void Paint(TTiles& tiles, const TStroke& s, TValue value, uint32_t noiseBits) {
  std::mt19937 rng(s.seed);
  for (int y = s.rect.y; y < s.rect.y + s.rect.height; ++y)
    for (int x = s.rect.x; x < s.rect.x + s.rect.width; ++x)
      tiles.SetPixel(x, y, s.noise ? TValue(rng() & noiseBits) : value);
}

void Apply(TSide& side, const TStroke& s) {
  CMangaEngine& e = side.e;
  if (s.target == 4) {  // a large step that changes nothing
    side.undo.PushCopySelected(*e.GetLayer(0), 0, NRECT(0, 0, kW, kH), "Copy Selected");
    return;
  }
  if (s.target == 3) {
    CImageTile8& mask = e.GetSelection(0)->GetMask();
    side.undo.PushSelectionRect(mask, s.rect, 0, e.GetSelection(0)->GetShapeKind(), "Select");
    Paint(mask, s, uint8_t(s.seed | 1), 0xFFu);
    e.GetSelection(0)->SetShapeKind(CMangaSelect::kShapeOther);
    return;
  }
  CMangaLayer& layer = *e.GetLayer(s.target);
  if (s.target == 0) {
    side.undo.PushRect32(layer.GetTile32(), s.rect, 0, "Brush");
    Paint(layer.GetTile32(), s, uint32_t(s.seed | 0xFF000000u), 0xFFFFFFFFu);
  } else if (s.target == 1) {
    side.undo.PushRect8(layer.GetTile8(), s.rect, 1, "Brush");
    Paint(layer.GetTile8(), s, uint8_t(s.seed), 0xFFu);
  } else {
    side.undo.PushRect1(layer.GetTile1(), s.rect, 2, "Brush");
    Paint(layer.GetTile1(), s, int(s.seed & 1), 1u);
  }
  e.OnLayerRectChanged(&layer, s.rect.x, s.rect.y, s.rect.width, s.rect.height);
}

// The document after each step the history holds, and which of them is
// the document now: an undo or redo must give back the one before or after
// it, a new step drops those after it, and the steps the history dropped
// for its memory cap are dropped here too.
struct TTimeline {
  std::vector<uint64_t> states;
  size_t at = 0;
  bool dropped = false;

  explicit TTimeline(uint64_t first) : states{first} {}
  uint64_t Undone() { return states[--at]; }
  uint64_t Redone() { return states[++at]; }
  // The state an undo (direction 0) or a redo (1) moves to.
  uint64_t Moved(int direction) { return direction == 0 ? Undone() : Redone(); }
  void Push(uint64_t pixels) {
    states.resize(at + 1);
    states.push_back(pixels);
    ++at;
  }
  // Keeps the last `held` states (the history's steps and the one before).
  void Keep(size_t held) {
    if (states.size() <= held) return;
    dropped = true;
    at -= states.size() - held;
    states.erase(states.begin(), states.end() - long(held));
  }
};

TEST(CMangaUndoThreads, OneThreadAndThreeKeepTheSameDocumentAndTheSameBytes) {
  std::mt19937 rng(79);
  const auto pick = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  TSide one, three;
  TTimeline timeline(one.Pixels());
  for (int op = 0; op < 200; ++op) {
    const int roll = pick(0, 99);
    const int direction = roll < 30 ? 0 : roll < 55 ? 1 : -1;
    if (direction == 0 && !one.undo.CanUndo()) continue;
    if (direction == 1 && !one.undo.CanRedo()) continue;
    TStroke s{};
    if (direction < 0) {
      // Mostly strokes a few tiles wide; often a large one of noise on the
      // 32-bit layer, or a raw copy of it, so the memory cap comes into
      // play.
      const int kind = pick(0, 7);
      if (kind < 2)
        s = TStroke{4, NRECT(), false, 0};
      else if (kind < 4) {
        const int x = pick(-40, 40);
        const int y = pick(-40, 40);
        const int w = pick(500, kW + 40);
        const int h = pick(300, kH + 40);
        s = TStroke{0, NRECT(x, y, w, h), true, uint32_t(rng())};
      } else {
        const int target = pick(0, 3);
        const int x = pick(-40, kW - 20);
        const int y = pick(-40, kH - 20);
        const int w = pick(1, 300);
        const int h = pick(1, 300);
        s = TStroke{target, NRECT(x, y, w, h), pick(0, 2) != 0, uint32_t(rng())};
      }
    }
    for (TSide* side : {&one, &three}) {
      SetThreadCap(side == &one ? 1 : 3);
      if (direction < 0) {
        Apply(*side, s);
      } else {
        side->undo.UndoRedo(direction, side->e, nullptr);
        // (A redo kept unpacked is packed at once, as idle time packs it,
        // on the side's threads.)
        side->undo.PackKeptRedo();
      }
    }
    SetThreadCap(0);
    const uint64_t pixels = one.Pixels();
    ASSERT_EQ(pixels, three.Pixels()) << "op " << op;
    ASSERT_EQ(one.undo.GetCount(), three.undo.GetCount()) << "op " << op;
    ASSERT_EQ(one.undo.GetRedoOffset(), three.undo.GetRedoOffset()) << "op " << op;
    ASSERT_EQ(one.undo.GetMemoryUsed(), three.undo.GetMemoryUsed()) << "op " << op;
    ASSERT_EQ(Bytes(one.undo.PeekUndo()), Bytes(three.undo.PeekUndo())) << "op " << op;
    ASSERT_EQ(Bytes(one.undo.PeekRedo()), Bytes(three.undo.PeekRedo())) << "op " << op;
    if (direction < 0) {
      timeline.Push(pixels);
    } else {
      ASSERT_EQ(pixels, timeline.Moved(direction))
          << (direction == 0 ? "undo" : "redo") << " at op " << op;
    }
    timeline.Keep(size_t(one.undo.GetCount()) + 1);
  }
  // The run went past the memory cap (the ring holds more steps than it
  // made).
  EXPECT_TRUE(timeline.dropped);
  // Undoing all that is left and redoing it again walks the same states.
  SetThreadCap(1);
  while (one.undo.CanUndo()) {
    one.undo.UndoRedo(0, one.e, nullptr);
    ASSERT_EQ(one.Pixels(), timeline.Undone());
  }
  while (one.undo.CanRedo()) {
    one.undo.UndoRedo(1, one.e, nullptr);
    ASSERT_EQ(one.Pixels(), timeline.Redone());
  }
  SetThreadCap(0);
}

TEST(CMangaUndoThreads, TallPageKeepsTheSameBytesAtOneThreeAndEightThreads) {
  constexpr int w = 128 * 4 + 40, h = 128 * 44 + 17;
  std::mt19937 rng(4242);
  const auto pick = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  const int threads[] = {1, 3, 8};
  TSide sides[] = {TSide(w, h), TSide(w, h), TSide(w, h)};
  const auto state = [](TSide& side) {
    return std::tuple(side.Pixels(), side.undo.GetCount(), side.undo.GetRedoOffset(),
                      Bytes(side.undo.PeekUndo()), Bytes(side.undo.PeekRedo()));
  };
  TTimeline timeline(sides[0].Pixels());
  int refused = 0;
  for (int op = 0; op < 100; ++op) {
    // Strokes first, then mostly undos and redos, so that most undos pack a
    // redo again into the stream it held.
    const int roll = pick(0, 99);
    int direction = op < 12 ? -1 : roll < 45 ? 0 : roll < 90 ? 1 : -1;
    if (direction == 0 && !sides[0].undo.CanUndo()) direction = -1;
    if (direction == 1 && !sides[0].undo.CanRedo()) direction = -1;
    const TStroke s{pick(0, 3),
                    NRECT{pick(-30, w - 60), pick(-30, 600), pick(1, 200), pick(200, h)},
                    pick(0, 2) != 0, uint32_t(rng())};
    const bool starve = direction == 0 && pick(0, 4) == 0;
    for (int k = 0; k < 3; ++k) {
      SetThreadCap(threads[k]);
      TSide& side = sides[k];
      if (direction < 0) {
        Apply(side, s);
        continue;
      }
      // (An undo that needs no new memory goes through.)
      bool done = false;
      if (starve) {
        const auto before = state(side);
        try {
          CImageAllocationLimit none(0, true);
          side.undo.UndoRedo(0, side.e, nullptr);
          done = true;
        } catch (const std::bad_alloc&) {
          ++refused;
          ASSERT_TRUE(state(side) == before) << "op " << op << " threads " << threads[k];
        }
      }
      if (!done) side.undo.UndoRedo(direction, side.e, nullptr);
      side.undo.PackKeptRedo();
    }
    SetThreadCap(0);
    for (int k = 1; k < 3; ++k) {
      ASSERT_TRUE(state(sides[k]) == state(sides[0])) << "op " << op << " threads " << threads[k];
      ASSERT_EQ(sides[k].undo.GetMemoryUsed(), sides[0].undo.GetMemoryUsed()) << "op " << op;
    }
    const uint64_t pixels = sides[0].Pixels();
    if (direction < 0) {
      timeline.Push(pixels);
    } else {
      ASSERT_EQ(pixels, timeline.Moved(direction))
          << (direction == 0 ? "undo" : "redo") << " at op " << op;
    }
    timeline.Keep(size_t(sides[0].undo.GetCount()) + 1);
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace gesk

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "document/LayerTiles.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "image/TileBlit.h"
#include "support/TilesAsTheyLie.h"
#include "support/ViewDocument.h"

namespace gesk {
namespace {

void Paint(CImageTile32& t, const NRECT& r, uint32_t v) {
  FillRect(t, r.x, r.y, r.width, r.height, v | 0xFF000000u);
}
void Paint(CImageTile8& t, const NRECT& r, uint32_t v) {
  FillRect(t, r.x, r.y, r.width, r.height, uint8_t(v | 1));
}
void Paint(CImageTile1& t, const NRECT& r, uint32_t) {
  FillRectValue(t, r.x, r.y, r.width, r.height, 1);
}

// Strokes recorded as the brush records them (the step given the layer as
// the stroke left it, so that its undo passes over the cells it left
// alone) on one page, and with nothing noted on a twin; between them
// undos, redos and what changes the layer with no step of its own: pixels
// lifted for a move or a transform and put back (a move that did not
// move, one cancelled, a transform cancelled), and strokes abandoned. After
// every turn both layers hold the same tiles byte for byte, none where
// none.
TEST(UndoLeftAlone, UndoesAsAStepThatNotesNothingAroundFloatingPixelsPutBack) {
  for (const int kind : {kLayer32, kLayer8, kLayer1}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    TViewDocument a(700, 400, 100, 100, kind), b(700, 400, 100, 100, kind);
    CMangaUndo noted, plain;
    std::mt19937 rng(uint32_t(kind) * 7 + 3);
    const auto dabsOf = [&] {
      std::vector<std::pair<NRECT, uint32_t>> dabs;
      NRECT rect;
      const int x = int(rng() % 500), y = int(rng() % 250);
      for (int k = int(rng() % 4); k >= 0; --k) {
        const NRECT dab(x + int(rng() % 200), y + int(rng() % 150), 1 + int(rng() % 40),
                        1 + int(rng() % 40));
        // Now and then a dab that clears (a cell may come out empty).
        dabs.emplace_back(dab, rng() % 5 == 0 ? 0 : rng());
        rect.Union(dab);
      }
      rect.Inflate(8, 8);
      rect.Intersect(rect, NRECT(0, 0, 700, 400));
      return std::pair{dabs, rect};
    };
    const auto paint = [](auto& tiles, const std::vector<std::pair<NRECT, uint32_t>>& dabs) {
      for (const auto& [r, v] : dabs) {
        if (v == 0)
          LayerTilesOf<std::remove_cvref_t<decltype(tiles)>>::ClearRect(tiles, r.x, r.y, r.width,
                                                                        r.height);
        else
          Paint(tiles, r, v);
      }
    };
    // Painted from the document's before-edit copy and recorded as the
    // brush records a stroke.
    const auto stroke = [&] {
      const auto made = dabsOf();
      const auto& dabs = made.first;
      const NRECT rect = made.second;
      for (TViewDocument* d : {&a, &b}) {
        ASSERT_TRUE(d->engine.EnsureEditCopies());
        VisitLayerTiles(*d->engine.GetCurrentLayer(), [&](auto& tiles) {
          using D = LayerTilesOf<std::remove_cvref_t<decltype(tiles)>>;
          auto& before = D::BeforeEdit(d->engine);
          paint(tiles, dabs);
          if (d == &a)
            D::PushRect(noted, before, rect, 0, "Brush", {}, &tiles);
          else
            D::PushRect(plain, before, rect, 0, "Brush");
          d->engine.RefreshLayerCopyRect(rect.x, rect.y, rect.width, rect.height);
          D::FreeEmptyTilesInRect(tiles, rect);
          D::FreeEmptyTilesInRect(before, rect);
        });
      }
    };
    // A stroke abandoned, as Escape ends one: the cells that differ from the
    // before-edit copy take its tiles again, with no step.
    const auto abandoned = [&] {
      const auto dabs = dabsOf().first;
      for (TViewDocument* d : {&a, &b}) {
        ASSERT_TRUE(d->engine.EnsureEditCopies());
        VisitLayerTiles(*d->engine.GetCurrentLayer(), [&](auto& tiles) {
          using D = LayerTilesOf<std::remove_cvref_t<decltype(tiles)>>;
          const auto& copy = D::BeforeEdit(d->engine);
          paint(tiles, dabs);
          constexpr size_t bytes = size_t(D::Tiles::kTileRowBytes) * D::Tiles::kTileSide;
          for (int row = 0; row < tiles.TileRows(); ++row)
            for (int col = 0; col < tiles.TileCols(); ++col) {
              const auto* tile = tiles.GetTile(col, row);
              const auto* from = copy.GetTile(col, row);
              if (!from)
                tiles.FreeTile(col, row);
              else if (!tile || std::memcmp(tile->Bits(), from->Bits(), bytes) != 0)
                std::memcpy(tiles.GetOrCreateTileForOverwrite(col, row)->Bits(), from->Bits(),
                            bytes);
            }
        });
      }
    };
    const auto floating = [&] {
      const uint32_t how = rng() % 3;
      const NRECT sel(int(rng() % 600), int(rng() % 300), 1 + int(rng() % 300),
                      1 + int(rng() % 200));
      const bool withMask = rng() % 2 == 0;
      for (TViewDocument* d : {&a, &b}) {
        CImageTile8& mask = d->engine.GetCurrentSelection()->GetMask();
        mask.FreeAllTiles();
        if (withMask) FillRect(mask, sel.x, sel.y, sel.width, sel.height, uint8_t(255));
        CMangaView& v = d->view;
        if (how == 0) {
          v.BeginMove(true);
          v.RestoreFloatingSource();
          v.EndMove();
        } else if (how == 1) {
          v.BeginMove(true);
          v.MoveBy(40, 3);
          v.CancelFloating();
        } else {
          v.BeginTransform();
          v.RestoreFloatingSource();
          v.EndTransform();
        }
      }
    };
    const auto same = [&](int turn) {
      VisitLayerTiles(*a.engine.GetCurrentLayer(), [&](const auto& ta) {
        VisitLayerTiles(*b.engine.GetCurrentLayer(), [&](const auto& tb) {
          if constexpr (std::is_same_v<decltype(ta), decltype(tb)>) {
            EXPECT_TRUE(TilesAsTheyLie(ta) == TilesAsTheyLie(tb)) << "turn " << turn;
          }
        });
      });
      return !testing::Test::HasFailure();
    };
    for (int turn = 0; turn < 150; ++turn) {
      const uint32_t pick = rng() % 10;
      if (pick < 3 || !noted.CanUndo()) {
        stroke();
      } else if (pick < 5) {
        floating();
      } else if (pick < 6) {
        abandoned();
      } else if (pick < 8) {
        noted.UndoRedo(0, a.engine, nullptr);
        plain.UndoRedo(0, b.engine, nullptr);
      } else if (noted.CanRedo()) {
        noted.UndoRedo(1, a.engine, nullptr);
        plain.UndoRedo(1, b.engine, nullptr);
      }
      ASSERT_TRUE(same(turn));
    }
  }
}

}  // namespace
}  // namespace gesk

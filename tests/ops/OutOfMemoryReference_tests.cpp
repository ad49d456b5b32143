// Running out of memory part way through a whole operation: the filter
// apply (blur), the selection's widen, narrow, blur, select all and
// inverse, and the texture fill of the pattern paste, each with the
// pyramid refresh that follows. For every count of image buffers the
// operation may still take, it either ends exactly as it does with memory to
// spare, or the layer, its pyramid, the selection, the modified mark and the
// undo history are exactly as before it started (the commands that say so
// show the warning then), and undo and redo of the earlier step still work.
// The sanitizers watch for writes through a missing tile and for leaks.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "document/MangaSelect.h"
#include "filters/GaussBlur.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "ops/BrushOps.h"
#include "ops/FilterFrame.h"
#include "ops/Gradation.h"
#include "ops/SelectOps.h"
#include "ops/TextureFill.h"
#include "platform/Platform.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"
#include "support/TilePixels.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using testing_ops::LayerPixels;

template <class TTile>
void AppendPixels(const TTile& image, std::vector<uint32_t>& out) {
  out.push_back(uint32_t(image.Width()));
  out.push_back(uint32_t(image.Height()));
  testing_pixels::AppendTilePixels(image, image.Width(), image.Height(), out);
}

template <class TMip>
void AppendLevels(const TMip& mip, std::vector<uint32_t>& out) {
  for (int k = 0; k < kMipLevels; ++k)
    if (const auto* level = mip.GetReducedLevel(k)) AppendPixels(*level, out);
}

// Everything the user could see change: the layer's pixels and its
// pyramid, the selection's mask, its pyramid and its kind, the before-edit
// copies the next stroke starts from, the modified mark and the history.
struct TState {
  std::vector<uint32_t> layer, layerLevels, layerCopy, mask, maskLevels, maskCopy;
  int32_t shapeKind = 0, steps = 0;
  bool modified = false, canUndo = false, canRedo = false;
  std::string topLabel;

  bool operator==(const TState&) const = default;
};

void PrintTo(const TState& s, std::ostream* os) {
  *os << s.steps << " steps, top \"" << s.topLabel << "\"";
}

// Into s, whose buffers are reused: under the sanitizers fresh megabytes
// for every look cost more than the operations looked at.
void Capture(FakeEditHost& host, TState& s) {
  for (std::vector<uint32_t>* v :
       {&s.layer, &s.layerLevels, &s.layerCopy, &s.mask, &s.maskLevels, &s.maskCopy})
    v->clear();
  CMangaLayer& layer = host.Layer();
  testing_ops::AppendLayerPixels(layer, s.layer);
  if (layer.GetType() == kLayer32) {
    AppendLevels(layer.GetMipmap32(), s.layerLevels);
    AppendPixels(host.engine.GetBeforeEditImage32(), s.layerCopy);
  } else if (layer.GetType() == kLayer8) {
    AppendLevels(layer.GetMipmap8(), s.layerLevels);
    AppendPixels(host.engine.GetBeforeEditImage8(), s.layerCopy);
  } else {
    AppendLevels(layer.GetMipmap1(), s.layerLevels);
    AppendPixels(host.engine.GetBeforeEditImage1(), s.layerCopy);
  }
  CMangaSelect& sel = *host.engine.GetCurrentSelection();
  AppendPixels(sel.GetMask(), s.mask);
  AppendLevels(sel.GetMipmap(), s.maskLevels);
  AppendPixels(host.engine.GetBeforeEditMask(), s.maskCopy);
  s.shapeKind = sel.GetShapeKind();
  s.modified = host.engine.IsModified();
  s.steps = host.undo.GetCount();
  s.canUndo = host.undo.CanUndo();
  s.canRedo = host.undo.CanRedo();
  s.topLabel = s.canUndo ? host.undo.PeekUndo()->label : std::string();
}

TState Capture(FakeEditHost& host) {
  TState s;
  Capture(host, s);
  return s;
}

// Why two states differ, in a few words for the failure message.
std::string Diff(const TState& a, const TState& b) {
  std::string d;
  if (a.layer != b.layer) d += " layer";
  if (a.layerLevels != b.layerLevels) d += " layer-levels";
  if (a.layerCopy != b.layerCopy) d += " layer-copy";
  if (a.mask != b.mask) d += " mask";
  if (a.maskLevels != b.maskLevels) d += " mask-levels";
  if (a.maskCopy != b.maskCopy) d += " mask-copy";
  if (a.shapeKind != b.shapeKind) d += " kind";
  if (a.modified != b.modified) d += " modified";
  if (a.steps != b.steps || a.canUndo != b.canUndo || a.canRedo != b.canRedo ||
      a.topLabel != b.topLabel)
    d += " history(" + std::to_string(a.steps) + "/" + std::to_string(b.steps) + ")";
  return d;
}

// A page with random boxes on the layer and in the selection, the pyramids
// built, and one earlier step in the history that must survive. With
// `clean` the modified mark is cleared afterwards, as a save leaves it.
struct TScene {
  int32_t kind, w, h;
  bool select;
  std::vector<NRECT> boxes;
  std::vector<uint32_t> colours;
  bool clean = false;
};

TScene RandomScene(refrandom::Rng& rng, int32_t kind) {
  TScene s{kind, rng.Int(200, 420), rng.Int(150, 330), rng.Chance(0.5), {}, {}};
  const int n = rng.Int(1, 3);
  for (int i = 0; i < n; ++i) {
    const int x = rng.Int(0, s.w - 20), y = rng.Int(0, s.h - 20);
    const int rectW = rng.Int(5, 60);
    const int rectH = rng.Int(5, 60);
    s.boxes.push_back(NRECT(x, y, rectW, rectH));
    s.colours.push_back(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
  }
  return s;
}

void Build(FakeEditHost& host, const TScene& s) {
  CMangaLayer& layer = host.Layer();
  CMangaSelect& sel = *host.engine.GetCurrentSelection();
  for (size_t i = 0; i < s.boxes.size(); ++i) {
    const NRECT& b = s.boxes[i];
    if (s.kind == kLayer32)
      FillRect(layer.GetTile32(), b.x, b.y, b.width, b.height, s.colours[i]);
    else if (s.kind == kLayer8)
      FillRect(layer.GetTile8(), b.x, b.y, b.width, b.height, uint8_t(s.colours[i]));
    else
      FillRectValue(layer.GetTile1(), b.x, b.y, b.width, b.height, 1);
    // The selection covers the first box and a margin around it.
    if (s.select && i == 0)
      FillRect(sel.GetMask(), b.x - 10, b.y - 10, b.width + 20, b.height + 20, 255);
  }
  if (s.kind == kLayer32)
    layer.GetMipmap32().BuildAll();
  else if (s.kind == kLayer8)
    layer.GetMipmap8().BuildAll();
  else
    layer.GetMipmap1().BuildAll();
  if (s.select) sel.SetShapeKind(CMangaSelect::kShapeOther);
  sel.RebuildCaches();
  // The before-edit copies, as when the layer became the current one.
  host.engine.TakeLayerCopy();
  host.engine.TakeMaskCopy();
  // An earlier step, which a failed operation must neither drop nor replace.
  if (s.kind == kLayer1) {  // (the filters leave 1-bit layers alone)
    host.undo.PushRect1(layer.GetTile1(), NRECT(0, 0, 8, 8), host.engine.GetCurrentLayerIndex(),
                        "Filter (Earlier)");
    return;
  }
  TLayerFilter noop;
  noop.label = "Filter (Earlier)";
  noop.run32 = [](const TFilterArea&, CImageTile32&) {};
  noop.run8 = [](const TFilterArea&, CImageTile8&) {};
  ASSERT_EQ(ApplyLayerFilter(&host, nullptr, noop), EFilterApply::kApplied);
}

// Runs the operation with memory to spare, then once for every count of
// buffers it may take until it no longer runs out. Returns how many counts
// ran out. With `warns`, each run that ran out must have shown the
// "Not enough memory" warning, and no other run any message.
int SweepLimits(const TScene& scene, const std::function<void(FakeEditHost&)>& run,
                const std::string& name, bool warns = false) {
  CHeadlessPlatform headless;
  CPlatformScope platform{headless.Services()};
  const auto boxes = [&headless] { return headless.messageBox.Calls().size(); };
  const auto build = [&scene](FakeEditHost& host) {
    Build(host, scene);
    if (scene.clean) host.engine.ClearModified();
  };
  // The picture of a state, its history and modified mark taken from another.
  const auto pictureOf = [](TState s, const TState& history) {
    s.steps = history.steps;
    s.canUndo = history.canUndo;
    s.canRedo = history.canRedo;
    s.topLabel = history.topLabel;
    s.modified = history.modified;
    return s;
  };
  TState before, done, earlierUndone;
  {
    FakeEditHost host(scene.w, scene.h, scene.kind);
    build(host);
    before = Capture(host);
    run(host);
    done = Capture(host);
    EXPECT_NE(done, before) << name << ": the operation changes nothing";
  }
  {
    FakeEditHost host(scene.w, scene.h, scene.kind);
    build(host);
    host.undo.UndoRedo(0, host.engine, nullptr);
    earlierUndone = Capture(host);
  }
  int refused = 0;
  // Reused from count to count (see Capture).
  TState now, after, undone, redone;
  for (int64_t allowed = 0; allowed < 4000; ++allowed) {
    FakeEditHost host(scene.w, scene.h, scene.kind);
    build(host);
    Capture(host, now);
    EXPECT_EQ(now, before) << name;
    const size_t shown = boxes();
    {
      CImageAllocationLimit limit(allowed);
      run(host);
    }
    Capture(host, after);
    const bool warned = boxes() == shown + 1 && headless.messageBox.Calls().back().text.rfind(
                                                    "Not enough memory\n\n", 0) == 0;
    EXPECT_TRUE(warns ? warned == (after != done) : boxes() == shown)
        << name << " allowed " << allowed;
    if (after == done) {
      // Completed: its step takes it back exactly, the earlier step stays,
      // and redo brings its pixels back.
      host.undo.UndoRedo(0, host.engine, nullptr);
      Capture(host, undone);
      EXPECT_EQ(pictureOf(undone, before), before)
          << name << " allowed " << allowed << " undone:" << Diff(undone, before);
      EXPECT_EQ(undone.topLabel, before.topLabel) << name << " allowed " << allowed;
      // (Redo gives a selection the kind "other" and rebuilds its pyramid
      // its own way, so only the pixels are compared.)
      host.undo.UndoRedo(1, host.engine, nullptr);
      Capture(host, redone);
      EXPECT_TRUE(redone.layer == done.layer && redone.layerLevels == done.layerLevels &&
                  redone.layerCopy == done.layerCopy && redone.mask == done.mask &&
                  redone.maskCopy == done.maskCopy)
          << name << " allowed " << allowed << " redone:" << Diff(redone, done);
      return refused;
    }
    ++refused;
    EXPECT_EQ(after, before) << name << " allowed " << allowed << ":" << Diff(after, before);
    if (after != before) return refused;  // one report per scene is enough
    // The history goes on from the earlier step, which undo and redo still
    // take back and bring back.
    host.undo.UndoRedo(0, host.engine, nullptr);
    Capture(host, undone);
    EXPECT_EQ(undone, earlierUndone)
        << name << " allowed " << allowed << " undone:" << Diff(undone, earlierUndone);
    host.undo.UndoRedo(1, host.engine, nullptr);
    Capture(host, redone);
    EXPECT_EQ(pictureOf(redone, before), before)
        << name << " allowed " << allowed << " redone:" << Diff(redone, before);
    if (undone != earlierUndone) return refused;
  }
  ADD_FAILURE() << name << ": never completed";
  return refused;
}

void Blur32(const TFilterArea& area, CImageTile32& tiles) { GaussBlurTiles32(&area, tiles, 9.0); }
void Blur8(const TFilterArea& area, CImageTile8& tiles) { GaussBlurTiles8(&area, tiles, 9.0); }

// A filter that shows a first pass (the document notices it and marks
// itself modified) before the blur.
template <class TTiles>
void ShownThenBlurred(const TFilterArea& area, TTiles& tiles, FakeEditHost& host) {
  const NRECT& r = area.rect;
  if constexpr (std::is_same_v<TTiles, CImageTile32>)
    FillRect(tiles, r.x, r.y, r.width / 2 + 1, r.height / 2 + 1, 0xFF102030u);
  else
    FillRect(tiles, r.x, r.y, r.width / 2 + 1, r.height / 2 + 1, 77);
  host.engine.OnLayerRectChanged(&host.Layer(), r.x, r.y, r.width, r.height);
  if constexpr (std::is_same_v<TTiles, CImageTile32>)
    Blur32(area, tiles);
  else
    Blur8(area, tiles);
}

TEST(OutOfMemoryReference, FilterApplyCompletesOrLeavesEverythingAsItWas) {
  refrandom::Rng rng(0x0011);
  const int cases = refrandom::Cases(3);
  int refused = 0;
  for (int i = 0; i < cases; ++i)
    for (int32_t kind : {kLayer32, kLayer8}) {
      TScene scene = RandomScene(rng, kind);
      for (bool clean : {false, true})
        for (bool shown : {false, true}) {
          scene.clean = clean;
          refused += SweepLimits(
              scene,
              [shown](FakeEditHost& host) {
                TLayerFilter filter;
                filter.label = "Filter (Gauss)";
                filter.run32 = Blur32;
                filter.run8 = Blur8;
                if (shown) {
                  filter.run32 = [&host](const TFilterArea& a, CImageTile32& t) {
                    ShownThenBlurred(a, t, host);
                  };
                  filter.run8 = [&host](const TFilterArea& a, CImageTile8& t) {
                    ShownThenBlurred(a, t, host);
                  };
                }
                ApplyLayerFilter(&host, nullptr, filter);
              },
              "blur kind " + std::to_string(kind) + " clean " + std::to_string(clean) + " shown " +
                  std::to_string(shown) + " case " + std::to_string(i));
        }
    }
  EXPECT_GT(refused, 0);
}

TEST(OutOfMemoryReference, SelectionCommandsCompleteOrLeaveEverythingAsItWas) {
  refrandom::Rng rng(0x0012);
  const int cases = refrandom::Cases(3);
  // Each shows the warning when it runs out.
  const struct {
    const char* name;
    void (*run)(FakeEditHost&, int32_t);
    bool needsSelection;
  } commands[] = {
      {"widen", [](FakeEditHost& h, int32_t n) { SelectExtend(&h, nullptr, n, nullptr); }, true},
      {"narrow", [](FakeEditHost& h, int32_t n) { SelectShrink(&h, nullptr, n, nullptr); }, true},
      {"blur", [](FakeEditHost& h, int32_t n) { SelectGauss(&h, nullptr, n, nullptr); }, true},
      {"all", [](FakeEditHost& h, int32_t) { SelectAll(&h, nullptr); }, false},
      {"inverse", [](FakeEditHost& h, int32_t) { SelectInverse(&h, nullptr); }, false},
  };
  constexpr int kCommands = int(std::size(commands));
  int refused[kCommands] = {};
  for (int i = 0; i < cases; ++i) {
    TScene scene = RandomScene(rng, i % 2 ? kLayer8 : kLayer1);
    const int32_t n = rng.Int(3, 40);
    for (bool select : {true, false}) {
      scene.select = select;
      scene.clean = (i + int(select)) % 2 == 0;
      for (int c = 0; c < kCommands; ++c)
        if (select || !commands[c].needsSelection)
          refused[c] += SweepLimits(
              scene, [&](FakeEditHost& host) { commands[c].run(host, n); },
              std::string(commands[c].name) + " " + std::to_string(n) + " select " +
                  std::to_string(select) + " clean " + std::to_string(scene.clean) + " case " +
                  std::to_string(i),
              true);
    }
  }
  for (int c = 0; c < kCommands; ++c) EXPECT_GT(refused[c], 0) << commands[c].name;
}

// The pattern paste's fill: a small texture repeated over the selection, or
// the whole page without one.
TEST(OutOfMemoryReference, TextureFillCompletesOrLeavesEverythingAsItWas) {
  refrandom::Rng rng(0x0013);
  const int cases = refrandom::Cases(3);
  int refused = 0;
  for (int i = 0; i < cases; ++i)
    for (int32_t kind : {kLayer32, kLayer8, kLayer1}) {
      TScene scene = RandomScene(rng, kind);
      scene.clean = (i + kind) % 2 == 0;
      const int side = rng.Int(3, 40);
      CImageTile32 texture;
      texture.Resize(side, side);
      FillRect(texture, 0, 0, side, side / 2 + 1, 0xFF000000u | uint32_t(rng.Int(1, 0xFFFFFF)));
      refused += SweepLimits(
          scene,
          [&](FakeEditHost& host) {
            TTextureMapParam param;
            FillTexture(&host, nullptr, &texture, nullptr, nullptr, param);
          },
          "texture kind " + std::to_string(kind) + " case " + std::to_string(i), true);
    }
  EXPECT_GT(refused, 0);
}

// The straight line and the gradient start from the before-edit copy: one
// that memory left empty is taken again first. With memory still short they
// change nothing, record nothing and warn; with memory back their step
// undoes to exactly the layer as it was.
TEST(OutOfMemoryReference, LineAndGradientTakeAnEmptyCopyAgainFirst) {
  CHeadlessPlatform headless;
  CPlatformScope platform{headless.Services()};
  const std::function<void(FakeEditHost&)> ops[] = {
      [](FakeEditHost& h) { DrawStraightBrush(&h, nullptr, 10.5, 20.5, 200.5, 90.5); },
      [](FakeEditHost& h) { DrawGradation(&h, nullptr, 10, 10, 200, 100, nullptr); }};
  for (int kind : {kLayer32, kLayer8, kLayer1})
    for (size_t op = 0; op < std::size(ops); ++op) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " op " << op);
      FakeEditHost host(256, 128, kind);
      CMangaLayer& layer = host.Layer();
      if (kind == kLayer32)
        FillRect(layer.GetTile32(), 30, 20, 150, 80, 0xFF8090A0u);
      else if (kind == kLayer8)
        FillRect(layer.GetTile8(), 30, 20, 150, 80, 120);
      else
        FillRectValue(layer.GetTile1(), 30, 20, 150, 80, 1);
      host.control.GetStroke().SetBrush(host.control.GetCurrentBrush());
      host.engine.ResizeWorkTilesForLayer(layer);
      {
        CImageAllocationLimit limit(0);
        EXPECT_FALSE(host.engine.TakeLayerCopy());
      }
      const std::vector<uint32_t> before = LayerPixels(layer);
      const size_t boxes = headless.messageBox.Calls().size();
      {
        CImageAllocationLimit limit(0);
        ops[op](host);
      }
      EXPECT_EQ(LayerPixels(layer), before);
      EXPECT_EQ(host.undo.GetCount(), 0);
      ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1);
      EXPECT_EQ(headless.messageBox.Calls().back().text.rfind("Not enough memory\n\n", 0), 0u);

      ops[op](host);
      EXPECT_TRUE(host.engine.EditCopiesWhole());
      ASSERT_EQ(host.undo.GetCount(), 1);
      EXPECT_NE(LayerPixels(layer), before);
      host.undo.UndoRedo(0, host.engine, nullptr);
      EXPECT_EQ(LayerPixels(layer), before);
    }
}

}  // namespace
}  // namespace gesk

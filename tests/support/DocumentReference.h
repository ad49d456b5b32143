/*
 * Builds seeded random documents, copies them and checks two of them for equality.
 * BuildRandomDocument resets an engine, then fills selections through RandomSelection and layers
 * through AddRandomLayer, both of which draw their pixels from FillRandom. CloneDocument gives a
 * second engine the same state, and after a test has run its two variants ExpectSameDocument walks
 * both engines with SameTiles, SameLevels and SameImage. One generator is passed by reference
 * through the whole build, so an added, removed or reordered draw changes everything that follows
 * for a given seed.
 */
#pragma once

// Random small documents for the reference comparisons of the layer and
// whole-page operations: layers of every kind with stores larger than the
// canvas, offsets off the tile grid, sparse tiles (some present but empty,
// some with stray data beyond the image edge), vector layers with objects and
// a few selections. A document can be cloned and two documents compared
// property for property and pixel for pixel, caches included.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

#include "base/TextHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"

namespace gesk::docref {

// The engine is handed the address of system, so system has to be declared first: members are
// built in this order and destroyed in reverse.
struct Doc {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
};

// Rounds of a seeded comparison: the suite runs the given number; longer
// runs by hand with KV_REFERENCE_SCALE=<factor>.
inline int Rounds(int n) {
  const char* scale = std::getenv("KV_REFERENCE_SCALE");
  // atoi gives 0 for text that is not a number, and the lower bound of 1 turns that into the
  // normal run. With n = 40, "5" gives 200 rounds, while "0", "-3" and "abc" all give 40.
  return scale ? n * std::max(1, std::atoi(scale)) : n;
}

// Both ends are included, and lo must not exceed hi. The standard leaves the distribution's
// algorithm to the library, so one seed may build different documents on different toolchains.
inline int Rand(std::mt19937& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}
// The draw runs from 0 to 99, so 0 percent never succeeds and 100 always does.
inline bool Chance(std::mt19937& rng, int percent) { return Rand(rng, 0, 99) < percent; }

// The result is always opaque. The three fixed colours come up once in five draws each, a random
// one in the other two.
inline uint32_t RandomColour(std::mt19937& rng) {
  switch (Rand(rng, 0, 4)) {
    case 0:
      return 0xFF000000u;
    case 1:
      return 0xFFFFFFFFu;
    case 2:
      return 0xFFFF0000u;
    default:
      return uint32_t(rng()) | 0xFF000000u;
  }
}

// Mixes extreme values with random ones, because evenly drawn 32-bit pixels would almost never be
// fully transparent or fully opaque. The pixel size and the depth's bit flag pick the branch at
// compile time.
template <class TTile>
typename TTile::Pixel RandomPixel(std::mt19937& rng) {
  using P = typename TTile::Pixel;
  if constexpr (sizeof(P) == 4) {
    switch (Rand(rng, 0, 5)) {
      case 0:
        return 0;
      case 1:
        return uint32_t(rng()) & 0x00FFFFFFu;  // transparent with colour
      case 2:
        return uint32_t(rng()) | 0xFF000000u;
      case 3:
        return 0xFF000000u;
      default:
        return uint32_t(rng());
    }
  } else if constexpr (TTile::Depth::kIsBits) {
    return P(rng() & 1);
  } else {
    // 255 and 0 take a quarter of the draws each, and the other half is any byte.
    switch (Rand(rng, 0, 3)) {
      case 0:
        return 255;
      case 1:
        return 0;
      default:
        return P(rng());
    }
  }
}

// Writes straight into a tile's own pixels (also beyond the image edge).
template <class TTile>
void PokeTile(TTile& image, int col, int row, int i, int j, typename TTile::Pixel v) {
  // i and j count within the tile, not the image. A missing tile is left missing, so the caller
  // has to create it first.
  auto* tile = image.GetTile(col, row);
  if (!tile) return;
  TTile::Depth::Set(*tile, i, j, v);
}

// Sparse random content: per cell nothing, a present empty tile, scattered
// pixels or a dense block; edge tiles sometimes carry data beyond the edge.
template <class TTile>
void FillRandom(TTile& image, std::mt19937& rng, bool beyondEdge = true) {
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c) {
      // Of ten picks, 0 to 3 leave the cell alone, 4 makes a tile without writing pixels, 5 to 7
      // scatter 1 to 60 pixels, and 8 and 9 fill a block. The first two cases skip the stray data
      // below.
      const int pick = Rand(rng, 0, 9);
      if (pick <= 3) continue;
      if (pick == 4) {
        image.GetOrCreateTile(c, r);
        continue;
      }
      if (pick <= 7) {
        for (int n = Rand(rng, 1, 60); n > 0; --n) {
          const int first = c * 128 + Rand(rng, 0, 127);
          const int second = r * 128 + Rand(rng, 0, 127);
          image.SetPixel(first, second, RandomPixel<TTile>(rng));
        }
      } else {
        const int x0 = Rand(rng, 0, 127), y0 = Rand(rng, 0, 127);
        // The far corner is drawn from the near one onwards, so a block has at least one pixel and
        // stays within its tile.
        const int x1 = Rand(rng, x0, 127), y1 = Rand(rng, y0, 127);
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x)
            image.SetPixel(c * 128 + x, r * 128 + y, RandomPixel<TTile>(rng));
      }
      // Only a last tile that sticks out of the image has room for stray data. A width of 330
      // leaves columns 74 to 127 of the third tile outside, and a width of 256 leaves none.
      const bool rightEdge = c == image.TileCols() - 1 && image.Width() % 128 != 0;
      const bool bottomEdge = r == image.TileRows() - 1 && image.Height() % 128 != 0;
      // Chance is drawn only when the tests before it hold, so switching beyondEdge off also
      // shifts the later random sequence.
      if (beyondEdge && (rightEdge || bottomEdge) && Chance(rng, 50)) {
        // PokeTile ignores a missing tile, so its presence is ensured here whatever the pixel
        // writes above did.
        image.GetOrCreateTile(c, r);
        for (int n = 0; n < 200; ++n) {
          const int i = Rand(rng, 0, 127), j = Rand(rng, 0, 127);
          // Positions inside the image are dropped. At width 330 in tile column 2, i = 80 is pixel
          // 336 and gets poked, while i = 70 is pixel 326 and is poked only if its row lies below
          // the image. The "| 1" keeps the stray value from being zero, which could not be told
          // from an empty pixel.
          if (c * 128 + i >= image.Width() || r * 128 + j >= image.Height())
            PokeTile(image, c, r, i, j, RandomPixel<TTile>(rng) | 1);
        }
      }
    }
}

struct RandomDocOptions {
  // Must be at least 1. It bounds only the free draw: the sides of 128 and 256 that
  // BuildRandomDocument mixes in ignore it.
  int maxSide = 330;
  // At least 1 as well, since the layer count is drawn from 1 up to this number.
  int maxLayers = 5;
  bool vectorLayers = true;
  bool lockedLayers = true;
  bool beyondEdge = true;  // stray data beyond the edges of layer stores
};

// A layer appended to the document with its caches built.
inline CMangaLayer* AddRandomLayer(CMangaEngine& e, std::mt19937& rng, const RandomDocOptions& o) {
  const int W = e.GetWidth(), H = e.GetHeight();
  CMangaLayer* layer = e.GetLayers().Add();
  if (!layer) return nullptr;
  layer->SetDocument(&e);
  // Nine draws folded by 4 give kind 0 three chances and kinds 1 to 3 two each. Without vector
  // layers the draw stops at 2.
  const int kind = o.vectorLayers ? Rand(rng, 0, 8) % 4 : Rand(rng, 0, 2);
  layer->SetKind(kind);
  const int id = e.NextLayerId();
  layer->SetId(id);
  layer->SetName("Layer" + std::to_string(id));
  TMangaLayerProp& p = layer->GetProperties();
  // Mode 0 comes up in about 75 of 100 layers: 70 directly, and a sixth of the remaining 30.
  p.mode = Chance(rng, 70) ? 0 : Rand(rng, 0, 5);
  p.visible = Chance(rng, 85);
  // Half the layers get 255, a quarter 128, and the last quarter any value including 0.
  p.alpha = uint8_t(Chance(rng, 50) ? 255 : Chance(rng, 50) ? 128 : Rand(rng, 0, 255));
  p.color = RandomColour(rng);
  p.locked = o.lockedLayers && Chance(rng, 8);
  p.clipping = Chance(rng, 25);
  p.masking = Chance(rng, 12);
  p.maskingType = Rand(rng, 0, 2);
  p.draft = Chance(rng, 10);
  // -1 is the common case; otherwise there are just three numbers, so several layers of one
  // document can land in the same group.
  layer->SetGroup(Chance(rng, 70) ? -1 : Rand(rng, 0, 2));
  if (kind == kLayerVector) {
    // A vector layer takes the canvas size, draws no offset and fills no tile store, so it leaves
    // through its own return below.
    layer->SetSize(W, H);
    for (int n = Rand(rng, 0, 3), i = 0; i < n; ++i) {
      CMangaVector* v = e.InsertVectorObject(layer, i);
      if (!v) break;
      static const int kKinds[] = {1, 2, 3, 11, 12, 21, 30};
      // The bounds of the draw must follow the length of kKinds, which has seven entries.
      v->GetProp().kind = kKinds[Rand(rng, 0, 6)];
      v->GetProp().visible = Chance(rng, 80);
      v->GetProp().color = RandomColour(rng);
      // The four values go into locals because C++ does not fix the order in which function
      // arguments are evaluated; drawn inside the NRECT call, they could differ between compilers
      // for one seed.
      const int x = Rand(rng, -20, W);
      const int y = Rand(rng, -20, H);
      const int w = Rand(rng, 1, 60);
      const int h = Rand(rng, 1, 60);
      v->GetRect() = NRECT(x, y, w, h);
      // Points may lie up to 20 units outside the canvas. Both fractions are exact in binary, and
      // as they differ, an x value can never equal a y value, so swapped coordinates show up.
      for (int k = Rand(rng, 0, 4); k > 0; --k)
        v->GetPoints().push_back({Rand(rng, -20, W + 20) + 0.5, Rand(rng, -20, H + 20) + 0.25});
    }
    layer->ResizeThumbnails();
    layer->ClearThumbnails();
    return layer;
  }
  // The store covers the canvas, sometimes more, at offsets on or off the grid.
  int lw = W, lh = H, ox = 0, oy = 0;
  // Four layers in ten keep a store that matches the canvas exactly, at offset zero.
  if (Chance(rng, 60)) {
    ox = Chance(rng, 50) ? -128 * Rand(rng, 0, 2) : Rand(rng, -200, 40);
    oy = Chance(rng, 50) ? -128 * Rand(rng, 0, 2) : Rand(rng, -200, 40);
    // The offset is taken out of the size, so the store's right edge lands at W plus the random
    // part, from 40 short to 150 past. With W = 300, ox = -128 and a part of 20, lw is 448 and the
    // edge is at 320. The floor of 1 serves tiny canvases: W = 10, ox = 40 and -40 would give -70.
    lw = std::max(1, W - ox + Rand(rng, -40, 150));
    lh = std::max(1, H - oy + Rand(rng, -40, 150));
  }
  layer->SetOffset(ox, oy);
  switch (kind) {
    case kLayer32:
      layer->GetTile32().Resize(lw, lh);
      FillRandom(layer->GetTile32(), rng, o.beyondEdge);
      // The pyramid is attached once the store has its final size and pixels; the other two kinds
      // keep the same order.
      layer->GetMipmap32().SetSource(&layer->GetTile32());
      break;
    case kLayer8:
      layer->GetTile8().Resize(lw, lh);
      FillRandom(layer->GetTile8(), rng, o.beyondEdge);
      layer->GetMipmap8().SetSource(&layer->GetTile8());
      // Types 1 to 3 are nonzero, which makes ExpectSameDocument compare this layer's 1-bit store
      // and pyramid as well.
      if (Chance(rng, 50)) {
        const int type = Rand(rng, 1, 3);
        const int lines = Rand(rng, 3, 90);
        layer->SetHalftone(type, lines, true);
      }
      break;
    default:
      layer->GetTile1().Resize(lw, lh);
      FillRandom(layer->GetTile1(), rng, o.beyondEdge);
      layer->GetMipmap1().SetSource(&layer->GetTile1());
      break;
  }
  layer->ResizeThumbnails();
  // Derived data comes last, after pixels, offset and halftone are settled, because the comparison
  // covers it too.
  layer->RefreshAll();
  layer->UpdateHistograms();
  return layer;
}

// Gives the selection a canvas-sized mask, left unfilled in one case of five, and then derives
// pyramid, preview, caches and outline from it. CloneDocument repeats this sequence, so a new
// derived part belongs in both places.
inline void RandomSelection(CMangaEngine& e, CMangaSelect& s, std::mt19937& rng) {
  s.GetMask().Resize(e.GetWidth(), e.GetHeight());
  // Masks come from the selection tools, which write only inside the canvas.
  if (Chance(rng, 80)) FillRandom(s.GetMask(), rng, false);
  s.SetShapeKind(Rand(rng, 0, 3));
  s.GetMipmap().SetSource(&s.GetMask());
  s.ResizePreview();
  s.RebuildCaches();
  s.GetAnts().Build(s.GetMask());
}

// A document of random size, layers and selections; its current layer and
// selection random.
inline void BuildRandomDocument(CMangaEngine& e, std::mt19937& rng,
                                const RandomDocOptions& o = RandomDocOptions()) {
  int W = Rand(rng, 1, o.maxSide), H = Rand(rng, 1, o.maxSide);
  // Sides that are whole tiles leave no partial edge tile, a case the free draw would seldom hit.
  if (Chance(rng, 15)) W = 128 * Rand(rng, 1, 2);
  if (Chance(rng, 15)) H = 128 * Rand(rng, 1, 2);
  e.ResetDocument(W, H);
  // Relies on ResetDocument leaving a selection at index 0, as the pointer is used without a test.
  RandomSelection(e, *e.GetSelection(0), rng);
  for (int n = Rand(rng, 0, 2); n > 0; --n) {
    int32_t index = 0;
    if (CMangaSelect* s = e.AddSelection(index)) RandomSelection(e, *s, rng);
  }
  e.GetSelections().SetCurrent(Rand(rng, 0, e.GetSelectionCount() - 1));
  for (int n = Rand(rng, 1, o.maxLayers); n > 0; --n) AddRandomLayer(e, rng, o);
  const int w = Rand(rng, 20, 120);
  const int h = Rand(rng, 20, 120);
  e.ResizePreview(w, h);
  // Needs at least one layer in the document; with none, the range would run from 0 to -1, which
  // Rand does not accept.
  e.SetCurrentLayer(Rand(rng, 0, e.GetLayerCount() - 1));
}

// dst becomes an independent copy of src: properties, layers (pixels,
// pyramids, thumbnails, objects), selections and the current items.
inline void CloneDocument(CMangaEngine& src, CMangaEngine& dst) {
  // Has to come first: the loops below fetch dst's layers and selections by src's indices and use
  // them without a null test.
  dst.CopyStructure(src);
  for (int i = 0; i < src.GetLayerCount(); ++i) {
    CMangaLayer* to = dst.GetLayer(i);
    CMangaLayer* from = src.GetLayer(i);
    // Passing dst matters, because a copied layer must name its new document as owner, which
    // ExpectSameDocument checks.
    to->CopyFrom(*from, &dst);
    // The object preview is the document's to size and draw: copy it too.
    to->GetVectorPreview().CopyFrom(from->GetVectorPreview());
  }
  for (int j = 0; j < src.GetSelectionCount(); ++j) {
    CMangaSelect* to = dst.GetSelection(j);
    CMangaSelect* from = src.GetSelection(j);
    // Only the mask and shape kind are copied. The rest is rebuilt from the copied mask, with the
    // pyramid pointed at dst's own mask and not at the source's.
    to->GetMask().Assign(from->GetMask());
    to->SetShapeKind(from->GetShapeKind());
    to->GetMipmap().SetSource(&to->GetMask());
    to->ResizePreview();
    to->RebuildCaches();
    to->GetAnts().Build(to->GetMask());
  }
  // The work images take over the size only, not their content.
  dst.GetWorkImage1().Resize(src.GetWorkImage1().Width(), src.GetWorkImage1().Height());
  dst.GetWorkImage2().Resize(src.GetWorkImage2().Width(), src.GetWorkImage2().Height());
  // The current items are chosen after pixels and masks are in place, since the before-edit images
  // follow them.
  dst.GetSelections().SetCurrent(src.GetSelections().GetCurrentIndex());
  if (src.GetLayerCount() > 0) dst.SetCurrentLayer(src.GetCurrentLayerIndex());
  // Runs last so that no step above can set the flag again. For a modified source nothing is done
  // here, and dst keeps whatever state the copying gave it.
  if (!src.IsModified()) dst.ClearModified();
}

// Pixel differences between two tiled images (size, then every pixel of the
// image; data beyond the edge is not looked at). Tile presence is compared
// only where strictTiles asks.
template <class TTile>
::testing::AssertionResult SameTiles(const TTile& a, const TTile& b, bool strictTiles = false) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure()
           << "size " << a.Width() << "x" << a.Height() << " vs " << b.Width() << "x" << b.Height();
  for (int r = 0; r < a.TileRows(); ++r)
    for (int c = 0; c < a.TileCols(); ++c) {
      // Two missing tiles are equal without a look at pixels. If just one is missing, it is read
      // as zeros below, so it matches a present tile whose pixels inside the image are all zero,
      // unless strictTiles is set.
      if (!a.HasTile(c, r) && !b.HasTile(c, r)) continue;
      if (strictTiles && a.HasTile(c, r) != b.HasTile(c, r))
        return ::testing::AssertionFailure() << "tile (" << c << ", " << r << ") present "
                                             << a.HasTile(c, r) << " vs " << b.HasTile(c, r);
      // Row by row over the part of the tile inside the image; pixel by
      // pixel only where a row differs, to say where.
      constexpr int kSide = TTile::kTileSide;
      static const uint8_t zeros[TTile::kTileRowBytes] = {};
      const auto* ta = a.GetTile(c, r);
      const auto* tb = b.GetTile(c, r);
      // Columns of this tile inside the image: for width 330 and c = 2 that is 330 - 256 = 74.
      const int n = std::min(kSide, a.Width() - c * kSide);
      // Whole bytes those columns fill. For 74 columns of bits this is 9 bytes, or 72 pixels; at
      // four bytes a pixel it is 296.
      const int bytes = TTile::Depth::kIsBits ? n / 8 : n * TTile::kTileRowBytes / kSide;
      for (int j = 0; j < kSide && r * kSide + j < a.Height(); ++j) {
        const uint8_t* ra = ta ? TTile::Depth::Row(*ta, j) : zeros;
        const uint8_t* rb = tb ? TTile::Depth::Row(*tb, j) : zeros;
        // Equal bytes settle a row only if they cover all n pixels. With 74 one-bit pixels the
        // last 2 are not covered, so such a row always goes through the pixel loop, which also
        // keeps stray bits sharing the last byte out of the result.
        if (std::memcmp(ra, rb, bytes) == 0 && (!TTile::Depth::kIsBits || n % 8 == 0)) continue;
        for (int i = 0; i < n; ++i) {
          const int x = c * kSide + i, y = r * kSide + j;
          // The values are widened for the message because a stream would print a byte-sized pixel
          // as a character.
          if (a.GetPixel(x, y) != b.GetPixel(x, y))
            return ::testing::AssertionFailure()
                   << "pixel (" << x << ", " << y << ") " << std::hex << uint64_t(a.GetPixel(x, y))
                   << " vs " << uint64_t(b.GetPixel(x, y));
        }
      }
    }
  return ::testing::AssertionSuccess();
}

// The plain counterpart of SameTiles for images without tiles: it stops at the first difference,
// going row by row.
template <class TImage>
::testing::AssertionResult SameImage(const TImage& a, const TImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure()
           << "size " << a.Width() << "x" << a.Height() << " vs " << b.Width() << "x" << b.Height();
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") " << uint64_t(a.GetPixel(x, y)) << " vs "
               << uint64_t(b.GetPixel(x, y));
  return ::testing::AssertionSuccess();
}

template <class TMip>
::testing::AssertionResult SameLevels(const TMip& a, const TMip& b) {
  for (int k = 1; k <= 7; ++k) {
    const auto* la = a.GetReducedLevel(k - 1);
    const auto* lb = b.GetReducedLevel(k - 1);
    if (!la || !lb) {
      // At least one pointer is null here, so unequal pointers mean that exactly one level is
      // missing. A level missing on both sides counts as equal.
      if (la != lb) return ::testing::AssertionFailure() << "level " << k << " missing";
      continue;
    }
    // Tile presence is not compared in the levels, whatever the caller's strict options say.
    auto same = SameTiles(*la, *lb);
    if (!same) return same << " (level " << k << ")";
  }
  return ::testing::AssertionSuccess();
}

struct CompareOptions {
  bool strictTiles = false;  // tile presence of the layer stores too
  // Also decides whether the outline segments must come in the same order.
  bool strictMasks = true;   // tile presence of the selection masks
  bool caches = true;        // pyramids, thumbnails, halftone screens, previews
};

// Every property, pixel and cache of a against b; the first difference of
// each layer and selection is reported with where it was found.
inline void ExpectSameDocument(CMangaEngine& a, CMangaEngine& b, const std::string& where,
                               const CompareOptions& o = CompareOptions()) {
  SCOPED_TRACE(where);
  // ASSERT returns from this function alone, so the caller carries on after a mismatch. Sizes and
  // counts use it because the loops below index both documents by a's counts; other properties use
  // EXPECT to report as many differences as possible.
  ASSERT_EQ(a.GetWidth(), b.GetWidth());
  ASSERT_EQ(a.GetHeight(), b.GetHeight());
  EXPECT_EQ(a.IsReshaping(), b.IsReshaping());
  EXPECT_EQ(a.GetLayerIdCounter(), b.GetLayerIdCounter());
  EXPECT_EQ(a.IsModified(), b.IsModified());
  ASSERT_EQ(a.GetLayerCount(), b.GetLayerCount());
  EXPECT_EQ(a.GetCurrentLayerIndex(), b.GetCurrentLayerIndex());
  ASSERT_EQ(a.GetSelectionCount(), b.GetSelectionCount());
  EXPECT_EQ(a.GetSelections().GetCurrentIndex(), b.GetSelections().GetCurrentIndex());
  for (int i = 0; i < a.GetLayerCount(); ++i) {
    SCOPED_TRACE("layer " + std::to_string(i) + " kind " +
                 std::to_string(a.GetLayer(i)->GetType()));
    CMangaLayer& x = *a.GetLayer(i);
    CMangaLayer& y = *b.GetLayer(i);
    const TMangaLayerProp &p = x.GetProperties(), &q = y.GetProperties();
    // Ownership is checked for a only, so the document whose layers might point elsewhere should
    // be passed first.
    EXPECT_EQ(x.GetDocument(), &a);
    EXPECT_EQ(x.GetType(), y.GetType());
    EXPECT_EQ(x.GetId(), y.GetId());
    EXPECT_EQ(x.GetGroup(), y.GetGroup());
    EXPECT_EQ(p.name, q.name);
    EXPECT_EQ(p.mode, q.mode);
    EXPECT_EQ(p.visible, q.visible);
    EXPECT_EQ(p.alpha, q.alpha);
    EXPECT_EQ(p.color, q.color);
    EXPECT_EQ(p.locked, q.locked);
    EXPECT_EQ(p.clipping, q.clipping);
    EXPECT_EQ(p.masking, q.masking);
    EXPECT_EQ(p.maskingType, q.maskingType);
    EXPECT_EQ(p.draft, q.draft);
    EXPECT_EQ(p.ofsx, q.ofsx);
    EXPECT_EQ(p.ofsy, q.ofsy);
    EXPECT_EQ(p.halftoneType, q.halftoneType);
    EXPECT_EQ(p.halftoneLine, q.halftoneLine);
    EXPECT_EQ(x.GetWidth(), y.GetWidth());
    EXPECT_EQ(x.GetHeight(), y.GetHeight());
    EXPECT_EQ(x.IsChanged(), y.IsChanged());
    switch (x.GetType()) {
      case kLayer32:
        EXPECT_TRUE(SameTiles(x.GetTile32(), y.GetTile32(), o.strictTiles));
        if (o.caches) {
          EXPECT_TRUE(SameLevels(x.GetMipmap32(), y.GetMipmap32()));
        }
        break;
      case kLayer8:
        EXPECT_TRUE(SameTiles(x.GetTile8(), y.GetTile8(), o.strictTiles));
        if (o.caches) {
          EXPECT_TRUE(SameLevels(x.GetMipmap8(), y.GetMipmap8()));
          if (p.halftoneType != 0) {
            // The halftone screen is derived data: it is compared only along with the caches, and
            // without regard to tile presence.
            EXPECT_TRUE(SameTiles(x.GetTile1(), y.GetTile1()));
            EXPECT_TRUE(SameLevels(x.GetMipmap1(), y.GetMipmap1()));
          }
        }
        break;
      case kLayer1:
        EXPECT_TRUE(SameTiles(x.GetTile1(), y.GetTile1(), o.strictTiles));
        if (o.caches) {
          EXPECT_TRUE(SameLevels(x.GetMipmap1(), y.GetMipmap1()));
        }
        break;
      default: {
        const CVectorList& u = x.GetVectorList();
        const CVectorList& v = y.GetVectorList();
        // A different object count ends the whole comparison, later layers and selections
        // included.
        ASSERT_EQ(u.GetCount(), v.GetCount());
        for (int k = 0; k < u.GetCount(); ++k) {
          CMangaVector& s = *u.GetItem(k);
          CMangaVector& t = *v.GetItem(k);
          EXPECT_EQ(s.GetProp().kind, t.GetProp().kind);
          EXPECT_EQ(u.IsFlagged(k), v.IsFlagged(k));
          EXPECT_EQ(s.GetRect(), t.GetRect());
          EXPECT_EQ(s.GetPoints().size(), t.GetPoints().size());
          // Bounded by both sizes, because the size check above does not stop the function.
          for (size_t m = 0; m < s.GetPoints().size() && m < t.GetPoints().size(); ++m) {
            EXPECT_DOUBLE_EQ(s.GetPoints()[m].x, t.GetPoints()[m].x);
            EXPECT_DOUBLE_EQ(s.GetPoints()[m].y, t.GetPoints()[m].y);
          }
        }
        if (o.caches) {
          EXPECT_TRUE(SameImage(x.GetVectorPreview(), y.GetVectorPreview()));
        }
        break;
      }
    }
    // Stores of the other kinds hold nothing (the 8bpp layer's screen aside).
    const bool screen = x.GetType() == kLayer8 && p.halftoneType != 0;
    // Reads as "either this is the layer's own kind, or the store has no tile": even a present but
    // empty tile fails. Only a's stores are looked at.
    EXPECT_TRUE(x.GetType() == kLayer32 || !x.GetTile32().HasAnyTile());
    EXPECT_TRUE(x.GetType() == kLayer8 || !x.GetTile8().HasAnyTile());
    EXPECT_TRUE(x.GetType() == kLayer1 || screen || !x.GetTile1().HasAnyTile());
    if (o.caches) {
      EXPECT_TRUE(SameImage(x.GetThumbnail32(), y.GetThumbnail32()));
      EXPECT_TRUE(SameImage(x.GetThumbnail8(), y.GetThumbnail8()));
    }
    // Four tables of 1024 bytes, 256 entries of 4 bytes each, compared even when caches is off.
    for (int h = 0; h < 4; ++h)
      EXPECT_EQ(0, std::memcmp(x.GetHistogram(h), y.GetHistogram(h), 256 * 4)) << "histogram " << h;
  }
  for (int j = 0; j < a.GetSelectionCount(); ++j) {
    SCOPED_TRACE("selection " + std::to_string(j));
    CMangaSelect& s = *a.GetSelection(j);
    CMangaSelect& t = *b.GetSelection(j);
    EXPECT_TRUE(SameTiles(s.GetMask(), t.GetMask(), o.strictMasks));
    EXPECT_EQ(s.GetShapeKind(), t.GetShapeKind());
    if (o.caches) {
      EXPECT_TRUE(SameLevels(s.GetMipmap(), t.GetMipmap()));
      EXPECT_TRUE(SameImage(s.GetPreview(), t.GetPreview()));
      // Plain auto makes copies, so the sorting below leaves the selections' own segments
      // untouched.
      auto u = s.GetAnts().GetSegments(), v = t.GetAnts().GetSegments();
      if (!o.strictMasks) {  // the same outline, maybe found in another order
        const auto less = [](const TAntsData& p, const TAntsData& q) {
          // Ordering by row, column and direction puts equal sets of segments into the same
          // sequence, so the comparison below can go element by element.
          return std::tie(p.y, p.x, p.direction) < std::tie(q.y, q.x, q.direction);
        };
        std::sort(u.begin(), u.end(), less);
        std::sort(v.begin(), v.end(), less);
      }
      EXPECT_TRUE(u == v) << u.size() << " vs " << v.size() << " segments";
    }
  }
  // The before-edit copies follow the current layer and selection.
  EXPECT_TRUE(SameTiles(a.GetBeforeEditImage32(), b.GetBeforeEditImage32()));
  // These checks ignore tile presence and run whatever the options say.
  EXPECT_TRUE(SameTiles(a.GetBeforeEditImage8(), b.GetBeforeEditImage8()));
  EXPECT_TRUE(SameTiles(a.GetBeforeEditImage1(), b.GetBeforeEditImage1()));
  EXPECT_TRUE(SameTiles(a.GetBeforeEditMask(), b.GetBeforeEditMask()));
}

}  // namespace gesk::docref

/*
 * Builds a whole document from one seeded generator, for tests that compare composited pictures.
 * The same Rand is passed by reference through every step, so the order of the draws decides the
 * result, and adding or moving one changes all that follows. The canvas is reset first, then each
 * layer gets its kind, size and properties before its stores are resized and filled tile by tile.
 * Pyramids are built from the filled stores, so that step comes last.
 */
#pragma once

// Random documents for the compositing tests: layers of every depth, mode,
// opacity, colour, clip and mask role, halftone, draft flag and offset, with
// tiles full, sparse, present but empty or absent, and vector layers of
// rectangles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>

#include "document/ComposeOptions.h"
#include "document/MangaEngine.h"
#include "image/TileBlit.h"

namespace gesk {
namespace randomdoc {

// The engine's sequence is fixed by the C++ standard but the distribution's mapping is not, so a
// seed repeats a document only with the same standard library.
struct Rand {
  std::mt19937 gen;
  explicit Rand(uint32_t seed) : gen(seed) {}
  // Both ends are included, and lo must not be above hi.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
  // Two values wanted together (a width and a height, say), drawn first then
  // second: a call's arguments are worked out in an order each compiler
  // chooses, so two draws never share one argument list.
  std::pair<int, int> IntTwo(int lo1, int hi1, int lo2, int hi2) {
    const int first = Int(lo1, hi1);
    const int second = Int(lo2, hi2);
    return {first, second};
  }
  bool Chance(int percent) { return Int(0, 99) < percent; }
  // 0 and 255 each get a tenth of the draws on top of their share of the even range, so fully
  // clear and fully opaque values turn up often.
  int Byte() {
    const int pick = Int(0, 9);
    return pick == 0 ? 0 : pick == 1 ? 255 : Int(0, 255);
  }
  uint32_t Colour() {
    const int pick = Int(0, 9);
    if (pick == 0) return 0;
    if (pick == 1) return 0xFF000000u;
    if (pick == 2) return 0xFFFFFFFFu;
    // The colour is drawn in its own statement before the alpha, which keeps the order of the two
    // draws fixed.
    const uint32_t rgb = uint32_t(Int(0, 0xFFFFFF));
    return uint32_t(Byte()) << 24 | rgb;
  }
};

// Fills some tiles of a tiled image with random content, leaves some present
// but empty and the rest absent.
template <class TTiles, class F>
inline void FillTiles(Rand& rnd, TTiles& tiles, F value) {
  // The image must already have its size, since the loops run over its current tile grid.
  for (int row = 0; row < tiles.TileRows(); ++row) {
    for (int col = 0; col < tiles.TileCols(); ++col) {
      const int pick = rnd.Int(0, 9);
      // Of ten picks, 0 and 1 leave the tile absent, 2 creates it without writing pixels, and 3 to
      // 9 paint it.
      if (pick < 2) continue;
      tiles.GetOrCreateTile(col, row);
      if (pick == 2) continue;
      const int x0 = col * 128, y0 = row * 128;
      const bool dense = rnd.Chance(60);
      // Edge tiles are cut at the image size: with a width of 300, column 2 covers x 256 to 299.
      for (int y = y0; y < std::min(y0 + 128, tiles.Height()); ++y)
        for (int x = x0; x < std::min(x0 + 128, tiles.Width()); ++x)
          if (dense || rnd.Chance(30)) tiles.SetPixel(x, y, value());
    }
  }
}

// A dab of a random colour or value on a raster layer's store (its own
// pixels).
inline void PaintDab(Rand& rnd, CMangaLayer& layer, const NRECT& r) {
  switch (layer.GetType()) {
    case kLayer32:
      FillRect(layer.GetTile32(), r.x, r.y, r.width, r.height, rnd.Colour());
      break;
    case kLayer8:
      FillRect(layer.GetTile8(), r.x, r.y, r.width, r.height, uint8_t(rnd.Byte()));
      break;
    default:
      FillRectValue(layer.GetTile1(), r.x, r.y, r.width, r.height, rnd.Int(0, 1));
      break;
  }
}

// ASSERT_NE returns from the function on failure, so this must stay void; the caller's loop still
// goes on to the next layer.
inline void AddRandomLayer(Rand& rnd, CMangaEngine& doc, int index) {
  CMangaLayer* l = doc.GetLayers().Add();
  ASSERT_NE(l, nullptr);
  l->SetDocument(&doc);
  const int pick = rnd.Int(0, 99);
  const int kind = pick < 40 ? kLayer32 : pick < 70 ? kLayer8 : pick < 90 ? kLayer1 : kLayerVector;
  l->SetKind(kind);
  // About one layer in five is no larger than the canvas on this axis; the others reach up to 40
  // pixels past it.
  const int w = rnd.Chance(20) ? rnd.Int(1, doc.GetWidth()) : doc.GetWidth() + rnd.Int(0, 40);
  const int h = rnd.Chance(20) ? rnd.Int(1, doc.GetHeight()) : doc.GetHeight() + rnd.Int(0, 40);
  l->SetSize(w, h);
  TMangaLayerProp& p = l->GetProperties();
  // One time in ten the mode comes from -2 to 9, so values outside the usual 0 to 5 are tried too.
  p.mode = rnd.Chance(90) ? rnd.Int(0, 5) : rnd.Int(-2, 9);
  p.visible = rnd.Chance(85);
  p.alpha = uint8_t(rnd.Byte());
  p.color = rnd.Colour();
  p.draft = rnd.Chance(10);
  p.clipping = index > 0 && rnd.Chance(40);
  p.masking = index > 0 && !p.clipping && rnd.Chance(25);
  // The lines above keep clipping and masking apart; this sets both now and then. Index 0 never
  // gets either.
  if (index > 0 && rnd.Chance(5)) p.clipping = p.masking = 1;
  p.maskingType = rnd.Int(0, 1);
  p.ofsx = rnd.Chance(30) ? 0 : rnd.Int(-40, 40);
  p.ofsy = rnd.Chance(30) ? 0 : rnd.Int(-40, 40);
  switch (kind) {
    case kLayer32:
      l->GetTile32().Resize(w, h);
      FillTiles(rnd, l->GetTile32(), [&] {
        const int a = rnd.Byte();
        return uint32_t(a) << 24 | uint32_t(rnd.Int(0, 0xFFFFFF));
      });
      break;
    case kLayer8:
      l->GetTile8().Resize(w, h);
      FillTiles(rnd, l->GetTile8(), [&] { return uint8_t(rnd.Byte()); });
      // The 1-bit store is filled on its own, not derived from the 8-bit values.
      if (rnd.Chance(40)) {
        p.halftoneType = rnd.Int(1, 3);
        l->GetTile1().Resize(w, h);
        FillTiles(rnd, l->GetTile1(), [&] { return uint8_t(rnd.Int(0, 1)); });
      }
      break;
    case kLayer1:
      l->GetTile1().Resize(w, h);
      FillTiles(rnd, l->GetTile1(), [&] { return uint8_t(rnd.Int(0, 1)); });
      break;
    default: {
      // Vector layers drop the random size drawn above and take the canvas size.
      l->SetSize(doc.GetWidth(), doc.GetHeight());
      const int objects = rnd.Int(0, 3);
      for (int k = 0; k < objects; ++k) {
        CMangaVector* v = doc.InsertVectorObject(l, k);
        ASSERT_NE(v, nullptr);
        v->GetProp().kind = 1;
        v->GetProp().visible = rnd.Chance(80);
        v->GetProp().color = rnd.Colour();
        v->GetProp().alpha = uint8_t(rnd.Byte());
        // A rectangle can start up to 50 pixels left of or above the canvas, or reach past its far
        // edges.
        const auto [x, y] = rnd.IntTwo(-50, doc.GetWidth(), -50, doc.GetHeight());
        const auto [w, h] = rnd.IntTwo(1, 200, 1, 200);
        v->GetRect() = NRECT(x, y, w, h);
      }
      break;
    }
  }
}

inline void MakeRandomDocument(Rand& rnd, CMangaEngine& doc, int maxW, int maxH) {
  const auto [width, height] = rnd.IntTwo(1, maxW, 1, maxH);
  doc.ResetDocument(width, height);
  const int layers = rnd.Int(1, 9);
  for (int i = 0; i < layers; ++i) AddRandomLayer(rnd, doc, i);
}

// Every layer's pyramids built from its stores, for pictures at reduced
// levels.
inline void BuildPyramids(CMangaEngine& doc) {
  // All three sources are set whatever the layer's kind, before the refresh that reads them.
  for (int i = 0; i < doc.GetLayerCount(); ++i) {
    CMangaLayer& l = *doc.GetLayer(i);
    l.GetMipmap32().SetSource(&l.GetTile32());
    l.GetMipmap8().SetSource(&l.GetTile8());
    l.GetMipmap1().SetSource(&l.GetTile1());
    l.RefreshAll();
  }
}

inline TComposeOptions RandomOptions(Rand& rnd) {
  TComposeOptions o;
  // White comes up 30% of the time, 0 in 30% of the rest (21%), and a random colour in the
  // remaining 49%.
  o.background = rnd.Chance(30) ? 0xFFFFFFFFu : rnd.Chance(30) ? 0u : rnd.Colour();
  o.monochrome = rnd.Chance(25);
  o.plainGray = rnd.Chance(50);
  o.blackInk = rnd.Chance(20);
  o.includeDraft = rnd.Chance(30);
  return o;
}

// Layer sizes, pixels and vector objects are not listed, so the text alone can't rebuild a
// document; the seed is needed too.
inline std::string Describe(CMangaEngine& doc, const TComposeOptions& o) {
  std::string s = "canvas " + std::to_string(doc.GetWidth()) + "x" +
                  std::to_string(doc.GetHeight()) + " bg " + std::to_string(o.background) +
                  " mono " + std::to_string(o.monochrome) + " gray " + std::to_string(o.plainGray) +
                  " black " + std::to_string(o.blackInk) + " draft " +
                  std::to_string(o.includeDraft) + "\n";
  for (int i = 0; i < doc.GetLayerCount(); ++i) {
    const CMangaLayer& l = *doc.GetLayer(i);
    s += "  layer " + std::to_string(i) + " kind " + std::to_string(l.GetType()) + " mode " +
         std::to_string(l.GetMode()) + " vis " + std::to_string(l.IsVisible()) + " op " +
         std::to_string(l.GetAlpha()) + " col " + std::to_string(l.GetColor()) + " clip " +
         std::to_string(l.IsClipping()) + " mask " + std::to_string(l.IsMasking()) + "/" +
         std::to_string(l.GetMaskingType()) + " draft " + std::to_string(l.IsDraft()) + " ht " +
         std::to_string(l.GetHalftoneType()) + " ofs " + std::to_string(l.GetOffsetX()) + "," +
         std::to_string(l.GetOffsetY()) + "\n";
  }
  return s;
}

}  // namespace randomdoc
}  // namespace gesk

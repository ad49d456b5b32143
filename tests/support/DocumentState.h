#pragma once

// A document's content as one comparable text, for the undo tests: the
// canvas and resolution, every layer's kind, id, link group, properties,
// size and pixels, the objects of vector layers, and every selection's
// mask. Pixels enter as a hash per layer over the tiles that hold anything,
// so a missing tile and a tile of zeros read alike. Caches, the current
// layer, the marks of the panels and the selections' shape kinds are left
// out. Points of objects are printed in full, so turned objects compare
// exactly too; a caller that allows rounding says so itself.

#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "document/MangaEngine.h"

namespace gesk::testing_doc {

inline uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

template <class TTiles>
uint64_t HashTiles(const TTiles& tiles) {
  uint64_t h = 0xcbf29ce484222325ull;
  const int32_t size[2] = {tiles.Width(), tiles.Height()};
  h = Fnv(h, size, sizeof size);
  for (int32_t r = 0; r < tiles.TileRows(); ++r)
    for (int32_t c = 0; c < tiles.TileCols(); ++c) {
      const auto* tile = tiles.GetTile(c, r);
      if (!tile) continue;
      const size_t n = size_t(tile->Stride()) * size_t(tile->Height());
      const uint8_t* bits = tile->Bits();
      bool any = false;
      for (size_t i = 0; i < n && !any; ++i) any = bits[i] != 0;
      if (!any) continue;
      const int32_t cell[2] = {c, r};
      h = Fnv(h, cell, sizeof cell);
      h = Fnv(h, bits, n);
    }
  return h;
}

inline void Add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
inline void Add(std::string& out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

inline std::string StateOf(const CMangaEngine& e) {
  std::string s;
  Add(s, "canvas %dx%d dpi %d layers %d selections %d\n", e.GetWidth(), e.GetHeight(), e.GetDpi(),
      e.GetLayerCount(), e.GetSelectionCount());
  for (int32_t i = 0; i < e.GetLayerCount(); ++i) {
    const CMangaLayer& l = *e.GetLayer(i);
    const TMangaLayerProp& p = l.GetProperties();
    Add(s, "layer %d kind %d id %d group %d size %dx%d name '%s'\n", i, l.GetType(), l.GetId(),
        l.GetGroup(), l.GetWidth(), l.GetHeight(), p.name.c_str());
    Add(s,
        "  mode %d visible %d alpha %d colour %08X draft %d locked %d clip %d mask %d/%d "
        "protect %d offset %d,%d move %.17g,%.17g halftone %d/%d aa %d\n",
        p.mode, p.visible, p.alpha, p.color, p.draft, p.locked, p.clipping, p.masking,
        p.maskingType, p.protectAlpha, p.ofsx, p.ofsy, p.moveX, p.moveY, p.halftoneType,
        p.halftoneLine, p.antiAlias);
    switch (l.GetType()) {
      case kLayer32:
        Add(s, "  pixels %016" PRIx64 "\n", HashTiles(l.GetTile32()));
        break;
      case kLayer8:
        Add(s, "  pixels %016" PRIx64 "\n", HashTiles(l.GetTile8()));
        break;
      case kLayer1:
        Add(s, "  pixels %016" PRIx64 "\n", HashTiles(l.GetTile1()));
        break;
      default:
        break;
    }
    const CVectorList& objects = l.GetVectorList();
    for (int32_t k = 0; k < objects.GetCount(); ++k) {
      const CMangaVector& o = *objects.GetItem(k);
      const TMangaVectorProp& q = o.GetProp();
      const NRECT& r = o.GetRect();
      Add(s,
          "  object %d kind %d visible %d name '%s' colour %08X alpha %d aa %d width %d rect %d,%d "
          "%dx%d\n",
          k, q.kind, q.visible, q.name.c_str(), q.color, q.alpha, q.aa, q.width, r.x, r.y, r.width,
          r.height);
      for (const auto& pt : const_cast<CMangaVector&>(o).GetPoints())
        Add(s, "    %.17g,%.17g\n", pt.x, pt.y);
    }
  }
  for (int32_t i = 0; i < e.GetSelectionCount(); ++i)
    Add(s, "selection %d mask %016" PRIx64 "\n", i, HashTiles(e.GetSelection(i)->GetMask()));
  return s;
}

}  // namespace gesk::testing_doc

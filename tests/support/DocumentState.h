#pragma once

// A document's content as one comparable text, for the undo tests: the
// canvas and resolution, every layer's kind, id, link group and properties,
// the pixels as the canvas shows them, the objects of vector layers, and
// every selection's mask. A raster layer enters by its offset, store size
// and a hash of the pixels that show: a missing tile and a tile of zeros
// read alike, and so do transparent pixels of any colour and the bytes of
// edge tiles beyond the image. Caches, the current layer,
// the marks of the panels and the selections' shape kinds are left out. Points of objects are
// printed in full unless the caller asks for fewer decimals (turns there and back round in the last
// bits).

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "document/Object3D.h"

namespace gesk::testing_doc {

inline uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  return h;
}

// A hash of the pixels of a store that show, by tile: the non-zero ones,
// and at 32 bits the ones with some alpha (a transparent pixel's colour
// shows nowhere, and tiles of such pixels are freed). Pixels of edge tiles
// beyond the image do not count; a tile with nothing that shows counts as
// missing.
template <class TTiles>
uint64_t StorePixels(const TTiles& tiles) {
  constexpr int kSide = TTiles::kTileSide;
  uint64_t h = 0xcbf29ce484222325ull;
  for (int32_t r = 0; r < tiles.TileRows(); ++r) {
    for (int32_t c = 0; c < tiles.TileCols(); ++c) {
      const auto* tile = tiles.GetTile(c, r);
      if (!tile) continue;
      const int w = std::min(kSide, tiles.Width() - c * kSide);
      const int rows = std::min(kSide, tiles.Height() - r * kSide);
      const uint8_t* bits = tile->Bits();
      const int stride = tile->Stride();
      uint64_t t = uint64_t(c) * 0x9E3779B97F4A7C15ull + uint64_t(r);
      bool any = false;
      for (int y = 0; y < rows; ++y) {
        const uint8_t* row = bits + size_t(y) * size_t(stride);
        for (int x = 0; x < w; ++x) {
          uint32_t v;
          if constexpr (TTiles::Depth::kIsBits) {
            v = (row[x >> 3] >> (x & 7)) & 1u;
          } else if constexpr (TTiles::Depth::kIsGray) {
            v = row[x];
          } else {
            std::memcpy(&v, row + 4 * x, 4);
            if ((v >> 24) == 0) v = 0;
          }
          any = any || v != 0;
          t = (t ^ v) * 0x100000001b3ull;
        }
      }
      if (any) h = (h ^ t) * 0x100000001b3ull;
    }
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

inline std::string StateOf(const CMangaEngine& e, int pointDecimals = -1) {
  std::string s;
  Add(s, "canvas %dx%d dpi %d layers %d selections %d\n", e.GetWidth(), e.GetHeight(), e.GetDpi(),
      e.GetLayerCount(), e.GetSelectionCount());
  for (int32_t i = 0; i < e.GetLayerCount(); ++i) {
    const CMangaLayer& l = *e.GetLayer(i);
    const TMangaLayerProp& p = l.GetProperties();
    Add(s, "layer %d kind %d id %d group %d name '%s'\n", i, l.GetType(), l.GetId(), l.GetGroup(),
        p.name.c_str());
    Add(s,
        "  mode %d visible %d alpha %d colour %08X draft %d locked %d clip %d mask %d/%d "
        "protect %d offset %d,%d move %.17g,%.17g halftone %d/%d aa %d\n",
        p.mode, p.visible, p.alpha, p.color, p.draft, p.locked, p.clipping, p.masking,
        p.maskingType, p.protectAlpha, p.ofsx, p.ofsy, p.moveX, p.moveY, p.halftoneType,
        p.halftoneLine, p.antiAlias);
    switch (l.GetType()) {
      case kLayer32:
        Add(s, "  store %dx%d pixels %016" PRIx64 "\n", l.GetWidth(), l.GetHeight(),
            StorePixels(l.GetTile32()));
        break;
      case kLayer8:
        Add(s, "  store %dx%d pixels %016" PRIx64 "\n", l.GetWidth(), l.GetHeight(),
            StorePixels(l.GetTile8()));
        break;
      case kLayer1:
        Add(s, "  store %dx%d pixels %016" PRIx64 "\n", l.GetWidth(), l.GetHeight(),
            StorePixels(l.GetTile1()));
        break;
      default:
        Add(s, "  size %dx%d\n", l.GetWidth(), l.GetHeight());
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
        if (pointDecimals < 0)
          Add(s, "    %.17g,%.17g\n", pt.x, pt.y);
        else
          Add(s, "    %.*f,%.*f\n", pointDecimals, pt.x + 0.0, pointDecimals, pt.y + 0.0);
      for (const CStrokePoint& pt : o.GetStrokePoints())
        if (pointDecimals < 0)
          Add(s, "    sample %.17g,%.17g %.17g\n", pt.x, pt.y, pt.pressure);
        else
          Add(s, "    sample %.*f,%.*f %.17g\n", pointDecimals, pt.x + 0.0, pointDecimals,
              pt.y + 0.0, pt.pressure);
      if (q.kind == 11 || q.kind == 12) {
        const int32_t bpp = o.GetImageBpp();
        const uint64_t pixels = bpp == 1   ? StorePixels(o.GetImageTiles1())
                                : bpp == 8 ? StorePixels(o.GetImageTiles8())
                                           : StorePixels(o.GetImageTiles32());
        Add(s, "    bitmap %d %016" PRIx64 " dpi %d zoom %.17g,%.17g repeat %d,%d\n", bpp, pixels,
            q.dpi, q.zoomx, q.zoomy, q.repeatx, q.repeaty);
      }
      if (const CObjects3DList* list = o.GetObjects3D())
        Add(s, "    3d objects %d\n", list->GetObject3DCount());
    }
  }
  for (int32_t i = 0; i < e.GetSelectionCount(); ++i)
    Add(s, "selection %d mask %016" PRIx64 "\n", i, StorePixels(e.GetSelection(i)->GetMask()));
  return s;
}

}  // namespace gesk::testing_doc

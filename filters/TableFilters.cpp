/*
 * Recolours tiled images through 256-entry lookup tables. The filter functions at the bottom only
 * build tables from their parameters and pass them to one of two appliers, one for colour and one
 * for 8-bit images. An applier walks the area's tiles and picks, tile by tile, whole rows, rows
 * under an aligned mask, or single pixels under an offset mask. The tables are complete before the
 * walk starts and are only read during it. With a null area the tables are built but no pixel
 * changes.
 */
#include "filters/TableFilters.h"

#include "filters/TableRows.h"
#include "filters/TileWalk.h"
#include "image/BlendPixel.h"

namespace gesk {

namespace {

constexpr int kSide = kFilterTileSide;

}  // namespace

void ApplyTables32(const TFilterArea* area, CImageTile32& image, const TLookupTable& red,
                   const TLookupTable& green, const TLookupTable& blue) {
  if (area == nullptr) return;
  const CImageTile8* mask = area->mask;
  WalkFilterTiles(*area, [&](int col, int row, double percent) {
    CImage32* tile = image.GetTile(col, row);
    // A skipped tile reports no progress, but the percentage counts tile positions, so the next
    // allocated tile still reports its true share.
    if (tile == nullptr) return;
    ReportProgressPercent(area->progress, percent);
    if (mask == nullptr) {
      for (int y = 0; y < kSide; ++y)
        ApplyTablesRow32(tile->RowAddress(y), kSide, red, green, blue);
      return;
    }
    if (IsMaskAligned(*area)) {
      const CImage8* m = mask->GetTile(col, row);
      // A mask without a tile here selects nothing, so the target tile stays as it is.
      if (m == nullptr) return;
      for (int y = 0; y < kSide; ++y) {
        uint32_t* px = tile->RowAddress(y);
        const uint8_t* mv = m->RowAddress(y);
        for (int x = 0; x < kSide; ++x) {
          if (mv[x] == 0) continue;
          px[x] = BlendPixelOverOpaque(px[x], MapThroughTables(px[x], red, green, blue), mv[x]);
        }
      }
      return;
    }
    ForMaskedTilePositions(*area, col, row, [&](int x, int y, int tx, int ty, uint8_t m) {
      // Read from the tile but written through the image: (x, y) and (tx, ty) name the same pixel.
      // Each position comes once, so no pixel goes through the tables twice.
      const uint32_t p = tile->RowAddress(ty)[tx];
      if ((p >> 24) != 0)
        image.BlendPixelOverOpaque(x, y, MapThroughTables(p, red, green, blue), m);
    });
  });
}

void ApplyTable8(const TFilterArea* area, CImageTile8& image, const TLookupTable& table) {
  if (area == nullptr) return;
  const CImageTile8* mask = area->mask;
  WalkFilterTiles(*area, [&](int col, int row, double percent) {
    // Tiles are created here, not just looked up, so positions outside the grid are turned away
    // first.
    if (col < 0 || row < 0 || col >= image.TileCols() || row >= image.TileRows()) return;
    CImage8* tile = image.GetOrCreateTile(col, row);
    if (tile == nullptr) return;
    ReportProgressPercent(area->progress, percent);
    if (mask == nullptr) {
      for (int y = 0; y < kSide; ++y) ApplyTableRow8(tile->RowAddress(y), kSide, table);
      return;
    }
    if (IsMaskAligned(*area)) {
      const CImage8* m = mask->GetTile(col, row);
      if (m == nullptr) return;
      for (int y = 0; y < kSide; ++y) {
        ApplyTableRow8Masked(tile->RowAddress(y), m->RowAddress(y), kSide, table);
      }
      return;
    }
    ForMaskedTilePositions(*area, col, row, [&](int x, int y, int tx, int ty, uint8_t m) {
      image.BlendPixel(x, y, table[tile->RowAddress(ty)[tx]], m);
    });
  });
  // Tiles created above can still be all zero, for example where entry 0 is 0 or the mask selected
  // nothing. They are released only after the walk, when no tile pointer is in use any more.
  image.FreeEmptyTiles();
}

namespace {

// One table per channel, each built from its own parameter.
template <class Param, class Build>
void ApplyPerChannel32(const TFilterArea* area, CImageTile32& image, Build build, const Param& red,
                       const Param& green, const Param& blue) {
  TLookupTable r, g, b;
  build(red, r);
  build(green, g);
  build(blue, b);
  ApplyTables32(area, image, r, g, b);
}

}  // namespace

void FilterLevels32(const TFilterArea* area, CImageTile32& image, const TLevelParams& red,
                    const TLevelParams& green, const TLevelParams& blue) {
  ApplyPerChannel32(area, image, BuildLevelsTable, red, green, blue);
}

void FilterLevels8(const TFilterArea* area, CImageTile8& image, const TLevelParams& params) {
  TLookupTable t;
  BuildLevelsTable(params, t);
  ApplyTable8(area, image, t);
}

void FilterPosterize32(const TFilterArea* area, CImageTile32& image, int levels) {
  TLookupTable t;
  BuildPosterizeTable(levels, t);
  // One table serves all three channels, so a grey pixel stays grey.
  ApplyTables32(area, image, t, t, t);
}

void FilterPosterize8(const TFilterArea* area, CImageTile8& image, int levels) {
  TLookupTable t;
  BuildPosterizeTable(levels, t);
  ApplyTable8(area, image, t);
}

void FilterChannel32(const TFilterArea* area, CImageTile32& image, int redPercent, int greenPercent,
                     int bluePercent) {
  ApplyPerChannel32(area, image, BuildChannelScaleTable, redPercent, greenPercent, bluePercent);
}

void FilterToneCurve32(const TFilterArea* area, CImageTile32& image,
                       const std::array<double, 256>& red, const std::array<double, 256>& green,
                       const std::array<double, 256>& blue) {
  ApplyPerChannel32(area, image, BuildCurveTable, red, green, blue);
}

void FilterToneCurve8(const TFilterArea* area, CImageTile8& image,
                      const std::array<double, 256>& curve) {
  // The curve comes as unrounded doubles, the form CToneCurveData::GetTable returns, and becomes
  // table entries here.
  TLookupTable t;
  BuildCurveTable(curve, t);
  ApplyTable8(area, image, t);
}

void FilterHomogenize8(const TFilterArea* area, CImageTile8& image, uint8_t d) {
  TLookupTable t;
  BuildHomogenizeTable(d, t);
  ApplyTable8(area, image, t);
}

}  // namespace gesk

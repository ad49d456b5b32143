#include "filters/TableFilters.h"

#include "filters/TableRows.h"
#include "image/BlendPixel.h"

namespace gesk {

namespace {

constexpr int kSide = CImageTile32::kTileSide;

uint32_t MapColour(uint32_t p, const TLookupTable& red, const TLookupTable& green,
                   const TLookupTable& blue) {
  return (p & 0xFF000000u) | (uint32_t{red[(p >> 16) & 0xFF]} << 16) |
         (uint32_t{green[(p >> 8) & 0xFF]} << 8) | blue[p & 0xFF];
}

// Walks the tile range row by row of tiles, counting every position, and
// hands each position to `visit` (col, row, count / total x 100).
template <class Visit>
void WalkTiles(const TFilterArea& area, Visit visit) {
  const TTileRange range = GetFilterTileRange(area.rect);
  const double total = double(range.colCount) * range.rowCount;
  int count = 0;
  for (int row = range.firstRow; row < range.firstRow + range.rowCount; ++row) {
    for (int col = range.firstCol; col < range.firstCol + range.colCount; ++col) {
      ++count;
      visit(col, row, count / total * 100.0);
    }
  }
}

bool MaskAligned(const TFilterArea& area) { return area.maskOffsetX == 0 && area.maskOffsetY == 0; }

}  // namespace

void ApplyTables32(const TFilterArea* area, CImageTile32& image, const TLookupTable& red,
                   const TLookupTable& green, const TLookupTable& blue) {
  if (area == nullptr) return;
  const CImageTile8* mask = area->mask;
  WalkTiles(*area, [&](int col, int row, double percent) {
    CImage32* tile = image.GetTile(col, row);
    if (tile == nullptr) return;
    ReportProgressPercent(area->progress, percent);
    if (mask == nullptr) {
      for (int y = 0; y < kSide; ++y)
        ApplyTablesRow32(tile->RowAddress(y), kSide, red, green, blue);
      return;
    }
    if (MaskAligned(*area)) {
      const CImage8* m = mask->GetTile(col, row);
      if (m == nullptr) return;
      for (int y = 0; y < kSide; ++y) {
        uint32_t* px = tile->RowAddress(y);
        const uint8_t* mv = m->RowAddress(y);
        for (int x = 0; x < kSide; ++x) {
          if (mv[x] == 0) continue;
          px[x] = BlendPixelOverOpaque(px[x], MapColour(px[x], red, green, blue), mv[x]);
        }
      }
      return;
    }
    for (int ty = 0; ty < kSide; ++ty) {
      const int y = row * kSide + ty;
      for (int tx = 0; tx < kSide; ++tx) {
        const int x = col * kSide + tx;
        const int m = mask->GetPixel(x + area->maskOffsetX, y + area->maskOffsetY);
        if (m == 0) continue;
        const uint32_t p = tile->RowAddress(ty)[tx];
        if ((p >> 24) == 0) continue;
        image.BlendPixelOverOpaque(x, y, MapColour(p, red, green, blue), static_cast<uint8_t>(m));
      }
    }
  });
}

void ApplyTable8(const TFilterArea* area, CImageTile8& image, const TLookupTable& table) {
  if (area == nullptr) return;
  const CImageTile8* mask = area->mask;
  WalkTiles(*area, [&](int col, int row, double percent) {
    if (col < 0 || row < 0 || col >= image.TileCols() || row >= image.TileRows()) return;
    CImage8* tile = image.GetOrCreateTile(col, row);
    if (tile == nullptr) return;
    ReportProgressPercent(area->progress, percent);
    if (mask == nullptr) {
      for (int y = 0; y < kSide; ++y) ApplyTableRow8(tile->RowAddress(y), kSide, table);
      return;
    }
    if (MaskAligned(*area)) {
      const CImage8* m = mask->GetTile(col, row);
      if (m == nullptr) return;
      for (int y = 0; y < kSide; ++y) {
        ApplyTableRow8Masked(tile->RowAddress(y), m->RowAddress(y), kSide, table);
      }
      return;
    }
    for (int ty = 0; ty < kSide; ++ty) {
      const int y = row * kSide + ty;
      for (int tx = 0; tx < kSide; ++tx) {
        const int x = col * kSide + tx;
        const int m = mask->GetPixel(x + area->maskOffsetX, y + area->maskOffsetY);
        if (m == 0) continue;
        image.BlendPixel(x, y, table[tile->RowAddress(ty)[tx]], static_cast<uint8_t>(m));
      }
    }
  });
  image.FreeEmptyTiles();
}

void FilterLevels32(const TFilterArea* area, CImageTile32& image, const TLevelParams& red,
                    const TLevelParams& green, const TLevelParams& blue) {
  TLookupTable r, g, b;
  BuildLevelsTable(red, r);
  BuildLevelsTable(green, g);
  BuildLevelsTable(blue, b);
  ApplyTables32(area, image, r, g, b);
}

void FilterLevels8(const TFilterArea* area, CImageTile8& image, const TLevelParams& params) {
  TLookupTable t;
  BuildLevelsTable(params, t);
  ApplyTable8(area, image, t);
}

void FilterPosterize32(const TFilterArea* area, CImageTile32& image, int levels) {
  TLookupTable t;
  BuildPosterizeTable(levels, t);
  ApplyTables32(area, image, t, t, t);
}

void FilterPosterize8(const TFilterArea* area, CImageTile8& image, int levels) {
  TLookupTable t;
  BuildPosterizeTable(levels, t);
  ApplyTable8(area, image, t);
}

void FilterChannel32(const TFilterArea* area, CImageTile32& image, int redPercent, int greenPercent,
                     int bluePercent) {
  TLookupTable r, g, b;
  BuildChannelScaleTable(redPercent, r);
  BuildChannelScaleTable(greenPercent, g);
  BuildChannelScaleTable(bluePercent, b);
  ApplyTables32(area, image, r, g, b);
}

void FilterToneCurve32(const TFilterArea* area, CImageTile32& image,
                       const std::array<double, 256>& red, const std::array<double, 256>& green,
                       const std::array<double, 256>& blue) {
  TLookupTable r, g, b;
  BuildCurveTable(red, r);
  BuildCurveTable(green, g);
  BuildCurveTable(blue, b);
  ApplyTables32(area, image, r, g, b);
}

void FilterToneCurve8(const TFilterArea* area, CImageTile8& image,
                      const std::array<double, 256>& curve) {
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

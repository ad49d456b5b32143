// The whole document merged band by band of 256 rows: into a flat picture,
// or into tiled images that receive only the non-transparent tiles.

#include <new>

#include "document/Compositor.h"
#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "image/BlendKinds.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

constexpr int32_t kBand = 256;

// Whether band i (rows 256 i .. 256 i + 255) is wanted for the rows
// [first, first + count).
bool BandMeetsRows(int32_t i, int32_t first, int32_t count) {
  const int64_t c = int64_t(kBand) * i;
  return c + kBand >= first && c < int64_t(first) + count;
}

// The tiled flatten: each wanted band composited into band tiles of the
// target's width, their transparent tiles dropped, handed to write(band, top)
// and the target's empty tiles under it freed.
template <class TTarget, class Write>
int32_t FlattenBands(CMangaEngine& document, TTarget& target, const TComposeOptions& options,
                     int32_t firstRow, int32_t rowCount, TProgressCallback progress, Write write) {
  CBusyScope busy;
  if (!busy.Acquired()) return 0;
  CImageTile32 band;
  band.Resize(target.Width(), kBand);
  CComposeScratch scratch;
  const int32_t n = target.Height() / kBand;
  for (int32_t i = 0; i <= n; ++i) {
    ReportProgressSteps(progress, i, n);
    if (!BandMeetsRows(i, firstRow, rowCount)) continue;
    // The band's tiles stay from band to band: the background fill
    // rewrites every one of them.
    CompositeTiles(document, band, options, i, 0, &scratch);
    FreeTransparentTiles32(band);
    write(band, kBand * i);
    target.FreeEmptyTilesInRect(0, kBand * i, target.Width(), kBand);
  }
  return 1;
}

}  // namespace

int32_t CMangaEngine::FlattenToImage32(CImage32& target, const TComposeOptions& options,
                                       TProgressCallback progress) {
  CBusyScope busy;
  if (!busy.Acquired()) return 0;
  CImage32 band(target.Width(), kBand);
  if (band.Bits() == nullptr) throw std::bad_alloc();
  CComposeScratch scratch;
  const int32_t n = target.Height() / kBand;
  for (int32_t i = 0; i <= n; ++i) {
    // A band that starts at the bottom edge shows nothing of the target.
    if (kBand * i < target.Height()) {
      CompositeRows(*this, band, options, i, 0, &scratch);
      target.CopyRect(0, kBand * i, band, 0, 0, band.Width(), kBand);
    }
    ReportProgressSteps(progress, i, n);
  }
  return 1;
}

int32_t CMangaEngine::FlattenToTile32(CImageTile32& target, const TComposeOptions& options,
                                      int32_t firstRow, int32_t rowCount,
                                      TProgressCallback progress) {
  TBltParam32 write;
  write.kind = BltKind::kOr;
  return FlattenBands(
      *this, target, options, firstRow, rowCount, progress,
      [&](CImageTile32& band, int32_t top) { BlitFrom(target, write, 0, top, band); });
}

int32_t CMangaEngine::FlattenToTile8(CImageTile8& target, const TComposeOptions& options,
                                     int32_t firstRow, int32_t rowCount,
                                     TProgressCallback progress) {
  return FlattenBands(*this, target, options, firstRow, rowCount, progress,
                      [&](CImageTile32& band, int32_t top) {
                        ConvertTiles32To8(target, BltKind::kDensity, 0, top, band);
                      });
}

bool CMangaEngine::CompositeStrip(CImageTile32& tiles, int32_t band,
                                  const TComposeOptions& options) {
  tiles.Resize(width_, kBand);
  CompositeTiles(*this, tiles, options, band, 0);
  return int64_t(kBand) * band <= height_;
}

}  // namespace gesk

/*
 * Moves pixels between plain and tiled images. Most copies into tiles go a row at a time: LoadRow
 * brings the target span into the tiled image's row buffer, a compositor for the blit kind changes
 * it there, and StoreRow writes it back. CopyRowsIntoTiles32 skips that buffer and fills tiles
 * directly on several threads, while ApplyTileMask8 and the scaler read from tiles and write to
 * plain rows. The functions that composite a rect into tiles, and the mask, clear the shared blit
 * bounds first and mark what they wrote, so a caller has to read those bounds before the next such
 * call.
 */
#include "image/TileImageCopy.h"

#include <algorithm>
#include <cstring>

#include "base/Parallel.h"
#include "image/AreaAverage.h"
#include "image/BlendKinds.h"
#include "image/BlitRows.h"
#include "image/BltTable.h"
#include "image/RowCompositors.h"
#include "image/SparseTileReader.h"

namespace gesk {
namespace {

using blitrows::Compose1;
using blitrows::Compose32;
using blitrows::Compose8;
using blitrows::MarkRow;
using blitrows::Px32;
using blitrows::SizeOf;

// compose(srcRow, sx, dstRow, dx, w) on raw row bytes.
template <class TTile, class TImage, class Compose>
bool BlitImageRows(TTile& tiles, int dx, int dy, const TImage& src, int sx, int sy, int w, int h,
                   Compose compose) {
  // The bounds are cleared before the clip test, so a blit that misses the image leaves them empty
  // instead of holding the rect of the call before.
  NRECT& bounds = GetBltBounds();
  bounds.Clear();
  TBltRect r{sx, sy, w, h, dx, dy};
  // Clipping moves the source and target corners together. Blitting 10 columns to dx = -3 leaves 7
  // columns, read from source column 3 and written from column 0.
  if (!ClipBlitRect(SizeOf(src), SizeOf(tiles), r)) return false;
  for (int i = r.dy; i < r.dy + r.h; ++i) {
    // The row buffer is indexed by image column, not from the start of the span, which is why
    // load, compose and store all take the same r.dx. The load must come first, since kinds that
    // blend read the old pixels.
    tiles.LoadRow(r.dx, i, r.w);
    compose(RowBytes(src, r.sy + (i - r.dy)), r.sx, tiles.RowBuffer(), r.dx, r.w);
    MarkRow(bounds, r.dx, i, r.w);
    tiles.StoreRow(r.dx, i, r.w);
  }
  return true;
}

// Fills a whole tiled image from a plain one. The old tiles are freed after the resize, so each
// LoadRow starts from zeros and a compositor that ORs reproduces the source exactly. The blit
// bounds are not touched.
template <class TTile, class TImage, class Compose>
int SetFromRows(TTile& tiles, const TImage& src, Compose compose) {
  tiles.Resize(src.Width(), src.Height());
  tiles.FreeAllTiles();
  for (int y = 0; y < src.Height(); ++y) {
    tiles.LoadRow(0, y, src.Width());
    compose(RowBytes(src, y), 0, tiles.RowBuffer(), 0, src.Width());
    tiles.StoreRow(0, y, src.Width());
  }
  return src.Height();
}

}  // namespace

bool CopyRowsIntoTiles32(CImageTile32& tiles, int dx, int dy, int w, int h,
                         const std::function<void(int, int, int, uint32_t*)>& rows) {
  NRECT& bounds = GetBltBounds();
  bounds.Clear();
  TBltRect r{0, 0, w, h, dx, dy};
  // The source is taken to be exactly w x h, so after clipping r.sx and r.sy say how many columns
  // and rows were cut off at the left and top.
  if (!ClipBlitRect(TSize{w, h}, SizeOf(tiles), r)) return false;
  constexpr int kSide = CImageTile32::kTileSide;
  // First and last tile column and row touched, both inclusive. With a side of 128, a rect at dx =
  // 100 and w = 200 ends at column 299 and touches tile columns 0 to 2.
  const int c0 = r.dx / kSide, c1 = (r.dx + r.w - 1) / kSide;
  const int r0 = r.dy / kSide, r1 = (r.dy + r.h - 1) / kSide;
  // Work is shared out by tile row, so no two threads write the same tile.
  ParallelFor(r0, r1 + 1, 1, [&](int first, int last) {
    for (int row = first; row < last; ++row) {
      const int y0 = std::max(r.dy, row * kSide), y1 = std::min(r.dy + r.h, row * kSide + kSide);
      for (int col = c0; col <= c1; ++col) {
        const int x0 = std::max(r.dx, col * kSide), x1 = std::min(r.dx + r.w, col * kSide + kSide);
        // Turns an image row into source coordinates for the part of the rect inside this tile. In
        // the example above, tile column 1 has x0 = 128 and asks for source pixels from column 28
        // on.
        const auto source = [&](int y, uint32_t* out) {
          rows(r.sy + (y - r.dy), r.sx + (x0 - r.dx), x1 - x0, out);
        };
        // A tile that exists is written in place and kept even if it ends up all zero; its pixels
        // outside the rect stay as they are.
        if (CImage32* tile = tiles.GetTile(col, row)) {
          for (int y = y0; y < y1; ++y)
            source(y, tile->PixelAddress(x0 - col * kSide, y - row * kSide));
          continue;
        }
        // A new tile holds zeros outside the rect, and goes again when
        // nothing that is not 0 came to it.
        CImage32* tile = tiles.GetOrCreateTileForOverwrite(col, row);
        // Gathers the bits of every pixel supplied, so one test at the end tells whether anything
        // other than 0 arrived.
        uint32_t any = 0;
        for (int ty = 0; ty < kSide; ++ty) {
          uint32_t* px = tile->RowAddress(ty);
          const int y = row * kSide + ty;
          // The tile was obtained for overwriting, so its old contents cannot be relied on: rows
          // above and below the rect are cleared whole, and the other rows are cleared left and
          // right of it. Where the rect reaches the tile's edge, that clear has length 0.
          if (y < y0 || y >= y1) {
            std::memset(px, 0, kSide * sizeof(uint32_t));
            continue;
          }
          std::memset(px, 0, size_t(x0 - col * kSide) * sizeof(uint32_t));
          source(y, px + (x0 - col * kSide));
          std::memset(px + (x1 - col * kSide), 0,
                      size_t(col * kSide + kSide - x1) * sizeof(uint32_t));
          for (int x = x0 - col * kSide; x < x1 - col * kSide; ++x) any |= px[x];
        }
        if (any == 0) tiles.FreeTile(col, row);
      }
    }
  });
  // Marked after the parallel part, on the calling thread, because all rows share one bounds
  // object.
  for (int i = r.dy; i < r.dy + r.h; ++i) MarkRow(bounds, r.dx, i, r.w);
  return true;
}

bool BlitImage32Rect(const TBltParam32& param, CImageTile32& tiles, int dx, int dy,
                     const CImage32& src, int sx, int sy, int w, int h) {
  return BlitImageRows(tiles, dx, dy, src, sx, sy, w, h, Compose32(param));
}
bool BlitImage8Rect(const TBltParam8& param, CImageTile8& tiles, int dx, int dy, const CImage8& src,
                    int sx, int sy, int w, int h) {
  return BlitImageRows(tiles, dx, dy, src, sx, sy, w, h, Compose8(param));
}
bool BlitImage1Rect(const TBltParam1& param, CImageTile1& tiles, int dx, int dy, const CImage1& src,
                    int sx, int sy, int w, int h) {
  return BlitImageRows(tiles, dx, dy, src, sx, sy, w, h, Compose1(param));
}

bool BlitImage(const TBltParam32& param, CImageTile32& tiles, int x, int y, const CImage32& src) {
  return BlitImage32Rect(param, tiles, x, y, src, 0, 0, src.Width(), src.Height());
}
bool BlitImage(const TBltParam8& param, CImageTile8& tiles, int x, int y, const CImage8& src) {
  return BlitImage8Rect(param, tiles, x, y, src, 0, 0, src.Width(), src.Height());
}
bool BlitImage(const TBltParam1& param, CImageTile1& tiles, int x, int y, const CImage1& src) {
  return BlitImage1Rect(param, tiles, x, y, src, 0, 0, src.Width(), src.Height());
}

bool CompositeCoverage32(const TBltParam32& param, CImageTile32& tiles, int x, int y,
                         const CImage8& coverage) {
  return BlitImageRows(tiles, x, y, coverage, 0, 0, coverage.Width(), coverage.Height(),
                       blitrows::Compose8To32(param));
}
// Goes through the same row loop, so the coverage is turned into bits inside the row buffer.
// Capturing param by reference is fine because the loop ends before this function returns.
bool CompositeCoverage1(const TBltParam1& param, CImageTile1& tiles, int x, int y,
                        const CImage8& coverage) {
  return BlitImageRows(tiles, x, y, coverage, 0, 0, coverage.Width(), coverage.Height(),
                       [&param](const uint8_t* s, int sx, uint8_t* d, int dx, int n) {
                         MaskRowTo1bpp(param, s, sx, d, dx, n);
                       });
}

bool ApplyTileMask8(const TBltParam8& param, CImage8& image, int x, int y, CImageTile8& mask) {
  NRECT& bounds = GetBltBounds();
  bounds.Clear();
  // The mask is the source and is read from (x, y); the image is the target and starts at (0, 0).
  // A negative x therefore skips the first -x image columns.
  TBltRect r{x, y, image.Width(), image.Height(), 0, 0};
  if (!ClipBlitRect(SizeOf(mask), SizeOf(image), r)) return false;
  for (int i = r.dy; i < r.dy + r.h; ++i) {
    // The mask is not const because loading uses its row buffer. Nothing is stored back, so its
    // tiles keep their pixels.
    mask.LoadRow(r.sx, r.sy + (i - r.dy), r.w);
    CompositeRow8To8(param, mask.RowBuffer(), r.sx, RowBytes(image, i), r.dx, r.w);
    MarkRow(bounds, r.dx, i, r.w);
  }
  return true;
}

bool CopyImage32(CImageTile32& tiles, int dx, int dy, const CImage32& src) {
  return BlitImage(TBltParam32(), tiles, dx, dy, src);
}
bool CopyImage8(CImageTile8& tiles, int dx, int dy, const CImage8& src) {
  return BlitImage(TBltParam8(), tiles, dx, dy, src);
}
bool CopyImage1(CImageTile1& tiles, int dx, int dy, const CImage1& src) {
  return BlitImage(TBltParam1(), tiles, dx, dy, src);
}

// ORing every row into freshly emptied tiles equals the source and creates
// tiles only where a segment holds data.
int SetFromImage(CImageTile32& tiles, const CImage32& src) {
  TBltParam32 param;
  param.kind = BltKind::kOr;
  return SetFromRows(tiles, src, Compose32(param));
}
int SetFromImage8(CImageTile8& tiles, const CImage8& src) {
  TBltParam8 param;
  param.kind = BltKind::kOr;
  return SetFromRows(tiles, src, Compose8(param));
}
int SetFromImage1(CImageTile1& tiles, const CImage1& src) {
  TBltParam1 param;
  param.kind = BltKind::kOr;
  return SetFromRows(tiles, src, Compose1(param));
}

// Both images are plain, so rows are composited in place without a row buffer. Unlike the tiled
// blits, this neither clears nor marks the blit bounds.
bool BltImage8To32Rect(const TBltParam32& param, CImage32& dst, int dx, int dy, const CImage8& src,
                       int sx, int sy, int w, int h) {
  TBltRect r{sx, sy, w, h, dx, dy};
  if (!ClipBlitRect(SizeOf(src), SizeOf(dst), r)) return false;
  for (int i = r.dy; i < r.dy + r.h; ++i)
    CompositeRow8To32(param, RowBytes(src, r.sy + (i - r.dy)), r.sx, Px32(RowBytes(dst, i)), r.dx,
                      r.w);
  return true;
}
bool BltImage8To32(const TBltParam32& param, CImage32& dst, int dx, int dy, const CImage8& src) {
  return BltImage8To32Rect(param, dst, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool BltImage8To32View(const TBltParam32& param, CImage32& dst, int dx, int dy,
                       const CImage8& src) {
  return BltImage8To32(param, dst, dx, dy, src);
}

bool StretchRectFromTiles(CImage8& dst, const CImageTile8& src, int x, int y, int w, int h,
                          int kind, TProgressCallback progress) {
  // Cutting the left or top edge shrinks the rect by the same amount, so its right and bottom
  // edges stay where they were: x = -4 and w = 10 become 0 and 6.
  if (x < 0) {
    w += x;
    x = 0;
  }
  if (y < 0) {
    h += y;
    y = 0;
  }
  if (x + w > dst.Width()) w = dst.Width() - x;
  if (y + h > dst.Height()) h = dst.Height() - y;
  // Also keeps the divisions below from meeting a target of width or height 0, since such a target
  // always leaves an empty rect.
  if (w <= 0 || h <= 0) return true;  // nothing of the target is covered
  if (!src.HasAnyTile()) {
    // Every sample of an image without tiles reads 0, and so does every
    // average of them: a huge empty layer costs no walk over its area.
    for (int i = y; i < y + h; ++i) std::memset(RowBytes(dst, i) + x, 0, size_t(w));
    return true;
  }
  // Steps come from the full image sizes and not from the rect, so neighbouring rects scaled in
  // separate calls fit together without a seam.
  const double stepX = double(src.Width()) / dst.Width();
  const double stepY = double(src.Height()) / dst.Height();
  // One axis enlarged by two or more is enough to choose the nearest pixel for both: 100 source
  // columns over 200 target columns give a step of 0.5.
  if (stepX <= 0.5 || stepY <= 0.5) kind = 0;
  // 16.16 steps; positions are held in 64 bits so large images cannot wrap.
  const int64_t u = static_cast<int64_t>(stepX * 65536);
  const int64_t v = static_cast<int64_t>(stepY * 65536);
  const TSixSamples six(stepX, stepY);
  // Missing tiles and unwritten pages of the source read as zeros unread.
  const CSparseTileReader<CImageTile8> reader(src);
  for (int i = y; i < y + h; ++i) {
    uint8_t* row = RowBytes(dst, i);
    for (int j = x; j < x + w; ++j) {
      switch (kind) {
        case 0:
          row[j] = reader.Get(int((u * j) >> 16), int((v * i) >> 16));
          break;
        case 1:
          row[j] = AverageHeldValue(CoveredSpan(u, j), CoveredSpan(v, i), reader, 1);
          break;
        case 3: {
          // Six 8-bit samples add up to as much as 1530, so they are summed in an int and narrowed
          // only after the mean is taken.
          int sum = 0;
          six.ForEach(int32_t((u * j) >> 16), int32_t((v * i) >> 16),
                      [&](int32_t sx, int32_t sy) { sum += reader.Get(sx, sy); });
          row[j] = static_cast<uint8_t>(MeanOfSix(sum));
          break;
        }
        default:
          break;
      }
    }
    ReportProgressRatio(progress, i - y, h);
  }
  return true;
}

bool StretchFromTiles(CImage8& dst, const CImageTile8& src, int kind, TProgressCallback progress) {
  return StretchRectFromTiles(dst, src, 0, 0, dst.Width(), dst.Height(), kind, progress);
}

}  // namespace gesk

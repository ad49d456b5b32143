/*
 * Mirrors images in two ways. Tiled images are handed to RemapTiles with the axis to mirror, while
 * plain images are changed in place: each row reversed for left to right, pairs of rows swapped
 * for top to bottom. The whole-image forms pass a rect of the full size to the same templates as
 * the rect forms, so both go through one clipping step.
 */
#include "image/ImageFlip.h"

#include <algorithm>

#include "image/BlitClip.h"
#include "image/TileRemap.h"

namespace gesk {
namespace {

// Each row's span of the rect reversed in place.
template <class TImage>
void MirrorRows(TImage& image, NRECT rect, TProgressCallback progress) {
  // rect is a by-value copy, so clipping does not reach the caller. The loop relies on the clipped
  // rect, because RowAddress gives null for a row outside the image and that result is not tested.
  if (!ClipRectToSize(image.Extent(), rect)) return;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    auto* row = image.RowAddress(y) + rect.x;
    std::reverse(row, row + rect.width);
    ReportProgressRatio(progress, y - rect.y, rect.height);
  }
}

// The rect's rows exchanged top for bottom, span by span.
template <class TImage>
void MirrorColumns(TImage& image, NRECT rect, TProgressCallback progress) {
  if (!ClipRectToSize(image.Extent(), rect)) return;
  // An odd height leaves the middle row where it is: with 5 rows half is 2, so row 0 swaps with 4
  // and row 1 with 3. Going on past half would swap the pairs back.
  const int half = rect.height / 2;
  for (int i = 0; i < half; ++i) {
    auto* top = image.RowAddress(rect.y + i) + rect.x;
    auto* bottom = image.RowAddress(rect.y + rect.height - 1 - i) + rect.x;
    std::swap_ranges(top, top + rect.width, bottom);
    ReportProgressRatio(progress, i, half);
  }
}

template <class TImage>
NRECT Whole(const TImage& image) {
  return NRECT(0, 0, image.Width(), image.Height());
}

}  // namespace

void FlipTileHorizontal32(CImageTile32& image, TProgressCallback progress) {
  RemapTiles(image, TRemap::kMirrorX, progress);
}
void FlipTileHorizontal8(CImageTile8& image, TProgressCallback progress) {
  RemapTiles(image, TRemap::kMirrorX, progress);
}
void FlipTileHorizontal1(CImageTile1& image, TProgressCallback progress) {
  RemapTiles(image, TRemap::kMirrorX, progress);
}
void FlipTileVertical32(CImageTile32& image, TProgressCallback progress) {
  RemapTiles(image, TRemap::kMirrorY, progress);
}
void FlipTileVertical8(CImageTile8& image, TProgressCallback progress) {
  RemapTiles(image, TRemap::kMirrorY, progress);
}
void FlipTileVertical1(CImageTile1& image, TProgressCallback progress) {
  RemapTiles(image, TRemap::kMirrorY, progress);
}

void FlipImageHorizontal32(CImage32& image, TProgressCallback progress) {
  MirrorRows(image, Whole(image), progress);
}
void FlipImageHorizontal8(CImage8& image, TProgressCallback progress) {
  MirrorRows(image, Whole(image), progress);
}
void FlipImageVertical32(CImage32& image, TProgressCallback progress) {
  MirrorColumns(image, Whole(image), progress);
}
void FlipImageVertical8(CImage8& image, TProgressCallback progress) {
  MirrorColumns(image, Whole(image), progress);
}
void FlipImageRectHorizontal32(CImage32& image, const NRECT& rect, TProgressCallback progress) {
  MirrorRows(image, rect, progress);
}
void FlipImageRectHorizontal8(CImage8& image, const NRECT& rect, TProgressCallback progress) {
  MirrorRows(image, rect, progress);
}
void FlipImageRectVertical32(CImage32& image, const NRECT& rect, TProgressCallback progress) {
  MirrorColumns(image, rect, progress);
}
void FlipImageRectVertical8(CImage8& image, const NRECT& rect, TProgressCallback progress) {
  MirrorColumns(image, rect, progress);
}

}  // namespace gesk

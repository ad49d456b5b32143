/*
 * Turns images by 90 degrees either way or by 180. Plain images go through TurnPlain, which fills
 * a resized image from a copy, while tiled images go to RemapTiles with the matching mode. The
 * plain mapping is written once, in TurnedPosition, and TurnPlain reads it backwards by asking for
 * the inverse turn.
 */
#include "image/ImageRotate.h"

#include "image/TileRemap.h"

namespace gesk {
namespace {

enum class Turn { kCW90, kCCW90, k180 };

bool IsQuarter(Turn t) { return t != Turn::k180; }

// Where pixel (x, y) of a W x H image lands after the turn.
void TurnedPosition(Turn t, int x, int y, int w, int h, int& tx, int& ty) {
  // w and h are the sides before this turn. In a 3 x 2 image the bottom left pixel (0, 1) turned
  // clockwise goes to (2 - 1 - 1, 0) = (0, 0).
  switch (t) {
    case Turn::kCW90:
      tx = h - 1 - y;
      ty = x;
      break;
    case Turn::kCCW90:
      tx = y;
      ty = w - 1 - x;
      break;
    case Turn::k180:
      tx = w - 1 - x;
      ty = h - 1 - y;
      break;
  }
}

// The turn that undoes a turn.
Turn Inverse(Turn t) {
  return t == Turn::kCW90 ? Turn::kCCW90 : t == Turn::kCCW90 ? Turn::kCW90 : Turn::k180;
}

// Plain images: every target pixel is read from a copy taken before the turn,
// at the place the inverse turn of the target gives.
template <class TImage>
void TurnPlain(TImage& image, Turn turn, TProgressCallback progress) {
  TImage copy;
  copy.CopyFrom(image);
  // Comes after the copy, since a resize to other sides gives up the old pixels. A half turn keeps
  // the size and overwrites the pixels where they are.
  if (IsQuarter(turn)) image.Resize(copy.Height(), copy.Width());
  const int tw = image.Width(), th = image.Height();
  for (int ty = 0; ty < th; ++ty) {
    for (int tx = 0; tx < tw; ++tx) {
      int sx, sy;
      // The inverse turn starts from the target, so the target's sides go in. For a clockwise turn
      // into a 2 x 3 result, target (0, 0) gives sx = 0 and sy = 2 - 1 - 0 = 1, the old bottom
      // left.
      TurnedPosition(Inverse(turn), tx, ty, tw, th, sx, sy);
      image.SetPixel(tx, ty, copy.GetPixel(sx, sy));
    }
    ReportProgressRatio(progress, ty, th);
  }
}

}  // namespace

void RotateCW90(CImage32& image, TProgressCallback p) { TurnPlain(image, Turn::kCW90, p); }
void RotateCCW90(CImage32& image, TProgressCallback p) { TurnPlain(image, Turn::kCCW90, p); }
void Rotate180(CImage32& image, TProgressCallback p) { TurnPlain(image, Turn::k180, p); }
void RotateCW90(CImage8& image, TProgressCallback p) { TurnPlain(image, Turn::kCW90, p); }
void RotateCCW90(CImage8& image, TProgressCallback p) { TurnPlain(image, Turn::kCCW90, p); }
void Rotate180(CImage8& image, TProgressCallback p) { TurnPlain(image, Turn::k180, p); }

void RotateCW90(CImageTile32& image, TProgressCallback p) { RemapTiles(image, TRemap::kCW90, p); }
void RotateCCW90(CImageTile32& image, TProgressCallback p) { RemapTiles(image, TRemap::kCCW90, p); }
void Rotate180(CImageTile32& image, TProgressCallback p) { RemapTiles(image, TRemap::k180, p); }
void RotateCW90(CImageTile8& image, TProgressCallback p) { RemapTiles(image, TRemap::kCW90, p); }
void RotateCCW90(CImageTile8& image, TProgressCallback p) { RemapTiles(image, TRemap::kCCW90, p); }
void Rotate180(CImageTile8& image, TProgressCallback p) { RemapTiles(image, TRemap::k180, p); }
void RotateCW90(CImageTile1& image, TProgressCallback p) { RemapTiles(image, TRemap::kCW90, p); }
void RotateCCW90(CImageTile1& image, TProgressCallback p) { RemapTiles(image, TRemap::kCCW90, p); }
void Rotate180(CImageTile1& image, TProgressCallback p) { RemapTiles(image, TRemap::k180, p); }

}  // namespace gesk

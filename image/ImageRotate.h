#pragma once

// Quarter turns of plain and tiled images. A clockwise turn puts the bottom
// left pixel at the top left. Tiled turns move the present tiles one by one
// (image/TileRemap.h), so empty areas stay without tiles. Progress goes to the
// callback (which may be null) after every row or tile row; the answer is not
// looked at, a turn cannot be stopped half way.

#include "base/Progress.h"
#include "image/ImageTile.h"

namespace gesk {

void RotateCW90(CImage32& image, TProgressCallback progress = nullptr);
void RotateCCW90(CImage32& image, TProgressCallback progress = nullptr);
void Rotate180(CImage32& image, TProgressCallback progress = nullptr);
void RotateCW90(CImage8& image, TProgressCallback progress = nullptr);
void RotateCCW90(CImage8& image, TProgressCallback progress = nullptr);
void Rotate180(CImage8& image, TProgressCallback progress = nullptr);

void RotateCW90(CImageTile32& image, TProgressCallback progress = nullptr);
void RotateCCW90(CImageTile32& image, TProgressCallback progress = nullptr);
void Rotate180(CImageTile32& image, TProgressCallback progress = nullptr);
void RotateCW90(CImageTile8& image, TProgressCallback progress = nullptr);
void RotateCCW90(CImageTile8& image, TProgressCallback progress = nullptr);
void Rotate180(CImageTile8& image, TProgressCallback progress = nullptr);
void RotateCW90(CImageTile1& image, TProgressCallback progress = nullptr);
void RotateCCW90(CImageTile1& image, TProgressCallback progress = nullptr);
void Rotate180(CImageTile1& image, TProgressCallback progress = nullptr);

}  // namespace gesk

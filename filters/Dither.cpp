/*
 * Decides for a pixel position and grey value whether the dot is on. Mode 0 asks a halftone
 * screen, mode 1 compares with 128, and other modes compare with a square matrix repeated over the
 * plane. SetScreen only stores its values; they reach the screen at the next SetMode(0).
 */
#include "filters/Dither.h"

#include <algorithm>

namespace gesk {

namespace {

constexpr int kBayer4[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};
constexpr int kRowRamp4[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kColumnRamp4[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};

// Keeps the matrix repeating left of and above the origin: -1 with n = 4 gives 3, where % alone
// gives -1.
int FloorMod(int a, int n) {
  const int r = a % n;
  return r < 0 ? r + n : r;
}

}  // namespace

CDither::CDither() {
  // A valid matrix from the start, so that every mode can be asked safely.
  FillMatrix(kBayer4);
  SetMode(0);
}

void CDither::FillMatrix(const int (&values)[16]) {
  SetMatrixSize(4);
  std::copy(std::begin(values), std::end(values), matrix_.begin());
}

void CDither::SetMode(int mode) {
  // The mode changes once its screen is built: a refused screen keeps both.
  switch (mode) {
    case 0:
      halftone_.Setup(CHalftoneData::kCircle, lines_, dpi_);
      break;
    case 2:
      FillMatrix(kBayer4);
      break;
    case 3:
      FillMatrix(kRowRamp4);
      break;
    case 4:
      FillMatrix(kColumnRamp4);
      break;
    // Mode 1 and unlisted modes keep the matrix as last filled.
    default:
      break;
  }
  mode_ = mode;
}

void CDither::SetScreen(int lines, int dpi) {
  lines_ = lines;
  dpi_ = dpi;
}

// Resizing also clears all values to 0, so set the size before the values.
void CDither::SetMatrixSize(int n) {
  n_ = std::max(n, 1);
  matrix_.assign(static_cast<size_t>(n_) * n_, 0);
}

void CDither::SetMatrixValue(int x, int y, int value) {
  if (x < 0 || y < 0 || x >= n_ || y >= n_) return;
  matrix_[x + static_cast<size_t>(n_) * y] = value;
}

int CDither::IsPixelOn(int x, int y, int grey) const {
  switch (mode_) {
    case 0:
      return halftone_.IsPixelOn(x, y, grey) & 1;
    case 1:
      return grey >= 128 ? 1 : 0;
    default: {
      const int v = matrix_[FloorMod(x, n_) + static_cast<size_t>(n_) * FloorMod(y, n_)];
      // For a 4 x 4 matrix, value 8 becomes threshold 128, so greys from 129 turn the pixel on.
      const long long t = std::min<long long>(static_cast<long long>(v) * n_ * n_, 255);
      return t < grey ? 1 : 0;
    }
  }
}

}  // namespace gesk

#pragma once

#include <vector>

#include "filters/HalftoneData.h"

namespace gesk {

// The application's rule for turning a grey level at a pixel into one bit
// wherever continuous tone is drawn into a 1 bpp target.
//   mode 0: the screen tone of SetScreen (round dots at 45 degrees)
//   mode 1: threshold at 128
//   mode 2: 4 x 4 Bayer matrix
//   mode 3: 4 x 4 ramp in row order
//   mode 4: 4 x 4 ramp in column order
class CDither {
 public:
  CDither();  // 60 lines at 600 dpi, mode 0

  void SetMode(int mode);
  // Takes effect at the next SetMode(0).
  void SetScreen(int lines, int dpi);

  // 1 or 0. Matrix modes ink where min(matrix value x n x n, 255) < grey, so
  // grey 0 never inks and grey 255 always does. Negative positions wrap with
  // floor-modulo.
  int IsPixelOn(int x, int y, int grey) const;

  // n below 1 counts as 1; the matrix becomes n x n zeros.
  void SetMatrixSize(int n);
  // Ignored outside 0..n-1.
  void SetMatrixValue(int x, int y, int value);

  int GetMode() const { return mode_; }
  int GetLines() const { return lines_; }
  int GetDpi() const { return dpi_; }
  int GetMatrixSize() const { return n_; }
  const CHalftoneData& GetHalftone() const { return halftone_; }

 private:
  void FillMatrix(const int (&values)[16]);

  int n_ = 4;
  int mode_ = 0;
  std::vector<int> matrix_;
  CHalftoneData halftone_;
  int lines_ = 60;
  int dpi_ = 600;
};

}  // namespace gesk

#pragma once

// The histograms of a whole layer for the levels dialog: the red, green and
// blue values counted together and per channel. Only pixels inside the
// layer count: the edge tiles reach past its right and bottom edges.

#include "image/Histogram.h"
#include "image/ImageTile.h"

namespace gesk {

struct TLayerHistograms {
  THistogram combined = {};
  THistogram red = {};
  THistogram green = {};
  THistogram blue = {};
  void Clear();
};

// Clears the four, then counts every pixel with alpha of the allocated
// tiles: R, G and B into the combined histogram and each into its own.
void ComputeLayerHistograms32(const CImageTile32& image, TLayerHistograms& out);
// Clears the four, then counts every value of the allocated tiles (zeros
// included) into the combined histogram.
void ComputeLayerHistograms8(const CImageTile8& image, TLayerHistograms& out);

}  // namespace gesk

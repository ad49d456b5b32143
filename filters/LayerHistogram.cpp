// Histograms of a layer's allocated tiles, clipped to the layer.
#include "filters/LayerHistogram.h"

#include <algorithm>
#include <iterator>

namespace gesk {

namespace {

// fn(tile, width, height): the part of every allocated tile inside the image.
template <class Tiles, class Fn>
void ForTilesInside(const Tiles& image, Fn fn) {
  constexpr int kSide = Tiles::kTileSide;
  for (int row = 0; row < image.TileRows(); ++row)
    for (int col = 0; col < image.TileCols(); ++col) {
      const auto* tile = image.GetTile(col, row);
      // Unallocated tiles add to no bin, so the counts can sum to less than the layer's area.
      if (tile == nullptr) continue;
      // Edge tiles are cut to the layer: if the side were 256 and the width 300, column 1 would
      // pass min(256, 300 - 256) = 44.
      fn(*tile, std::min(kSide, image.Width() - col * kSide),
         std::min(kSide, image.Height() - row * kSide));
    }
}

}  // namespace

void TLayerHistograms::Clear() {
  std::fill(std::begin(combined), std::end(combined), 0u);
  std::fill(std::begin(red), std::end(red), 0u);
  std::fill(std::begin(green), std::end(green), 0u);
  std::fill(std::begin(blue), std::end(blue), 0u);
}

void ComputeLayerHistograms32(const CImageTile32& image, TLayerHistograms& out) {
  out.Clear();
  ForTilesInside(image, [&](const CImage32& tile, int w, int h) {
    for (int y = 0; y < h; ++y) {
      const uint32_t* px = tile.RowAddress(y);
      for (int x = 0; x < w; ++x) {
        const uint32_t p = px[x];
        // A pixel with a zero top byte is skipped; any other value there counts in full, without
        // weighting.
        if ((p >> 24) == 0) continue;
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Each counted pixel enters combined three times: 0xFF804020 raises bins 128, 64 and 32,
        // so combined sums to three times red's total.
        ++out.combined[r];
        ++out.combined[g];
        ++out.combined[b];
        ++out.red[r];
        ++out.green[g];
        ++out.blue[b];
      }
    }
  });
}

// Each pixel counts once, in combined only; red, green and blue stay zero from Clear.
void ComputeLayerHistograms8(const CImageTile8& image, TLayerHistograms& out) {
  out.Clear();
  ForTilesInside(image, [&](const CImage8& tile, int w, int h) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* px = tile.RowAddress(y);
      for (int x = 0; x < w; ++x) ++out.combined[px[x]];
    }
  });
}

}  // namespace gesk

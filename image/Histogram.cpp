/*
 * Counts channel values into 256 bins and draws the counts as bars in an image of any width. Both
 * graphs find the bin of a column through BinOfColumn and scale the bars against the largest
 * count. The veil goes on last in each column, so it dims the bar as well as the background.
 */
#include "image/Histogram.h"

#include <algorithm>

namespace gesk {
namespace {

constexpr uint32_t kVeil = 0xFFA0A0A0u;
constexpr int kVeilOpacity = 64;

// Since j is below width, the result stays within 0..255. At width 512 columns 0 and 1 share bin 0
// and column 511 shows bin 255; at width 128 column 1 shows bin 2, so odd bins are skipped.
int BinOfColumn(int j, int width) { return static_cast<int>(double(j) / width * 256); }

void VeilColumn(CImage32& image, int j) {
  image.BlendVLine(j, 0, image.Height() - 1, kVeil, kVeilOpacity);
}

}  // namespace

void BuildHistogram8(THistogram& hist, const CImage8& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) ++hist[image.GetPixel(x, y)];
}

void BuildHistogramRGB32(THistogram& histR, THistogram& histG, THistogram& histB,
                         const CImage32& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t p = image.GetPixel(x, y);
      if ((p >> 24) == 0) continue;
      ++histR[(p >> 16) & 0xFF];
      ++histG[(p >> 8) & 0xFF];
      ++histB[p & 0xFF];
    }
}

void BuildHistogramCombined32(THistogram& hist, const CImage32& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t p = image.GetPixel(x, y);
      if ((p >> 24) == 0) continue;
      // A pixel adds three counts, so a grey 0xFF808080 raises bin 128 by 3.
      ++hist[(p >> 16) & 0xFF];
      ++hist[(p >> 8) & 0xFF];
      ++hist[p & 0xFF];
    }
}

void DrawHistogram(const THistogram& hist, CImage32& view, double scale, uint32_t colour, int low,
                   int high) {
  const uint32_t max = *std::max_element(hist, hist + 256);
  view.Fill(0xFFFFFFFFu);
  const int w = view.Width(), h = view.Height();
  for (int j = 0; j < w; ++j) {
    const int i = BinOfColumn(j, w);
    // With no counts there is nothing to divide by; the background and the veil are still drawn.
    if (max != 0) {
      // The product starts with a double, so large counts do not overflow 32 bits. With h 100,
      // scale 0.9 and half the largest count, bar is 45 and the line runs from row 99 to row 54.
      const int bar = static_cast<int>(scale * h * hist[i] / max);
      view.BlendVLine(j, h - 1, h - bar - 1, colour, 255);
    }
    if (i < low || i > high) VeilColumn(view, j);
  }
}

void DrawHistogramRGB(const THistogram& histR, const THistogram& histG, const THistogram& histB,
                      CImage32& image, double scale, int low, int high) {
  // One maximum for the three channels keeps their bar heights comparable.
  const uint32_t max =
      std::max({*std::max_element(histR, histR + 256), *std::max_element(histG, histG + 256),
                *std::max_element(histB, histB + 256)});
  image.Fill(0xFF404040u);
  const int w = image.Width(), h = image.Height();
  const uint32_t* hists[3] = {histR, histG, histB};
  const uint32_t colours[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int j = 0; j < w; ++j) {
    const int i = BinOfColumn(j, w);
    if (max != 0)
      for (int c = 0; c < 3; ++c) {
        const int bar = static_cast<int>(double(h) * hists[c][i] / max * scale);
        // AddPixel ignores rows above the image, so a scale over 1 only cuts the bars off at the
        // top.
        for (int k = 0; k < bar; ++k) image.AddPixel(j, h - 1 - k, colours[c], 162);
      }
    if (i < low || i > high) VeilColumn(image, j);
  }
}

}  // namespace gesk

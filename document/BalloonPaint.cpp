#include "document/BalloonPaint.h"

#include "base/Parallel.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/PixelRules32.h"

namespace gesk {

void PaintEdgedCoverage(CImage32& image, const CImage8& coverage, const CImage8& widened,
                        uint32_t color, uint32_t edgeColor) {
  const int w = coverage.Width(), h = coverage.Height();
  image.Resize(w, h);
  const uint32_t c = color | 0xFF000000u, e = edgeColor | 0xFF000000u;
  // The edge alone over a transparent pixel is the edge colour with the
  // widened coverage as alpha (transparent where there is none).
  uint32_t edgeOnly[256];
  edgeOnly[0] = 0;
  for (int v = 1; v < 256; ++v) edgeOnly[v] = (e & 0x00FFFFFFu) | uint32_t(v) << 24;
  // Rows are independent; pieces of rows give the same bits on any thread.
  ParallelFor(0, h, 64, [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const uint8_t* ink = coverage.RowAddress(y);
      const uint8_t* band = widened.RowAddress(y);
      uint32_t* dst = image.RowAddress(y);
      for (int x = 0; x < w; ++x) {
        const uint32_t under = edgeOnly[band[x]];
        const int v = ink[x];
        dst[x] = v == 0 ? under : rules32::CoverageNormal22(under, c, v, 255);
      }
    }
  });
}

}  // namespace gesk

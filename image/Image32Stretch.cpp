// Scaled copies into 32-bit images.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/Parallel.h"
#include "image/BlendMath.h"
#include "image/Image32.h"

namespace gesk {

bool CImage32::StretchBlitRect(const TBltParam32& param, int dx, int dy, int dw, int dh,
                               const CImage32& source, int sx, int sy, int sw, int sh) {
  return StretchBlitRows(param, dx, dy, dw, dh, source, sx, sy, sw, sh, 0, height_);
}

bool CImage32::StretchBlitRows(const TBltParam32& param, int dx, int dy, int dw, int dh,
                               const CImage32& source, int sx, int sy, int sw, int sh, int firstRow,
                               int endRow) {
  TScaledBltRect r;
  r.dx = dx;
  r.dy = dy;
  r.dw = dw;
  r.dh = dh;
  r.sx = sx;
  r.sy = sy;
  r.sw = sw;
  r.sh = sh;
  if (!ClipScaledBlitRect(Extent(), source.Extent(), r)) return false;
  if (param.kind != 0) return true;               // only the plain copy scales
  const int64_t bias = param.subPixel ? 512 : 0;  // 1/128 pixel
  // Source pixels per target pixel, below 0 for a negative target size. The
  // clip keeps the scale of the request; dividing sw by dw directly keeps
  // whole steps exact, where inverting the clip's dw / sw can land one
  // 1/65536 short.
  const int64_t xStep = static_cast<int64_t>(static_cast<double>(sw) / dw * 65536.0);
  const int64_t yStep = static_cast<int64_t>(static_cast<double>(sh) / dh * 65536.0);
  const int64_t sx16 = static_cast<int64_t>(r.sx * 65536.0);
  const int64_t sy16 = static_cast<int64_t>(r.sy * 65536.0);
  // The clip leaves the target origin at 0 or more but may leave it, or the
  // far edges, beyond the image: the runs are cut to the image in doubles
  // before they become ints.
  if (r.dx >= width_ || r.dy >= height_) return true;
  const int tx = static_cast<int>(r.dx);
  const int rowFirst = static_cast<int>(r.dy);
  const int rowEnd = static_cast<int>(std::min(std::trunc(r.dy + r.dh), double(height_)));
  const int count = static_cast<int>(std::min(std::trunc(r.dw), double(width_ - tx)));
  const int sourceWidth = source.Width(), sourceHeight = source.Height();
  // Rows and columns walk the source one way only: once past its far side
  // (in the walking direction) nothing more can be read, and stopping there
  // also keeps the 16.16 sums from running away.
  const auto pastEnd = [](int64_t v, int64_t step, int size) {
    return step < 0 ? v < 0 : v >= size;
  };
  // A row from the same source row as the row before it in the band is the
  // same run of pixels: copied from it (not while the source is this image,
  // whose rows the stretch may be writing).
  const bool reuseRows = &source != this;
  // Each row finds its source row from its own index, so bands of rows run
  // on any thread.
  // Each row's source row counts from the clip's first row, whichever rows
  // are written.
  const int from = std::max(rowFirst, firstRow), to = std::min(rowEnd, endRow);
  ParallelFor(from, to, std::max(8, (1 << 16) / std::max(1, count)), [&](int a, int b) {
    int64_t lastRow = -1;
    const uint32_t* last = nullptr;
    int written = 0, writtenEnd = 0;  // the columns the last row wrote
    for (int i = a; i < b; ++i) {
      // The source row truncates toward zero; the column below floors.
      const int64_t sourceRow = (sy16 + (i - rowFirst) * yStep + bias) / 65536;
      if (pastEnd(sourceRow, yStep, sourceHeight)) break;
      if (sourceRow < 0 || sourceRow >= sourceHeight) continue;
      const uint32_t* srcRow = source.RowAddress(static_cast<int>(sourceRow));
      uint32_t* dstRow = RowAddress(i);
      if (!srcRow || !dstRow) continue;
      if (reuseRows && last && sourceRow == lastRow) {
        if (writtenEnd > written)
          std::memcpy(dstRow + tx + written, last + tx + written,
                      size_t(writtenEnd - written) * sizeof(uint32_t));
        last = dstRow;
        continue;
      }
      // The columns read move one way, so those written are one run.
      written = count, writtenEnd = 0;
      for (int j = 0; j < count; ++j) {
        const int64_t u = (sx16 + bias + j * xStep) >> 16;
        if (pastEnd(u, xStep, sourceWidth)) break;
        if (u >= 0 && u < sourceWidth) {
          dstRow[tx + j] = srcRow[u];
          written = std::min(written, j);
          writtenEnd = j + 1;
        }
      }
      lastRow = sourceRow;
      last = dstRow;
    }
  });
  return true;
}

bool CImage32::StretchBlit(const TBltParam32& param, int x, int y, int w, int h,
                           const CImage32& source) {
  return StretchBlitRect(param, x, y, w, h, source, 0, 0, source.Width(), source.Height());
}

bool CImage32::StretchImageTo(int x, int y, int w, int h, const CImage32& source) {
  return StretchBlit(TBltParam32{}, x, y, w, h, source);
}

bool CImage32::StretchImageRowsTo(int x, int y, int w, int h, const CImage32& source, int first,
                                  int end) {
  return StretchBlitRows(TBltParam32{}, x, y, w, h, source, 0, 0, source.Width(), source.Height(),
                         first, end);
}

bool CImage32::StretchImage(const CImage32& source) {
  return StretchImageTo(0, 0, width_, height_, source);
}

namespace {

// Sums of alpha-weighted colour; the mean colour ignores transparent pixels.
struct TWeightedSum {
  int64_t b = 0, g = 0, r = 0, a = 0, weight = 0;

  void Add(uint32_t p, int64_t w) {
    const int64_t aw = PixA(p) * w;
    b += PixB(p) * aw;
    g += PixG(p) * aw;
    r += PixR(p) * aw;
    a += aw;
    weight += w;
  }
  uint32_t Mean() const {
    if (a == 0 || weight == 0) return 0;
    return PackBGRA(static_cast<int>(b / a), static_cast<int>(g / a), static_cast<int>(r / a),
                    static_cast<int>(a / weight));
  }
};

// The source span [from, to) in 16.16 and the covered part of each pixel.
template <class F>
void ForCoveredPixels(int64_t from, int64_t to, int size, F f) {
  const int first = static_cast<int>(from >> 16);
  const int last = static_cast<int>((to - 1) >> 16);
  for (int i = first; i <= last && i < size; ++i) {
    const int64_t lo = std::max<int64_t>(from, int64_t{i} << 16);
    const int64_t hi = std::min<int64_t>(to, int64_t{i + 1} << 16);
    if (hi > lo) f(i, (hi - lo) >> 8);  // weight in 1/256 pixel
  }
}

}  // namespace

bool CImage32::StretchRectFrom(const CImage32& source, int x, int y, int w, int h, int kind,
                               TProgressCallback progress) {
  NRECT r(x, y, w, h);
  if (!source.Extent().width || !ClipRectToSize(Extent(), r)) return true;
  const int sw = source.Width(), sh = source.Height();
  const double fx = static_cast<double>(sw) / w;
  const double fy = static_cast<double>(sh) / h;
  if (fx <= 0.5 || fy <= 0.5) kind = 0;  // enlargement by two or more
  const int64_t stepX = static_cast<int64_t>(fx * 65536.0);
  const int64_t stepY = static_cast<int64_t>(fy * 65536.0);
  const auto clampX = [sw](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, sw - 1));
  };
  const auto clampY = [sh](int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, 0, sh - 1));
  };
  for (int ty = r.y; ty < r.y + r.height; ++ty) {
    uint32_t* row = RowAddress(ty);
    const int64_t y0 = (ty - y) * stepY, y1 = y0 + stepY;
    for (int tx = r.x; tx < r.x + r.width; ++tx) {
      const int64_t x0 = (tx - x) * stepX, x1 = x0 + stepX;
      if (kind == 1) {
        TWeightedSum sum;
        ForCoveredPixels(y0, y1, sh, [&](int sy, int64_t wy) {
          const uint32_t* srcRow = source.RowAddress(sy);
          ForCoveredPixels(x0, x1, sw, [&](int sx, int64_t wx) { sum.Add(srcRow[sx], wx * wy); });
        });
        row[tx] = sum.Mean();
      } else if (kind == 3) {
        TWeightedSum sum;
        for (int j = 0; j < 2; ++j) {
          const uint32_t* srcRow = source.RowAddress(clampY((y0 + (2 * j + 1) * stepY / 4) >> 16));
          for (int i = 0; i < 3; ++i)
            sum.Add(srcRow[clampX((x0 + (2 * i + 1) * stepX / 6) >> 16)], 1);
        }
        row[tx] = sum.Mean();
      } else {
        row[tx] = source.GetPixel(clampX((x0 + x1) >> 17), clampY((y0 + y1) >> 17));
      }
    }
    ReportProgressRatio(progress, ty - r.y + 1, r.height);
  }
  return true;
}

bool CImage32::StretchFromImage(const CImage32& source, int kind, TProgressCallback progress) {
  return StretchRectFrom(source, 0, 0, width_, height_, kind, progress);
}

}  // namespace gesk

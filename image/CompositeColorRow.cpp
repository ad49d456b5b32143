#include <algorithm>

#include "image/BlendKinds.h"
#include "image/BlendPixel.h"
#include "image/RowCompositors.h"
#include "image/RowLoop.h"

namespace gesk {

using namespace rowloop;

namespace {

// f(target) for each target pixel, f a function of the pixel alone: a run
// of one value (a cleared picture, a flat fill under the paint) is
// computed once, and a block of it found whole is written without a test
// per pixel.
template <class F>
void EachTargetByRuns(uint32_t* d, int count, F f) {
  constexpr int kBlock = 16;
  uint32_t in = d[0], out = f(in);
  const auto each = [&](int from, int to) {
    for (int k = from; k < to; ++k) {
      if (d[k] != in) {
        in = d[k];
        out = f(in);
      }
      d[k] = out;
    }
  };
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    uint32_t other = 0;
    for (int k = 0; k < kBlock; ++k) other |= d[i + k] ^ in;
    if (other == 0) {
      std::fill_n(d + i, kBlock, out);
    } else {
      each(i, i + kBlock);
    }
  }
  each(i, count);
}

}  // namespace

void CompositeColorRow32(const TBltParamColor32& param, uint32_t* row, int x, int count) {
  if (!row || count <= 0) return;
  uint32_t* d = row + x;
  const uint32_t c = param.color;
  const int op = param.opacity;
  switch (param.kind) {
    case 0:
      std::fill_n(d, count, c);
      break;
    case 1:
      WithOpacity(op, [&](auto o) {
        EachTarget(d, count, [=](uint32_t dp) { return BlendPixelOverOpaque(dp, c, o); });
      });
      break;
    case 2:
      if (op == 0) return;
      if (PixA(c) == 255 && op == 255) {
        std::fill_n(d, count, c);
        return;
      }
      EachTargetByRuns(d, count, [=](uint32_t dp) { return BlendPixelNormal(dp, c, op); });
      break;
    default:
      break;
  }
}

void CompositeColorRow8(const TBltParamColor8& param, uint8_t* row, int x, int count) {
  if (!row || count <= 0) return;
  uint8_t* d = row + x;
  const int v = param.value;
  const int op = param.opacity;
  if (param.kind == 0 || ((param.kind == 1 || param.kind == 2) && op == 255)) {
    std::fill_n(d, count, static_cast<uint8_t>(v));
  } else if (param.kind == 1 || param.kind == 2) {
    EachTarget(d, count, [=](uint8_t dv) -> uint8_t { return (op * v + (255 - op) * dv) / 255; });
  }
}

namespace {

// Weight of each pixel of an anti-aliased span, after ordering and clipping.
// The span [x0, x1] starts no further left than the row; single is true when
// it lies within one pixel.
struct TSpan {
  int i0, i1;         // clipped pixel range
  int first, last;    // unclipped end pixels
  int firstW, lastW;  // their weights at full opacity
  int singleW;        // weight when the span lies within one pixel
  bool single;
};

bool MakeSpan(int width, double x0, double x1, TSpan& span) {
  if (x1 < x0) std::swap(x0, x1);
  if (x1 < 0 || x0 >= width) return false;
  // A span that starts left of the row starts at its first pixel: fractions
  // of negative positions would weight that pixel by a part it lacks.
  x0 = std::max(x0, 0.0);
  x1 = std::min(x1, static_cast<double>(width));
  span.first = static_cast<int>(x0);
  span.last = static_cast<int>(x1);
  const double f0 = x0 - span.first;
  const double f1 = x1 - span.last;
  span.i0 = std::max(span.first, 0);
  span.i1 = std::min(span.last, width - 1);
  // Only a span whose two ends share one pixel uses the single-pixel weight;
  // ends merged by clipping at the right edge keep their own weights.
  span.single = span.first == span.last;
  span.singleW = static_cast<int>((f1 - f0) * 255);
  span.firstW = 255 - static_cast<int>(f0 * 255);
  span.lastW = static_cast<int>(f1 * 255);
  return true;
}

int SpanWeight(const TSpan& span, int i, int op) {
  if (i == span.last) return op * span.lastW / 255;
  if (i == span.first) return op * span.firstW / 255;
  return op;
}

}  // namespace

void BlendSpan32(const TBltParamColor32& param, uint32_t* row, int width, double x0, double x1) {
  TSpan span;
  if (!row || !MakeSpan(width, x0, x1, span)) return;
  const uint32_t c = param.color;
  const int op = param.opacity;
  if (span.single) {
    row[span.i0] = BlendPixelOver(row[span.i0], c, op * span.singleW / 255);
    return;
  }
  for (int i = span.i0; i <= span.i1; ++i) {
    const int w = SpanWeight(span, i, op);
    row[i] =
        PixA(row[i]) == 255 ? BlendPixelOverOpaque(row[i], c, w) : BlendPixelOver(row[i], c, w);
  }
}

void BlendSpan8(const TBltParamColor8& param, uint8_t* row, int width, double x0, double x1) {
  TSpan span;
  if (!row || !MakeSpan(width, x0, x1, span)) return;
  const uint8_t v = param.value;
  const int op = param.opacity;
  if (span.single) {
    row[span.i0] = BlendValue8(row[span.i0], v, op * span.singleW / 255);
    return;
  }
  for (int i = span.i0; i <= span.i1; ++i) {
    const int w = SpanWeight(span, i, op);
    row[i] = w == 255 ? v : static_cast<uint8_t>(((255 - w) * row[i] + w * v) / 255);
  }
}

}  // namespace gesk

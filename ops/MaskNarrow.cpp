// Narrowing by tiles: for each result tile the rows of the source around it
// are gathered into one block, each row takes the smallest value of its
// window, then each column of that does the same. Windows are built by
// doubling (the smallest of 2, 4, 8 ... values), so every step is a plain
// loop over a long run of bytes that the compiler turns into wide vector
// code; the block stays in the processor's cache.

#include "ops/MaskNarrow.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "base/CpuLevel.h"

namespace gesk {

namespace {

constexpr int kSide = 128;

// out[i] = the smallest of in[i], in[i + step], ... in[i + (width - 1) *
// step] for i < count. in holds count + (width - 1) * step bytes; a and b
// are scratch of that size.
[[gnu::always_inline]] inline void RunMin(const uint8_t* in, size_t count, int width, size_t step,
                                          uint8_t* a, uint8_t* b, uint8_t* out) {
  size_t total = count + size_t(width - 1) * step;
  const uint8_t* cur = in;
  uint8_t* next = a;
  size_t span = 1;
  while (2 * span <= size_t(width)) {
    const size_t len = total - span * step;
    const uint8_t* __restrict x = cur;
    const uint8_t* __restrict y = cur + span * step;
    uint8_t* __restrict o = next;
    for (size_t i = 0; i < len; ++i) o[i] = std::min(x[i], y[i]);
    total = len;
    span *= 2;
    cur = next;
    next = next == a ? b : a;
  }
  const uint8_t* __restrict x = cur;
  const uint8_t* __restrict y = cur + (size_t(width) - span) * step;
  uint8_t* __restrict o = out;
  for (size_t i = 0; i < count; ++i) o[i] = std::min(x[i], y[i]);
}

// One result tile's two passes. block: rows x stride bytes of source with
// stride = 128 + 2n; across: rows x 128 bytes; out: 128 x 128 bytes.
struct TTileWork {
  const uint8_t* block;
  int rows, stride, width;
  uint8_t *a, *b, *line, *across, *out;
};

[[gnu::always_inline]] inline void RowPass(const TTileWork& t) {
  // One long run over the whole block: the values a window takes from the
  // next row fall only in the columns past 128, which are not kept.
  const size_t count = size_t(t.rows - 1) * size_t(t.stride) + kSide;
  RunMin(t.block, count, t.width, 1, t.a, t.b, t.line);
  for (int r = 0; r < t.rows; ++r)
    std::memcpy(t.across + size_t(r) * kSide, t.line + size_t(r) * size_t(t.stride), kSide);
}

[[gnu::always_inline]] inline void ColumnPass(const TTileWork& t) {
  RunMin(t.across, size_t(kSide) * kSide, t.width, kSide, t.a, t.b, t.out);
}

void RowPassBase(const TTileWork& t) { RowPass(t); }
void ColumnPassBase(const TTileWork& t) { ColumnPass(t); }
__attribute__((target("avx2"))) void RowPassAvx2(const TTileWork& t) { RowPass(t); }
__attribute__((target("avx2"))) void ColumnPassAvx2(const TTileWork& t) { ColumnPass(t); }
__attribute__((target("avx512f,avx512bw"))) void RowPassAvx512(const TTileWork& t) { RowPass(t); }
__attribute__((target("avx512f,avx512bw"))) void ColumnPassAvx512(const TTileWork& t) {
  ColumnPass(t);
}

}  // namespace

bool ErodeMaskNear(CImageTile8& mask, int32_t n, TProgressCallback progress) {
  const int w = mask.Width(), h = mask.Height();
  const int cols = mask.TileCols(), rows = mask.TileRows();
  const int stride = kSide + 2 * n, blockRows = kSide + 2 * n, width = 2 * n + 1;

  // Tiles full of 255, and which of them have a full 3 x 3 block around
  // them inside the grid (their row pass gives 255 throughout).
  std::vector<uint8_t> full(size_t(cols) * size_t(rows), 0), blockFull(full.size(), 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const CImage8* tile = mask.TileSlot(c, r);
      full[size_t(r) * cols + c] = tile && tile->IsAll(255);
    }
  for (int r = 1; r + 1 < rows; ++r)
    for (int c = 1; c + 1 < cols; ++c) {
      bool all = true;
      for (int dr = -1; dr <= 1 && all; ++dr)
        for (int dc = -1; dc <= 1 && all; ++dc) all = full[size_t(r + dr) * cols + (c + dc)] != 0;
      blockFull[size_t(r) * cols + c] = all;
    }

  const size_t blockBytes = size_t(blockRows) * size_t(stride);
  std::vector<uint8_t> block(blockBytes), a(blockBytes), b(blockBytes), line(blockBytes);
  std::vector<uint8_t> across(size_t(blockRows) * kSide), out(size_t(kSide) * kSide);
  TTileWork work{block.data(), blockRows,   stride,        width,     a.data(),
                 b.data(),     line.data(), across.data(), out.data()};
  void (*rowPass)(const TTileWork&) = RowPassBase;
  void (*columnPass)(const TTileWork&) = ColumnPassBase;
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      rowPass = RowPassAvx512;
      columnPass = ColumnPassAvx512;
      break;
    case TSimdLevel::Avx2:
      rowPass = RowPassAvx2;
      columnPass = ColumnPassAvx2;
      break;
    default:
      break;
  }

  // Source row y gathered from x0 - n to x0 + 128 + n, 0 outside the image
  // and over missing tiles.
  const auto gather = [&](int y, int x0, uint8_t* d) {
    const int end = x0 + kSide + n;
    int x = x0 - n;
    if (x < 0) {
      std::memset(d, 0, size_t(-x));
      d += -x;
      x = 0;
    }
    while (x < end && x < w) {
      const int c = x / kSide, e = std::min({end, (c + 1) * kSide, w});
      if (const CImage8* tile = mask.TileSlot(c, y / kSide))
        std::memcpy(d, tile->RowAddress(y % kSide) + (x - c * kSide), size_t(e - x));
      else
        std::memset(d, 0, size_t(e - x));
      d += e - x;
      x = e;
    }
    if (x < end) std::memset(d, 0, size_t(end - x));
  };

  CImageTile8 result;
  result.Resize(w, h);
  int64_t done = 0;
  const int64_t total = int64_t(cols) * rows;
  for (int tr = 0; tr < rows; ++tr) {
    for (int tc = 0; tc < cols; ++tc) {
      if (!ReportProgressPercent(progress, double(done++) / double(total) * 100.0)) return false;
      if (!mask.TileSlot(tc, tr)) continue;  // the window holds this 0
      const int x0 = tc * kSide, y0 = tr * kSide;
      // What the row pass gives each block row: 0 rows (outside, or over a
      // missing tile), 255 rows (a full block), or rows worked out.
      std::pair<int, int> spans[4];  // block rows set to 255 (3 tile rows at most)
      int spanCount = 0;
      for (int r = 0; r < blockRows; ++r) {
        const int y = y0 - n + r;
        uint8_t* d = block.data() + size_t(r) * stride;
        const int sr = y / kSide;
        if (y < 0 || y >= h || !mask.TileSlot(tc, sr) || blockFull[size_t(sr) * cols + tc]) {
          std::memset(d, 0, size_t(stride));
          if (y >= 0 && y < h && blockFull[size_t(sr) * cols + tc]) {
            if (spanCount > 0 && spans[spanCount - 1].second == r)
              spans[spanCount - 1].second = r + 1;
            else
              spans[spanCount++] = {r, r + 1};
          }
        } else {
          gather(y, x0, d);
        }
      }
      rowPass(work);
      for (int i = 0; i < spanCount; ++i)
        std::memset(across.data() + size_t(spans[i].first) * kSide, 255,
                    size_t(spans[i].second - spans[i].first) * kSide);
      columnPass(work);
      const uint8_t* o = out.data();
      if (std::all_of(o, o + size_t(kSide) * kSide, [](uint8_t v) { return v == 0; })) continue;
      if (CImage8* tile = result.GetOrCreateTile(tc, tr))
        for (int r = 0; r < kSide; ++r)
          std::memcpy(tile->RowAddress(r), o + size_t(r) * kSide, kSide);
    }
  }
  if (!ReportProgressPercent(progress, 100.0)) return false;
  mask.Swap(result);
  return true;
}

}  // namespace gesk

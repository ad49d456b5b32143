#include "image/TileRemap.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "image/PixelSimd.h"

namespace gesk {
namespace {

constexpr int kSide = 128;

// Target (tx, ty) = (a x + b y + e, c x + d y + f) of source pixel (x, y).
// The matrix is orthogonal, so the source of a target pixel comes from its
// transpose.
struct TMatrix {
  int a, b, c, d, e, f;
  int TargetX(int x, int y) const { return a * x + b * y + e; }
  int TargetY(int x, int y) const { return c * x + d * y + f; }
  int SourceX(int tx, int ty) const { return a * (tx - e) + c * (ty - f); }
  int SourceY(int tx, int ty) const { return b * (tx - e) + d * (ty - f); }
};

TMatrix MatrixOf(TRemap map, int w, int h) {
  switch (map) {
    case TRemap::kCW90:
      return {0, -1, 1, 0, h - 1, 0};
    case TRemap::kCCW90:
      return {0, 1, -1, 0, 0, w - 1};
    case TRemap::k180:
      return {-1, 0, 0, -1, w - 1, h - 1};
    case TRemap::kMirrorX:
      return {-1, 0, 0, 1, w - 1, 0};
    case TRemap::kMirrorY:
      return {1, 0, 0, -1, 0, h - 1};
  }
  return {1, 0, 0, 1, 0, 0};
}

bool IsQuarter(TRemap map) { return map == TRemap::kCW90 || map == TRemap::kCCW90; }

// Half-open box [x0, x1) x [y0, y1).
struct TBox {
  int x0, y0, x1, y1;
  bool IsEmpty() const { return x0 >= x1 || y0 >= y1; }
  TBox Meet(const TBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  TBox Shifted(int dx, int dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
};

TBox TargetBox(const TMatrix& m, const TBox& s) {
  const int ax = m.TargetX(s.x0, s.y0), ay = m.TargetY(s.x0, s.y0);
  const int bx = m.TargetX(s.x1 - 1, s.y1 - 1), by = m.TargetY(s.x1 - 1, s.y1 - 1);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1};
}

TBox SourceBox(const TMatrix& m, const TBox& t) {
  const int ax = m.SourceX(t.x0, t.y0), ay = m.SourceY(t.x0, t.y0);
  const int bx = m.SourceX(t.x1 - 1, t.y1 - 1), by = m.SourceY(t.x1 - 1, t.y1 - 1);
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx) + 1, std::max(ay, by) + 1};
}

TBox Cell(int col, int row) {
  return {col * kSide, row * kSide, col * kSide + kSide, row * kSide + kSide};
}

// ---------------------------------------------------------------------------
// 8- and 32-bit values.

// n values read from s going backwards (s, s - 1, ...) into d forwards.
template <class P>
void CopyRunBackwards(P* d, const P* s, int n) {
  int i = 0;
  if constexpr (sizeof(P) == 4) {
#ifdef KV_PIXEL_SIMD
    for (; i + 4 <= n; i += 4) {
      const simd::V v = simd::Load4(reinterpret_cast<const uint32_t*>(s - i - 3));
      simd::Store4(reinterpret_cast<uint32_t*>(d + i), _mm_shuffle_epi32(v, 0x1B));
    }
#endif
  } else {
    for (; i + 8 <= n; i += 8) {
      uint64_t v;
      std::memcpy(&v, s - i - 7, 8);
      v = __builtin_bswap64(v);
      std::memcpy(d + i, &v, 8);
    }
  }
  for (; i < n; ++i) d[i] = s[-i];
}

// A square of B x B values whose source rows start at from[0..B-1], each
// running forwards (kUp) or backwards from its start, written transposed
// into B target rows `stride` values apart. Rows running backwards are read
// forwards from their other end, which only reverses the order of the
// transposed rows. 4 x 4 32-bit values:
template <bool kUp>
void TransposeBlock(uint32_t* d, int stride, const uint32_t* const* from) {
  constexpr int kLast = 3;
#ifdef KV_PIXEL_SIMD
  simd::V r[4];
  for (int j = 0; j < 4; ++j) r[j] = simd::Load4(kUp ? from[j] : from[j] - kLast);
  const simd::V t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
  const simd::V t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
  const simd::V rows[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                           _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
  for (int k = 0; k < 4; ++k) simd::Store4(d + k * stride, rows[kUp ? k : kLast - k]);
#else
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j) d[k * stride + j] = kUp ? from[j][k] : from[j][-k];
#endif
}

// 8 x 8 bytes.
template <bool kUp>
void TransposeBlock(uint8_t* d, int stride, const uint8_t* const* from) {
  constexpr int kLast = 7;
#ifdef KV_PIXEL_SIMD
  // Bytes, then pairs, then quads of two rows interleaved; each result
  // holds two target rows.
  simd::V r[8];
  for (int j = 0; j < 8; ++j)
    r[j] = _mm_loadl_epi64(reinterpret_cast<const simd::V*>(kUp ? from[j] : from[j] - kLast));
  const simd::V p0 = _mm_unpacklo_epi8(r[0], r[1]), p1 = _mm_unpacklo_epi8(r[2], r[3]);
  const simd::V p2 = _mm_unpacklo_epi8(r[4], r[5]), p3 = _mm_unpacklo_epi8(r[6], r[7]);
  const simd::V q0 = _mm_unpacklo_epi16(p0, p1), q1 = _mm_unpackhi_epi16(p0, p1);
  const simd::V q2 = _mm_unpacklo_epi16(p2, p3), q3 = _mm_unpackhi_epi16(p2, p3);
  const simd::V pairs[4] = {_mm_unpacklo_epi32(q0, q2), _mm_unpackhi_epi32(q0, q2),
                            _mm_unpacklo_epi32(q1, q3), _mm_unpackhi_epi32(q1, q3)};
  for (int k = 0; k < 8; ++k) {
    const int row = kUp ? k : kLast - k;
    const simd::V v = pairs[row / 2];
    _mm_storel_epi64(reinterpret_cast<simd::V*>(d + k * stride),
                     row % 2 ? _mm_unpackhi_epi64(v, v) : v);
  }
#else
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j) d[k * stride + j] = kUp ? from[j][k] : from[j][-k];
#endif
}

// Moves the values of one source tile into target tiles.
template <class TTileImage, class P>
class CValueMover {
 public:
  CValueMover(TRemap map, const TMatrix& m) : map_(map), m_(m) {}

  void Load(const TTileImage& tile, int sox, int soy) {
    src_ = reinterpret_cast<const P*>(TileDepth<TTileImage>::Row(tile, 0));
    sox_ = sox;
    soy_ = soy;
  }

  // Whether the source under a part of the target holds anything.
  bool AnyNonZero(const TBox& part) const {
    const TBox s = SourceBox(m_, part).Shifted(-sox_, -soy_);
    for (int y = s.y0; y < s.y1; ++y) {
      const P* row = src_ + y * kSide;
      P any = 0;
      for (int x = s.x0; x < s.x1; ++x) any |= row[x];
      if (any) return true;
    }
    return false;
  }

  void Write(TTileImage& target, const TBox& part, int tox, int toy) const {
    P* dst = reinterpret_cast<P*>(TileDepth<TTileImage>::Row(target, 0));
    switch (map_) {
      case TRemap::kCW90:
      case TRemap::kCCW90:
        Transpose(dst, part, tox, toy);
        break;
      case TRemap::k180:
      case TRemap::kMirrorX:
        for (int ty = part.y0; ty < part.y1; ++ty)
          CopyRunBackwards(Target(dst, part.x0, ty, tox, toy), Source(part.x0, ty),
                           part.x1 - part.x0);
        break;
      case TRemap::kMirrorY:
        for (int ty = part.y0; ty < part.y1; ++ty)
          std::memcpy(Target(dst, part.x0, ty, tox, toy), Source(part.x0, ty),
                      (part.x1 - part.x0) * sizeof(P));
        break;
    }
  }

  static void Zero(TTileImage& target, const TBox& local) {
    P* dst = reinterpret_cast<P*>(TileDepth<TTileImage>::Row(target, 0));
    for (int y = local.y0; y < local.y1; ++y)
      std::memset(dst + y * kSide + local.x0, 0, (local.x1 - local.x0) * sizeof(P));
  }

 private:
  const P* Source(int tx, int ty) const {
    return src_ + (m_.SourceY(tx, ty) - soy_) * kSide + (m_.SourceX(tx, ty) - sox_);
  }
  static P* Target(P* dst, int tx, int ty, int tox, int toy) {
    return dst + (ty - toy) * kSide + (tx - tox);
  }

  // Target rows are source columns: square blocks, then what is left of
  // each side value by value.
  void Transpose(P* dst, const TBox& part, int tox, int toy) const {
    constexpr int B = sizeof(P) == 4 ? 4 : 8;
    const bool up = m_.c == 1;  // the source column runs down as the target row does
    int ty = part.y0;
    for (; ty + B <= part.y1; ty += B) {
      int tx = part.x0;
      for (; tx + B <= part.x1; tx += B) {
        const P* from[B];
        for (int j = 0; j < B; ++j) from[j] = Source(tx + j, ty);
        if (up)
          TransposeBlock<true>(Target(dst, tx, ty, tox, toy), kSide, from);
        else
          TransposeBlock<false>(Target(dst, tx, ty, tox, toy), kSide, from);
      }
      for (int k = 0; k < B; ++k)
        for (int x = tx; x < part.x1; ++x) *Target(dst, x, ty + k, tox, toy) = *Source(x, ty + k);
    }
    for (; ty < part.y1; ++ty)
      for (int x = part.x0; x < part.x1; ++x) *Target(dst, x, ty, tox, toy) = *Source(x, ty);
  }

  TRemap map_;
  const TMatrix& m_;
  const P* src_ = nullptr;
  int sox_ = 0, soy_ = 0;
};

// ---------------------------------------------------------------------------
// 1-bit values: a tile row is one 128-bit word, bit x for column x.

using Bits = unsigned __int128;
static_assert(std::endian::native == std::endian::little, "tile rows are read as words");

Bits LoadBits(const uint8_t* p) {
  Bits v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
void StoreBits(uint8_t* p, Bits v) { std::memcpy(p, &v, sizeof v); }

// Bits [x0, x1) of a row, 0 <= x0 and x1 <= 128.
Bits BitRange(int x0, int x1) {
  if (x0 >= x1) return 0;
  const Bits upTo = x1 >= 128 ? ~Bits(0) : (Bits(1) << x1) - 1;
  return upTo & ~((Bits(1) << x0) - 1);
}

uint64_t Reverse64(uint64_t v) {
  v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
  v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
  return __builtin_bswap64(v);
}

Bits Reverse(Bits v) { return Bits(Reverse64(uint64_t(v))) << 64 | Reverse64(uint64_t(v >> 64)); }

// Bits shifted towards higher columns by `by` (lower when negative).
Bits Shift(Bits v, int by) {
  if (by >= 128 || by <= -128) return 0;
  return by >= 0 ? v << by : v >> -by;
}

// The 8 x 8 bit square of a word (bit 8 r + c for row r, column c)
// transposed.
uint64_t Transpose8(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  return x;
}

// out[j] bit i = in[i] bit j, in 8 x 8 squares taken a byte per row.
void TransposeBits(const Bits* in, Bits* out) {
  uint8_t from[kSide][kSide / 8], to[kSide][kSide / 8];
  std::memcpy(from, in, sizeof from);
  std::memset(to, 0, sizeof to);
  for (int bi = 0; bi < kSide / 8; ++bi)
    for (int bj = 0; bj < kSide / 8; ++bj) {
      uint64_t x = 0;
      for (int k = 0; k < 8; ++k) x |= uint64_t(from[8 * bi + k][bj]) << (8 * k);
      if (!x) continue;
      x = Transpose8(x);
      for (int k = 0; k < 8; ++k) to[8 * bj + k][bi] = uint8_t(x >> (8 * k));
    }
  std::memcpy(out, to, sizeof to);
}

// Moves the bits of one source tile: its rows (or, for a quarter turn, its
// columns) become lines, each line one target row whose bit 0 lands at a
// column `base_` of the target, reversed where the map runs backwards.
class CBitMover {
 public:
  CBitMover(TRemap map, int w, int h) : map_(map), w_(w), h_(h) {}

  void Load(const CImage1& tile, int sox, int soy) {
    sox_ = sox;
    soy_ = soy;
    // Only the bits inside the image travel.
    const Bits inside = BitRange(0, std::min(kSide, w_ - sox));
    const int rows = std::min(kSide, h_ - soy);
    Bits rowBits[kSide];
    for (int y = 0; y < kSide; ++y)
      rowBits[y] = y < rows ? LoadBits(TileDepth<CImage1>::Row(tile, y)) & inside : 0;
    if (IsQuarter(map_))
      TransposeBits(rowBits, lines_);
    else
      std::copy(rowBits, rowBits + kSide, lines_);
    const bool backwards =
        map_ == TRemap::kCW90 || map_ == TRemap::kMirrorX || map_ == TRemap::k180;
    if (backwards)
      for (Bits& line : lines_) line = Reverse(line);
    switch (map_) {
      case TRemap::kMirrorY:
        base_ = sox;
        break;
      case TRemap::kMirrorX:
      case TRemap::k180:
        base_ = w_ - kSide - sox;
        break;
      case TRemap::kCW90:
        base_ = h_ - kSide - soy;
        break;
      case TRemap::kCCW90:
        base_ = soy;
        break;
    }
  }

  bool AnyNonZero(const TBox& part) const {
    const Bits mask = BitRange(part.x0 % kSide, (part.x1 - 1) % kSide + 1);
    const int tox = part.x0 - part.x0 % kSide;
    for (int ty = part.y0; ty < part.y1; ++ty)
      if (Shift(Line(ty), base_ - tox) & mask) return true;
    return false;
  }

  void Write(CImage1& target, const TBox& part, int tox, int toy) const {
    const Bits mask = BitRange(part.x0 - tox, part.x1 - tox);
    for (int ty = part.y0; ty < part.y1; ++ty) {
      uint8_t* row = TileDepth<CImage1>::Row(target, ty - toy);
      StoreBits(row, (LoadBits(row) & ~mask) | (Shift(Line(ty), base_ - tox) & mask));
    }
  }

  static void Zero(CImage1& target, const TBox& local) {
    const Bits keep = ~BitRange(local.x0, local.x1);
    for (int y = local.y0; y < local.y1; ++y) {
      uint8_t* row = TileDepth<CImage1>::Row(target, y);
      StoreBits(row, LoadBits(row) & keep);
    }
  }

 private:
  // The line that target row ty receives.
  Bits Line(int ty) const {
    switch (map_) {
      case TRemap::kMirrorX:
        return lines_[ty - soy_];
      case TRemap::kMirrorY:
      case TRemap::k180:
        return lines_[h_ - 1 - ty - soy_];
      case TRemap::kCW90:
        return lines_[ty - sox_];
      case TRemap::kCCW90:
        return lines_[w_ - 1 - ty - sox_];
    }
    return 0;
  }

  TRemap map_;
  int w_, h_;
  int sox_ = 0, soy_ = 0, base_ = 0;
  Bits lines_[kSide];
};

// ---------------------------------------------------------------------------

// A tile with its pixels unset; std::bad_alloc when they cannot be had.
template <class TTileImage>
std::unique_ptr<TTileImage> NewRawTile() {
  std::unique_ptr<TTileImage> tile;
  if constexpr (std::is_same_v<TTileImage, CImage1>) {
    tile = std::make_unique<CImage1>();
    tile->Resize(kSide, kSide);
  } else {
    tile = std::make_unique<TTileImage>(kSide, kSide);
  }
  if (!tile->Bits()) throw std::bad_alloc();
  return tile;
}

// How many tiles the remap needs beyond the source tiles it recycles: at
// most one per target cell that a present source tile reaches before enough
// source tiles were recycled to make it (a cell's tile is made at the first
// non-zero value that reaches it, which comes no sooner).
template <class TTile>
int64_t TilesBeyondRecycled(const TTile& image, const TMatrix& m, int tw, int th) {
  const int w = image.Width(), h = image.Height();
  std::vector<uint8_t> reached(size_t((tw + kSide - 1) / kSide) * size_t((th + kSide - 1) / kSide));
  const int cols = (tw + kSide - 1) / kSide;
  int64_t recycled = 0, beyond = 0;
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c) {
      if (!image.TileSlot(c, r)) continue;
      const TBox whole = TargetBox(m, Cell(c, r).Meet({0, 0, w, h}));
      for (int tr = whole.y0 / kSide; tr <= (whole.y1 - 1) / kSide; ++tr)
        for (int tc = whole.x0 / kSide; tc <= (whole.x1 - 1) / kSide; ++tc) {
          uint8_t& cell = reached[size_t(tc) + size_t(tr) * size_t(cols)];
          if (cell) continue;
          cell = 1;
          if (recycled > 0)
            --recycled;
          else
            ++beyond;
        }
      ++recycled;
    }
  return beyond;
}

// Every present source tile is moved to the target tiles its pixels land in
// and then recycled as a target tile, so the image is never held twice and
// only the few tiles wanted before the first ones were moved are allocated.
// A target tile is made at the first non-zero value that reaches it; since
// it may be a recycled one, what no remaining source tile will feed (and
// what lies outside the image) is cleared then, and every later part is
// written into it. Everything the remap takes is had before the image
// changes: when memory runs out (std::bad_alloc) the image is as it was.
template <class TTile, class Mover>
void Remap(TTile& image, TRemap map, const TMatrix& m, Mover& mover, TProgressCallback progress) {
  using TTileImage = typename TTile::Image;
  static_assert(TTile::kTileSide == kSide);

  const int w = image.Width(), h = image.Height();
  const int tw = IsQuarter(map) ? h : w, th = IsQuarter(map) ? w : h;
  TTile grid;
  grid.Resize(tw, th);
  std::vector<std::unique_ptr<TTileImage>> spare;
  const int64_t beyond = TilesBeyondRecycled(image, m, tw, th);
  spare.reserve(size_t(beyond) + size_t(image.CountTiles()));
  for (int64_t k = 0; k < beyond; ++k) spare.push_back(NewRawTile<TTileImage>());
  TTile source;
  source.Swap(image);
  image.Swap(grid);

  const auto newTarget = [&](int tc, int tr) {
    std::unique_ptr<TTileImage> tile = std::move(spare.back());
    spare.pop_back();
    const TBox cell = Cell(tc, tr);
    const TBox inside = cell.Meet({0, 0, tw, th});
    const int tox = cell.x0, toy = cell.y0;
    if (inside.x1 < cell.x1)
      Mover::Zero(*tile, TBox{inside.x1, toy, cell.x1, cell.y1}.Shifted(-tox, -toy));
    if (inside.y1 < cell.y1)
      Mover::Zero(*tile, TBox{tox, inside.y1, inside.x1, cell.y1}.Shifted(-tox, -toy));
    const TBox from = SourceBox(m, inside);
    for (int sr = from.y0 / kSide; sr <= (from.y1 - 1) / kSide; ++sr)
      for (int sc = from.x0 / kSide; sc <= (from.x1 - 1) / kSide; ++sc) {
        if (source.TileSlot(sc, sr)) continue;  // still to come
        const TBox fed = TargetBox(m, Cell(sc, sr).Meet({0, 0, w, h})).Meet(inside);
        if (!fed.IsEmpty()) Mover::Zero(*tile, fed.Shifted(-tox, -toy));
      }
    return image.PutTile(tc, tr, std::move(tile));
  };

  for (int r = 0; r < source.TileRows(); ++r) {
    for (int c = 0; c < source.TileCols(); ++c) {
      const TTileImage* tile = source.TileSlot(c, r);
      if (!tile) continue;
      mover.Load(*tile, c * kSide, r * kSide);
      const TBox whole = TargetBox(m, Cell(c, r).Meet({0, 0, w, h}));
      for (int tr = whole.y0 / kSide; tr <= (whole.y1 - 1) / kSide; ++tr)
        for (int tc = whole.x0 / kSide; tc <= (whole.x1 - 1) / kSide; ++tc) {
          const TBox part = whole.Meet(Cell(tc, tr));
          TTileImage* target = image.TileSlot(tc, tr);
          if (!target) {
            if (!mover.AnyNonZero(part)) continue;
            target = newTarget(tc, tr);
          }
          mover.Write(*target, part, tc * kSide, tr * kSide);
        }
      spare.push_back(source.TakeTile(c, r));
    }
    ReportProgressSteps(progress, r, source.TileRows());
  }
}

template <class TTile>
void RemapValues(TTile& image, TRemap map, TProgressCallback progress) {
  const TMatrix m = MatrixOf(map, image.Width(), image.Height());
  CValueMover<typename TTile::Image, typename TTile::Pixel> mover(map, m);
  Remap(image, map, m, mover, progress);
}

}  // namespace

void RemapTiles(CImageTile32& image, TRemap map, TProgressCallback progress) {
  RemapValues(image, map, progress);
}

void RemapTiles(CImageTile8& image, TRemap map, TProgressCallback progress) {
  RemapValues(image, map, progress);
}

void RemapTiles(CImageTile1& image, TRemap map, TProgressCallback progress) {
  const TMatrix m = MatrixOf(map, image.Width(), image.Height());
  CBitMover mover(map, image.Width(), image.Height());
  Remap(image, map, m, mover, progress);
}

}  // namespace gesk

#include "brush/TileDab.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "brush/MaskRow.h"
#include "image/BlendPixel.h"
#include "image/BltTable.h"
#include "image/DabGeometry.h"
#include "image/NoisePlane.h"
#include "image/PixelValue.h"
#include "image/TilePolyFill.h"

namespace gesk {

namespace {

template <class T>
TSize SizeOf(const T& image) {
  return {image.Width(), image.Height()};
}

// The soft profile of one dab: a level by the distance of a pixel from the
// dab's integer centre, looked up in quarter pixels through the shared
// distance table. Pixels further out than r + 1 get nothing.
class CSoftLevels {
 public:
  bool Build(double r, int opacity, double hardness) {
    table_.reset(BuildDabProfile(r, opacity, hardness));
    length_ = DabProfileLength(r);
    limit_ = static_cast<int64_t>((r + 1) * 256) << 8;
    return table_ != nullptr;
  }
  int At(int dx, int dy) const {
    if (dx >= CBltTable::kDistanceSize || dy >= CBltTable::kDistanceSize) return 0;
    const int32_t d = distances_.Distance(dy, dx);
    if (d > limit_) return 0;
    const int i = d >> 14;
    return i < length_ ? table_.get()[i] : 0;
  }

 private:
  struct FreeDeleter {
    void operator()(int* p) const { std::free(p); }
  };
  std::unique_ptr<int, FreeDeleter> table_;
  int length_ = 0;
  int64_t limit_ = 0;
  const CBltTable& distances_ = GetBltTable();
};

// Where a dab reaches and at what level before the selection and coverage.
class CDabShape {
 public:
  bool Plan(TSize size, double cx, double cy, double r, int grid, int stepX, int stepY, bool soft,
            int opacity, double hardness) {
    if (!geometry_.Plan(size, cx, cy, r, grid, stepX, stepY)) return false;
    soft_ = soft;
    opacity_ = opacity;
    return !soft || levels_.Build(r, opacity, hardness);
  }

  bool Plan(TSize size, double cx, double cy, double r, const TDabParam8& p) {
    return Plan(size, cx, cy, r, p.grid, p.stepX, p.stepY, p.softFalloff, p.opacity, p.hardness);
  }

  const CDabGeometry& Geometry() const { return geometry_; }
  const NRECT& Box() const { return geometry_.Box(); }

  // Calls visit(x, level, full) for every pixel of row y the dab reaches:
  // level is its opacity (the profile's when soft), full tells that it
  // needs no sub-sampling. Soft dabs sub-sample only when small; hard ones
  // skip pixels with no corner inside.
  template <class Visit>
  void Row(int y, Visit&& visit) const {
    const NRECT& box = geometry_.Box();
    const int end = box.x + box.width;
    const bool small = geometry_.Small();
    if (soft_) {
      const int dy = std::abs(y - geometry_.CentreY());
      for (int x = box.x; x < end; ++x) {
        const int level = levels_.At(std::abs(x - geometry_.CentreX()), dy);
        if (level != 0) visit(x, level, !small);
      }
    } else if (small) {
      for (int x = box.x; x < end; ++x) visit(x, opacity_, false);
    } else {
      // The pixels inside r - 2 form one run (the disc is convex): the
      // corners are counted only from both ends up to it.
      const auto edge = [&](int x) {
        const int corners = geometry_.Corners(x, y);
        if (corners != 0) visit(x, opacity_, corners == 4);
      };
      int first = box.x;
      for (; first < end && !geometry_.Inside(first, y); ++first) edge(first);
      if (first == end) return;
      int last = end - 1;
      while (last > first && !geometry_.Inside(last, y)) --last;
      for (int x = first; x <= last; ++x) visit(x, opacity_, true);
      for (int x = last + 1; x < end; ++x) edge(x);
    }
  }

 private:
  CDabGeometry geometry_;
  CSoftLevels levels_;
  bool soft_ = false;
  int opacity_ = 255;
};

// The opacity of an 8- or 32-bit dab pixel after the shape: the selection
// value (mask, -1 without a selection) scales it, a partly covered pixel
// takes its share of the sub-samples, and grain draws it whole or not at
// all. 0: the pixel stays as it is (grain never draws a pixel the dab does
// not cover).
int PixelOpacity(const CDabGeometry& dab, int x, int y, int level, bool full, int mask,
                 bool antiAlias, bool noise) {
  int op = level;
  if (mask >= 0) {
    if (mask == 0) return 0;
    op = (op + 1) * mask >> 8;
  }
  if (!full) {
    int c = dab.Coverage(x, y);
    if (!antiAlias) {
      if (c < 128) return 0;
      c = 255;
    }
    op = c * op / 255;
  }
  if (op == 0) return 0;
  if (noise) {
    if (op < GetNoisePixel(x, y)) return 0;
    op = 255;
  }
  return op;
}

// Whether a 1-bit dab pixel is drawn: the selection must reach 128 and the
// coverage 128; the opacity only meets the grain.
bool BitPasses(const CDabGeometry& dab, int x, int y, int level, bool full, int mask,
               bool antiAlias, bool noise) {
  if (mask >= 0 && mask < 128) return false;
  int op = level;
  if (!full) {
    int c = dab.Coverage(x, y);
    if (c < 128) return false;
    if (!antiAlias) c = 255;
    op = c * op / 255;
  }
  return !noise || (op != 0 && op >= GetNoisePixel(x, y));
}

// The opacity of an offset-copy pixel before the level counts again: the
// coverage, then the selection by mask / 255, then the grain.
int CopyOpacity(const CDabGeometry& dab, int x, int y, int level, bool full, int mask,
                bool antiAlias, bool noise) {
  int op = level;
  if (!full) {
    int c = dab.Coverage(x, y);
    if (!antiAlias) {
      if (c < 128) return 0;
      c = 255;
    }
    op = c * op / 255;
  }
  if (mask >= 0) op = op * mask / 255;
  if (op == 0) return 0;
  if (noise) {
    if (op < GetNoisePixel(x, y)) return 0;
    op = 255;
  }
  return op;
}

// Pattern values at a pixel; the last pattern set wins.
uint32_t PatternColour(const TDabParam& p, int x, int y) {
  if (p.pattern1) return p.pattern1->GetBitWrap(x, y) ? 0xFF000000u : 0xFFFFFFFFu;
  if (p.pattern8) return 0xFF000000u | (255u - p.pattern8->GetPixelWrap(x, y)) * 0x010101u;
  if (p.pattern32) return p.pattern32->GetPixelWrap(x, y);
  return p.color;
}

// The ink density of a colour pattern pixel, scaled by its alpha.
int PatternDensity(uint32_t c) {
  const int v = 255 - LumaOfPixel(c);
  return PixA(c) == 255 ? v : v * PixA(c) / 255;
}

int PatternValue(const TDabParam8& p, int x, int y) {
  if (p.pattern1) return p.pattern1->GetBitWrap(x, y) ? 255 : 0;
  if (p.pattern8) return p.pattern8->GetPixelWrap(x, y);
  if (p.pattern32) return PatternDensity(p.pattern32->GetPixelWrap(x, y));
  return p.value;
}

int PatternBit(const TDabParam8& p, int x, int y) {
  if (p.pattern1) return p.pattern1->GetBitWrap(x, y) & 1;
  if (p.pattern8) return p.pattern8->GetPixelWrap(x, y) >= 128;
  if (p.pattern32) return PatternDensity(p.pattern32->GetPixelWrap(x, y)) >= 128;
  return p.value & 1;
}

// An 8-bit pixel p painted with value v at opacity op (not 0).
uint8_t PaintValue(const TDabParam8& param, int p, int v, int op) {
  if (param.maxMode) return static_cast<uint8_t>(std::max(p, op));
  if (op == 255) return static_cast<uint8_t>(v);
  if (param.overBlend) {
    const int o = v * op;
    return static_cast<uint8_t>(div255(o + p * 255 - p * div255(o)));
  }
  return static_cast<uint8_t>(Mix(p, v, op));
}

void StoreBit(uint8_t* row, int x, int bit) {
  const uint8_t mask = static_cast<uint8_t>(1u << (x & 7));
  row[x >> 3] = static_cast<uint8_t>(bit ? row[x >> 3] | mask : row[x >> 3] & ~mask);
}

// Rows of the dab's box through the target's row buffer:
// pixel(x, y, level, full, mask) for every pixel the shape reaches. Rows
// where the selection holds nothing are left alone.
template <class TTile, class Pixel>
void DrawDabRows(TTile& target, const CImageTile8* selection, int selX, int selY,
                 const CDabShape& shape, Pixel&& pixel) {
  const NRECT& box = shape.Box();
  std::vector<uint8_t> mask(selection ? box.width : 0);
  for (int y = box.y; y < box.y + box.height; ++y) {
    if (selection) {
      ReadMaskRow(*selection, int64_t(box.x) + selX, int64_t(y) + selY, box.width, mask.data());
      if (std::all_of(mask.begin(), mask.end(), [](uint8_t m) { return m == 0; })) continue;
    }
    target.LoadRow(box.x, y, box.width);
    shape.Row(y, [&](int x, int level, bool full) {
      pixel(x, y, level, full, selection ? mask[x - box.x] : -1);
    });
    target.StoreRow(box.x, y, box.width);
  }
}

// The source of an offset copy: the pixel at (x + dx, y + dy) wrapped
// around the image.
template <class TTile>
int WrappedPixel(const TTile& image, int x, int y, int dx, int dy) {
  const int64_t w = image.Width(), h = image.Height();
  const int64_t sx = ((int64_t(x) + dx) % w + w) % w;
  const int64_t sy = ((int64_t(y) + dy) % h + h) % h;
  return image.GetPixel(static_cast<int>(sx), static_cast<int>(sy));
}

// An offset-copy dab: write(x, a, source) moves the row buffer's pixel x
// toward the wrapped source pixel by a, the level counted once more with
// lerpCopy.
template <class TTile, class Write>
bool DrawCopyDab(TTile& target, const CImageTile8* selection, int selX, int selY, double cx,
                 double cy, double r, const TDabParam8& p, int copyX, int copyY, Write&& write) {
  CDabShape shape;
  if (!shape.Plan(SizeOf(target), cx, cy, r, p)) return false;
  const CDabGeometry& dab = shape.Geometry();
  DrawDabRows(
      target, selection, selX, selY, shape, [&](int x, int y, int level, bool full, int mask) {
        const int op = CopyOpacity(dab, x, y, level, full, mask, p.antiAlias, p.noise);
        if (op == 0) return;
        write(x, p.lerpCopy ? op * level / 255 : op, WrappedPixel(target, x, y, copyX, copyY));
      });
  return true;
}

}  // namespace

bool DrawTileDab32(CImageTile32& target, const CImageTile8* selection, int selX, int selY,
                   double cx, double cy, double r, const TDabParam& p) {
  CDabShape shape;
  if (!shape.Plan(SizeOf(target), cx, cy, r, p.samples, p.stepX, p.stepY, p.soft, p.opacity,
                  p.hardness)) {
    return false;
  }
  const CDabGeometry& dab = shape.Geometry();
  DrawDabRows(target, selection, selX, selY, shape,
              [&](int x, int y, int level, bool full, int mask) {
                const int op = PixelOpacity(dab, x, y, level, full, mask, p.antiAlias, p.noise);
                if (op == 0) return;
                const uint32_t colour = PatternColour(p, x, y);
                uint32_t& px = target.RowBuffer32()[x];
                if (p.fullBlend) {
                  px = BlendPixelNormal(px, colour, op);
                } else {
                  px = BlendPixelLocked(px, colour, op);
                }
              });
  return true;
}

bool DrawTileDab8(CImageTile8& target, const CImageTile8* selection, int selX, int selY, double cx,
                  double cy, double r, const TDabParam8& p) {
  CDabShape shape;
  if (!shape.Plan(SizeOf(target), cx, cy, r, p)) return false;
  const CDabGeometry& dab = shape.Geometry();
  DrawDabRows(target, selection, selX, selY, shape,
              [&](int x, int y, int level, bool full, int mask) {
                uint8_t& px = target.RowBuffer()[x];
                if (p.maxMode && px == 255) return;
                const int op = PixelOpacity(dab, x, y, level, full, mask, p.antiAlias, p.noise);
                if (op != 0) px = PaintValue(p, px, PatternValue(p, x, y), op);
              });
  return true;
}

bool DrawTileDab1(CImageTile1& target, const CImageTile8* selection, int selX, int selY, double cx,
                  double cy, double r, const TDabParam8& p) {
  CDabShape shape;
  if (!shape.Plan(SizeOf(target), cx, cy, r, p)) return false;
  const CDabGeometry& dab = shape.Geometry();
  DrawDabRows(target, selection, selX, selY, shape,
              [&](int x, int y, int level, bool full, int mask) {
                if (BitPasses(dab, x, y, level, full, mask, p.antiAlias, p.noise))
                  StoreBit(target.RowBuffer(), x, PatternBit(p, x, y));
              });
  return true;
}

bool FillTileCircle1(CImageTile1& target, const CImageTile8* selection, int selX, int selY,
                     double cx, double cy, double r, const TDabParam8& p) {
  CDabGeometry dab;
  if (!dab.Plan(SizeOf(target), cx, cy, r, 1, 1, 1)) return false;
  const NRECT& box = dab.Box();
  const double width = target.Width();
  const int bit = p.value & 1;
  for (int y = box.y; y < box.y + box.height; ++y) {
    const double q = r * r - (y - cy) * (y - cy);
    if (!(q > 0)) continue;
    const double h = std::sqrt(q);
    const double left = std::max(cx - h, 0.0), right = std::min(cx + h, width);
    if (right < left) continue;
    if (!selection) {
      SetHSpan(target, static_cast<int>(left), static_cast<int>(right), y, bit, 255);
      continue;
    }
    const int first = static_cast<int>(left);
    const int last = std::min(static_cast<int>(right), target.Width() - 1);
    if (last < first) continue;
    target.LoadRow(first, y, last - first + 1);
    for (int x = first; x <= last; ++x) {
      if (MaskAt(*selection, int64_t(x) + selX, int64_t(y) + selY) >= 128)
        StoreBit(target.RowBuffer(), x, bit);
    }
    target.StoreRow(first, y, last - first + 1);
  }
  return true;
}

bool DrawCopyDab8(CImageTile8& target, const CImageTile8* selection, int selX, int selY, double cx,
                  double cy, double r, const TDabParam8& p, int copyX, int copyY) {
  return DrawCopyDab(target, selection, selX, selY, cx, cy, r, p, copyX, copyY,
                     [&](int x, int a, int source) {
                       uint8_t& px = target.RowBuffer()[x];
                       px = BlendValue8(px, static_cast<uint8_t>(source), a);
                     });
}

bool DrawCopyDab1(CImageTile1& target, const CImageTile8* selection, int selX, int selY, double cx,
                  double cy, double r, const TDabParam8& p, int copyX, int copyY) {
  return DrawCopyDab(target, selection, selX, selY, cx, cy, r, p, copyX, copyY,
                     [&](int x, int a, int source) {
                       if (a >= 128) StoreBit(target.RowBuffer(), x, source);
                     });
}

}  // namespace gesk

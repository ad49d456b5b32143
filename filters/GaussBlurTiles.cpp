#include "filters/GaussBlur.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "filters/GaussBands.h"
#include "filters/GaussPasses.h"
#include "image/ImageTile.h"

namespace gesk {

namespace {

// Lines of a tile image: the horizontal pass reads the target's rows and
// writes the work image's, through their row buffers; the vertical pass reads
// the work image and writes the target a tile column at a time, straight from
// and into the tiles. Zeros written over a missing tile create nothing.
template <class TTiles>
class CTileLines {
 public:
  using P = typename TTiles::Pixel;
  static constexpr int kSide = TTiles::kTileSide;

  CTileLines(TTiles& image, TTiles& work, const TGaussRegion& r, const TFilterArea& area,
             bool fork = false)
      : image_(image), work_(work), r_(r), area_(area), fork_(fork) {
    // LoadStrips writes every pixel of a strip before it is read, so the
    // strips need no clearing. The calling thread's are kept from call to
    // call (a stroke of the blur brush blurs a small region at every
    // sample); a fork's go with it.
    const size_t size = static_cast<size_t>(kSide) * static_cast<size_t>(r.y1 - r.y0 + 1);
    if (fork_) {
      own_[0].reset(new P[size]);
      own_[1].reset(new P[size]);
      inStrip_ = own_[0].get();
      outStrip_ = own_[1].get();
    } else {
      inStrip_ = Strip(0, size);
      outStrip_ = Strip(1, size);
    }
  }
  CTileLines(CTileLines&&) = default;

  // Strips larger than this go back to the system after the blur.
  static constexpr size_t kKeptStripBytes = size_t{1} << 20;

  ~CTileLines() {
    if (fork_) return;
    for (int which = 0; which < 2; ++which) {
      std::vector<P>& store = Store(which);
      if (store.size() * sizeof(P) > kKeptStripBytes) std::vector<P>().swap(store);
    }
  }

  bool HasMask() const { return area_.mask != nullptr; }

  // A chunk is one tile row or one tile column: chunks worked on side by side
  // never create the same tile.
  int ChunkBase(bool, int first) const { return first / kSide * kSide; }
  int ChunkSize(bool) const { return kSide; }
  CTileLines Fork() const { return CTileLines(image_, work_, r_, area_, true); }

  void ReadInput(bool rows, int line, int from, int len, P* buf) {
    if (rows) {
      ReadRow(image_, line, from, len, buf);
      return;
    }
    LoadStrips(line);
    std::copy_n(&inStrip_[StripOffset(line)], len, buf);
  }

  void ReadOutput(bool rows, int line, int from, int len, P* buf) {
    if (rows) {
      ReadRow(work_, line, from, len, buf);
      return;
    }
    LoadStrips(line);
    std::copy_n(&outStrip_[StripOffset(line)], len, buf);
  }

  void WriteOutput(bool rows, int line, int from, int len, const P* buf) {
    if (rows) {
      WriteRow(work_, line, from, len, buf);
      return;
    }
    LoadStrips(line);
    std::copy_n(buf, len, &outStrip_[StripOffset(line)]);
    stripDirty_ = true;
  }

  // Rows of one tile row where the target has no tile under the region.
  bool RowsEmpty(int y0, int y1) const {
    const int row = y0 / kSide;
    if (y1 / kSide != row) return false;
    for (int col = r_.x0 / kSide; col <= r_.x1 / kSide; ++col)
      if (image_.GetTile(col, row) != nullptr) return false;
    return true;
  }

  // The column pass's input (the work image) across a row; a chunk's
  // columns lie in one tile column.
  const P* InputRow(int y, int x0, int w, P* buf) {
    const int col = x0 / kSide;
    if ((x0 + w - 1) / kSide != col) {
      ReadRow(work_, y, x0, w, buf);
      return buf;
    }
    const auto* tile = work_.GetTile(col, y / kSide);
    return tile ? tile->RowAddress(y % kSide) + (x0 - col * kSide) : nullptr;
  }

  // The results of the columns marked in `use` into the target; a missing
  // tile is created only for a value that is not 0.
  void WriteRowPart(int y, int x0, int w, const P* px, const uint8_t* use) {
    const int row = y / kSide, ty = y % kSide;
    for (int i = 0; i < w;) {
      const int col = (x0 + i) / kSide;
      const int end = std::min(w, col * kSide + kSide - x0);
      auto* tile = image_.GetTile(col, row);
      if (tile == nullptr) {
        bool anyValue = false;
        for (int j = i; j < end; ++j) anyValue = anyValue || (use[j] && px[j] != 0);
        if (anyValue) tile = image_.GetOrCreateTile(col, row);
      }
      if (tile != nullptr) {
        P* out = tile->RowAddress(ty) + (x0 + i - col * kSide);
        for (int j = i; j < end; ++j)
          if (use[j]) out[j - i] = px[j];
      }
      i = end;
    }
  }

  void ReadMask(bool rows, int line, int from, int len, uint8_t* buf) {
    const CImageTile8& mask = *area_.mask;
    for (int i = 0; i < len; ++i) {
      const int x = rows ? from + i : line;
      const int y = rows ? line : from + i;
      buf[i] = mask.GetPixel(x + area_.maskOffsetX, y + area_.maskOffsetY);
    }
  }

  // The work image starts empty (or as the target's copy under a mask, whose
  // skipped rows are zero there too), so a skipped row needs nothing.
  void Skipped(bool, int) {}

  void EndPass(bool rows) {
    if (!rows) FlushStrip();
  }

 private:
  static std::vector<P>& Store(int which) {
    thread_local std::vector<P> stores[2];
    return stores[which];
  }
  static P* Strip(int which, size_t size) {
    std::vector<P>& store = Store(which);
    if (store.size() < size) store.resize(size);
    return store.data();
  }

  // Rows are moved straight between the tiles and the caller's buffer (not
  // through the image's one row buffer, which threads would share).
  static void ReadRow(const TTiles& t, int y, int from, int len, P* buf) {
    const int row = y / kSide, ty = y % kSide;
    for (int x = from; x < from + len;) {
      const int col = x / kSide;
      const int end = std::min(from + len, col * kSide + kSide);
      const auto* tile = t.GetTile(col, row);
      if (tile != nullptr) {
        std::copy_n(tile->RowAddress(ty) + (x - col * kSide), end - x, buf + (x - from));
      } else {
        std::fill_n(buf + (x - from), end - x, P{0});
      }
      x = end;
    }
  }

  // Zeros over a missing tile create nothing.
  static void WriteRow(TTiles& t, int y, int from, int len, const P* buf) {
    const int row = y / kSide, ty = y % kSide;
    for (int x = from; x < from + len;) {
      const int col = x / kSide;
      const int end = std::min(from + len, col * kSide + kSide);
      const P* part = buf + (x - from);
      auto* tile = t.GetTile(col, row);
      if (tile == nullptr && std::any_of(part, part + (end - x), [](P v) { return v != 0; }))
        tile = t.GetOrCreateTile(col, row);
      if (tile != nullptr) std::copy_n(part, end - x, tile->RowAddress(ty) + (x - col * kSide));
      x = end;
    }
  }

  size_t StripOffset(int x) const { return static_cast<size_t>(x - stripX0_) * Rows(); }
  int Rows() const { return r_.y1 - r_.y0 + 1; }

  // The strip is the tile column holding x, cut to the region; each of its
  // columns is kept contiguous.
  void LoadStrips(int x) {
    if (stripX0_ >= 0 && x >= stripX0_ && x <= stripX1_) return;
    FlushStrip();
    const int col = x / kSide;
    stripX0_ = std::max(r_.x0, col * kSide);
    stripX1_ = std::min(r_.x1, col * kSide + kSide - 1);
    const int w = stripX1_ - stripX0_ + 1;
    const int tx = stripX0_ - col * kSide;
    const int rows = Rows();
    for (int y = r_.y0; y <= r_.y1; ++y) {
      const int row = y / kSide, ty = y % kSide;
      const auto* in = work_.GetTile(col, row);
      const auto* out = image_.GetTile(col, row);
      const P* inRow = in ? in->RowAddress(ty) + tx : nullptr;
      const P* outRow = out ? out->RowAddress(ty) + tx : nullptr;
      const size_t k = static_cast<size_t>(y - r_.y0);
      for (int i = 0; i < w; ++i) {
        inStrip_[static_cast<size_t>(i) * rows + k] = inRow ? inRow[i] : P{0};
        outStrip_[static_cast<size_t>(i) * rows + k] = outRow ? outRow[i] : P{0};
      }
    }
    stripDirty_ = false;
  }

  // Writes the strip back tile by tile; a missing tile is created only when
  // its part of the strip holds a non-zero value.
  void FlushStrip() {
    if (stripX0_ < 0 || !stripDirty_) return;
    const int col = stripX0_ / kSide;
    const int w = stripX1_ - stripX0_ + 1;
    const int tx = stripX0_ - col * kSide;
    const int rows = Rows();
    for (int y0 = r_.y0; y0 <= r_.y1;) {
      const int row = y0 / kSide;
      const int y1 = std::min(r_.y1, row * kSide + kSide - 1);
      auto* tile = image_.GetTile(col, row);
      if (tile == nullptr) {
        bool any = false;
        for (int i = 0; i < w && !any; ++i)
          for (int y = y0; y <= y1 && !any; ++y)
            any = outStrip_[static_cast<size_t>(i) * rows + (y - r_.y0)] != 0;
        if (any) tile = image_.GetOrCreateTile(col, row);
      }
      if (tile != nullptr) {
        for (int y = y0; y <= y1; ++y) {
          P* dst = tile->RowAddress(y % kSide) + tx;
          for (int i = 0; i < w; ++i)
            dst[i] = outStrip_[static_cast<size_t>(i) * rows + (y - r_.y0)];
        }
      }
      y0 = y1 + 1;
    }
    stripDirty_ = false;
  }

  TTiles& image_;
  TTiles& work_;
  TGaussRegion r_;
  const TFilterArea& area_;
  bool fork_ = false;
  std::unique_ptr<P[]> own_[2];  // a fork's strips
  P* inStrip_ = nullptr;
  P* outStrip_ = nullptr;
  int stripX0_ = -1, stripX1_ = -1;
  bool stripDirty_ = false;
};

template <class TTiles>
void BlurTiles(const TFilterArea* area, TTiles& image, double radius) {
  if (area == nullptr || image.Width() <= 0 || image.Height() <= 0) return;
  const NRECT& rect = area->rect;
  if (rect.width <= 0 || rect.height <= 0) return;
  TGaussRegion r;
  r.x0 = std::max(rect.x, 0);
  r.y0 = std::max(rect.y, 0);
  r.x1 = static_cast<int>(std::min<int64_t>(int64_t{rect.x} + rect.width, image.Width()) - 1);
  r.y1 = static_cast<int>(std::min<int64_t>(int64_t{rect.y} + rect.height, image.Height()) - 1);
  if (r.x0 > r.x1 || r.y0 > r.y1) return;

  // The first pass's result goes back into the image itself where that gives
  // the same result (see CPlaneLines in GaussBlurPlain.cpp). An 8 bpp blur
  // under a mask blends its second pass with the original values, so it
  // keeps the first pass apart, in a copy of the target: the pixels the mask
  // keeps carry through.
  using P = typename TTiles::Pixel;
  const bool apart = sizeof(P) == 1 && area->mask != nullptr;
  TTiles copy;
  if (apart) copy.Assign(image);
  TTiles& work = apart ? copy : image;

  CGaussLine blur(radius);
  const TProgressCallback callback = area->progress;
  const TGaussProgress progress = [callback](double percent) {
    ReportProgressPercent(callback, percent);
  };
  bool swept = false;
  if (area->mask == nullptr) {
    if constexpr (sizeof(P) == 4) {
      swept = GaussBandsTiles32(blur, image, r, rect, callback ? progress : nullptr);
    } else {
      swept = GaussBandsTiles8(blur, image, r, rect, callback ? progress : nullptr);
    }
  }
  if (!swept) {
    CTileLines<TTiles> lines(image, work, r, *area);
    GaussPasses<P>(blur, lines, r, rect, callback ? progress : nullptr);
  }

  NRECT grid(r.x0, r.y0, r.x1 - r.x0 + 1, r.y1 - r.y0 + 1);
  grid.AlignToGrid(TTiles::kTileSide);
  image.FreeEmptyTilesInRect(grid);
}

}  // namespace

void GaussBlurTiles32(const TFilterArea* area, CImageTile32& image, double radius) {
  BlurTiles(area, image, radius);
}

void GaussBlurTiles8(const TFilterArea* area, CImageTile8& image, double radius) {
  BlurTiles(area, image, radius);
}

}  // namespace gesk

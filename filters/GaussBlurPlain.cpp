#include "filters/GaussBlurPlain.h"

#include "filters/GaussBands.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace gesk {

namespace {

// Lines of a plain plane: the horizontal pass reads the image and writes the
// work plane; the vertical pass reads the work plane and writes the image.
//
// The work plane is the image itself where that gives the same result: each
// line is copied out before it is written, pixels a 32 bpp mask keeps are
// kept by both passes, the vertical pass reads exactly what the first wrote,
// and the passes give the columns the second one skips back what the first
// took from them. Only an 8 bpp blur under a mask blends the second pass with
// the original values, so it keeps its first pass in a plane of its own.
//
// Columns are moved a strip of kStrip neighbours at a time (one cache line of
// each row), so the vertical pass walks memory row by row: a column read
// gathers its whole strip once, and the image's strip is written back when the
// pass moves to the next one.
template <class P>
class CPlaneLines {
 public:
  static constexpr int kStrip = 64 / sizeof(P);

  CPlaneLines(const TPlaneRef<P>& image, const TGaussRegion& r, const TMaskRef* mask)
      : image_(image), r_(r), mask_(mask) {
    workW_ = r.x1 - r.x0 + 1;
    workH_ = r.y1 - r.y0 + 1;
    if (sizeof(P) == 4 || mask_ == nullptr) {
      workBase_ = image_.px;
      workStride_ = image_.stride;
    } else {
      // Pixels the mask keeps are never written by the first pass: they must
      // hold the image.
      work_.reset(new P[static_cast<size_t>(workW_) * workH_], std::default_delete<P[]>());
      workBase_ = work_.get();
      workStride_ = workW_;
      workX0_ = r.x0;
      workY0_ = r.y0;
      for (int y = 0; y < workH_; ++y)
        std::copy_n(ImageAt(r.x0, r.y0 + y), workW_, WorkAt(r.x0, r.y0 + y));
    }
    inStrip_.resize(static_cast<size_t>(kStrip) * workH_);
    outStrip_.resize(static_cast<size_t>(kStrip) * workH_);
  }

  bool HasMask() const { return mask_ != nullptr; }

  // Rows go in chunks of 16, columns in chunks of a few strips; a fork
  // shares the image and the work plane and has strips of its own.
  int ChunkBase(bool, int first) const { return first; }
  static constexpr int kColumnChunk = 128;
  static_assert(kColumnChunk % kStrip == 0);
  int ChunkSize(bool rows) const { return rows ? 16 : kColumnChunk; }
  CPlaneLines Fork() const {
    CPlaneLines f(*this);
    f.stripX_ = -1;
    f.stripW_ = 0;
    f.stripDirty_ = false;
    return f;
  }

  void ReadInput(bool rows, int line, int from, int len, P* buf) {
    if (rows) {
      std::copy_n(ImageAt(from, line), len, buf);
      return;
    }
    LoadStrips(line);
    std::copy_n(&inStrip_[static_cast<size_t>(line - stripX_) * workH_], len, buf);
  }

  void ReadOutput(bool rows, int line, int from, int len, P* buf) {
    if (rows) {
      std::copy_n(WorkAt(from, line), len, buf);
      return;
    }
    LoadStrips(line);
    std::copy_n(&outStrip_[static_cast<size_t>(line - stripX_) * workH_], len, buf);
  }

  void WriteOutput(bool rows, int line, int from, int len, const P* buf) {
    if (rows) {
      std::copy_n(buf, len, WorkAt(from, line));
      return;
    }
    LoadStrips(line);
    std::copy_n(buf, len, &outStrip_[static_cast<size_t>(line - stripX_) * workH_]);
    stripDirty_ = true;
  }

  // A plane has no cheaper test than reading each row.
  bool RowsEmpty(int, int) const { return false; }
  const P* InputRow(int y, int x0, int, P*) { return WorkAt(x0, y); }
  void WriteRowPart(int y, int x0, int w, const P* px, const uint8_t* use) {
    P* out = ImageAt(x0, y);
    for (int i = 0; i < w; ++i)
      if (use[i]) out[i] = px[i];
  }

  void ReadMask(bool rows, int line, int from, int len, uint8_t* buf) {
    for (int i = 0; i < len; ++i) {
      const int x = (rows ? from + i : line) + mask_->offsetX;
      const int y = (rows ? line : from + i) + mask_->offsetY;
      const bool inside = static_cast<unsigned>(x) < static_cast<unsigned>(mask_->width) &&
                          static_cast<unsigned>(y) < static_cast<unsigned>(mask_->height);
      buf[i] = inside ? mask_->px[static_cast<size_t>(y) * mask_->stride + x] : 0;
    }
  }

  // A skipped row is all zero in the image, and so in a work plane copied
  // from it: nothing to do.
  void Skipped(bool, int) {}

  void EndPass(bool rows) {
    if (!rows) FlushStrip();
  }

 private:
  P* ImageAt(int x, int y) { return image_.px + static_cast<size_t>(y) * image_.stride + x; }
  P* WorkAt(int x, int y) {
    return workBase_ + static_cast<size_t>(y - workY0_) * workStride_ + (x - workX0_);
  }

  // Makes the strip that holds column x current: the work plane's columns as
  // input and the image's columns as output, each column contiguous.
  // Strips start at whole steps of kStrip from the region's left edge: a
  // chunk of columns is whole strips, so a strip never holds columns of the
  // next chunk, which another thread (or the by-rows walk) writes straight
  // into the image; flushing it would put their old values back.
  void LoadStrips(int x) {
    if (stripX_ >= 0 && x >= stripX_ && x < stripX_ + stripW_) return;
    FlushStrip();
    stripX_ = r_.x0 + (x - r_.x0) / kStrip * kStrip;
    stripW_ = std::min(kStrip, r_.x1 - stripX_ + 1);
    for (int y = 0; y < workH_; ++y) {
      const P* in = WorkAt(stripX_, r_.y0 + y);
      const P* out = ImageAt(stripX_, r_.y0 + y);
      for (int i = 0; i < stripW_; ++i) {
        inStrip_[static_cast<size_t>(i) * workH_ + y] = in[i];
        outStrip_[static_cast<size_t>(i) * workH_ + y] = out[i];
      }
    }
    stripDirty_ = false;
  }

  void FlushStrip() {
    if (stripX_ < 0 || !stripDirty_) return;
    for (int y = 0; y < workH_; ++y) {
      P* out = ImageAt(stripX_, r_.y0 + y);
      for (int i = 0; i < stripW_; ++i) out[i] = outStrip_[static_cast<size_t>(i) * workH_ + y];
    }
    stripDirty_ = false;
  }

  TPlaneRef<P> image_;
  TGaussRegion r_;
  const TMaskRef* mask_;
  int workW_ = 0, workH_ = 0;
  std::shared_ptr<P> work_;  // only when the image cannot serve; shared by the forks
  P* workBase_ = nullptr;
  int workStride_ = 0, workX0_ = 0, workY0_ = 0;
  std::vector<P> inStrip_, outStrip_;
  int stripX_ = -1, stripW_ = 0;
  bool stripDirty_ = false;
};

template <class P>
void BlurPlane(const TPlaneRef<P>& image, int rx, int ry, int rw, int rh, double sigma,
               const TMaskRef* mask, const TGaussProgress& progress, bool sweep = true) {
  if (image.px == nullptr || rw <= 0 || rh <= 0) return;
  TGaussRegion r;
  r.x0 = std::max(rx, 0);
  r.y0 = std::max(ry, 0);
  r.x1 = static_cast<int>(std::min<int64_t>(int64_t{rx} + rw, image.width) - 1);
  r.y1 = static_cast<int>(std::min<int64_t>(int64_t{ry} + rh, image.height) - 1);
  if (r.x0 > r.x1 || r.y0 > r.y1) return;
  CGaussLine blur(sigma);
  if (sweep && mask == nullptr) {
    bool swept = false;
    if constexpr (sizeof(P) == 4) {
      swept = GaussBandsPlane32(blur, image, r, NRECT(rx, ry, rw, rh), progress);
    } else {
      swept = GaussBandsPlane8(blur, image, r, NRECT(rx, ry, rw, rh), progress);
    }
    if (swept) return;
  }
  CPlaneLines<P> lines(image, r, mask);
  GaussPasses<P>(blur, lines, r, NRECT(rx, ry, rw, rh), progress);
}

}  // namespace

void GaussBlurPlane32(const TPlaneRef<uint32_t>& image, int rx, int ry, int rw, int rh,
                      double sigma, const TMaskRef* mask, const TGaussProgress& progress) {
  BlurPlane(image, rx, ry, rw, rh, sigma, mask, progress);
}

void GaussBlurPlane8(const TPlaneRef<uint8_t>& image, int rx, int ry, int rw, int rh, double sigma,
                     const TMaskRef* mask, const TGaussProgress& progress) {
  BlurPlane(image, rx, ry, rw, rh, sigma, mask, progress);
}

void GaussBlurPlanePasses32(const TPlaneRef<uint32_t>& image, int rx, int ry, int rw, int rh,
                            double sigma, const TMaskRef* mask, const TGaussProgress& progress) {
  BlurPlane(image, rx, ry, rw, rh, sigma, mask, progress, false);
}

void GaussBlurPlanePasses8(const TPlaneRef<uint8_t>& image, int rx, int ry, int rw, int rh,
                           double sigma, const TMaskRef* mask, const TGaussProgress& progress) {
  BlurPlane(image, rx, ry, rw, rh, sigma, mask, progress, false);
}

}  // namespace gesk

#include "filters/GaussBlurPlain.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace gesk {

namespace {

// Lines of a plain plane: the horizontal pass reads the image and writes a
// work plane the size of the region; the vertical pass reads the work plane
// and writes the image.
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
    // Every work row is written by the first pass: blurred, or zeroed when
    // skipped. Under a mask some pixels are kept instead: those hold the image.
    work_.reset(new P[static_cast<size_t>(workW_) * workH_]);
    if (mask_ != nullptr) {
      for (int y = 0; y < workH_; ++y)
        std::copy_n(ImageAt(r.x0, r.y0 + y), workW_, WorkAt(r.x0, r.y0 + y));
    }
    inStrip_.resize(static_cast<size_t>(kStrip) * workH_);
    outStrip_.resize(static_cast<size_t>(kStrip) * workH_);
  }

  bool HasMask() const { return mask_ != nullptr; }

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

  void ReadMask(bool rows, int line, int from, int len, uint8_t* buf) {
    for (int i = 0; i < len; ++i) {
      const int x = (rows ? from + i : line) + mask_->offsetX;
      const int y = (rows ? line : from + i) + mask_->offsetY;
      const bool inside = static_cast<unsigned>(x) < static_cast<unsigned>(mask_->width) &&
                          static_cast<unsigned>(y) < static_cast<unsigned>(mask_->height);
      buf[i] = inside ? mask_->px[static_cast<size_t>(y) * mask_->stride + x] : 0;
    }
  }

  void Skipped(bool rows, int line) {
    if (rows && mask_ == nullptr) std::fill_n(WorkAt(r_.x0, line), workW_, P{0});
  }

  void EndPass(bool rows) {
    if (!rows) FlushStrip();
  }

 private:
  P* ImageAt(int x, int y) { return image_.px + static_cast<size_t>(y) * image_.stride + x; }
  P* WorkAt(int x, int y) { return &work_[static_cast<size_t>(y - r_.y0) * workW_ + (x - r_.x0)]; }

  // Makes the strip that holds column x current: the work plane's columns as
  // input and the image's columns as output, each column contiguous.
  void LoadStrips(int x) {
    if (stripX_ >= 0 && x >= stripX_ && x < stripX_ + stripW_) return;
    FlushStrip();
    stripX_ = x;
    stripW_ = std::min(kStrip, r_.x1 - x + 1);
    for (int y = 0; y < workH_; ++y) {
      const P* in = WorkAt(x, r_.y0 + y);
      const P* out = ImageAt(x, r_.y0 + y);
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
  std::unique_ptr<P[]> work_;
  std::vector<P> inStrip_, outStrip_;
  int stripX_ = -1, stripW_ = 0;
  bool stripDirty_ = false;
};

template <class P>
void BlurPlane(const TPlaneRef<P>& image, int rx, int ry, int rw, int rh, double sigma,
               const TMaskRef* mask, const TGaussProgress& progress) {
  if (image.px == nullptr || rw <= 0 || rh <= 0) return;
  TGaussRegion r;
  r.x0 = std::max(rx, 0);
  r.y0 = std::max(ry, 0);
  r.x1 = static_cast<int>(std::min<int64_t>(int64_t{rx} + rw, image.width) - 1);
  r.y1 = static_cast<int>(std::min<int64_t>(int64_t{ry} + rh, image.height) - 1);
  if (r.x0 > r.x1 || r.y0 > r.y1) return;
  CGaussLine blur(sigma);
  CPlaneLines<P> lines(image, r, mask);
  GaussPass<P>(blur, lines, true, r, ry, rh, progress);
  GaussPass<P>(blur, lines, false, r, rx, rw, progress);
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

}  // namespace gesk

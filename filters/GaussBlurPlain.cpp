#include "filters/GaussBlurPlain.h"

#include <algorithm>
#include <vector>

namespace gesk {

namespace {

// Lines of a plain plane: the horizontal pass reads the image and writes a
// work plane the size of the region; the vertical pass reads the work plane
// and writes the image.
template <class P>
class CPlaneLines {
 public:
  CPlaneLines(const TPlaneRef<P>& image, const TGaussRegion& r, const TMaskRef* mask)
      : image_(image), r_(r), mask_(mask) {
    workW_ = r.x1 - r.x0 + 1;
    const int workH = r.y1 - r.y0 + 1;
    work_.assign(static_cast<size_t>(workW_) * workH, 0);
    // Under a mask some work pixels are never written: they hold the image.
    if (mask_ != nullptr) {
      for (int y = 0; y < workH; ++y) {
        std::copy_n(ImageAt(r.x0, r.y0 + y), workW_, &work_[static_cast<size_t>(y) * workW_]);
      }
    }
  }

  bool HasMask() const { return mask_ != nullptr; }

  void ReadInput(bool rows, int line, int from, int len, P* buf) {
    if (rows) {
      std::copy_n(ImageAt(from, line), len, buf);
    } else {
      const P* src = WorkAt(line, from);
      for (int i = 0; i < len; ++i) buf[i] = src[static_cast<size_t>(i) * workW_];
    }
  }

  void ReadOutput(bool rows, int line, int from, int len, P* buf) {
    if (rows) {
      std::copy_n(WorkAt(from, line), len, buf);
    } else {
      const P* src = ImageAt(line, from);
      for (int i = 0; i < len; ++i) buf[i] = src[static_cast<size_t>(i) * image_.stride];
    }
  }

  void WriteOutput(bool rows, int line, int from, int len, const P* buf) {
    if (rows) {
      std::copy_n(buf, len, WorkAt(from, line));
    } else {
      P* dst = ImageAt(line, from);
      for (int i = 0; i < len; ++i) dst[static_cast<size_t>(i) * image_.stride] = buf[i];
    }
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

 private:
  P* ImageAt(int x, int y) { return image_.px + static_cast<size_t>(y) * image_.stride + x; }
  P* WorkAt(int x, int y) { return &work_[static_cast<size_t>(y - r_.y0) * workW_ + (x - r_.x0)]; }

  TPlaneRef<P> image_;
  TGaussRegion r_;
  const TMaskRef* mask_;
  int workW_ = 0;
  std::vector<P> work_;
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

#include "filters/MaxFilter.h"

#include <algorithm>
#include <vector>

#include "image/Image8.h"

namespace gesk {

namespace {

// Running maximum over windows of 2r + 1 along one line, with zeros beyond its
// ends: the line is split into blocks of the window's length; the maximum of a
// window is that of the suffix of the block it starts in and the prefix of the
// block it ends in, which costs three comparisons per pixel at any radius.
class CLineMax {
 public:
  CLineMax(int r, int maxLen) : r_(r), k_(2 * r + 1) {
    const int padded = maxLen + 2 * r;
    const int blocks = (padded + k_ - 1) / k_;
    line_.assign(static_cast<size_t>(blocks) * k_, 0);
    prefix_.resize(line_.size());
    suffix_.resize(line_.size());
  }

  void Run(const uint8_t* in, int stride, int len, uint8_t* out, int outStride) {
    const int padded = len + 2 * r_;
    const int size = (padded + k_ - 1) / k_ * k_;
    std::fill(line_.begin(), line_.begin() + size, 0);
    for (int i = 0; i < len; ++i) line_[r_ + i] = in[static_cast<size_t>(i) * stride];
    for (int b = 0; b < size; b += k_) {
      prefix_[b] = line_[b];
      for (int i = b + 1; i < b + k_; ++i) prefix_[i] = std::max(prefix_[i - 1], line_[i]);
      suffix_[b + k_ - 1] = line_[b + k_ - 1];
      for (int i = b + k_ - 2; i >= b; --i) suffix_[i] = std::max(suffix_[i + 1], line_[i]);
    }
    // Output x covers padded positions x .. x + 2r.
    for (int x = 0; x < len; ++x) {
      out[static_cast<size_t>(x) * outStride] = std::max(suffix_[x], prefix_[x + 2 * r_]);
    }
  }

 private:
  int r_, k_;
  std::vector<uint8_t> line_, prefix_, suffix_;
};

}  // namespace

void MaxFilterImage8(CImage8& image, int r, TProgressCallback progress) {
  const int w = image.Extent().width, h = image.Extent().height;
  if (w <= 0 || h <= 0 || r <= 0) return;
  // A window wider than the image sees the whole line either way.
  r = std::min(r, std::max(w, h));
  const int stride = image.Stride();
  uint8_t* px = image.Bits();
  std::vector<uint8_t> work(static_cast<size_t>(w) * h, 0);
  CLineMax line(r, std::max(w, h));
  for (int y = 0; y < h; ++y) {
    line.Run(px + static_cast<size_t>(y) * stride, 1, w, &work[static_cast<size_t>(y) * w], 1);
    ReportProgressPercent(progress, (double(y) / h * 100.0) * 0.5);
  }
  for (int x = 0; x < w; ++x) {
    line.Run(&work[x], w, h, px + x, stride);
    ReportProgressPercent(progress, 50.0 + (double(x) / w * 100.0) * 0.5);
  }
}

}  // namespace gesk

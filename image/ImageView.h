#pragma once

#include "image/Image32.h"

namespace gesk {

// A 32-bit image meant to be shown on screen. Its buffer is laid out as a
// window system expects a top-down 32-bit bitmap (rows of 4 x width bytes,
// B, G, R, A, straight alpha) and aligned to kAlignment bytes, so a
// presenter can wrap these very bytes without a copy. Drawing to windows and
// printers belongs to the presenter, not to the engine.
class CImageView : public CImage32 {
 public:
  static constexpr size_t kAlignment = 64;

  CImageView();  // 8 x 8
  CImageView(int width, int height);
  ~CImageView() override;

  void Free() override;
  bool Resize(int width, int height) override;
};

}  // namespace gesk

/*
 * Adapts plain images to the plane blur: both entry points hand their pixel pointer to one
 * template, which wraps image, mask and progress callback and calls the 32 or 8 bpp routine,
 * blurring in place.
 */
#include "filters/GaussBlurImage.h"

#include "filters/GaussBlurPlain.h"
#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {

namespace {

template <class TImage, class P>
void BlurImage(TImage& image, P* px, const NRECT& rect, double radius, const CImage8* mask,
               int maskOffsetX, int maskOffsetY, TProgressCallback progress) {
  if (px == nullptr) return;
  TMaskRef maskRef;
  if (mask != nullptr && mask->Bits() != nullptr) {
    // The mask's stride goes over undivided, as its pixels are single bytes.
    maskRef = {mask->Bits(),   mask->Extent().width, mask->Extent().height,
               mask->Stride(), maskOffsetX,          maskOffsetY};
  }
  const TGaussProgress report = [progress](double percent) {
    ReportProgressPercent(progress, percent);
  };
  // The plane counts its stride in pixels, so the byte stride is divided: 400 bytes give 100 at 32
  // bpp and stay 400 at 8 bpp.
  const TPlaneRef<P> plane{px, image.Extent().width, image.Extent().height,
                           static_cast<int>(image.Stride() / sizeof(P))};
  // A mask without pixels selects nothing.
  if (mask != nullptr && mask->Bits() == nullptr) return;
  if constexpr (sizeof(P) == 4) {
    // The rectangle goes on unclipped, since BlurPlane clips it. A null mask lets it try the
    // single sweep before the two passes.
    GaussBlurPlane32(plane, rect.x, rect.y, rect.width, rect.height, radius,
                     mask ? &maskRef : nullptr, progress ? report : nullptr);
  } else {
    GaussBlurPlane8(plane, rect.x, rect.y, rect.width, rect.height, radius,
                    mask ? &maskRef : nullptr, progress ? report : nullptr);
  }
}

}  // namespace

void GaussBlurImage32(CImage32& image, const NRECT& rect, double radius, const CImage8* mask,
                      int maskOffsetX, int maskOffsetY, TProgressCallback progress) {
  BlurImage(image, image.Pixels(), rect, radius, mask, maskOffsetX, maskOffsetY, progress);
}

void GaussBlurImage8(CImage8& image, const NRECT& rect, double radius, const CImage8* mask,
                     int maskOffsetX, int maskOffsetY, TProgressCallback progress) {
  BlurImage(image, image.Bits(), rect, radius, mask, maskOffsetX, maskOffsetY, progress);
}

}  // namespace gesk

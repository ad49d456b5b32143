#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/GaussPasses.h"
#include "filters/PlaneRef.h"
#include "image/ImageTile.h"

namespace gesk {

// The unmasked blur of a plain plane's region in one sweep down its rows:
// each row is blurred across as it is reached, and each result row is made
// from the rows around it as soon as they are there, so both passes run on
// rows that are still in the cache. It gives exactly what the two passes give
// (GaussPasses), columns the second pass would skip included. False, with
// nothing done, where it does not serve: under a mask, for a single-sample
// kernel, for kernels whose rows would outgrow the cache, and for 32 bpp
// rows so wide that their sums would: there unless every eighth row of the
// region (from its first) and its last are opaque.
bool GaussBandsPlane32(CGaussLine& blur, const TPlaneRef<uint32_t>& image, const TGaussRegion& r,
                       const NRECT& rect, const TGaussProgress& progress);
bool GaussBandsPlane8(CGaussLine& blur, const TPlaneRef<uint8_t>& image, const TGaussRegion& r,
                      const NRECT& rect, const TGaussProgress& progress);
// The same over a tile image's region, in place: missing tiles are created
// only where a result is not 0 (emptied tiles are the caller's to free).
bool GaussBandsTiles32(CGaussLine& blur, CImageTile32& image, const TGaussRegion& r,
                       const NRECT& rect, const TGaussProgress& progress);
bool GaussBandsTiles8(CGaussLine& blur, CImageTile8& image, const TGaussRegion& r,
                      const NRECT& rect, const TGaussProgress& progress);

// The sweep keeps the row buffers of its threads (up to 4 MB a thread) for
// the next one, of every kind above together up to this many bytes: what a
// sweep on 8 threads gives back, so that an opaque A4 page at 600 dpi blurred
// again takes no memory afresh.
inline constexpr size_t kKeptBandWorkerBytes = size_t{32} << 20;
// The bytes kept now.
size_t KeptBandWorkerBytes();

}  // namespace gesk

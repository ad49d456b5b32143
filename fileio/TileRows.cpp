/*
 * Packs 32-bit pixels into the byte orders the writers store. The public functions choose whether
 * to composite over white, PackIn turns the order into a template argument, and PackAs runs the
 * loop without testing either per pixel.
 */
#include "fileio/TileRows.h"

namespace gesk {

namespace {

template <TPackOrder kOrder, bool kOverWhite>
void PackAs(const uint32_t* pixels, int count, uint8_t* out) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = pixels[i];
    if constexpr (kOverWhite) {
      // Below 0xFF000000 the alpha is less than 255; opaque pixels skip the blend.
      if (p < 0xFF000000u) p = OverWhite(p);
    }
    // Blue is the lowest byte of a pixel: 0xFF112233 gives 33 22 11 here and 11 22 33 in the other
    // orders.
    if constexpr (kOrder == TPackOrder::kBgr) {
      out[0] = uint8_t(p);
      out[1] = uint8_t(p >> 8);
      out[2] = uint8_t(p >> 16);
    } else {
      out[0] = uint8_t(p >> 16);
      out[1] = uint8_t(p >> 8);
      out[2] = uint8_t(p);
      if constexpr (kOrder == TPackOrder::kRgba) out[3] = uint8_t(p >> 24);
    }
    out += BytesPerPixel(kOrder);
  }
}

template <bool kOverWhite>
void PackIn(TPackOrder order, const uint32_t* pixels, int count, uint8_t* out) {
  switch (order) {
    case TPackOrder::kBgr:
      return PackAs<TPackOrder::kBgr, kOverWhite>(pixels, count, out);
    case TPackOrder::kRgb:
      return PackAs<TPackOrder::kRgb, kOverWhite>(pixels, count, out);
    case TPackOrder::kRgba:
      return PackAs<TPackOrder::kRgba, kOverWhite>(pixels, count, out);
  }
}

}  // namespace

void PackPixels(const uint32_t* pixels, int count, TPackOrder order, uint8_t* out) {
  PackIn<false>(order, pixels, count, out);
}

void PackPixelsOverWhite(const uint32_t* pixels, int count, TPackOrder order, uint8_t* out) {
  PackIn<true>(order, pixels, count, out);
}

}  // namespace gesk

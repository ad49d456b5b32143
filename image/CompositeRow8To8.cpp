/*
 * Composites one row of pixels into an 8-bit row from 8-bit, masked 8-bit, 32-bit or 1-bit
 * sources. Each function picks a per-pixel rule by kind and hands it to a row loop, where dv is
 * the target's present value and the result replaces it. Null rows, a count of 0 or less and kinds
 * without a rule leave the target as it was. Row lengths are not passed in, so the ranges starting
 * at sx and dx must already lie inside the rows.
 */
#include <cstring>

#include "image/BlendKinds.h"
#include "image/BlendPixel.h"
#include "image/PixelValue.h"
#include "image/RowCompositors.h"
#include "image/RowLoop.h"

namespace gesk {

using namespace rowloop;

void CompositeRow8To8(const TBltParam8& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                      int count) {
  if (!src || !dst || count <= 0) return;
  const uint8_t* s = src + sx;
  uint8_t* d = dst + dx;
  const int op = param.opacity;
  using namespace BltKind;
  switch (param.kind) {
    case kCopy:
      CopyRow(s, d, count);
      break;
    case kAnd:
      Each(s, d, count, [](uint8_t dv, uint8_t sv) -> uint8_t { return dv & sv; });
      break;
    case kOr:
      Each(s, d, count, [](uint8_t dv, uint8_t sv) -> uint8_t { return dv | sv; });
      break;
    case kNormalKeep:
      WithOpacity(op, [&](auto o) {
        Each(s, d, count, [o](uint8_t dv, uint8_t sv) { return BlendValue8(dv, sv, o); });
      });
      break;
    // The source is coverage here, not a value: v is mixed in with weight a. With sv 128, full
    // opacity, v 200 and dv 100 the result is (127 * 100 + 200 * 128) / 255, about 150.
    case kPaintValue: {
      const int v = param.value;
      WithOpacity(op, [&](auto o) {
        Each(s, d, count, [=](uint8_t dv, uint8_t sv) -> uint8_t {
          if (sv == 0) return dv;
          if (sv == 255 && o == 255) return v;
          const int a = o == 255 ? sv : div255(sv * o);
          return div255((255 - a) * dv + v * a);
        });
      });
      break;
    }
    // Source pixels equal to the key leave the target alone; the others blend by BlendValue8 as in
    // kNormalKeep.
    case kColorKey: {
      const uint8_t key = param.key;
      Each(s, d, count,
           [=](uint8_t dv, uint8_t sv) { return sv != key ? BlendValue8(dv, sv, op) : dv; });
      break;
    }
    case kAddKeep:
      Each(s, d, count, [op](uint8_t dv, uint8_t sv) { return AddValue8(dv, sv, op); });
      break;
    case kSubtract:
      Each(s, d, count, [op](uint8_t dv, uint8_t sv) { return SubtractValue8(dv, sv, op); });
      break;
    case kSubtractInverse:
      Each(s, d, count, [op](uint8_t dv, uint8_t sv) {
        return SubtractValue8(dv, static_cast<uint8_t>(255 - sv), op);
      });
      break;
    default:
      break;
  }
}

void CompositeRow8MaskedTo8(const TBltParam8& param, const uint8_t* src, int sx, uint8_t* dst,
                            int dx, int count, const uint8_t* mask) {
  if (!src || !dst || !mask || count <= 0 || param.opacity == 0) return;
  if (param.kind != BltKind::kNormalKeep && param.kind != BltKind::kPaintValue) return;
  const int value = param.value;
  WithOpacity(param.opacity, [&](auto o) {
    // Mask and source share the offset sx, so they must be laid out alike; only the target has its
    // own offset.
    EachMasked(src + sx, mask + sx, dst + dx, count, [=](uint8_t dv, int v, int m) -> uint8_t {
      if (v == 0 || m == 0) return dv;
      // Opacity and mask scale the coverage in turn, each step truncating: v 255 with o 128 gives
      // 128, and m 128 then leaves 64.
      int g = o == 255 ? v : v * o / 255;
      if (m != 255) g = g * m / 255;
      if (v == 255 && g == 255) return value;
      return (g * value + (255 - g) * dv) / 255;
    });
  });
}

void CompositeRow32To8(int kind, const uint32_t* src, int sx, uint8_t* dst, int dx, int count) {
  if (!src || !dst || count <= 0) return;
  const uint32_t* s = src + sx;
  uint8_t* d = dst + dx;
  using namespace BltKind;
  switch (kind) {
    case kCopy:
    case kDensity:  // dark, opaque pixels give high density
      Each(s, d, count,
           [](uint8_t, uint32_t p) -> uint8_t { return PixA(p) * (255 - LumaOfPixel(p)) / 255; });
      break;
    case kNormalKeep:
    case kNormal:
      // The pixel's darkness is the value blended in and its alpha serves as the opacity.
      Each(s, d, count, [](uint8_t dv, uint32_t p) {
        return BlendValue8(dv, static_cast<uint8_t>(255 - LumaOfPixel(p)), PixA(p));
      });
      break;
    case kAlphaExtract:
      Each(s, d, count, [](uint8_t, uint32_t p) -> uint8_t { return PixA(p); });
      break;
    default:
      break;
  }
}

void ExpandRow1To8(int kind, const uint8_t* src, int sx, uint8_t* dst, int dx, int count) {
  if (!src || !dst || count <= 0 || kind != BltKind::kCopy) return;
  // sx counts bits, so it is passed on instead of being added to src, while dx counts whole bytes.
  EachBit(src, sx, dst + dx, count, [](uint8_t, int bit) -> uint8_t { return bit ? 255 : 0; });
}

}  // namespace gesk

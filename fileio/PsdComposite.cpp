/*
 * Turns a PSD composite into 32-bit pixels. The file is parsed and its composite measured before
 * the target is sized, then the planes arrive one at a time and each fills its own bytes of the
 * pixels. What no plane writes keeps the opaque white set beforehand.
 */
#include "fileio/PsdComposite.h"

#include "fileio/FileBytes.h"
#include "fileio/ImportTarget.h"
#include "fileio/PsdParse.h"
#include "image/PixelValue.h"

namespace gesk {

bool ReadPsdCompositeBytes(const uint8_t* data, size_t size, CImage32& target) {
  TPsdInfo info;
  if (!ParsePsdFile(data, size, info)) return false;
  // An upper limit: the plane functions lower it to the channels the file has, so an RGB file of
  // three gets no alpha plane.
  const int channels = info.mode == kPsdModeRgb ? 4 : info.mode == kPsdModeGray ? 2 : 1;
  // The page is made only for a composite the file holds, and only when it
  // fits the memory there is together with the plane read alongside it.
  if (!IsPsdCompositeBacked(data, size, info, channels) ||
      !SizeImportTarget(target, info.width, info.height, int64_t(PsdRowBytes(info)) * info.height))
    return false;
  // Must come before the planes: a missing alpha channel leaves pixels opaque, and after a broken
  // PackBits stream the channels not delivered stay at 255.
  target.Fill(0xFFFFFFFFu);
  const int32_t w = info.width;
  const size_t rowBytes = PsdRowBytes(info);
  return ReadPsdCompositePlanes(
      data, size, info, channels,
      [&](int c, const uint8_t* plane) {
        for (int32_t y = 0; y < info.height; ++y) {
          const uint8_t* row = plane + size_t(y) * rowBytes;
          auto* out = reinterpret_cast<uint8_t*>(target.RowAddress(y));
          for (int32_t x = 0; x < w; ++x) {
            uint8_t* p = out + size_t(x) * 4;
            switch (info.mode) {
              case kPsdModeBitmap:
                // The leftmost pixel is the high bit: x = 10 is in byte 1, shifted down by 7 - 2 =
                // 5.
                if ((row[x >> 3] >> (7 - (x & 7)) & 1) != 0) {
                  p[kChannelR] = p[kChannelG] = p[kChannelB] = 0;
                }
                break;
              case kPsdModeGray:
                if (c == 0) {
                  p[kChannelR] = p[kChannelG] = p[kChannelB] = row[x];
                } else {
                  p[kChannelA] = row[x];
                }
                break;
              case kPsdModeIndexed:
                // The palette is stored by colour, so one index is looked up at offsets 0, 256 and
                // 512.
                p[kChannelR] = info.palette[row[x]];
                p[kChannelG] = info.palette[256 + row[x]];
                p[kChannelB] = info.palette[512 + row[x]];
                break;
              default:
                p[c == 0   ? kChannelR
                  : c == 1 ? kChannelG
                  : c == 2 ? kChannelB
                           : kChannelA] = row[x];
                break;
            }
          }
        }
      },
      nullptr);
}

bool ReadPsdComposite(const std::string& path, CImage32& target) {
  return WithFileBytes(path, [&](std::span<const uint8_t> bytes) {
    return ReadPsdCompositeBytes(bytes.data(), bytes.size(), target);
  });
}

}  // namespace gesk

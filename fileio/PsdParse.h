#pragma once

// What the PSD readers share: the header and its checks, the colour mode
// data and image resources, where the layer section and the composite lie,
// and the composite's channels decoded one after another.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/Progress.h"
#include "fileio/PsdBytes.h"

namespace gesk {

struct TPsdInfo {
  uint16_t version = 0;
  uint16_t channels = 0;
  int32_t height = 0;
  int32_t width = 0;
  uint16_t depth = 0;
  uint16_t mode = 0;                   // 0 Bitmap, 1 Grayscale, 2 Indexed, 3 RGB
  uint8_t palette[768] = {};           // 256 reds, 256 greens, 256 blues
  int32_t dpi = 0;                     // 0 without a resolution resource
  int32_t targetLayer = -1;            // -1 without a target layer resource
  const uint8_t* thumbnail = nullptr;  // the thumbnail resource's data
  size_t thumbnailSize = 0;
  size_t layersAt = 0;  // the layer and mask section, after its length
  size_t layersSize = 0;
  size_t imageAt = 0;  // the composite image data
};

// The largest side a PSD may have here.
inline constexpr int32_t kPsdMaxSide = 32760;

inline constexpr int kPsdModeBitmap = 0;
inline constexpr int kPsdModeGray = 1;
inline constexpr int kPsdModeIndexed = 2;
inline constexpr int kPsdModeRgb = 3;

bool HasPsdSignature(const uint8_t* data, size_t size);
// The header's fields (26 bytes); false when the file is shorter.
bool ReadPsdHeaderFields(CPsdCursor& in, TPsdInfo& info);
// Header through layer section: false for a file the readers refuse
// (version, depth, size, mode, a section past the end of the file).
bool ParsePsdFile(const uint8_t* data, size_t size, TPsdInfo& info);
// Bytes of one composite row: packed bits for Bitmap.
inline size_t PsdRowBytes(const TPsdInfo& info) {
  return info.mode == kPsdModeBitmap ? (size_t(info.width) + 7) / 8 : size_t(info.width);
}
// Whether the composite is all there: raw or PackBits, and as many bytes as
// its channels (or its row counts) call for.
bool IsPsdCompositeWhole(const uint8_t* data, size_t size, const TPsdInfo& info);
// Whether the file holds the composite's first `channels` channels: raw or
// PackBits, every channel as long as its rows call for (PackBits makes at
// most 128 bytes out of two). Checked before anything is allocated for them.
bool IsPsdCompositeBacked(const uint8_t* data, size_t size, const TPsdInfo& info, int channels);
// The composite's first `channels` channels, each decoded whole and handed
// to use(channel, bytes) (rows of PsdRowBytes from the top). False when the
// file ends early or memory cannot be had; a broken PackBits stream ends the
// channels there and still answers true.
bool ReadPsdCompositePlanes(const uint8_t* data, size_t size, const TPsdInfo& info, int channels,
                            const std::function<void(int, const uint8_t*)>& use,
                            TProgressCallback progress);

}  // namespace gesk

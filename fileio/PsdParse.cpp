#include "fileio/PsdParse.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace gesk {

namespace {

// The image resources: the walk ends at the section's end, at a block
// without the signature and at a block whose data passes the section's end
// (one writer stores its thumbnail's size wrongly); the reader then goes on
// at the section's end whatever stopped the walk.
void ReadResources(const uint8_t* data, size_t end, size_t at, TPsdInfo& info) {
  CPsdCursor in(data, end);
  in.Seek(at);
  while (in.Position() < end && !in.Failed()) {
    if (!in.Tag("8BIM")) return;
    const uint16_t id = in.U16();
    in.Skip(in.U8());
    if (in.Position() % 2 != 0) in.Skip(1);
    const uint32_t size = in.U32();
    if (in.Failed() || size > in.Left()) return;
    const uint8_t* block = in.Take(size);
    CPsdCursor b(block, size);
    if (id == 1005 && size >= 16) {
      const uint32_t h = b.U32();
      b.Skip(4);
      const uint32_t v = b.U32();
      info.dpi = int32_t(((uint64_t(h) + v) / 2) >> 16);
    } else if (id == 1024 && size == 2) {
      info.targetLayer = b.U16();
    } else if (id == 1036) {
      info.thumbnail = block;
      info.thumbnailSize = size;
    }
    if (in.Position() % 2 != 0 && in.Position() < end) in.Skip(1);
  }
}

}  // namespace

bool HasPsdSignature(const uint8_t* data, size_t size) {
  return size >= 4 && std::memcmp(data, "8BPS", 4) == 0;
}

bool ReadPsdHeaderFields(CPsdCursor& in, TPsdInfo& info) {
  in.Skip(4);
  info.version = in.U16();
  in.Skip(6);
  info.channels = in.U16();
  const uint32_t h = in.U32(), w = in.U32();
  info.height = int32_t(std::min<uint32_t>(h, INT32_MAX));
  info.width = int32_t(std::min<uint32_t>(w, INT32_MAX));
  info.depth = in.U16();
  info.mode = in.U16();
  return !in.Failed();
}

bool ParsePsdFile(const uint8_t* data, size_t size, TPsdInfo& info) {
  CPsdCursor in(data, size);
  if (!ReadPsdHeaderFields(in, info)) return false;
  if (info.mode > kPsdModeRgb || info.version != 1) return false;
  if (info.depth != (info.mode == kPsdModeBitmap ? 1 : 8)) return false;
  if (info.width < 1 || info.height < 1 || info.width > kPsdMaxSide || info.height > kPsdMaxSide) {
    return false;
  }
  if (info.channels < 1 || info.channels > 56) return false;
  if (info.mode == kPsdModeBitmap && info.channels != 1) return false;  // one plane of bits

  const uint32_t colourData = in.U32();
  if (in.Failed() || colourData > in.Left()) return false;
  const size_t colourEnd = in.Position() + colourData;
  if (info.mode == kPsdModeIndexed) {
    // 768 bytes at most; the rest is passed by.
    in.Bytes(info.palette, std::min<size_t>(colourData, sizeof(info.palette)));
  }
  in.Seek(colourEnd);

  const uint32_t resources = in.U32();
  if (in.Failed() || resources > in.Left()) return false;
  const size_t resourcesEnd = in.Position() + resources;
  ReadResources(data, resourcesEnd, in.Position(), info);
  in.Seek(resourcesEnd);

  const uint32_t layers = in.U32();
  if (in.Failed() || layers > in.Left()) return false;
  info.layersAt = in.Position();
  info.layersSize = layers;
  info.imageAt = info.layersAt + layers;
  return true;
}

bool IsPsdCompositeWhole(const uint8_t* data, size_t size, const TPsdInfo& info) {
  CPsdCursor in(data, size);
  in.Seek(info.imageAt);
  const uint16_t compression = in.U16();
  if (in.Failed() || compression > 1) return false;
  const size_t rows = size_t(info.channels) * size_t(info.height);
  if (compression == 0) return PsdRowBytes(info) * rows <= in.Left();
  std::vector<uint16_t> counts;
  if (!ReadPsdRowCounts(in, rows, &counts)) return false;
  uint64_t total = 0;
  for (uint16_t n : counts) total += n;
  return total <= in.Left();
}

namespace {

// Positions the cursor at the composite's data and measures it: raw or
// PackBits, and for PackBits the bytes each of the first channels takes by
// its row counts. False when the file cannot hold those channels.
bool MeasureCompositePlanes(CPsdCursor& in, const TPsdInfo& info, int channels, bool& packed,
                            std::vector<uint64_t>& packedSize) {
  in.Seek(info.imageAt);
  const uint16_t compression = in.U16();
  // Only raw and PackBits are read; ZIP data read as raw would be noise.
  if (in.Failed() || compression > 1) return false;
  const size_t plane = PsdRowBytes(info) * size_t(info.height);
  const size_t all = size_t(info.channels);
  packed = compression == 1;
  packedSize.assign(size_t(channels), 0);
  if (!packed) return plane * size_t(channels) <= in.Left();
  // Packed channels take the bytes their row counts give (a writer may end
  // rows with no-op packets).
  std::vector<uint16_t> counts;
  if (!ReadPsdRowCounts(in, all * size_t(info.height), &counts)) return false;
  uint64_t total = 0;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (i / size_t(info.height) < size_t(channels))
      packedSize[i / size_t(info.height)] += counts[i];
  }
  for (uint64_t n : packedSize) {
    // Every packet makes at most 128 bytes out of two.
    if ((plane + 127) / 128 * 2 > n) return false;
    total += n;
  }
  return total <= in.Left();
}

}  // namespace

bool IsPsdCompositeBacked(const uint8_t* data, size_t size, const TPsdInfo& info, int channels) {
  CPsdCursor in(data, size);
  bool packed = false;
  std::vector<uint64_t> packedSize;
  return MeasureCompositePlanes(in, info, std::min(channels, int(info.channels)), packed,
                                packedSize);
}

bool ReadPsdCompositePlanes(const uint8_t* data, size_t size, const TPsdInfo& info, int channels,
                            const std::function<void(int, const uint8_t*)>& use,
                            TProgressCallback progress) {
  CPsdCursor in(data, size);
  channels = std::min(channels, int(info.channels));
  bool packed = false;
  std::vector<uint64_t> packedSize;
  if (!MeasureCompositePlanes(in, info, channels, packed, packedSize)) return false;
  const size_t plane = PsdRowBytes(info) * size_t(info.height);
  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[plane]);
  if (!bytes) return false;
  for (int c = 0; c < channels; ++c) {
    ReportProgressRatio(progress, int32_t(c), channels);
    if (packed) {
      const size_t n = size_t(packedSize[size_t(c)]);
      CPsdCursor rows(in.Take(n), n);
      if (!PackBitsDecode(rows, bytes.get(), plane)) return true;  // broken: the rest is left
    } else {
      in.Bytes(bytes.get(), plane);
    }
    if (in.Failed()) return false;
    use(c, bytes.get());
  }
  return true;
}

}  // namespace gesk

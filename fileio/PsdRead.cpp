/*
 * Turns PSD data into a layered document, a single grey or one-bit image, or a thumbnail, and can
 * look at a header alone. For a document, one cursor reads the layer records and then the channel
 * data of the layers in the same order, so each channel must be consumed to its exact end for the
 * next to be found. A layer's channels are gathered in a work image, adjusted there and copied
 * into the layer's own store. Without layer records, the composite goes into a single layer
 * instead.
 */
#include "fileio/PsdRead.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "fileio/FileBytes.h"
#include "fileio/PsdParse.h"
#include "image/BitTable.h"
#include "image/PixelValue.h"

namespace gesk {

namespace {

struct TPsdChannelInfo {
  int16_t id = 0;
  uint32_t length = 0;
};

struct TPsdLayerRecord {
  int32_t top = 0, left = 0, bottom = 0, right = 0;
  std::vector<TPsdChannelInfo> channels;
  char key[4] = {};
  uint8_t opacity = 255, clipping = 0, flags = 0;
  std::string name;  // Shift_JIS
  int32_t maskWidth = 0, maskHeight = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
};

// The callers subtract in 64 bits, because the difference of two corrupt 32-bit coordinates could
// overflow.
bool IsSide(int64_t v) { return v >= 0 && v <= kPsdMaxSide; }
// With places within 32760 of zero and sides of at most 32760, a sum such as left + width stays
// far inside 32 bits.
bool IsPlace(int32_t v) { return v >= -kPsdMaxSide && v <= kPsdMaxSide; }

// The additional blocks of a layer record; only the Unicode name is used.
void ReadAdditionalBlocks(CPsdCursor& in, size_t end, TPsdLayerRecord& r) {
  // Twelve bytes are the signature, key and length. A shorter remainder is left alone;
  // ReadLayerRecord seeks past it.
  while (in.Position() + 12 <= end) {
    char signature[4], key[4];
    in.Bytes(signature, 4);
    in.Bytes(key, 4);
    if (std::memcmp(signature, "8BIM", 4) != 0 && std::memcmp(signature, "8B64", 4) != 0) return;
    const uint32_t length = in.U32();
    if (in.Failed() || length > end - in.Position()) return;
    const size_t next = in.Position() + length;
    if (std::memcmp(key, "luni", 4) == 0 && length >= 4) {
      const uint32_t count = in.U32();
      // count is in 16-bit units and is checked before the string is made, so a corrupt value
      // cannot ask for a huge allocation. A block of length 16 has room for (16 - 4) / 2 = 6
      // units.
      if (count <= (length - 4) / 2) {
        std::u16string name(count, u'\0');
        for (auto& c : name) c = char16_t(in.U16());
        while (!name.empty() && name.back() == u'\0') name.pop_back();
        // Takes the place of the short name that ReadLayerRecord has already stored.
        r.name = WideToSjis(name);
      }
    }
    // Goes by the block's declared length, so unknown keys and unread name bytes are passed by
    // alike.
    in.Seek(next);
  }
}

// Reads one record and leaves the cursor at its declared end, where the next record starts or,
// after the last one, the channel data of the first layer. After false the cursor may be anywhere,
// and ReadPsdDocumentBytes gives up the file.
bool ReadLayerRecord(CPsdCursor& in, TPsdLayerRecord& r) {
  r.top = in.I32();
  r.left = in.I32();
  r.bottom = in.I32();
  r.right = in.I32();
  if (!IsSide(int64_t(r.right) - r.left) || !IsSide(int64_t(r.bottom) - r.top) ||
      !IsPlace(r.left) || !IsPlace(r.top)) {
    return false;
  }
  const uint16_t count = in.U16();
  if (count > 56) return false;
  r.channels.resize(count);
  for (auto& c : r.channels) {
    c.id = in.I16();
    c.length = in.U32();
  }
  // Fields read past the end came back as zeros, which pass the checks above. A failed cursor has
  // nothing left, so such a record is refused here.
  if (!in.Tag("8BIM")) return false;
  in.Bytes(r.key, 4);
  r.opacity = in.U8();
  r.clipping = in.U8();
  r.flags = in.U8();
  in.U8();
  const uint32_t extra = in.U32();
  if (in.Failed() || extra > in.Left()) return false;
  const size_t end = in.Position() + extra;
  if (extra != 0) {
    const uint32_t mask = in.U32();
    if (in.Failed() || mask > end - in.Position()) return false;
    // Of the mask rectangle just the size is kept: ReadLayerPixels needs it to know how many bytes
    // a mask channel unpacks to.
    if (mask >= 16) {
      const int32_t top = in.I32(), left = in.I32(), bottom = in.I32(), right = in.I32();
      if (!IsSide(int64_t(right) - left) || !IsSide(int64_t(bottom) - top)) return false;
      r.maskWidth = right - left;
      r.maskHeight = bottom - top;
      in.Skip(mask - 16);
    } else {
      in.Skip(mask);
    }
    const uint32_t ranges = in.U32();
    if (in.Failed() || ranges > end - in.Position()) return false;
    in.Skip(ranges);
    const size_t nameAt = in.Position();
    if (nameAt < end) {
      const uint8_t length = in.U8();
      if (length > end - in.Position()) return false;
      r.name.assign(reinterpret_cast<const char*>(in.Take(length)), length);
      // The length byte and the name together are padded to a multiple of 4: a name of 5
      // characters takes 6 bytes, so 2 more are skipped.
      in.AlignTo(nameAt, 4);
      if (in.Position() < end) ReadAdditionalBlocks(in, end, r);
    }
  }
  return !in.Failed() && in.Seek(end);
}

// The byte of a 32-bit pixel that a channel id fills, or -1 for ids that have none, among them the
// masks below -1.
int ChannelByte(int32_t id) {
  switch (id) {
    case 0:
      return kChannelR;
    case 1:
      return kChannelG;
    case 2:
      return kChannelB;
    case -1:
      return kChannelA;
    default:
      return -1;
  }
}

// Row by row through the work image's row buffer: set(row bytes, plane row).
template <class Set>
void EachRow(CImageTile32& target, const uint8_t* bytes, int32_t width, int32_t height, Set set) {
  // The row is loaded before set runs because a channel changes just some bytes of each pixel; the
  // others must keep what earlier channels stored.
  for (int32_t y = 0; y < height; ++y) {
    target.LoadRow(0, y, width);
    set(target.RowBuffer(), bytes + size_t(y) * size_t(width));
    target.StoreRow(0, y, width);
  }
}

// A layer channel's decoded bytes into buffer (width x height); false when
// the compression is not raw or PackBits, the stream is broken or the file
// cannot back what the channel claims.
bool ReadLayerChannel(CPsdCursor& in, int32_t width, int32_t height,
                      std::unique_ptr<uint8_t[]>& buffer, size_t& capacity) {
  const uint16_t compression = in.U16();
  if (in.Failed() || compression > 1) return false;
  const size_t n = size_t(width) * size_t(height);
  if (n == 0) return true;
  // The packed rows take the bytes their counts give; some writers end a
  // row with no-op packets, so the next channel starts there, not where the
  // decoding stopped.
  const uint8_t* packed = nullptr;
  size_t packedSize = 0;
  if (compression == 1) {
    std::vector<uint16_t> counts;
    if (!ReadPsdRowCounts(in, size_t(height), &counts)) return false;
    for (uint16_t c : counts) packedSize += c;
    // Two bytes can unpack to at most 128, so n = 1000 needs at least 8 packets, or 16 bytes. A
    // file too short for its claimed size is refused before the buffer is allocated.
    if ((n + 127) / 128 * 2 > packedSize || packedSize > in.Left()) return false;
    packed = in.Take(packedSize);
  } else if (n > in.Left()) {
    return false;
  }
  // The buffer is kept from channel to channel and replaced when a larger one is needed. capacity
  // drops to 0 on failure so that it never promises memory that is not there.
  if (n > capacity) {
    buffer.reset(new (std::nothrow) uint8_t[n]);
    capacity = buffer ? n : 0;
    if (!buffer) return false;
  }
  if (packed != nullptr) {
    // A cursor of its own keeps the decoder inside this channel's bytes, while in already stands
    // at the next channel.
    CPsdCursor rows(packed, packedSize);
    return PackBitsDecode(rows, buffer.get(), n);
  }
  return in.Bytes(buffer.get(), n);
}

// Keys other than these three become mode 0.
int32_t BlendModeOf(const char key[4]) {
  if (std::memcmp(key, "mul ", 4) == 0) return 1;
  if (std::memcmp(key, "over", 4) == 0) return 4;
  if (std::memcmp(key, "scrn", 4) == 0) return 5;
  return 0;
}

// Handles a single tile row so that GreyToInk can release memory as it goes instead of after the
// whole image.
void FreeTransparentTiles32InRow(CImageTile32& work, int32_t r) {
  for (int32_t c = 0; c < work.TileCols(); ++c) {
    const CImage32* tile = work.GetTile(c, r);
    if (tile != nullptr && tile->IsFullyTransparent()) work.FreeTile(c, r);
  }
}

// Grey artwork becomes black ink as opaque as it was dark.
void GreyToInk(CImageTile32& work) {
  for (int32_t r = 0; r < work.TileRows(); ++r) {
    for (int32_t c = 0; c < work.TileCols(); ++c) {
      CImage32* tile = work.GetTile(c, r);
      if (tile == nullptr) continue;
      uint32_t* p = tile->Pixels();
      for (int32_t i = 0, n = tile->Width() * tile->Height(); i < n; ++i) {
        const uint32_t a = p[i] >> 24;
        if (a == 0) continue;
        // Colour becomes 0 and the darkness scales the alpha: alpha 128 with luma 155 gives 128 *
        // 100 / 255 = 50. A pixel of luma 255 ends fully transparent.
        p[i] = (a * uint32_t(255 - LumaOfPixel(p[i])) / 255) << 24;
      }
    }
    // Paper turns transparent: its tiles go as each tile row is done.
    FreeTransparentTiles32InRow(work, r);
  }
}

// Copies the work image into the layer's store at (x, y), freeing the work
// tiles as their rows are done.
void CopyWorkInto(CImageTile32& work, CImageTile32& store, int32_t x, int32_t y) {
  // The store must already reach x + w across and y + Height() down; ReadLayerPixels grows it
  // before the call.
  const int32_t w = work.Width();
  for (int32_t row = 0; row < work.Height(); ++row) {
    if (work.LoadRow(0, row, w)) {
      std::memcpy(store.RowBuffer32() + x, work.RowBuffer32(), size_t(w) * 4);
      store.StoreRow(x, y + row, w);
    }
    // A tile row is 128 pixel rows: after row 127 tile row 0 is freed, after row 255 tile row 1.
    // The test for the last row covers a final tile row that is not full.
    if (row % 128 == 127 || row == work.Height() - 1) {
      for (int32_t c = 0; c < work.TileCols(); ++c) work.FreeTile(c, row / 128);
    }
  }
}

// Inserts a layer and fills it from the channel data at the cursor. channelsDone, buffer and
// capacity carry over from one layer to the next. On a later false the inserted layer stays in the
// document, partly built.
bool ReadLayerPixels(CPsdCursor& in, const TPsdLayerRecord& r, CMangaEngine& document,
                     bool reduceDepth, bool grey, int32_t& channelsDone, int32_t channelsAll,
                     TProgressCallback progress, std::unique_ptr<uint8_t[]>& buffer,
                     size_t& capacity) {
  const int32_t w = r.Width(), h = r.Height();
  int32_t index = -1;
  CMangaLayer* layer = document.InsertLayer32(index);
  if (layer == nullptr) return false;
  CImageTile32 work;
  // An empty layer still gets a work image of one pixel, so the steps below need no separate path
  // for it.
  work.Resize(std::max(w, 1), std::max(h, 1));
  const size_t count = r.channels.size();
  for (const TPsdChannelInfo& c : r.channels) {
    ReportProgressSteps(progress, channelsDone++, channelsAll);
    // Ids below -1 are masks, with a size of their own. Their data is read to bring the cursor to
    // the next channel and is then dropped.
    const bool mask = c.id < -1;
    const int32_t cw = mask ? r.maskWidth : w, ch = mask ? r.maskHeight : h;
    if (!ReadLayerChannel(in, cw, ch, buffer, capacity)) return false;
    if (mask || size_t(cw) * size_t(ch) == 0) continue;
    // One channel is grey made opaque, two are grey and alpha placed by id, and from three on each
    // id picks its colour or alpha byte.
    if (count >= 3) {
      PsdChannelToTile32(work, buffer.get(), w, h, c.id);
    } else if (count == 2) {
      PsdGreyChannelToTile32(work, buffer.get(), w, h, c.id);
    } else {
      PsdGreyToTile32(work, buffer.get(), w, h);
    }
  }
  // Three channels are taken as colour without alpha. Alpha has to be 255 before
  // FreeTransparentTiles32 below, or the tiles would count as transparent and be lost.
  if (count == 3 && w > 0 && h > 0) {
    for (int32_t y = 0; y < h; ++y) {
      work.LoadRow(0, y, w);
      uint8_t* row = work.RowBuffer();
      for (int32_t x = 0; x < w; ++x) row[x * 4 + kChannelA] = 255;
      work.StoreRow(0, y, w);
    }
  }
  FreeTransparentTiles32(work);

  TMangaLayerProp& prop = layer->GetProperties();
  prop.mode = BlendModeOf(r.key);
  prop.alpha = r.opacity;
  prop.clipping = r.clipping == 1 ? 1 : 0;
  prop.protectAlpha = (r.flags & 1) != 0 ? 1 : 0;
  // Bit 1 of the flags means hidden, so it is inverted here, unlike bit 0 above.
  prop.visible = (r.flags & 2) != 0 ? 0 : 1;
  layer->SetName(r.name);

  const int32_t W = document.GetWidth(), H = document.GetHeight();
  // A negative place goes into the layer offset, a positive one into the position inside the
  // store. With left = -30 the pixels start at x = 0 and the offset is -30; with left = 50 they
  // start at x = 50 and the offset is 0.
  const int32_t x = std::max(r.left, 0), y = std::max(r.top, 0);
  layer->SetOffset(std::min(r.left, 0), std::min(r.top, 0));
  CImageTile32& store = layer->GetTile32();
  // Grows the store where the layer reaches past it and never shrinks it: x = 50 and w = 100 need
  // a width of at least 150.
  if (x + w > store.Width() || y + h > store.Height()) {
    store.Resize(std::max(x + w, store.Width()), std::max(y + h, store.Height()));
  }
  // Has to run before the copy, which empties the work image as it goes.
  if (grey) GreyToInk(work);
  if (w > 0 && h > 0) CopyWorkInto(work, store, x, y);
  work.FreeAll();
  FreeTransparentTiles32(store);
  // Skipped when the offset is zero and the store has the size of the canvas.
  if (layer->GetOffsetX() != 0 || layer->GetOffsetY() != 0 || store.Width() != W ||
      store.Height() != H) {
    layer->ShiftAndTrim(0, 0);
    if (!store.HasAnyTile()) {  // nothing to trim to: an empty canvas-sized layer
      store.Resize(W, H);
      layer->SetOffset(0, 0);
    }
    layer->GetMipmap32().SetSource(&store);
  }
  // ReduceBitDepth is tried only when reduceDepth is set. Once it succeeds, the two calls below
  // are left out.
  if (!reduceDepth || !layer->ReduceBitDepth()) {
    layer->RefreshAll();
    layer->DeferHistograms();
  }
  return true;
}

// A file without layers: its composite into the one layer.
bool ReadCompositeIntoLayer(const uint8_t* data, size_t size, const TPsdInfo& info,
                            CMangaLayer& layer, TProgressCallback progress) {
  const int32_t w = info.width;
  const size_t rowBytes = PsdRowBytes(info);
  switch (layer.GetType()) {
    case kLayer1: {
      CImageTile1& store = layer.GetTile1();
      return ReadPsdCompositePlanes(
          data, size, info, 1,
          [&](int, const uint8_t* plane) {
            // Keeps the pixels of the last byte that lie inside the width: for w = 13, 0xFF00 >> 5
            // cut to a byte is 0xF8, the upper five bits. Without it padding bits would turn into
            // ink.
            const uint8_t last = w % 8 == 0 ? 0xFF : uint8_t(0xFF00 >> (w % 8));
            for (int32_t y = 0; y < info.height; ++y) {
              const uint8_t* row = plane + size_t(y) * rowBytes;
              for (size_t b = 0; b < rowBytes; ++b) {
                uint8_t v = b + 1 == rowBytes ? uint8_t(row[b] & last) : row[b];
                // Bytes without ink are not written, so blank areas leave the store as it is.
                if (v == 0) continue;
                // PSD has the leftmost pixel in the high bit, the tiles have it in the low bit.
                // The mask above counts from the high bit and so must be applied first.
                ReverseBitOrder(v);
                store.SetByteAt(int(b * 8), y, v);
              }
            }
          },
          progress);
    }
    case kLayer8: {
      CImageTile8& store = layer.GetTile8();
      return ReadPsdCompositePlanes(
          data, size, info, 1,
          [&](int, const uint8_t* plane) {
            for (int32_t y = 0; y < info.height; ++y) {
              const uint8_t* row = plane + size_t(y) * rowBytes;
              uint8_t* out = store.RowBuffer();
              // The file stores brightness and the layer density: white 255 becomes 0. The whole
              // row is overwritten, so it need not be loaded first.
              for (int32_t x = 0; x < w; ++x) out[x] = uint8_t(255 - row[x]);
              store.StoreRow(0, y, w);
            }
          },
          progress);
    }
    default: {
      CImageTile32& store = layer.GetTile32();
      const bool rgb = info.mode == kPsdModeRgb;
      // A fourth channel of an RGB file is not asked for, and in the other modes just the first
      // plane is used. The pixels come out opaque, as alpha is set to 255 with each plane.
      return ReadPsdCompositePlanes(
          data, size, info, rgb ? 3 : 1,
          [&](int c, const uint8_t* plane) {
            EachRow(store, plane, w, info.height, [&](uint8_t* out, const uint8_t* row) {
              for (int32_t x = 0; x < w; ++x) {
                uint8_t* p = out + size_t(x) * 4;
                if (rgb) {
                  p[c == 0 ? kChannelR : c == 1 ? kChannelG : kChannelB] = row[x];
                } else if (info.mode == kPsdModeIndexed) {
                  p[kChannelR] = info.palette[row[x]];
                  p[kChannelG] = info.palette[256 + row[x]];
                  p[kChannelB] = info.palette[512 + row[x]];
                } else {
                  p[kChannelR] = p[kChannelG] = p[kChannelB] = row[x];
                }
                p[kChannelA] = 255;
              }
            });
          },
          progress);
    }
  }
}

}  // namespace

// Stores one plane of width x height bytes into a single byte of each pixel and leaves the other
// three as they are, so the channels may come in any order. Ids without a pixel byte are ignored.
void PsdChannelToTile32(CImageTile32& target, const uint8_t* bytes, int32_t width, int32_t height,
                        int32_t id) {
  const int at = ChannelByte(id);
  if (at < 0) return;
  EachRow(target, bytes, width, height, [&](uint8_t* out, const uint8_t* row) {
    for (int32_t x = 0; x < width; ++x) out[size_t(x) * 4 + size_t(at)] = row[x];
  });
}

// Id 0 spreads its value over red, green and blue and leaves alpha alone; id -1 fills alpha. Other
// ids change nothing.
void PsdGreyChannelToTile32(CImageTile32& target, const uint8_t* bytes, int32_t width,
                            int32_t height, int32_t id) {
  if (id == -1) {
    PsdChannelToTile32(target, bytes, width, height, id);
  } else if (id == 0) {
    EachRow(target, bytes, width, height, [&](uint8_t* out, const uint8_t* row) {
      for (int32_t x = 0; x < width; ++x) {
        uint8_t* p = out + size_t(x) * 4;
        p[kChannelR] = p[kChannelG] = p[kChannelB] = row[x];
      }
    });
  }
}

// For grey without an alpha channel: the pixels are made opaque here because nothing else would
// set their alpha.
void PsdGreyToTile32(CImageTile32& target, const uint8_t* bytes, int32_t width, int32_t height) {
  EachRow(target, bytes, width, height, [&](uint8_t* out, const uint8_t* row) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = out + size_t(x) * 4;
      p[kChannelR] = p[kChannelG] = p[kChannelB] = row[x];
      p[kChannelA] = 255;
    }
  });
}

// A file that ParsePsdFile refuses leaves the document untouched. After ResetDocument a failure
// returns false with the old content gone and perhaps some layers already inserted.
bool ReadPsdDocumentBytes(const uint8_t* data, size_t size, CMangaEngine& document,
                          bool reduceDepth, bool grey, TProgressCallback progress) {
  TPsdInfo info;
  if (!ParsePsdFile(data, size, info)) return false;
  document.ResetDocument(info.width, info.height);
  if (info.dpi != 0) document.SetDpi(info.dpi);

  bool anyRecord = false;
  if (info.layersSize >= 4) {
    // The cursor ends with the layer section and the next one with the layer info inside it, so a
    // corrupt length cannot lead the reader into the composite.
    CPsdCursor section(data, info.layersAt + info.layersSize);
    section.Seek(info.layersAt);
    const uint32_t infoSize = section.U32();
    if (infoSize > section.Left()) return false;
    if (infoSize != 0) {
      CPsdCursor in(data, section.Position() + infoSize);
      in.Seek(section.Position());
      // The stored count may be negative; its magnitude is the number of layers.
      const int32_t count = std::abs(int32_t(in.I16()));
      if (in.Failed() || count > kPsdMaxLayers) return false;
      std::vector<TPsdLayerRecord> records(static_cast<size_t>(count));
      int32_t channelsAll = 0;
      // The records stand together ahead of the pixel data, so they must all be read before the
      // first channel. This pass also adds up the channels for the progress of the second.
      for (int32_t i = 0; i < count; ++i) {
        ReportProgressSteps(progress, i, count);
        if (!ReadLayerRecord(in, records[size_t(i)])) return false;
        channelsAll += int32_t(records[size_t(i)].channels.size());
      }
      std::unique_ptr<uint8_t[]> buffer;
      size_t capacity = 0;
      int32_t channelsDone = 0;
      for (const TPsdLayerRecord& r : records) {
        if (!ReadLayerPixels(in, r, document, reduceDepth, grey, channelsDone, channelsAll,
                             progress, buffer, capacity)) {
          return false;
        }
      }
      anyRecord = count > 0;
    }
  }

  if (document.GetLayerCount() == 0) {
    // More than one channel, or a single indexed one, needs 32 bits. One plane of bits or of grey
    // gets a layer of its own depth, which ReadCompositeIntoLayer then fills accordingly.
    const int kind = info.channels != 1            ? kLayer32
                     : info.mode == kPsdModeBitmap ? kLayer1
                     : info.mode == kPsdModeGray   ? kLayer8
                                                   : kLayer32;
    int32_t index = -1;
    CMangaLayer* layer = kind == kLayer1   ? document.InsertLayer1(index)
                         : kind == kLayer8 ? document.InsertLayer8(index)
                                           : document.InsertLayer32(index);
    if (layer == nullptr) return false;
    if (!anyRecord && !ReadCompositeIntoLayer(data, size, info, *layer, progress)) return false;
  }
  // A file cut short after its layers is refused all the same.
  if (anyRecord && !IsPsdCompositeWhole(data, size, info)) return false;
  if (CMangaLayer* current = document.GetCurrentLayer()) current->RefreshAll();
  // Without a target layer resource the last layer becomes current.
  const int32_t target = info.targetLayer >= 0 ? info.targetLayer : document.GetLayerCount() - 1;
  document.SetCurrentLayer(std::max(target, 0));
  return true;
}

bool ReadPsdDocument(const std::string& path, CMangaEngine& document, bool reduceDepth, bool grey,
                     TProgressCallback progress) {
  return WithFileBytes(path, [&](std::span<const uint8_t> bytes) {
    return ReadPsdDocumentBytes(bytes.data(), bytes.size(), document, reduceDepth, grey, progress);
  });
}

// Takes single-channel Bitmap or Grayscale files. The mode decides which image is filled, and a
// null pointer for that one gives false, so a caller can accept one kind by passing null for the
// other.
bool ReadPsdMonoBytes(const uint8_t* data, size_t size, CImage8* gray, CImage1* mono) {
  TPsdInfo info;
  if (!ParsePsdFile(data, size, info) || info.channels != 1) return false;
  // The image is made only for a composite the file holds.
  if (!IsPsdCompositeBacked(data, size, info, 1)) return false;
  const size_t rowBytes = PsdRowBytes(info);
  if (info.mode == kPsdModeBitmap) {
    if (mono == nullptr || !mono->Resize(info.width, info.height)) return false;
    // A broken PackBits stream ends the reading with true before the plane is handed over; the
    // caller then gets this blank image.
    mono->Fill(0);
    const uint8_t last = info.width % 8 == 0 ? 0xFF : uint8_t(0xFF00 >> (info.width % 8));
    return ReadPsdCompositePlanes(
        data, size, info, 1,
        [&](int, const uint8_t* plane) {
          for (int32_t y = 0; y < info.height; ++y) {
            for (size_t b = 0; b < rowBytes; ++b) {
              uint8_t v = plane[size_t(y) * rowBytes + b];
              // Masked while the leftmost pixel is still the high bit; after the reversal the same
              // mask would cut the wrong end.
              if (b + 1 == rowBytes) v &= last;
              ReverseBitOrder(v);
              mono->SetByteAt(int(b), y, v);
            }
          }
        },
        nullptr);
  }
  if (info.mode != kPsdModeGray) return false;
  if (gray == nullptr || !gray->Resize(info.width, info.height)) return false;
  gray->Fill(0);
  return ReadPsdCompositePlanes(
      data, size, info, 1,
      [&](int, const uint8_t* plane) {
        for (int32_t y = 0; y < info.height; ++y) {
          uint8_t* out = gray->RowAddress(y);
          const uint8_t* row = plane + size_t(y) * rowBytes;
          // Turned into density, as in the 8-bit layer: paper 255 becomes 0, black becomes 255.
          for (int32_t x = 0; x < info.width; ++x) out[x] = uint8_t(255 - row[x]);
        }
      },
      nullptr);
}

bool ReadPsdMono(const std::string& path, CImage8* gray, CImage1* mono) {
  return WithFileBytes(path, [&](std::span<const uint8_t> bytes) {
    return ReadPsdMonoBytes(bytes.data(), bytes.size(), gray, mono);
  });
}

namespace {

// The header of a file, read without loading the rest.
bool PeekHeader(const std::string& path, TPsdInfo& info) {
  FILE* f = OpenRegularFile(path);
  if (f == nullptr) return false;
  uint8_t header[26];
  const bool ok = std::fread(header, 1, sizeof(header), f) == sizeof(header);
  std::fclose(f);
  // ReadPsdHeaderFields skips the first four bytes without looking at them, so the signature is
  // checked here. Version, depth and size are not judged, and a probe that succeeds does not mean
  // the file can be read.
  if (!ok || !HasPsdSignature(header, sizeof(header))) return false;
  CPsdCursor in(header, sizeof(header));
  return ReadPsdHeaderFields(in, info);
}

}  // namespace

bool ProbePsdDepth(const std::string& path, int32_t& kind) {
  TPsdInfo info;
  if (!PeekHeader(path, info)) return false;
  // The same choice as for the single layer in ReadPsdDocumentBytes, given as bits per pixel.
  kind = info.channels != 1            ? 32
         : info.mode == kPsdModeBitmap ? 1
         : info.mode == kPsdModeGray   ? 8
                                       : 32;
  return true;
}

// Goes by the colour mode alone, so grey files with further channels count too. A file that cannot
// be opened or has no PSD header gives false.
bool IsPsdGray(const std::string& path) {
  TPsdInfo info;
  return PeekHeader(path, info) && info.mode == kPsdModeGray;
}

bool ReadPsdThumbnailBytes(const uint8_t* data, size_t size, CImage32& target, int32_t& width,
                           int32_t& height, TPsdJpegDecoder decoder) {
  TPsdInfo info;
  if (!ParsePsdFile(data, size, info)) return false;
  // Set before the thumbnail is looked at: a caller that gets false for a missing thumbnail still
  // has the size of the full image.
  width = info.width;
  height = info.height;
  // 28 bytes are the fixed fields read below, six of four bytes and two of two; the picture data
  // follows them.
  if (info.thumbnail == nullptr || info.thumbnailSize < 28) return false;
  CPsdCursor in(info.thumbnail, info.thumbnailSize);
  const uint32_t format = in.U32(), w = in.U32(), h = in.U32(), rowBytes = in.U32();
  in.U32();  // total bytes
  const uint32_t stored = in.U32();
  in.U16();  // bits per pixel
  in.U16();  // planes
  // Format 1 is a JPEG stream, handed to the caller's decoder in place, without a copy. Format 0
  // is raw rows of three bytes per pixel.
  if (format == 1) {
    if (decoder == nullptr || stored > in.Left() || stored == 0) return false;
    return decoder(target, in.Take(stored), stored);
  }
  if (format != 0 || w < 1 || h < 1 || w > uint32_t(kPsdMaxSide) || h > uint32_t(kPsdMaxSide)) {
    return false;
  }
  // w is at most 32760 by now, so w * 3 cannot overflow; the product with h is taken in 64 bits
  // because rowBytes is still unchecked from above.
  if (rowBytes < w * 3 || uint64_t(rowBytes) * h > in.Left()) return false;
  if (!target.Resize(int(w), int(h))) return false;
  for (uint32_t y = 0; y < h; ++y) {
    // Takes the full stored row, so padding after the w * 3 pixel bytes is passed over.
    const uint8_t* row = in.Take(rowBytes);
    uint32_t* out = target.RowAddress(int(y));
    for (uint32_t x = 0; x < w; ++x) {
      out[x] =
          0xFF000000u | uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
    }
  }
  return true;
}

bool ReadPsdThumbnail(const std::string& path, CImage32& target, int32_t& width, int32_t& height,
                      TPsdJpegDecoder decoder) {
  return WithFileBytes(path, [&](std::span<const uint8_t> bytes) {
    return ReadPsdThumbnailBytes(bytes.data(), bytes.size(), target, width, height, decoder);
  });
}

}  // namespace gesk

/*
 * Writes a document as a Photoshop file, big-endian, either flat (one page-sized layer stored only
 * as the composite) or layered (layer records, their channels, then a composite of the page).
 * WritePsdDocument decides between the two with IsPsdFlat and writes header, image resources,
 * layer section and composite in that order, as the format has no table of offsets. Pixel data
 * goes through WritePlanes, which pulls rows from small source functions (Rows32, Rows8, Rows1 or
 * a constant colour) and packs them if asked. Lengths known only afterwards are written as zeros
 * and patched through CPsdWriteFile. Most write results are not tested on the spot; the file's
 * Failed() is asked at the end of a stage.
 */
#include "fileio/PsdWrite.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "base/TextConvert.h"
#include "document/ComposeOptions.h"
#include "document/Compositor.h"
#include "document/MangaEngine.h"
#include "fileio/PsdBytes.h"
#include "image/BitTable.h"

namespace gesk {

namespace {

constexpr int kStripRows = 128;
constexpr size_t kFlushBytes = 1 << 16;

// The Put functions append to a byte vector, the Merge ones to a CStringMerge whose appends can
// fail; both put the high byte first, so 0x0102 becomes 01 02.
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

bool MergeU16(CStringMerge& out, uint16_t v) {
  const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
  return out.Append(b, 2);
}

bool MergeU32(CStringMerge& out, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return out.Append(b, 4);
}

// "8BIM", the id and the name padded to even; the caller appends the size
// and the data.
bool BeginResource(CStringMerge& out, uint16_t id, const char* name) {
  // The length byte and the name together must take an even number of bytes. "Resolution" has 10
  // letters, 11 bytes with the length, and gets a zero; "TargetLayer" makes 12 and gets none.
  const size_t n = std::strlen(name);
  bool ok = out.AppendString("8BIM") && MergeU16(out, id) && out.AppendByte(uint8_t(n)) &&
            out.Append(name, n);
  if (ok && (n + 1) % 2 != 0) ok = out.AppendByte(0);
  return ok;
}

// Tells the first byte of a two-byte Shift_JIS character. The one-byte katakana, 0xA1 to 0xDF, lie
// between the two ranges and count as single characters.
bool IsSjisLead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Writes planes of rows of `bytes` bytes each, raw or packed; packed: one
// table of the row lengths of every plane first, filled in at the end. The
// bytes written, or 0 after a failed write. source(plane, row, raw) fills
// raw with the row's bytes and answers -1, or answers the one value the
// whole row holds (raw untouched).
template <class Source, class Progress>
uint64_t WritePlanes(CPsdWriteFile& file, int planes, int bytes, int rows, bool compress,
                     Source source, Progress progress) {
  const uint64_t start = file.Position();
  std::vector<uint8_t> raw(static_cast<size_t>(bytes)), out;
  std::vector<uint8_t> table;
  // The row table stands before the packed data but its values are known only after packing, so
  // zeros hold its place. Four planes of 100 rows take 4 * 100 * 2 = 800 bytes.
  if (compress) {
    table.assign(size_t(planes) * size_t(rows) * 2, 0);
    file.Write(table.data(), table.size());
  }
  // The buffer is flushed after the row that reaches kFlushBytes, so it can run over by one row;
  // twice the row's width leaves room for a packed row that came out longer than its raw bytes.
  out.reserve(kFlushBytes + size_t(bytes) * 2);
  // Runs on across the planes, so row y of plane p has table entry p * rows + y.
  size_t row = 0;
  for (int p = 0; p < planes; ++p) {
    for (int y = 0; y < rows; ++y, ++row) {
      // A value of 0 to 255 stands for the whole row, and raw may then still hold bytes of an
      // earlier row; it must be read only when v is negative.
      const int v = source(p, y, raw.data());
      const size_t before = out.size();
      if (compress) {
        if (v >= 0) {
          PackBitsUniformRow(size_t(bytes), uint8_t(v), out);
        } else {
          PackBitsEncode(raw.data(), size_t(bytes), out);
        }
        // The packed length is what this row added to the buffer, hence the size taken before
        // packing. The flush must come after this, or the difference would be wrong.
        const size_t n = out.size() - before;
        table[row * 2] = uint8_t(n >> 8);
        table[row * 2 + 1] = uint8_t(n);
      } else if (v >= 0) {
        out.insert(out.end(), size_t(bytes), uint8_t(v));
      } else {
        out.insert(out.end(), raw.begin(), raw.end());
      }
      if (out.size() >= kFlushBytes) {
        file.Write(out.data(), out.size());
        out.clear();
      }
      progress(p, y);
    }
  }
  // What is left below the flush limit goes out before the length is taken from the position; the
  // table patch does not move that position.
  file.Write(out.data(), out.size());
  if (compress) file.Patch(start, table.data(), table.size());
  // The count includes the row table but not the two-byte compression field, which callers write
  // themselves before the planes.
  return file.Failed() ? 0 : file.Position() - start;
}

auto NoProgress() {
  return [](int, int) {};
}

// Pixels hold alpha, red, green and blue from the high byte down. For 0x80FF4020 channel 0 gives
// 0xFF, 1 gives 0x40, 2 gives 0x20, and any other number gives the alpha, 0x80.
int ChannelShift(int channel) {
  return channel == 0 ? 16 : channel == 1 ? 8 : channel == 2 ? 0 : 24;
}

// The rect's row of a channel of 32-bit pixels; rows that meet no tile are 0.
auto Rows32(const CImageTile32& image, int channel, const NRECT& r) {
  const int shift = ChannelShift(channel);
  // The image is held by reference and must outlive the returned function; the rect is copied. The
  // rect must not start below zero, since the tile index and the remainder are taken by plain
  // division.
  return [&image, shift, r](int, int i, uint8_t* raw) {
    const int y = r.y + i;
    bool any = false;
    for (int x = r.x, end = r.x + r.width; x < end;) {
      // The row is cut where tiles meet, 128 pixels apart. A rect from x = 100 with width 200
      // gives the runs 100 to 127, 128 to 255 and 256 to 299, from tile columns 0, 1 and 2.
      const int c = x / 128, stop = std::min((c + 1) * 128, end);
      if (const CImage32* t = image.GetTile(c, y / 128)) {
        any = true;
        const uint32_t* p = t->RowAddress(y % 128);
        for (int k = x; k < stop; ++k) raw[k - r.x] = uint8_t(p[k % 128] >> shift);
      } else {
        // Needed when only some tiles of the row exist: raw is then used as a whole and would
        // otherwise keep old bytes in the gap.
        std::memset(raw + (x - r.x), 0, size_t(stop - x));
      }
      x = stop;
    }
    return any ? -1 : 0;
  };
}

// The values of an 8-bit rect, each through map.
template <class Map>
auto Rows8(const CImageTile8& image, const NRECT& r, Map map) {
  // Same walk as Rows32. A missing tile counts as value 0 and goes through map too, so with 255 -
  // v an empty area is written as 255, both in a mixed row and in the uniform answer.
  return [&image, r, map](int, int i, uint8_t* raw) {
    const int y = r.y + i;
    bool any = false;
    for (int x = r.x, end = r.x + r.width; x < end;) {
      const int c = x / 128, stop = std::min((c + 1) * 128, end);
      if (const CImage8* t = image.GetTile(c, y / 128)) {
        any = true;
        const uint8_t* p = t->RowAddress(y % 128);
        for (int k = x; k < stop; ++k) raw[k - r.x] = map(p[k % 128]);
      } else {
        std::memset(raw + (x - r.x), map(0), size_t(stop - x));
      }
      x = stop;
    }
    return any ? -1 : int(map(0));
  };
}

// The bits of a 1-bit rect as 0 or 255, one byte per pixel.
auto Rows1(const CImageTile1& image, const NRECT& r) {
  return [&image, r](int, int i, uint8_t* raw) {
    const int y = r.y + i;
    bool any = false;
    for (int x = r.x, end = r.x + r.width; x < end;) {
      const int c = x / 128, stop = std::min((c + 1) * 128, end);
      if (const CImage1* t = image.GetTile(c, y / 128)) {
        any = true;
        const uint8_t* p = t->RowAddress(y % 128);
        for (int k = x; k < stop; ++k) {
          const int b = k % 128;
          // The lowest bit of a byte is the leftmost pixel: pixel 10 of a tile is bit 2 of byte 1.
          raw[k - r.x] = ((p[b >> 3] >> (b & 7)) & 1) != 0 ? 255 : 0;
        }
      } else {
        std::memset(raw + (x - r.x), 0, size_t(stop - x));
      }
      x = stop;
    }
    return any ? -1 : 0;
  };
}

uint8_t ColourComponent(uint32_t colour, int channel) {
  return uint8_t(colour >> ChannelShift(channel));
}

// The layer's pixels as written: its own store, or the rasterised objects
// of a vector layer.
struct TLayerSource {
  // Belongs to the document, which must keep it while the section is written.
  CMangaLayer* layer = nullptr;
  // Set only for a vector layer; code that picks a pixel store tests this first.
  std::unique_ptr<CImageTile32> vectors;
  // In the coordinates of the pixel store; PutLayerRecord adds the layer's offset for the file.
  NRECT bounds;
  uint32_t colour = 0;
};

// The vector case must come first, as the type tests below would take such a layer for a 1-bit
// one. An empty layer gets a 1 x 1 rect at the origin, so its channels still have a row to write.
NRECT LayerBounds(const TLayerSource& s) {
  NRECT b;
  if (s.vectors) {
    b = s.vectors->GetContentBounds();
  } else if (s.layer->GetType() == kLayer32) {
    b = s.layer->GetTile32().GetContentBounds();
  } else if (s.layer->GetType() == kLayer8) {
    b = s.layer->GetTile8().GetContentBounds();
  } else {
    b = s.layer->GetTile1().GetContentBounds();
  }
  if (b.width <= 0 || b.height <= 0) b = NRECT(0, 0, 1, 1);
  return b;
}

const char* BlendKey(int32_t mode) {
  switch (mode) {
    case 1:
      return "mul ";
    case 2:  // add has no key of its own; screen is the nearest
    case 5:
      return "scrn";
    case 4:
      return "over";
    default:  // normal, and inverse, which has none either
      return "norm";
  }
}

// The "luni" block: the name as UTF-16, big-endian, after its length in
// characters.
void PutUnicodeName(std::vector<uint8_t>& out, const std::string& sjis) {
  const std::u16string name = Utf8ToUnicodeString(SjisToUtf8(sjis));
  PutTag(out, "8BIM");
  PutTag(out, "luni");
  // The block holds the four-byte count and two bytes per UTF-16 unit: a name of 3 units gives 4 +
  // 2 * 3 = 10. A character outside the basic plane counts as two units.
  PutU32(out, uint32_t(4 + 2 * name.size()));
  PutU32(out, uint32_t(name.size()));
  for (char16_t c : name) PutU16(out, uint16_t(c));
}

// One layer record; lengthAt gets the offsets of its four channel lengths.
void PutLayerRecord(std::vector<uint8_t>& out, const TLayerSource& s, size_t lengthAt[4]) {
  const CMangaLayer& layer = *s.layer;
  // Bounds move from the layer's own coordinates to the page's. Bottom and right are exclusive:
  // top 10 with height 5 gives bottom 15.
  const int32_t top = s.bounds.y + layer.GetOffsetY();
  const int32_t left = s.bounds.x + layer.GetOffsetX();
  PutU32(out, uint32_t(top));
  PutU32(out, uint32_t(left));
  PutU32(out, uint32_t(top + s.bounds.height));
  PutU32(out, uint32_t(left + s.bounds.width));
  PutU16(out, 4);
  // The channel data must follow in this same order. Alpha is id -1, written as 0xFFFF, though it
  // is index 3 for the channel writers.
  const int16_t ids[4] = {0, 1, 2, -1};
  for (int c = 0; c < 4; ++c) {
    PutU16(out, uint16_t(ids[c]));
    // An offset within out. WriteLayerSection can add it to the section's start because out is
    // written there from its first byte on.
    lengthAt[c] = out.size();
    PutU32(out, 0);
  }
  PutTag(out, "8BIM");
  PutTag(out, BlendKey(layer.GetMode()));
  out.push_back(layer.GetAlpha());
  out.push_back(layer.IsClipping() ? 1 : 0);
  // The bit of value 2 means hidden, so it is set when the layer is not visible: a visible,
  // unprotected layer gives 8, a hidden one with protected alpha 8 + 1 + 2 = 11.
  out.push_back(uint8_t(8 | (layer.IsProtectAlpha() ? 1 : 0) | (layer.IsVisible() ? 0 : 2)));
  out.push_back(0);

  // Built apart because its length has to stand before it.
  std::vector<uint8_t> extra;
  PutU32(extra, 0);  // no layer mask
  PutU32(extra, 0);  // no blending ranges
  const std::string name = PsdPascalName(layer.GetNameString());
  extra.push_back(uint8_t(name.size()));
  extra.insert(extra.end(), name.begin(), name.end());
  while ((extra.size() - 8) % 4 != 0) extra.push_back(0);
  PutUnicodeName(extra, layer.GetNameString());
  PutU32(out, uint32_t(extra.size()));
  out.insert(out.end(), extra.begin(), extra.end());
}

uint64_t WriteLayerChannel(CPsdWriteFile& file, const TLayerSource& s, int channel,
                           const TSaveOptions& options) {
  const bool compress = options.compress != 0;
  // Rasterised vectors are plain 32-bit pixels. Without this test a vector layer would reach the
  // default case and be read as 1-bit.
  if (s.vectors) return WritePsdChannel32(file, *s.vectors, channel, compress, s.bounds);
  CMangaLayer& layer = *s.layer;
  switch (layer.GetType()) {
    case kLayer32:
      return WritePsdChannel32(file, layer.GetTile32(), channel, compress, s.bounds);
    case kLayer8: {
      // A halftoned layer is written with its 1-bit screen as alpha, unless plainGray asks for the
      // densities themselves.
      const bool screen = layer.GetHalftoneType() != 0 && options.plainGray == 0;
      return WritePsdChannel8(file, layer.GetTile8(), screen ? &layer.GetTile1() : nullptr,
                              s.colour, channel, compress, s.bounds);
    }
    default:
      return WritePsdChannel1(file, layer.GetTile1(), s.colour, channel, compress, s.bounds);
  }
}

// The layer and mask section of a layered document; false when a write
// failed or the section outgrew its 32-bit length.
bool WriteLayerSection(CPsdWriteFile& file, CMangaEngine& document, const TSaveOptions& options,
                       TProgressCallback progress) {
  // Three passes: gather each layer's pixels, colour and bounds; write all records with zero
  // channel lengths; write the channel data and patch each length into its record. The records
  // must all precede the data, so the lengths cannot be known when they are written.
  const int32_t count = document.GetLayerCount();
  std::vector<TLayerSource> sources(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    TLayerSource& s = sources[size_t(i)];
    s.layer = document.GetLayer(i);
    if (s.layer->GetType() == kLayerVector) {
      s.vectors = std::make_unique<CImageTile32>();
      // Sized to the page before the objects are drawn into it; the bounds are taken further down
      // because they are read from the result.
      s.vectors->Resize(document.GetWidth(), document.GetHeight());
      s.layer->RasterizeVectors(*s.vectors, progress);
    }
    s.colour = options.monochrome ? ToMonochromeColor(s.layer->GetColor()) : s.layer->GetColor();
    s.bounds = LayerBounds(s);
  }

  const uint64_t start = file.Position();
  std::vector<uint8_t> info;
  PutU32(info, 0);  // section length, filled in at the end
  PutU32(info, 0);  // layer info length
  // Negative: the composite's alpha channel is the merged transparency.
  PutU16(info, uint16_t(int16_t(-count)));
  // Four offsets per layer: channel c of layer i is at i * 4 + c, the value k counts up to below.
  std::vector<size_t> lengthAt(size_t(count) * 4);
  for (int32_t i = 0; i < count; ++i) {
    ReportProgressSteps(progress, i, count);
    PutLayerRecord(info, sources[size_t(i)], &lengthAt[size_t(i) * 4]);
  }
  file.Write(info.data(), info.size());

  const int32_t channels = count * 4;
  for (int32_t i = 0, k = 0; i < count; ++i) {
    for (int c = 0; c < 4; ++c, ++k) {
      file.WriteU16(options.compress ? 1 : 0);
      // The 2 is the compression field just written, which belongs to the channel's length. After
      // a failed write the count is only 2, but the Failed() test at the end rejects the section.
      const uint64_t n = WriteLayerChannel(file, sources[size_t(i)], c, options) + 2;
      if (n > UINT32_MAX) return false;
      file.PatchU32(start + lengthAt[size_t(k)], uint32_t(n));
      ReportProgressSteps(progress, k, channels);
    }
    // Frees the page-sized raster as soon as its four channels are out, as the rasters of all
    // vector layers are held from the first pass on.
    sources[size_t(i)].vectors.reset();
  }
  // Padding comes before the end is measured, so both patched lengths include it.
  if (file.Position() % 2 != 0) file.Write("", 1);
  file.WriteU32(0);  // no global layer mask
  const uint64_t end = file.Position();
  if (end - start - 4 > UINT32_MAX) return false;
  // Neither length counts its own field. For 1000 bytes from start to end the section length is
  // 996; the layer info length is 988, as it also leaves out the section length field and the
  // closing global mask length.
  file.PatchU32(start, uint32_t(end - start - 4));
  file.PatchU32(start + 4, uint32_t(end - start - 12));
  return !file.Failed();
}

// The four channels of the page composited over transparency, strip by
// strip, the strips composited again for every channel. The 1- and 8-bit
// layers show as their channels are written: black or white with the
// monochrome option, halftones from their densities without their screens.
bool WriteLayeredComposite(CPsdWriteFile& file, CMangaEngine& document,
                           const TSaveOptions& saveOptions, TProgressCallback progress) {
  const bool compress = saveOptions.compress != 0;
  const int w = document.GetWidth(), h = document.GetHeight();
  CImage32 strip(w, kStripRows);
  if (strip.Bits() == nullptr) throw std::bad_alloc();
  CComposeScratch scratch;
  TComposeOptions options;
  InitComposeOptions(options);
  options.background = 0;
  options.monochrome = saveOptions.monochrome;
  options.plainGray = saveOptions.plainGray;
  int band = -1, plane = -1;
  file.WriteU16(compress ? 1 : 0);
  WritePlanes(
      file, 4, w, h, compress,
      [&](int p, int y, uint8_t* raw) {
        // Planes are stored one after another, so a strip is needed again for each channel.
        // Compositing it anew keeps memory to one strip instead of a page: a height of 300 means 3
        // strips for each of 4 planes, 12 composites.
        if (y / kStripRows != band || p != plane) {
          band = y / kStripRows;
          plane = p;
          // The strip is reused, so the last band's pixels have to be cleared before the layers
          // are composited onto it.
          strip.Fill(0);
          CompositeRows(document, strip, options, band, 0, &scratch);
          ReportProgressPercent(progress, 100.0 * (double(p) * h + y) / (4.0 * h));
        }
        const uint32_t* row = strip.RowAddress(y % kStripRows);
        const int shift = ChannelShift(p);
        for (int x = 0; x < w; ++x) raw[x] = uint8_t(row[x] >> shift);
        return -1;
      },
      NoProgress());
  return !file.Failed();
}

// Relies on what IsPsdFlat has checked: the layer covers the page exactly, has no offset and is no
// vector layer. The planes written here must agree with the channel count and depth in the header.
bool WriteFlatComposite(CPsdWriteFile& file, CMangaLayer& layer, bool compress,
                        TProgressCallback progress) {
  const int w = layer.GetWidth(), h = layer.GetHeight();
  const NRECT all(0, 0, w, h);
  auto report = [&](int, int y) {
    if (y % kStripRows == 0) ReportProgressRatio(progress, y, h);
  };
  file.WriteU16(compress ? 1 : 0);
  switch (layer.GetType()) {
    case kLayer32: {
      const CImageTile32& image = layer.GetTile32();
      WritePlanes(
          file, 4, w, h, compress,
          [&](int p, int y, uint8_t* raw) { return Rows32(image, p, all)(p, y, raw); }, report);
      break;
    }
    case kLayer8:
      // The layer stores density, the file brightness: density 0 becomes 255, white.
      WritePlanes(file, 1, w, h, compress,
                  Rows8(layer.GetTile8(), all, [](uint8_t v) { return uint8_t(255 - v); }), report);
      break;
    default: {
      const CImageTile1& image = layer.GetTile1();
      // Rows are rounded up to whole bytes: a width of 130 needs 17. A tile supplies up to 16 of
      // them, so tile 0 gives 16 here and tile 1 the last one.
      const int bytes = (w + 7) / 8;
      WritePlanes(
          file, 1, bytes, h, compress,
          [&](int, int y, uint8_t* raw) {
            bool any = false;
            for (int c = 0; c * 16 < bytes; ++c) {
              const int n = std::min(16, bytes - c * 16);
              if (const CImage1* t = image.GetTile(c, y / 128)) {
                any = true;
                std::memcpy(raw + c * 16, t->RowAddress(y % 128), size_t(n));
              } else {
                std::memset(raw + c * 16, 0, size_t(n));
              }
            }
            if (!any) return 0;
            // Clears the bits past the right edge. For a width of 130 the mask is (1 << 2) - 1 =
            // 3, keeping two pixels. This must precede the reversal, while the leftmost pixel is
            // still the lowest bit; the file wants it highest.
            if (w % 8 != 0) raw[bytes - 1] &= uint8_t((1u << (w % 8)) - 1);
            for (int i = 0; i < bytes; ++i) ReverseBitOrder(raw[i]);
            return -1;
          },
          report);
      break;
    }
  }
  return !file.Failed();
}

}  // namespace

bool CPsdWriteFile::Write(const void* bytes, size_t n) {
  const auto* at = static_cast<const uint8_t*>(bytes);
  // The position moves by the full size before anything is written, so after a failure it no
  // longer tells what is in the file. WritePlanes therefore asks Failed() before using it.
  position_ += n;
  while (n > 0) {
    // The underlying file takes a 32-bit signed count, so larger blocks go out in steps of 1 GiB.
    const size_t step = std::min<size_t>(n, size_t(1) << 30);
    if (!file_.Write(at, int32_t(step))) return false;
    at += step;
    n -= step;
  }
  return true;
}

bool CPsdWriteFile::WriteU16(uint16_t v) {
  const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
  return Write(b, 2);
}

bool CPsdWriteFile::WriteU32(uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return Write(b, 4);
}

// Overwrites bytes already written and leaves position_ alone, so lengths computed from Position()
// stay right after a patch.
bool CPsdWriteFile::Patch(uint64_t at, const void* bytes, size_t n) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  while (n > 0) {
    const size_t step = std::min<size_t>(n, size_t(1) << 30);
    if (!file_.WriteAt(at, p, int32_t(step))) return false;
    at += step;
    p += step;
    n -= step;
  }
  return true;
}

bool CPsdWriteFile::PatchU32(uint64_t at, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return Patch(at, b, 4);
}

bool CPsdWriteFile::Close() {
  // Closed first, so that the answer also covers a failure that shows only on closing.
  file_.Close();
  return !file_.WriteFailed();
}

// The length must fit one byte, and a two-byte character must not be split. With 254 one-byte
// characters followed by a two-byte one, the next cut would be 256, so the name ends at 254.
std::string PsdPascalName(const std::string& sjis) {
  if (sjis.size() <= 255) return sjis;
  size_t cut = 0;
  while (cut < sjis.size()) {
    const size_t next = cut + (IsSjisLead(uint8_t(sjis[cut])) ? 2 : 1);
    if (next > 255) break;
    cut = next;
  }
  return sjis.substr(0, cut);
}

bool AppendPsdResolutionResource(CStringMerge& out, int32_t dpi) {
  // Resolution is 16.16 fixed point: 300 dpi becomes 0x012C0000. The data are two such values,
  // each followed by two 16-bit unit fields, 2 * (4 + 2 + 2) = 16 bytes.
  const uint32_t fixed = uint32_t(dpi) << 16;
  return BeginResource(out, 1005, "Resolution") && MergeU32(out, 16) && MergeU32(out, fixed) &&
         MergeU16(out, 1) && MergeU16(out, 2) && MergeU32(out, fixed) && MergeU16(out, 1) &&
         MergeU16(out, 2);
}

bool AppendPsdTargetLayerResource(CStringMerge& out, int32_t index) {
  return BeginResource(out, 1024, "TargetLayer") && MergeU32(out, 2) &&
         MergeU16(out, uint16_t(index));
}

bool AppendPsdThumbnailResource(CStringMerge& out, const CImage32& thumbnail,
                                TPsdJpegEncoder encoder) {
  const uint32_t w = uint32_t(thumbnail.Width()), h = uint32_t(thumbnail.Height());
  // Raw rows are padded to a multiple of four bytes: a width of 50 needs 150 and takes 152.
  const uint32_t rowBytes = ((w * 24 + 31) / 32) * 4, total = rowBytes * h;
  uint8_t* jpeg = nullptr;
  size_t jpegSize = 0;
  if (encoder != nullptr) {
    encoder(&thumbnail, jpeg, jpegSize);
    if (jpeg == nullptr) jpegSize = 0;
  }
  const uint32_t stored = encoder != nullptr ? uint32_t(jpegSize) : total;
  // The 28 are the fields between the resource size and the image: six of four bytes and two of
  // two.
  bool ok = BeginResource(out, 1036, "Thumbnail") && MergeU32(out, stored + 28) &&
            MergeU32(out, encoder != nullptr ? 1 : 0) && MergeU32(out, w) && MergeU32(out, h) &&
            MergeU32(out, rowBytes) && MergeU32(out, total) && MergeU32(out, stored) &&
            MergeU16(out, 24) && MergeU16(out, 1);
  if (encoder != nullptr) {
    if (ok && jpegSize > 0) ok = out.Append(jpeg, jpegSize);
    // The encoder hands over its buffer, which must come from malloc. It is released here even if
    // an append failed.
    std::free(jpeg);
  } else {
    // Pixels go out as blue, green, red. The zeros set here stay in the padding at the end of the
    // row, which the loop never touches.
    std::vector<uint8_t> row(rowBytes, 0);
    for (uint32_t y = 0; y < h && ok; ++y) {
      const uint32_t* p = thumbnail.RowAddress(int(y));
      for (uint32_t x = 0; x < w; ++x) {
        row[x * 3] = uint8_t(p[x]);
        row[x * 3 + 1] = uint8_t(p[x] >> 8);
        row[x * 3 + 2] = uint8_t(p[x] >> 16);
      }
      ok = out.Append(row.data(), rowBytes);
    }
  }
  // An odd JPEG needs one more byte so the next resource starts even; the size field does not
  // count it. Testing the whole length works because the resources appended before this one have
  // even lengths.
  if (ok && out.GetLength() % 2 != 0) ok = out.AppendByte(0);
  return ok;
}

uint64_t WritePsdChannel32(CPsdWriteFile& file, const CImageTile32& image, int channel,
                           bool compress, const NRECT& rect) {
  return WritePlanes(file, 1, rect.width, rect.height, compress, Rows32(image, channel, rect),
                     NoProgress());
}

uint64_t WritePsdChannel8(CPsdWriteFile& file, const CImageTile8& image, const CImageTile1* screen,
                          uint32_t colour, int channel, bool compress, const NRECT& rect) {
  // The layer has one colour, so red, green and blue are constant planes and the shape is carried
  // by alpha alone: the densities, or the screen's bits as 0 or 255.
  if (channel < 3) {
    const int v = ColourComponent(colour, channel);
    return WritePlanes(
        file, 1, rect.width, rect.height, compress, [v](int, int, uint8_t*) { return v; },
        NoProgress());
  }
  if (screen != nullptr) {
    return WritePlanes(file, 1, rect.width, rect.height, compress, Rows1(*screen, rect),
                       NoProgress());
  }
  return WritePlanes(file, 1, rect.width, rect.height, compress,
                     Rows8(image, rect, [](uint8_t v) { return v; }), NoProgress());
}

uint64_t WritePsdChannel1(CPsdWriteFile& file, const CImageTile1& image, uint32_t colour,
                          int channel, bool compress, const NRECT& rect) {
  if (channel < 3) {
    const int v = ColourComponent(colour, channel);
    return WritePlanes(
        file, 1, rect.width, rect.height, compress, [v](int, int, uint8_t*) { return v; },
        NoProgress());
  }
  return WritePlanes(file, 1, rect.width, rect.height, compress, Rows1(image, rect), NoProgress());
}

// A flat file has no place for an offset, a size other than the page's or transparency, so any of
// these makes the document layered. A vector layer does too, as the flat writer has no case for
// it.
bool IsPsdFlat(const CMangaEngine& document) {
  if (document.GetLayerCount() != 1) return false;
  const CMangaLayer& layer = *document.GetLayer(0);
  if (layer.GetType() == kLayerVector) return false;
  if (layer.GetType() == kLayer32 && layer.GetTile32().HasNonOpaquePixel()) return false;
  return layer.GetOffsetX() == 0 && layer.GetOffsetY() == 0 &&
         layer.GetWidth() == document.GetWidth() && layer.GetHeight() == document.GetHeight();
}

bool WritePsdDocument(const std::string& path, CMangaEngine& document, const TSaveOptions& options,
                      const CImage32* thumbnail, TPsdJpegEncoder encoder,
                      TProgressCallback progress) {
  if (document.GetLayerCount() < 1) return false;
  CPsdWriteFile file;
  if (!file.Open(path)) return false;
  const bool flat = IsPsdFlat(document);
  // Decides channels, depth and mode together: a flat 8-bit layer gives 1 channel, 8 bits,
  // Grayscale; a flat 1-bit one 1 channel, 1 bit, Bitmap; everything else 4 channels, 8 bits, RGB.
  const int32_t kind = flat ? document.GetLayer(0)->GetType() : kLayer32;

  std::vector<uint8_t> header;
  PutTag(header, "8BPS");
  PutU16(header, 1);
  header.insert(header.end(), 6, 0);
  PutU16(header, kind == kLayer32 ? 4 : 1);
  PutU32(header, uint32_t(document.GetHeight()));
  PutU32(header, uint32_t(document.GetWidth()));
  PutU16(header, kind == kLayer1 ? 1 : 8);
  PutU16(header, kind == kLayer32 ? 3 : kind == kLayer8 ? 1 : 0);
  PutU32(header, 0);  // no colour mode data
  file.Write(header.data(), header.size());

  // Collected in memory first, because their total length stands before them.
  CStringMerge resources;
  bool ok = AppendPsdResolutionResource(resources, document.GetDpi()) &&
            AppendPsdTargetLayerResource(resources, document.GetCurrentLayerIndex());
  if (ok && thumbnail != nullptr) ok = AppendPsdThumbnailResource(resources, *thumbnail, encoder);
  if (!ok) return false;
  file.WriteU32(resources.GetLength());
  file.Write(resources.GetData(), resources.GetLength());

  if (flat) {
    // An empty layer and mask section; the composite follows directly.
    file.WriteU32(0);
    ok = WriteFlatComposite(file, *document.GetLayer(0), options.compress != 0, progress);
  } else {
    ok = WriteLayerSection(file, document, options, progress) &&
         WriteLayeredComposite(file, document, options, progress);
  }
  document.ClearMergedCache();
  // A failed stage or a failed write ends in Discard instead of Close, so false is returned and
  // the partial output is not kept as a finished file.
  if (!ok || file.Failed()) {
    file.Discard();
    return false;
  }
  return file.Close();
}

}  // namespace gesk

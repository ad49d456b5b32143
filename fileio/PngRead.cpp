/*
 * Decodes PNG files through libpng into tiled or plain images. CPngDecoder::Open checks the
 * signature, reads the header and keeps the libpng structures; a converter then asks
 * CanHoldImageData, sizes its target and calls DecodeRows once, with callbacks that say where a
 * row goes and what happens when it is complete. Header and pixel reads run in RunReadInfo,
 * RunHeader and RunDecode, each with its own setjmp point, so the buffers and streams owned by
 * their callers are released in the normal way.
 */
#include "fileio/PngRead.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/FileRead.h"
#include "base/MemoryBudget.h"
#include "base/ZlibBuffer.h"
#include "fileio/PngCore.h"

namespace gesk {

namespace {

constexpr int kPngDpi = 600;
constexpr size_t kSignatureBytes = 8;

// What the header steps need, kept out of the frames that hold the setjmp
// points.
struct THeaderJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* stream = nullptr;
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colorType = 0;
  int interlace = 0;
};

// Samples per pixel of a colour type, as the file stores them and as the
// header's transforms leave them (grey and palette one each).
int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    default:
      return 1;  // grey, palette
  }
}

// The bytes from the stream's position to its end; -1 when the stream
// cannot tell (a pipe).
int64_t BytesLeftIn(FILE* stream) {
  const long at = std::ftell(stream);
  if (at < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(stream);
  // The position is put back before the result is judged, because libpng goes on reading from it.
  if (std::fseek(stream, at, SEEK_SET) != 0 || end < 0) return -1;
  return std::max<int64_t>(int64_t(end) - at, 0);
}

// The signature was read already. A library error jumps back here, so this
// frame and the next hold no object with a destructor.
bool RunReadInfo(THeaderJob& job) {
  // Each of these functions sets its own point, since a jump to one set in a frame that has
  // already returned is undefined.
  if (setjmp(png_jmpbuf(job.png))) return false;
  // The limits must be in place before png_read_info, which raises an error for a larger side
  // while it reads the header.
  png_set_user_limits(job.png, kPngMaxSide, kPngMaxSide);
  png_init_io(job.png, job.stream);
  // Open has already taken these eight bytes from the stream; without this call libpng would look
  // for them again and fail.
  png_set_sig_bytes(job.png, int(kSignatureBytes));
  png_read_info(job.png, job.info);
  return true;
}

bool RunHeader(THeaderJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_get_IHDR(job.png, job.info, &job.width, &job.height, &job.depth, &job.colorType,
               &job.interlace, nullptr, nullptr);
  // The depth fetched above is the file's own: a 16-bit file keeps 16 for CanHoldImageData, though
  // its rows will arrive as 8-bit samples.
  png_set_strip_16(job.png);
  png_set_packing(job.png);
  // For grey only, since palette indices must keep their value: a 1-bit grey 1 becomes 255, while
  // index 1 stays 1 and is merely unpacked into a byte.
  if (job.colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(job.png);
  return true;
}

// Filled by DecodeRows and used by RunDecode. The two row sizes differ only for palette images
// wanted as B, G, R, A: 10 pixels arrive as 10 index bytes and end as 40.
struct TDecodeJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  int width = 0;
  int height = 0;
  int colorType = 0;
  bool bgra = false;
  size_t decodedBytes = 0;   // what libpng hands over per row
  size_t rowBytes = 0;       // what the row holds once complete
  uint8_t* whole = nullptr;  // the whole image, rowBytes per row, or null
  const CPngDecoder::TRowTarget* target = nullptr;
  uint32_t table[256];  // palette colours of the B, G, R, A layout
};

// Palette colours, opaque; entries the palette does not hold opaque black.
void FillTable(TDecodeJob& job) {
  for (uint32_t& c : job.table) c = 0xFF000000u;
  png_colorp palette = nullptr;
  int count = 0;
  if (png_get_PLTE(job.png, job.info, &palette, &count) == 0) return;
  for (int i = 0; i < count && i < 256; ++i) {
    job.table[i] = 0xFF000000u | uint32_t(palette[i].red) << 16 | uint32_t(palette[i].green) << 8 |
                   palette[i].blue;
  }
}

// The indices at the start of the row become their colours, from the end, so
// no index is overwritten before it is read.
void ExpandIndices(uint8_t* row, int width, const uint32_t* table) {
  // Pixel x fills bytes 4x to 4x + 3, so the unread indices 0 to x - 1 stay intact; at x = 0 the
  // index is used before its byte is replaced.
  for (int x = width - 1; x >= 0; --x) std::memcpy(row + 4 * size_t(x), &table[row[x]], 4);
}

bool RunDecode(TDecodeJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_structp png = job.png;
  const bool palette = job.colorType == PNG_COLOR_TYPE_PALETTE;
  // Gives 7 passes for an interlaced file and 1 otherwise. This and the transforms below must be
  // requested before png_read_update_info, which fixes the row format.
  const int passes = png_set_interlace_handling(png);
  if (job.bgra && palette) {
    FillTable(job);
  } else if (job.bgra) {
    // Grey 80 becomes 80, 80, 80 and then gains the alpha 255; RGB gains only the alpha. Files
    // with alpha keep their own.
    if ((job.colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((job.colorType & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
  }
  png_read_update_info(png, job.info);
  // libpng writes rows of its own reckoning, so a size other than the one the buffers were made
  // for must stop the read before the first row.
  if (png_get_rowbytes(png, job.info) != job.decodedBytes) return false;
  const CPngDecoder::TRowTarget& target = *job.target;
  for (int pass = 0; pass < passes; ++pass) {
    const bool last = pass == passes - 1;
    for (int y = 0; y < job.height; ++y) {
      // A later pass adds its pixels to what earlier ones left in the row, so with several passes
      // each y needs memory of its own that lasts. A single shared row buffer serves only when
      // there is one pass.
      uint8_t* row = job.whole != nullptr ? job.whole + job.rowBytes * size_t(y)
                                          : target.row(target.context, y);
      png_read_row(png, row, nullptr);
      if (!last) continue;
      // Held back until the last pass, since colours written sooner would overwrite indices that
      // later passes still complete.
      if (job.bgra && palette) ExpandIndices(row, job.width, job.table);
      target.finished(target.context, y, row);
    }
  }
  return true;
}

}  // namespace

CPngDecoder::~CPngDecoder() { Release(); }

// Closes only a stream the decoder opened itself; one lent by the caller is just forgotten. The
// fields return to their starting values, so the decoder can open another file.
void CPngDecoder::Release() {
  if (png_ != nullptr) png_destroy_read_struct(&png_, &info_, nullptr);
  png_ = nullptr;
  info_ = nullptr;
  if (ownsStream_ && stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  ownsStream_ = false;
  dpi_ = bitsPerPixel_ = width_ = height_ = colorType_ = interlace_ = fileDepth_ = 0;
  bytesLeft_ = -1;
  rowsTaken_ = false;
}

bool CPngDecoder::Open(const std::string& path) {
  Release();
  FILE* stream = OpenRegularFile(path);
  if (stream == nullptr) return false;
  if (!Open(stream)) {
    std::fclose(stream);
    return false;
  }
  // Set last, because the inner Open clears it through Release. When that call fails, the stream
  // has been closed above and the decoder holds nothing.
  ownsStream_ = true;
  return true;
}

bool CPngDecoder::Open(FILE* stream) {
  Release();
  if (stream == nullptr) return false;
  png_byte signature[kSignatureBytes];
  if (std::fread(signature, 1, kSignatureBytes, stream) != kSignatureBytes ||
      png_sig_cmp(signature, 0, kSignatureBytes) != 0) {
    return false;
  }
  png_ = CreatePngReadStruct();
  if (png_ == nullptr) return false;
  info_ = png_create_info_struct(png_);
  stream_ = stream;
  THeaderJob job;
  job.png = png_;
  job.info = info_;
  job.stream = stream;
  if (info_ == nullptr || !RunReadInfo(job) || !ReadHeader()) {
    Release();
    return false;
  }
  bytesLeft_ = BytesLeftIn(stream);
  return true;
}

bool CPngDecoder::CanHoldImageData() const {
  if (bytesLeft_ < 0) return true;
  // Each row deflated after its filter byte; interlaced files need more.
  const int64_t rowBytes = (int64_t(width_) * Channels(colorType_) * fileDepth_ + 7) / 8;
  const int64_t raw = int64_t(height_) * (1 + rowBytes);
  return uint64_t(raw) <= uint64_t(bytesLeft_ + 1) * kMaxInflateRatio;
}

bool CPngDecoder::ReadHeader() {
  if (png_ == nullptr || info_ == nullptr) return false;
  THeaderJob job;
  job.png = png_;
  job.info = info_;
  if (!RunHeader(job)) return false;
  width_ = int(job.width);
  height_ = int(job.height);
  colorType_ = job.colorType;
  interlace_ = job.interlace;
  fileDepth_ = job.depth;
  dpi_ = kPngDpi;
  switch (colorType_) {
    case PNG_COLOR_TYPE_RGB:
      bitsPerPixel_ = 24;
      break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
      bitsPerPixel_ = 32;
      break;
    default:
      bitsPerPixel_ = 8;  // grey, palette
  }
  return true;
}

bool CPngDecoder::DecodeRows(bool bgra, const TRowTarget& target) {
  if (png_ == nullptr || info_ == nullptr || rowsTaken_) return false;
  // Marked before decoding, so a failed attempt cannot be repeated either: the stream has moved on
  // and the structures are used up.
  rowsTaken_ = true;
  TDecodeJob job;
  job.png = png_;
  job.info = info_;
  job.width = width_;
  job.height = height_;
  job.colorType = colorType_;
  job.bgra = bgra;
  const size_t samples = size_t(width_) * size_t(Channels(colorType_));
  const bool indices = colorType_ == PNG_COLOR_TYPE_PALETTE;
  job.decodedBytes = bgra && !indices ? size_t(width_) * 4 : samples;
  job.rowBytes = bgra ? size_t(width_) * 4 : samples;
  job.target = &target;
  std::unique_ptr<uint8_t[]> whole;
  // Such a target offers no lasting rows, so all of them are kept here between passes: 1000 x 500
  // as B, G, R, A claims 2,000,000 bytes.
  if (interlace_ != PNG_INTERLACE_NONE && !target.stable) {
    if (!ClaimFitsMemory(int64_t(job.rowBytes) * height_)) return false;
    whole.reset(new (std::nothrow) uint8_t[job.rowBytes * size_t(height_)]);
    if (whole == nullptr) return false;
    job.whole = whole.get();
  }
  return RunDecode(job);
}

namespace {

template <class TTiles>
struct TTileRows {
  TTiles* tiles;
  int width;
  int height;
  size_t rowBytes;
  TProgressCallback progress;
};

template <class TTiles>
uint8_t* TileRow(void* context, int) {
  return static_cast<TTileRows<TTiles>*>(context)->tiles->RowBuffer();
}

// Rows decoded elsewhere (a whole interlaced image) are copied into the row
// buffer first.
template <class TTiles, bool kDensity>
void StoreTileRow(void* context, int y, const uint8_t* row) {
  auto& rows = *static_cast<TTileRows<TTiles>*>(context);
  uint8_t* buffer = rows.tiles->RowBuffer();
  if constexpr (kDensity) {
    // Each byte is read before the same position is written, so this also works when row is the
    // row buffer itself.
    for (int x = 0; x < rows.width; ++x) buffer[x] = uint8_t(255 - row[x]);
  } else if (row != buffer) {
    std::memcpy(buffer, row, rows.rowBytes);
  }
  rows.tiles->StoreRow(0, y, rows.width);
  ReportProgressRatio(rows.progress, y, rows.height);
}

bool HasStructures(const CPngDecoder& decoder) {
  return decoder.GetReadStruct() != nullptr && decoder.GetInfoStruct() != nullptr;
}

struct TImageRows {
  CImage32* image;
  int height;
  TProgressCallback progress;
};

uint8_t* ImageRow(void* context, int y) {
  return reinterpret_cast<uint8_t*>(static_cast<TImageRows*>(context)->image->RowAddress(y));
}

void ImageRowDone(void* context, int y, const uint8_t*) {
  auto& rows = *static_cast<TImageRows*>(context);
  ReportProgressRatio(rows.progress, y, rows.height);
}

}  // namespace

bool ReadPngTile32(CPngDecoder& decoder, CImageTile32* target, TProgressCallback progress) {
  if (!HasStructures(decoder) || target == nullptr || !decoder.CanHoldImageData()) return false;
  const int width = decoder.GetWidth(), height = decoder.GetHeight();
  if (!target->Resize(width, height)) return false;
  // The rows go through the tiled image's one row buffer, so the target is passed as not stable.
  // On failure it may be left resized and partly filled.
  TTileRows<CImageTile32> rows{target, width, height, size_t(width) * 4, progress};
  return decoder.DecodeRows(
      true, {TileRow<CImageTile32>, StoreTileRow<CImageTile32, false>, &rows, false});
}

bool ReadPngTile8(CPngDecoder& decoder, CImageTile8* target, TProgressCallback progress) {
  if (!HasStructures(decoder) || target == nullptr || decoder.GetBitsPerPixel() != 8 ||
      !decoder.CanHoldImageData())
    return false;
  const int width = decoder.GetWidth(), height = decoder.GetHeight();
  if (!target->Resize(width, height)) return false;
  TTileRows<CImageTile8> rows{target, width, height, size_t(width), progress};
  return decoder.DecodeRows(false,
                            {TileRow<CImageTile8>, StoreTileRow<CImageTile8, true>, &rows, false});
}

bool CopyPngToImage32(CPngDecoder& decoder, CImage32* target, TProgressCallback progress) {
  if (!HasStructures(decoder) || target == nullptr || !decoder.CanHoldImageData()) return false;
  const int width = decoder.GetWidth(), height = decoder.GetHeight();
  // Widened before multiplying, as 32760 x 32760 x 4 bytes exceeds a 32-bit int.
  if (!ClaimFitsMemory(int64_t(width) * height * 4) || !target->Resize(width, height)) return false;
  TImageRows rows{target, height, progress};
  // RowAddress gives every row its own place in the image, so the target is stable and interlaced
  // files need no second buffer.
  return decoder.DecodeRows(true, {ImageRow, ImageRowDone, &rows, true});
}

}  // namespace gesk

#include "fileio/PngWrite.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

#include "base/ReplaceFile.h"
#include "fileio/PngCore.h"
#include "fileio/TileRows.h"

namespace gesk {

namespace {

// Row y of the output (width x channels bytes), asked for from the top.
using TPngRowSource = const uint8_t* (*)(void* context, int y);

// Everything the libpng calls need, kept out of the frame that holds the
// setjmp point.
struct TPngJob {
  png_structp png = nullptr;
  png_infop info = nullptr;
  FILE* stream = nullptr;
  int width = 0;
  int height = 0;
  int colorType = PNG_COLOR_TYPE_GRAY;
  size_t rowBytes = 0;
  TPngRowSource rows = nullptr;
  void* context = nullptr;
  uint8_t* previous = nullptr;  // rowBytes bytes: a copy of the row written last
  TProgressCallback progress = nullptr;
};

// The row filters libpng's own adaptive choice ends on for a row equal to the
// one above: Up, whose residue is all zeros, unless the row is itself all
// zeros, where None already sums to 0 and no later filter beats it. Naming
// that filter spares libpng trying all five and gives the same bytes; every
// other row gets the full choice.
int FilterFor(const uint8_t* row, const uint8_t* previous, size_t bytes) {
  if (previous == nullptr || std::memcmp(row, previous, bytes) != 0) return PNG_ALL_FILTERS;
  const bool zeros = row[0] == 0 && std::memcmp(row, row + 1, bytes - 1) == 0;
  return zeros ? PNG_FILTER_NONE : PNG_FILTER_UP;
}

// The libpng calls. A library error jumps back here, so this frame holds no
// object with a destructor; the caller frees what the job points at.
bool RunPngWrite(TPngJob& job) {
  if (setjmp(png_jmpbuf(job.png))) return false;
  png_init_io(job.png, job.stream);
  png_set_IHDR(job.png, job.info, png_uint_32(job.width), png_uint_32(job.height), 8, job.colorType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_8 bits;
  std::memset(&bits, 0, sizeof(bits));
  if (job.colorType == PNG_COLOR_TYPE_GRAY) {
    bits.gray = 8;
  } else {
    bits.red = bits.green = bits.blue = 8;
    if (job.colorType == PNG_COLOR_TYPE_RGB_ALPHA) bits.alpha = 8;
  }
  png_set_sBIT(job.png, job.info, &bits);
  png_write_info(job.png, job.info);
  png_set_packing(job.png);
  int filter = PNG_ALL_FILTERS;
  for (int y = 0; y < job.height; ++y) {
    const uint8_t* row = job.rows(job.context, y);
    const int wanted = FilterFor(row, y > 0 ? job.previous : nullptr, job.rowBytes);
    if (wanted != filter) png_set_filter(job.png, PNG_FILTER_TYPE_BASE, filter = wanted);
    png_write_row(job.png, row);
    std::memcpy(job.previous, row, job.rowBytes);
    ReportProgressRatio(job.progress, y, job.height);
  }
  png_write_end(job.png, job.info);
  return true;
}

// One PNG of width x height from rows, into a temporary that replaces path
// only when libpng and every write succeeded.
bool WritePngRows(const std::string& path, int width, int height, int colorType, TPngRowSource rows,
                  void* context, TProgressCallback progress) {
  if (width < 1 || height < 1) return false;
  const int channels = colorType == PNG_COLOR_TYPE_GRAY  ? 1
                       : colorType == PNG_COLOR_TYPE_RGB ? 3
                                                         : 4;
  std::vector<uint8_t> previous(size_t(width) * size_t(channels));
  CReplaceFile file;
  if (!file.Open(path)) return false;
  TPngJob job;
  job.png = CreatePngWriteStruct();
  if (job.png == nullptr) return false;
  job.info = png_create_info_struct(job.png);
  bool ok = job.info != nullptr;
  if (ok) {
    job.stream = file.Stream();
    job.width = width;
    job.height = height;
    job.colorType = colorType;
    job.rowBytes = previous.size();
    job.rows = rows;
    job.context = context;
    job.previous = previous.data();
    job.progress = progress;
    ok = RunPngWrite(job);
  }
  png_destroy_write_struct(&job.png, job.info != nullptr ? &job.info : nullptr);
  return ok && file.Commit();
}

template <class TBandRows>
const uint8_t* BandRow(void* context, int y) {
  return static_cast<TBandRows*>(context)->Row(y);
}

// A tiled image converted band by band (see CTileBandRows).
template <class TTiles, class Convert>
bool WriteTilePng(const TTiles& image, const std::string& path, int colorType, int channels,
                  TProgressCallback progress, Convert convert) {
  if (image.Width() < 1 || image.Height() < 1) return false;
  auto rows = MakeBandRows(image, image.Width() * channels, false, convert);
  return WritePngRows(path, image.Width(), image.Height(), colorType, BandRow<decltype(rows)>,
                      &rows, progress);
}

void Grey8(const uint8_t* values, int at, int n, uint8_t* row) {
  for (int i = 0; i < n; ++i) row[at + i] = uint8_t(255 - values[i]);
}

template <TPackOrder kOrder>
void Pack32(const uint32_t* pixels, int at, int n, uint8_t* row) {
  PackPixels(pixels, n, kOrder, row + at * BytesPerPixel(kOrder));
}

// A plain 32-bit image packed one row at a time.
struct TImageRows {
  const CImage32& image;
  TPackOrder order;
  std::vector<uint8_t> row;
};

const uint8_t* ImageRow(void* context, int y) {
  auto& rows = *static_cast<TImageRows*>(context);
  PackPixels(rows.image.RowAddress(y), rows.image.Width(), rows.order, rows.row.data());
  return rows.row.data();
}

bool WriteImagePng(const CImage32& image, const std::string& path, TPackOrder order,
                   TProgressCallback progress) {
  const TSize extent = image.Extent();
  TImageRows rows{image, order, std::vector<uint8_t>(size_t(extent.width) * 4)};
  return WritePngRows(path, extent.width, extent.height,
                      order == TPackOrder::kRgba ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                      ImageRow, &rows, progress);
}

}  // namespace

bool WritePngTile8(const CImageTile8& image, const std::string& path, TProgressCallback progress) {
  return WriteTilePng(image, path, PNG_COLOR_TYPE_GRAY, 1, progress, Grey8);
}

bool WritePngTile1(const CImageTile1& image, const std::string& path, TProgressCallback progress) {
  const int width = image.Width();
  return WriteTilePng(image, path, PNG_COLOR_TYPE_GRAY, 1, progress,
                      [width](const uint8_t* bits, int at, int n, uint8_t* row) {
                        for (int x = at * 8, end = std::min(width, (at + n) * 8); x < end; ++x) {
                          row[x] = ((bits[(x >> 3) - at] >> (x & 7)) & 1) ? 0 : 255;
                        }
                      });
}

bool WritePngTile32Rgba(const CImageTile32& image, const std::string& path,
                        TProgressCallback progress) {
  return WriteTilePng(image, path, PNG_COLOR_TYPE_RGB_ALPHA, 4, progress,
                      Pack32<TPackOrder::kRgba>);
}

bool WritePngTile32Rgb(const CImageTile32& image, const std::string& path,
                       TProgressCallback progress) {
  return WriteTilePng(image, path, PNG_COLOR_TYPE_RGB, 3, progress, Pack32<TPackOrder::kRgb>);
}

bool WritePngRgbImage(const CImage32& image, const std::string& path, TProgressCallback progress) {
  return WriteImagePng(image, path, TPackOrder::kRgb, progress);
}

bool WritePng32(const std::string& path, const CImage32& image, TProgressCallback progress) {
  return WriteImagePng(image, path, TPackOrder::kRgba, progress);
}

}  // namespace gesk

#include "fileio/JpegRead.h"

#include <cstring>

#include "base/FileRead.h"
#include "fileio/ImportTarget.h"
#include "fileio/JpegCore.h"

namespace gesk {

namespace {

// The components that the scans read so far carried. libjpeg calls the
// progress hook while it takes in the scans and while it hands out rows, so
// every scan that began is seen.
struct TScanWatch {
  jpeg_progress_mgr manager;  // first, for cinfo.progress
  bool carried[MAX_COMPONENTS];
};

void NoteScan(j_common_ptr common) {
  const auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  auto* watch = reinterpret_cast<TScanWatch*>(cinfo->progress);
  for (int i = 0; i < cinfo->comps_in_scan; ++i) {
    const int index = cinfo->cur_comp_info[i]->component_index;
    if (index >= 0 && index < MAX_COMPONENTS) watch->carried[index] = true;
  }
}

struct TJpegReadJob {
  jpeg_decompress_struct cinfo;
  TJpegError error;
  TScanWatch scans;
  FILE* stream = nullptr;          // a file source, or
  const uint8_t* bytes = nullptr;  // a memory one
  size_t size = 0;
  CImage32* target = nullptr;
};

// The header, up to the image's size. A library error jumps back to a point
// in one of these two frames, so they hold no object with a destructor; the
// decompressor is destroyed on every path that does not go on to the pixels.
bool RunJpegHeader(TJpegReadJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = InitJpegError(job.error);
  if (setjmp(job.error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  if (job.stream != nullptr) {
    jpeg_stdio_src(&cinfo, job.stream);
  } else {
    jpeg_mem_src(&cinfo, job.bytes, static_cast<unsigned long>(job.size));
  }
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      cinfo.image_width > JDIMENSION(kJpegMaxSide) ||
      cinfo.image_height > JDIMENSION(kJpegMaxSide)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  return true;
}

uint8_t Product(unsigned a, unsigned b) { return uint8_t((a * b + 127) / 255); }

// CMYK samples (as stored: inverted when Adobe wrote them) into B, G, R, A.
void CmykToBgra(const uint8_t* cmyk, int width, bool inverted, uint8_t* out) {
  const unsigned flip = inverted ? 0 : 255;
  for (int x = 0; x < width; ++x, cmyk += 4, out += 4) {
    const unsigned k = cmyk[3] ^ flip;
    out[0] = Product(cmyk[2] ^ flip, k);
    out[1] = Product(cmyk[1] ^ flip, k);
    out[2] = Product(cmyk[0] ^ flip, k);
    out[3] = 255;
  }
}

// Whether the image is whole although its input ended before the closing
// marker. The Huffman decoder warns (and the read stops) as soon as a scan
// needs data that is not there, so a scan that began has all of its data;
// what can be missing is whole scans: a sequential file is whole when its
// scans carried every component (each comes in one scan, all of them
// together or one after another), a progressive one when every coefficient
// reached its last bit. Arithmetic-coded scans run out without a warning,
// so they are never taken as whole.
bool WholeWithoutEnd(const jpeg_decompress_struct& cinfo, const TScanWatch& scans) {
  if (cinfo.arith_code) return false;
  if (!cinfo.progressive_mode) {
    for (int c = 0; c < cinfo.num_components; ++c) {
      if (!scans.carried[c]) return false;
    }
    return true;
  }
  for (int c = 0; c < cinfo.num_components; ++c) {
    for (int k = 0; k < DCTSIZE2; ++k) {
      if (cinfo.coef_bits[c][k] != 0) return false;
    }
  }
  return true;
}

// The pixels into the target, which has the image's size already.
bool RunJpegPixels(TJpegReadJob& job) {
  jpeg_decompress_struct& cinfo = job.cinfo;
  if (setjmp(job.error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  job.scans = TScanWatch();
  job.scans.manager.progress_monitor = NoteScan;
  cinfo.progress = &job.scans.manager;
  jpeg_start_decompress(&cinfo);
  JSAMPARRAY samples = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo),
                                                         JPOOL_IMAGE, cinfo.output_width * 4, 1)
                            : nullptr;
  const int width = int(cinfo.output_width);
  while (cinfo.output_scanline < cinfo.output_height) {
    auto* row = reinterpret_cast<JSAMPROW>(job.target->RowAddress(int(cinfo.output_scanline)));
    if (cmyk) {
      jpeg_read_scanlines(&cinfo, samples, 1);
      CmykToBgra(samples[0], width, cinfo.saw_Adobe_marker, row);
    } else {
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
  }
  // What follows the image is not needed.
  const bool whole = !job.error.endOfInput || WholeWithoutEnd(cinfo, job.scans);
  jpeg_destroy_decompress(&cinfo);
  return whole;
}

bool DecodeJpeg(TJpegReadJob& job, bool reportMemory) {
  if (!RunJpegHeader(job)) return false;
  const int width = int(job.cinfo.image_width), height = int(job.cinfo.image_height);
  const bool sized = reportMemory ? SizeImportTarget(*job.target, width, height)
                                  : job.target->Resize(width, height);
  if (!sized) {
    jpeg_destroy_decompress(&job.cinfo);
    return false;
  }
  return RunJpegPixels(job);
}

}  // namespace

bool LoadJpegFile(CImage32& target, const std::string& path) {
  FILE* stream = OpenRegularFile(path);
  if (stream == nullptr) return false;
  TJpegReadJob job;
  job.stream = stream;
  job.target = &target;
  const bool ok = DecodeJpeg(job, true);
  std::fclose(stream);
  return ok;
}

bool DecodeJpegFromMemory(CImage32& target, const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0) return false;
  TJpegReadJob job;
  job.bytes = bytes;
  job.size = size;
  job.target = &target;
  return DecodeJpeg(job, false);
}

bool DecodeJpegCallback(CImage32& target, const uint8_t* bytes, size_t size) {
  return DecodeJpegFromMemory(target, bytes, size);
}

}  // namespace gesk

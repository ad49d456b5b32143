#include "fileio/JpegWrite.h"

#include <jerror.h>

#include <cstdlib>
#include <cstring>

#include "base/ReplaceFile.h"
#include "fileio/JpegCore.h"

namespace gesk {

namespace {

// A destination that grows one malloc block; the block belongs to the job
// until the caller takes it.
struct TMemoryDestination {
  jpeg_destination_mgr manager;
  uint8_t* block = nullptr;
  size_t capacity = 0;
  size_t size = 0;  // valid after the last byte was written
};

constexpr size_t kFirstBlock = 64 * 1024;

void InitMemory(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TMemoryDestination*>(cinfo->dest);
  dest->block = static_cast<uint8_t*>(std::malloc(kFirstBlock));
  if (dest->block == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
  dest->capacity = kFirstBlock;
  dest->manager.next_output_byte = dest->block;
  dest->manager.free_in_buffer = dest->capacity;
}

boolean GrowMemory(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TMemoryDestination*>(cinfo->dest);
  // libjpeg calls this only with the whole block full.
  const size_t used = dest->capacity;
  auto* grown = static_cast<uint8_t*>(std::realloc(dest->block, used * 2));
  if (grown == nullptr) ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
  dest->block = grown;
  dest->capacity = used * 2;
  dest->manager.next_output_byte = grown + used;
  dest->manager.free_in_buffer = dest->capacity - used;
  return TRUE;
}

void TermMemory(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TMemoryDestination*>(cinfo->dest);
  dest->size = dest->capacity - dest->manager.free_in_buffer;
}

struct TJpegJob {
  jpeg_compress_struct cinfo;
  TJpegError error;
  const CImage32* image = nullptr;
  int quality = 0;
  FILE* stream = nullptr;                // a file destination, or
  TMemoryDestination* memory = nullptr;  // a memory one
};

// The libjpeg calls. A library error jumps back here, so this frame holds no
// object with a destructor; the compressor is destroyed on both paths.
bool RunJpegCompress(TJpegJob& job) {
  jpeg_compress_struct& cinfo = job.cinfo;
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = InitJpegError(job.error);
  if (setjmp(job.error.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  if (job.stream != nullptr) {
    jpeg_stdio_dest(&cinfo, job.stream);
  } else {
    job.memory->manager.init_destination = InitMemory;
    job.memory->manager.empty_output_buffer = GrowMemory;
    job.memory->manager.term_destination = TermMemory;
    cinfo.dest = &job.memory->manager;
  }
  const CImage32& image = *job.image;
  cinfo.image_width = JDIMENSION(image.Width());
  cinfo.image_height = JDIMENSION(image.Height());
  // The rows go in as they are: B, G, R and an ignored fourth byte.
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, job.quality, TRUE);
  cinfo.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(
        reinterpret_cast<const JSAMPLE*>(image.RowAddress(int(cinfo.next_scanline))));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

bool Encodable(const CImage32* image) {
  return image != nullptr && image->Extent().width > 0 && image->Extent().height > 0;
}

}  // namespace

bool SaveJpegFile(const CImage32* image, const std::string& path, int quality) {
  if (!Encodable(image)) return false;
  CReplaceFile file;
  if (!file.Open(path)) return false;
  TJpegJob job;
  job.image = image;
  job.quality = quality;
  job.stream = file.Stream();
  return RunJpegCompress(job) && file.Commit();
}

bool EncodeJpegToMemory(const CImage32* image, int quality, uint8_t*& bytes, size_t& size) {
  bytes = nullptr;
  size = 0;
  if (!Encodable(image)) return false;
  TMemoryDestination memory;
  TJpegJob job;
  job.image = image;
  job.quality = quality;
  job.memory = &memory;
  if (!RunJpegCompress(job)) {
    std::free(memory.block);
    return false;
  }
  // Hand out a block of exactly the JPEG's size.
  auto* trimmed = static_cast<uint8_t*>(std::realloc(memory.block, memory.size));
  bytes = trimmed != nullptr ? trimmed : memory.block;
  size = memory.size;
  return true;
}

bool EncodeJpegQuality90(const CImage32* image, uint8_t*& bytes, size_t& size) {
  return EncodeJpegToMemory(image, 90, bytes, size);
}

}  // namespace gesk

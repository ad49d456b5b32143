/*
 * Runs zlib once over a whole input and a fixed output buffer, zeroing outLength first and setting
 * it only when zlib reports Z_STREAM_END, so cut-off input or a full target counts as failure even
 * though the target may already hold some bytes.
 */
#include "base/ZlibBuffer.h"

#include <zlib.h>

#include <climits>

namespace gesk {

namespace {

// zlib counts avail_in and avail_out in uInt, so the casts below would cut a larger size:
// 4294967296 would become 0.
bool FitsZlib(size_t n) { return n <= UINT_MAX; }

}  // namespace

bool ZlibInflateBuffer(const uint8_t* source, size_t sourceLength, uint8_t* target,
                       size_t& outLength, size_t targetCapacity) {
  outLength = 0;
  if (!FitsZlib(sourceLength) || !FitsZlib(targetCapacity)) return false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = static_cast<uInt>(sourceLength);
  stream.next_out = target;
  stream.avail_out = static_cast<uInt>(targetCapacity);
  const int result = inflate(&stream, Z_NO_FLUSH);
  const size_t produced = stream.total_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) return false;
  outLength = produced;
  return true;
}

bool ZlibDeflateBuffer(const uint8_t* source, size_t sourceLength, uint8_t* target,
                       size_t& outLength, size_t targetCapacity) {
  outLength = 0;
  if (!FitsZlib(sourceLength) || !FitsZlib(targetCapacity)) return false;
  z_stream stream{};
  if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(source);
  stream.avail_in = static_cast<uInt>(sourceLength);
  stream.next_out = target;
  stream.avail_out = static_cast<uInt>(targetCapacity);
  // Z_FINISH tells deflate that no more input follows, so this one call can also write the
  // stream's trailer.
  const int result = deflate(&stream, Z_FINISH);
  const size_t produced = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return false;
  outLength = produced;
  return true;
}

}  // namespace gesk

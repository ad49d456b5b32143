/*
 * Compares the tiled and plain TIFF readers on each input; a refusal by both passes, any
 * disagreement aborts.
 */
#include "fuzz/TiffFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzTiffInput(data, size);
  return 0;
}

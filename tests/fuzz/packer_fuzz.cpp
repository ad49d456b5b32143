/*
 * Treats each whole input as one chunk for FuzzPackerChunk.
 */
#include "fuzz/PackerFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPackerChunk(data, size);
  return 0;
}

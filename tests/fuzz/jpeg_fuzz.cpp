/*
 * Forwards each input to FuzzJpegInput; returning 0 lets libFuzzer keep it.
 */
#include "fuzz/JpegFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzJpegInput(data, size);
  return 0;
}

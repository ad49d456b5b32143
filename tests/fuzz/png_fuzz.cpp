/*
 * Passes each input, empty ones included, straight on to FuzzPngInput.
 */
#include "fuzz/PngFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPngInput(data, size);
  return 0;
}

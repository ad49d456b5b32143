/*
 * Round-trips each input that loads as TGA; a pixel or size mismatch aborts, a refused file
 * passes.
 */
#include "fuzz/TgaFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzTgaImage(data, size);
  return 0;
}

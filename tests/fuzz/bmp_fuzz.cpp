/*
 * Passes each libFuzzer input unchanged to FuzzBmpInput; 0 accepts any input.
 */
#include "fuzz/BmpFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBmpInput(data, size);
  return 0;
}

/*
 * Hands the raw bytes and their length to FuzzDibInput, once per input.
 */
#include "fuzz/DibFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzDibInput(data, size);
  return 0;
}

/*
 * Runs FuzzBrushSet once per input; its outcome never changes the return value.
 */
#include "fuzz/BrushSetFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBrushSet(data, size);
  return 0;
}

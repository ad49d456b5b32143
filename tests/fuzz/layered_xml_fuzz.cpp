/*
 * Gives each input to FuzzLayeredXml as raw bytes with no terminating null.
 */
#include "fuzz/LayeredFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzLayeredXml(data, size);
  return 0;
}

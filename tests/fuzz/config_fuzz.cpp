/*
 * Feeds each input to FuzzConfigLoad, the load half of the config targets.
 */
#include "fuzz/ConfigFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzConfigLoad(data, size);
  return 0;
}

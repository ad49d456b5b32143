/*
 * Feeds each input to FuzzConfigRoundTrip, kept as a target apart from FuzzConfigLoad.
 */
#include "fuzz/ConfigFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzConfigRoundTrip(data, size);
  return 0;
}

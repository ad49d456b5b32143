/*
 * Sends each input to FuzzPsdMono and reports 0 whatever it held.
 */
#include "fuzz/PsdFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzPsdMono(data, size);
  return 0;
}

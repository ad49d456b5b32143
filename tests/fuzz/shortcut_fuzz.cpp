/*
 * Loads each input as shortcuts, after a reset so that no earlier input's keys remain.
 */
#include "fuzz/ShortcutFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzShortcutLoad(data, size);
  return 0;
}

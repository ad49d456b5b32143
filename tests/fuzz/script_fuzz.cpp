/*
 * Runs each input as a brush script; the process id in the script's path keeps parallel runs
 * apart.
 */
#include "fuzz/ScriptFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzBrushScript(data, size);
  return 0;
}

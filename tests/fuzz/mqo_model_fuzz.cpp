/*
 * Runs the shared FuzzModel harness with ReadMqoModelText as the reader under test.
 */
#include "fuzz/ModelFuzz.h"
#include "vector/MqoModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzModel(data, size, gesk::ReadMqoModelText);
  return 0;
}

/*
 * Runs the shared FuzzModel harness with ReadObjModelText as the reader under test.
 */
#include "fuzz/ModelFuzz.h"
#include "vector/ObjModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzModel(data, size, gesk::ReadObjModelText);
  return 0;
}

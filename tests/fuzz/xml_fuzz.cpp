#include <cstdlib>

#include "fuzz/XmlFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!FuzzXmlNestingHolds(data, size)) abort();
  return 0;
}

/*
 * Parses each input through XmlParseText, whose answer is ignored, then aborts if the tree nests
 * deeper than the check foretold.
 */
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "fuzz/XmlFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GuardXmlParsing();
  TiXmlDocument doc;
  gesk::XmlParseText(doc, reinterpret_cast<const char*>(data), size);
  if (!FuzzXmlNestingHolds(data, size)) abort();
  return 0;
}

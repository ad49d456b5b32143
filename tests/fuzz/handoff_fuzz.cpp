#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/SingleInstance.h"

// The running program reads a later start's message as its bytes arrive: every
// prefix of the input is parsed as the buffer would hold it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  for (size_t n = 0; n <= size; ++n) {
    std::string path;
    const gesk::THandOffParse parse = gesk::ParseHandOff(bytes, n, path);
    if (parse == gesk::THandOffParse::kComplete &&
        (path.size() > gesk::kHandOffMaxPath || n != 8 + path.size()))
      std::abort();
    if (parse != gesk::THandOffParse::kIncomplete) break;
  }
  return 0;
}

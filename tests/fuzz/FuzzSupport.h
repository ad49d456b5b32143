#pragma once

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/MemoryBudget.h"
#include "base/XmlHelpers.h"
#include "platform/Platform.h"

// Helpers the fuzz entry points share, in the libFuzzer programs and in the
// replay of their corpora alike.

// Copies size bytes so that the last of them lies right before an
// inaccessible page: a read past the end faults, even inside a library that
// carries no sanitizer checks. The copy stays valid until the next call.
inline const char* PlaceBeforeGuardPage(const char* text, size_t size) {
  static char* base = nullptr;
  static size_t mapped = 0;
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  const size_t needed = (size + page - 1) / page * page + page;
  if (needed > mapped) {
    if (base != nullptr) munmap(base, mapped);
    void* m = mmap(nullptr, needed, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) abort();
    base = static_cast<char*>(m);
    mapped = needed;
    if (mprotect(base + mapped - page, page, PROT_NONE) != 0) abort();
  }
  char* guard = base + mapped - page;
  memcpy(guard - size, text, size);
  return guard - size;
}

// From here on the XML parser reads every text it is given from right
// before a guard page.
inline void GuardXmlParsing() { gesk::SetXmlTextPlacement(&PlaceBeforeGuardPage); }

// A path for a scratch file of this process: in memory where the system
// offers a folder for it, since the settings targets save and load a file
// per input.
inline std::string FuzzScratchPath(const std::string& name) {
  struct stat st;
  const char* folder = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
  return std::string(folder) + "/kv_fuzz_" + std::to_string(getpid()) + "_" + name;
}

inline bool FuzzWriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && ok;
}

// The memory a reader may count on while it reads one input: what the
// corpus replay's cap lets a single allocation have, so that a claim the
// input does not back is refused the same way on every machine.
inline constexpr int64_t kFuzzMemoryBudget = int64_t(256) << 20;

// For one input of a reader that may tell the user something: the budget
// above, and a platform of the input's own, whose message boxes are
// answered and forgotten with it.
class CFuzzReaderScope {
 public:
  CFuzzReaderScope() = default;
  CFuzzReaderScope(const CFuzzReaderScope&) = delete;
  CFuzzReaderScope& operator=(const CFuzzReaderScope&) = delete;

 private:
  gesk::CHeadlessPlatform platform_;
  gesk::CPlatformScope scope_{platform_.Services()};
  gesk::CMemoryBudgetScope budget_{kFuzzMemoryBudget};
};

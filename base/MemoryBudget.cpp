#include "base/MemoryBudget.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace gesk {

namespace {

// The figure a scope fixed, or -1 for the system's own.
std::atomic<int64_t> g_fixed{-1};

// "MemAvailable" of /proc/meminfo in bytes, or -1 when it cannot be read.
int64_t MemAvailableFromProc() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return -1;
  char line[256];
  int64_t result = -1;
  while (std::fgets(line, sizeof(line), f) != nullptr) {
    long long kb = 0;
    if (std::sscanf(line, "MemAvailable: %lld kB", &kb) == 1) {
      result = int64_t(kb) * 1024;
      break;
    }
  }
  std::fclose(f);
  return result;
}

// The soft limit of a resource in bytes, or -1 when there is none.
int64_t SoftLimit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  return int64_t(std::min<rlim_t>(limit.rlim_cur, rlim_t(INT64_MAX)));
}

}  // namespace

int64_t AvailableMemoryBytes() {
  const int64_t fixed = g_fixed.load(std::memory_order_relaxed);
  if (fixed >= 0) return fixed;
  int64_t available = MemAvailableFromProc();
  if (available < 0) {
    const long pages = sysconf(_SC_AVPHYS_PAGES), size = sysconf(_SC_PAGESIZE);
    available = pages > 0 && size > 0 ? int64_t(pages) * size : 0;
  }
  // A limit on the address space or the data segment caps what one process
  // can have, whatever the machine holds.
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    const int64_t limit = SoftLimit(resource);
    if (limit >= 0) available = std::min(available, limit);
  }
  return std::max<int64_t>(available, 0);
}

bool ClaimFitsMemory(int64_t bytes) { return bytes >= 0 && bytes <= AvailableMemoryBytes() / 2; }

CMemoryBudgetScope::CMemoryBudgetScope(int64_t bytes)
    : outer_(g_fixed.exchange(std::max<int64_t>(bytes, 0))) {}

CMemoryBudgetScope::~CMemoryBudgetScope() { g_fixed.store(outer_); }

}  // namespace gesk

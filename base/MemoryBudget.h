#pragma once

// How much memory a reader may ask for on the strength of what a file
// claims: what the system can still give (its available memory, held under
// the process's own limits), so that a size the file does not back is
// refused before anything is allocated for it.

#include <cstdint>

namespace gesk {

// Bytes the system can still give this process; at least 0.
int64_t AvailableMemoryBytes();

// Whether one claim of that many bytes fits: at most half of what is
// available, since what a reader allocates is usually copied once more
// (into tiles, into a document) before the reader is done. False for a
// negative claim.
bool ClaimFitsMemory(int64_t bytes);

// Fixes the available memory while in scope (tests and fuzz entry points
// use it to make huge claims refusable on any machine); scopes nest.
class CMemoryBudgetScope {
 public:
  explicit CMemoryBudgetScope(int64_t bytes);
  ~CMemoryBudgetScope();
  CMemoryBudgetScope(const CMemoryBudgetScope&) = delete;
  CMemoryBudgetScope& operator=(const CMemoryBudgetScope&) = delete;

 private:
  int64_t outer_;
};

}  // namespace gesk

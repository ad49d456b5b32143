/*
 * Checks an image's byte count against memory before resizing the target, and warns with that same
 * count if either step fails.
 */
#include "fileio/ImportTarget.h"

#include <algorithm>

#include "base/MemoryBudget.h"
#include "base/SysHelpers.h"

namespace gesk {

bool SizeImportTarget(CImage32& target, int width, int height, int64_t alongside) {
  // Widened before multiplying: 30000 x 30000 x 4 is 3,600,000,000, too large for a 32-bit int.
  const int64_t bytes = int64_t(width) * int64_t(height) * 4 + std::max<int64_t>(alongside, 0);
  if (ClaimFitsMemory(bytes) && target.Resize(width, height)) return true;
  ShowNotEnoughMemory(bytes);
  return false;
}

}  // namespace gesk

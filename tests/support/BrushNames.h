#pragma once

// The names of a brush list in order, for comparing lists of brushes.

#include <string>
#include <vector>

#include "brush/BrushInfo.h"

namespace gesk {

inline std::vector<std::string> BrushNames(const std::vector<CBrushInfo>& list) {
  std::vector<std::string> names;
  for (const CBrushInfo& b : list) names.push_back(b.name);
  return names;
}

}  // namespace gesk

#pragma once

// The warning for settings and other files that could not be saved.

#include <string>
#include <vector>

namespace gesk {

// Text 12 ("Save failed" with its likely causes), then a line per path
// (UTF-8, shown as Shift_JIS). Nothing is shown for no path.
void ShowFilesNotSaved(const std::vector<std::string>& paths);

}  // namespace gesk

#pragma once

// Brush-set files: a list of brushes stored as one XML file (root
// "Brushes", one attribute-only "Brush" element per brush). The brush panel
// keeps one per brush group.

#include <string>
#include <vector>

#include "brush/BrushInfo.h"

namespace gesk {

// Writes the list, replacing the file at path only once the whole new file
// is written. False when it could not be written (the old file stays).
bool WriteBrushSetXml(const std::string& path, const std::vector<CBrushInfo>& list);

// Reads a brush set into list. A missing or unreadable file, or one without
// a "Brushes" root, gives false and leaves the list alone. Otherwise the
// list is replaced by one brush per "Brush" element: a value that does not
// read as a finite number ends that brush's conversion (what was read
// before stays, the rest keeps its defaults) but the brush is kept. Script
// brushes take their parameter names and bounds from their scripts. True
// when at least one brush was converted completely.
bool ReadBrushSetXml(const std::string& path, std::vector<CBrushInfo>& list);

}  // namespace gesk

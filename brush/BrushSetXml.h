#pragma once

// Brush-set files: a list of brushes stored as one XML file (root
// "Brushes", one attribute-only "Brush" element per brush). The brush panel
// keeps one per brush group.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"

namespace gesk {

// How long a load of brush sets may ask scripts for their parameters.
inline constexpr uint32_t kBrushSetLoadBudgetMs = 2000;

// What one load of brush sets learns from the scripts of its program
// brushes: one answer per script text, whatever names lead to it, and no
// question once the load has run for its budget (a script entry that would
// run past it is cut short). A brush not answered in time keeps its
// parameters pending (CBrushInfo::scriptParamsPending) until it is chosen.
class CScriptVerdicts {
 public:
  explicit CScriptVerdicts(uint32_t budgetMs = kBrushSetLoadBudgetMs);

  // Gives a script brush its parameter names, bounds, count and useBase
  // from its script's answer, asking the script only when its text was not
  // asked before and time is left; other kinds are left alone.
  void Apply(CBrushInfo& brush);

 private:
  struct TVerdict {
    CBrushProperty property;
    uint8_t useBase = 0;
  };
  // By the digest of the script text.
  std::map<std::string, TVerdict> verdicts_;
  int64_t deadlineMs_;
};

// Writes the list, replacing the file at path only once the whole new file
// is written. False when it could not be written (the old file stays).
bool WriteBrushSetXml(const std::string& path, const std::vector<CBrushInfo>& list);

// Reads a brush set into list. A missing or unreadable file, or one without
// a "Brushes" root, gives false and leaves the list alone. Otherwise the
// list is replaced by one brush per "Brush" element: a value that does not
// read as a finite number ends that brush's conversion (what was read
// before stays, the rest keeps its defaults) but the brush is kept. Script
// brushes take their parameter names and bounds from their scripts, through
// verdicts (shared by the brush sets of one load) or verdicts of this read
// alone. True when at least one brush was converted completely.
bool ReadBrushSetXml(const std::string& path, std::vector<CBrushInfo>& list,
                     CScriptVerdicts& verdicts);
bool ReadBrushSetXml(const std::string& path, std::vector<CBrushInfo>& list);

}  // namespace gesk

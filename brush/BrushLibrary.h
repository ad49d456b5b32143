#pragma once

// The brush library on disk: six brush groups, each kept in its own
// brush-set file "<key>.xml" in the library's brush folder, and the default
// brush set that a first start brings in.

#include <array>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "brush/BrushSetXml.h"

namespace gesk {

constexpr int kBrushGroupCount = 6;
using TBrushGroups = std::array<std::vector<CBrushInfo>, kBrushGroupCount>;

// "--", "A" .. "E" for groups 0..5; null for any other index.
const char* BrushGroupKey(int group);
// brushFolder (ending in '/') + key + ".xml"; empty for an unknown group.
std::string BrushSetFileName(const std::string& brushFolder, int group);

// Appends the eight default brushes: pen, pencil, airbrush, watercolour,
// edge pen, round brush, blur and eraser.
void AddDefaultBrushSet(std::vector<CBrushInfo>& list);

// What reading one brush-set file found.
enum class TBrushSetLoad {
  kMissing,  // no file: the group stays empty
  kLoaded,   // the file's brushes are the group now (there may be none)
  kRefused,  // the file exists but is not a brush set: the group stays empty
};

struct TBrushSetLoadResult {
  TBrushSetLoad state = TBrushSetLoad::kMissing;
  bool ok = false;  // the reader's own answer
};

// Reads one group's file into list (emptied first), with verdicts of its
// own or shared with the other groups of one load.
TBrushSetLoadResult LoadBrushSetFile(const std::string& path, std::vector<CBrushInfo>& list);
TBrushSetLoadResult LoadBrushSetFile(const std::string& path, std::vector<CBrushInfo>& list,
                                     CScriptVerdicts& verdicts);

// The state of the library's files: which ones exist but were refused, so
// that nothing replaces them before they are kept aside.
struct TBrushLibraryFiles {
  std::array<bool, kBrushGroupCount> refused{};
};

// Reads all six groups in order, their scripts' answers within one budget.
// True when group 0's file was read as a brush set, also one that holds no
// brushes; false when it is missing or was refused.
bool LoadBrushSetFiles(const std::string& brushFolder, TBrushGroups& groups,
                       TBrushLibraryFiles& files);

// Writes every group that holds brushes and deletes the file of every empty
// one. A refused file is first moved aside to "<file>.bak" (an older copy
// there is replaced); when that cannot be done the group's file is left as
// it is. The groups that could not be written, kept aside or deleted go to
// failed; true when there are none.
bool SaveBrushSetFiles(const std::string& brushFolder, const TBrushGroups& groups,
                       TBrushLibraryFiles& files, std::vector<int>& failed);

}  // namespace gesk

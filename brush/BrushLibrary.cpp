#include "brush/BrushLibrary.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/SysHelpers.h"
#include "brush/BrushSetXml.h"

namespace gesk {

namespace {

constexpr const char* kGroupKeys[kBrushGroupCount] = {"--", "A", "B", "C", "D", "E"};

struct TDefaultBrush {
  const char* name;  // Shift_JIS
  void (CBrushInfo::*preset)();
  double width;
  bool pressWidth, pressTrans;
  double minR;
  bool softEdge;
};

// Names in Shift_JIS: ペン, 鉛筆, エアブラシ, 水彩, ふちペン, 丸筆, ぼかし, 消しゴム.
const TDefaultBrush kDefaults[] = {
    {"\x83\x79\x83\x93", &CBrushInfo::SetKindPen, 15.0, true, false, 0.0, false},
    {"\x89\x94\x95\x4d", &CBrushInfo::SetKindPen, 10.0, true, true, 0.3, false},
    {"\x83\x47\x83\x41\x83\x75\x83\x89\x83\x56", &CBrushInfo::SetKindAir, 50.0, true, true, 0.8,
     false},
    {"\x90\x85\x8d\xca", &CBrushInfo::SetKindWatercolor, 40.0, true, true, 0.7, true},
    {"\x82\xd3\x82\xbf\x83\x79\x83\x93", &CBrushInfo::SetKindEdge, 20.0, true, false, 0.2, false},
    {"\x8a\xdb\x95\x4d", &CBrushInfo::SetKindRound, 80.0, true, false, 0.65, false},
    {"\x82\xda\x82\xa9\x82\xb5", &CBrushInfo::SetKindBlur, 40.0, true, true, 0.7, false},
    {"\x8f\xc1\x82\xb5\x83\x53\x83\x80", &CBrushInfo::SetKindErase, 8.5, true, true, 0.6, false},
};

}  // namespace

const char* BrushGroupKey(int group) {
  return group >= 0 && group < kBrushGroupCount ? kGroupKeys[group] : nullptr;
}

std::string BrushSetFileName(const std::string& brushFolder, int group) {
  const char* key = BrushGroupKey(group);
  return key == nullptr ? std::string() : brushFolder + key + ".xml";
}

void AddDefaultBrushSet(std::vector<CBrushInfo>& list) {
  for (const TDefaultBrush& d : kDefaults) {
    CBrushInfo brush;
    brush.name = d.name;
    brush.SetBasics(d.width, d.pressWidth, d.pressTrans, d.minR);
    (brush.*d.preset)();
    brush.softEdge = d.softEdge ? 1 : 0;
    list.push_back(brush);
  }
}

TBrushSetLoadResult LoadBrushSetFile(const std::string& path, std::vector<CBrushInfo>& list) {
  CScriptVerdicts verdicts;
  return LoadBrushSetFile(path, list, verdicts);
}

TBrushSetLoadResult LoadBrushSetFile(const std::string& path, std::vector<CBrushInfo>& list,
                                     CScriptVerdicts& verdicts) {
  list.clear();
  TBrushSetLoadResult result;
  if (!PathExists(path)) return result;
  // The reader leaves the list alone when it cannot take the file at all,
  // so a marker brush tells a refused file from a brush set without brushes.
  // Its diameter is not a number, which no brush read from a file has.
  CBrushInfo marker;
  marker.R = std::numeric_limits<double>::quiet_NaN();
  list.push_back(marker);
  result.ok = ReadBrushSetXml(path, list, verdicts);
  const bool untouched = list.size() == 1 && std::isnan(list[0].R);
  if (untouched) {
    list.clear();
    result.state = TBrushSetLoad::kRefused;
  } else {
    result.state = TBrushSetLoad::kLoaded;
  }
  return result;
}

bool LoadBrushSetFiles(const std::string& brushFolder, TBrushGroups& groups,
                       TBrushLibraryFiles& files) {
  bool first = false;
  // The six groups share one budget for their scripts' answers.
  CScriptVerdicts verdicts;
  for (int g = 0; g < kBrushGroupCount; ++g) {
    const TBrushSetLoadResult r =
        LoadBrushSetFile(BrushSetFileName(brushFolder, g), groups[g], verdicts);
    files.refused[g] = r.state == TBrushSetLoad::kRefused;
    // A brush set without brushes is the user's choice, not a reason for
    // the defaults: only a missing or refused first group brings them in.
    if (g == 0) first = r.state == TBrushSetLoad::kLoaded;
  }
  return first;
}

bool SaveBrushSetFiles(const std::string& brushFolder, const TBrushGroups& groups,
                       TBrushLibraryFiles& files, std::vector<int>& failed) {
  failed.clear();
  for (int g = 0; g < kBrushGroupCount; ++g) {
    const std::string path = BrushSetFileName(brushFolder, g);
    std::error_code error;
    if (files.refused[g] && PathExists(path)) {
      std::filesystem::rename(path, path + ".bak", error);
      if (error) {
        failed.push_back(g);
        continue;
      }
    }
    files.refused[g] = false;
    if (!groups[g].empty()) {
      if (!WriteBrushSetXml(path, groups[g])) failed.push_back(g);
    } else if (PathExists(path) && !std::filesystem::remove(path, error)) {
      failed.push_back(g);
    }
  }
  return failed.empty();
}

}  // namespace gesk

// The brush library's files against a plain model: random folders where
// each group's file is missing, a brush set, an empty brush set, text that
// is not XML or XML of another kind, loaded and then saved from random
// groups, some of whose files a folder stands in the way of.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/TextConvert.h"
#include "brush/BrushLibrary.h"
#include "brush/BrushSetXml.h"
#include "support/BrushNames.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// What lies at a group's file name before the start.
enum class TFile { kMissing, kBrushes, kEmptySet, kNotXml, kOtherXml };

std::vector<CBrushInfo> RandomBrushes(refrandom::Rng& rng, int count) {
  std::vector<CBrushInfo> list;
  for (int i = 0; i < count; ++i) {
    CBrushInfo b;
    const double w = rng.Int(1, 4000) / 8.0;
    const bool pressWidthOn = rng.Chance(0.5);
    const bool pressTransOn = rng.Chance(0.5);
    const double minRatio = rng.Int(0, 10) / 10.0;
    b.SetBasics(w, pressWidthOn, pressTransOn, minRatio);
    b.name = Utf8ToSjis("筆" + std::to_string(rng.Int(0, 999)));
    list.push_back(b);
  }
  return list;
}

class BrushLibraryReference : public ::testing::Test {
 protected:
  std::string Folder() const { return dir.Path().string() + "/brush/"; }
  std::string File(int g) const { return Folder() + BrushGroupKey(g) + ".xml"; }

  // Lays out group g's file as kind; the brushes a reader should find.
  std::vector<CBrushInfo> Make(int g, TFile kind, refrandom::Rng& rng, std::string& bytes) {
    std::vector<CBrushInfo> brushes;
    bytes.clear();
    switch (kind) {
      case TFile::kMissing:
        break;
      case TFile::kBrushes:
        brushes = RandomBrushes(rng, rng.Int(1, 5));
        EXPECT_TRUE(WriteBrushSetXml(File(g), brushes));
        bytes = TempDir::ReadText(File(g));
        break;
      case TFile::kEmptySet:
        bytes = "<?xml version=\"1.0\"?>\n<Brushes/>\n";
        break;
      case TFile::kNotXml:
        bytes = "not a brush set " + std::to_string(rng.Int(0, 1 << 20));
        break;
      case TFile::kOtherXml:
        bytes = "<Palette><Brush name=\"x\" R=\"3\"/></Palette>";
        break;
    }
    if (kind == TFile::kEmptySet || kind == TFile::kNotXml || kind == TFile::kOtherXml)
      TempDir::Write(File(g), bytes);
    return brushes;
  }

  TempDir dir;
};

TEST_F(BrushLibraryReference, LoadAndSaveFollowTheModel) {
  refrandom::Rng rng(3601);
  const int cases = refrandom::Cases(150);
  for (int c = 0; c < cases; ++c) {
    SCOPED_TRACE(c);
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    TFile kinds[kBrushGroupCount];
    std::string before[kBrushGroupCount];
    std::vector<CBrushInfo> expected[kBrushGroupCount];
    for (int g = 0; g < kBrushGroupCount; ++g) {
      kinds[g] = TFile(rng.Int(0, 4));
      expected[g] = Make(g, kinds[g], rng, before[g]);
    }

    // Load: a missing file and every refused one leave the group empty; a
    // file that is there but not a brush set is refused.
    TBrushGroups groups;
    for (auto& g : groups) g = RandomBrushes(rng, 2);  // the reader empties them first
    TBrushLibraryFiles files;
    const bool answer = LoadBrushSetFiles(Folder(), groups, files);
    for (int g = 0; g < kBrushGroupCount; ++g) {
      SCOPED_TRACE(g);
      EXPECT_EQ(BrushNames(groups[g]), BrushNames(expected[g]));
      for (size_t i = 0; i < groups[g].size(); ++i)
        EXPECT_EQ(groups[g][i].width, expected[g][i].width);
      const bool refused = kinds[g] == TFile::kNotXml || kinds[g] == TFile::kOtherXml;
      EXPECT_EQ(files.refused[g], refused);
    }
    // The first group's answer: its file is a brush set, with brushes or
    // without.
    EXPECT_EQ(answer, kinds[0] == TFile::kBrushes || kinds[0] == TFile::kEmptySet);

    // Save random groups: a group with brushes is written, an empty one's
    // file goes, a refused file is kept aside as ".bak" first. A folder in
    // the way is neither written over nor deleted, and is reported.
    TBrushGroups saved;
    for (auto& g : saved) g = RandomBrushes(rng, rng.Chance(0.4) ? 0 : rng.Int(1, 4));
    std::vector<int> failed, expectFailed;
    bool blocked[kBrushGroupCount] = {};
    for (int g = 0; g < kBrushGroupCount; ++g) {
      if (saved[g].empty() || files.refused[g] || !rng.Chance(0.15)) continue;
      blocked[g] = true;
      fs::remove(File(g));
      fs::create_directories(File(g) + "/inside");
      expectFailed.push_back(g);
    }
    const bool ok = SaveBrushSetFiles(Folder(), saved, files, failed);
    EXPECT_EQ(failed, expectFailed);
    EXPECT_EQ(ok, expectFailed.empty());
    for (int g = 0; g < kBrushGroupCount; ++g) {
      SCOPED_TRACE(g);
      const bool refusedFile = kinds[g] == TFile::kNotXml || kinds[g] == TFile::kOtherXml;
      if (refusedFile)
        EXPECT_EQ(TempDir::ReadText(File(g) + ".bak"), before[g]);
      else
        EXPECT_FALSE(fs::exists(File(g) + ".bak"));
      if (blocked[g]) {
        EXPECT_TRUE(fs::is_directory(File(g) + "/inside"));
        continue;
      }
      if (saved[g].empty()) {
        EXPECT_FALSE(fs::exists(File(g)));
        continue;
      }
      std::vector<CBrushInfo> back;
      EXPECT_TRUE(ReadBrushSetXml(File(g), back));
      EXPECT_EQ(BrushNames(back), BrushNames(saved[g]));
    }
    // Once kept aside, a file is not kept aside again.
    for (int g = 0; g < kBrushGroupCount; ++g) EXPECT_FALSE(files.refused[g]) << g;
  }
}

}  // namespace
}  // namespace gesk

/*
 * Checks the default brush set and the loading and saving of brush groups, one XML file for each
 * group in a folder. Loading fills the groups and marks in TBrushLibraryFiles which files were
 * there but could not be read as a brush set. Saving uses those marks to keep such a file as
 * ".bak" before it is replaced or deleted, so the same object has to be passed from the load to
 * the save.
 */
#include "brush/BrushLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/TextConvert.h"
#include "brush/BrushSetXml.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

TEST(BrushLibrary, DefaultSetHoldsTheEightBrushesInOrder) {
  std::vector<CBrushInfo> list;
  AddDefaultBrushSet(list);
  const struct {
    const char* name;
    int kind;
    double width, minR;
    int pressTrans, softEdge;
  } expected[] = {
      {"ペン", kBrushPen, 15.0, 0.0, 0, 0},       {"鉛筆", kBrushPen, 10.0, 0.3, 1, 0},
      {"エアブラシ", kBrushAir, 50.0, 0.8, 1, 0}, {"水彩", kBrushWatercolor, 40.0, 0.7, 1, 1},
      {"ふちペン", kBrushEdge, 20.0, 0.2, 0, 0},  {"丸筆", kBrushRound, 80.0, 0.65, 0, 0},
      {"ぼかし", kBrushBlur, 40.0, 0.7, 1, 0},    {"消しゴム", kBrushErase, 8.5, 0.6, 1, 0},
  };
  ASSERT_EQ(list.size(), std::size(expected));
  for (size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SjisToUtf8(list[i].name), expected[i].name);
    EXPECT_EQ(list[i].kind, expected[i].kind);
    EXPECT_EQ(list[i].width, expected[i].width);
    // R starts equal to the width in the defaults, though later width changes do not carry it
    // along.
    EXPECT_EQ(list[i].R, expected[i].width);
    EXPECT_DOUBLE_EQ(list[i].minR, expected[i].minR);
    EXPECT_EQ(list[i].pressWidth, 1);
    EXPECT_EQ(list[i].pressTrans, expected[i].pressTrans);
    EXPECT_EQ(list[i].softEdge, expected[i].softEdge);
  }
}

// Each test gets its own temporary folder, empty groups and no refusal marks, so a save without a
// load first treats every file as replaceable.
class BrushLibraryFiles : public ::testing::Test {
 protected:
  std::string Folder() const { return dir.Path().string() + "/"; }
  std::string File(int g) const { return BrushSetFileName(Folder(), g); }
  bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

  TempDir dir;
  TBrushGroups groups;
  TBrushLibraryFiles files;
  std::vector<int> failed;
};

// An index outside the groups gets no file name and a null key, so callers must check the key
// before using it as text.
TEST_F(BrushLibraryFiles, FileNamesUseTheGroupKeys) {
  EXPECT_EQ(File(0), Folder() + "--.xml");
  EXPECT_EQ(File(5), Folder() + "E.xml");
  EXPECT_EQ(File(6), "");
  EXPECT_EQ(BrushGroupKey(-1), nullptr);
}

TEST_F(BrushLibraryFiles, EmptyGroupsLoseTheirFilesAndFilledOnesAreWritten) {
  AddDefaultBrushSet(groups[0]);
  // Group 2 is empty in memory, so the save must delete this file although it holds a brush.
  TempDir::Write(File(2), "<Brushes><Brush name=\"x\"/></Brushes>");
  ASSERT_TRUE(SaveBrushSetFiles(Folder(), groups, files, failed));
  EXPECT_TRUE(Exists(File(0)));
  for (int g = 1; g < kBrushGroupCount; ++g) EXPECT_FALSE(Exists(File(g))) << g;

  TBrushGroups again;
  EXPECT_TRUE(LoadBrushSetFiles(Folder(), again, files));
  EXPECT_EQ(again[0].size(), 8u);
  // A group emptied during the run loses its file, so the reader of the
  // next start finds none.
  groups[0].clear();
  ASSERT_TRUE(SaveBrushSetFiles(Folder(), groups, files, failed));
  EXPECT_FALSE(Exists(File(0)));
  // The answer is about the first group's file alone, and that file was just deleted.
  EXPECT_FALSE(LoadBrushSetFiles(Folder(), again, files));
}

// A damaged shared file is kept aside before anything replaces it: "--"
// would be overwritten by the defaults, "A" deleted as an empty group.
TEST_F(BrushLibraryFiles, RefusedFilesAreKeptAsBak) {
  TempDir::Write(File(0), "not xml at all");
  TempDir::Write(File(1), "<Other/>");
  TempDir::Write(File(2), "<Brushes/>");
  // False because the first group's file was refused; the readable set in group 2 does not change
  // the answer.
  EXPECT_FALSE(LoadBrushSetFiles(Folder(), groups, files));
  EXPECT_TRUE(files.refused[0]);
  EXPECT_TRUE(files.refused[1]);
  EXPECT_FALSE(files.refused[2]);  // a brush set without brushes
  EXPECT_FALSE(files.refused[3]);  // missing
  AddDefaultBrushSet(groups[0]);

  ASSERT_TRUE(SaveBrushSetFiles(Folder(), groups, files, failed));
  EXPECT_EQ(TempDir::ReadText(File(0) + ".bak"), "not xml at all");
  EXPECT_EQ(TempDir::ReadText(File(1) + ".bak"), "<Other/>");
  // Group 1 is empty, so once the copy is made the original is deleted as for any empty group.
  EXPECT_FALSE(Exists(File(1)));
  EXPECT_FALSE(Exists(File(2) + ".bak"));
  std::vector<CBrushInfo> written;
  EXPECT_TRUE(ReadBrushSetXml(File(0), written));
  EXPECT_EQ(written.size(), 8u);

  // Once kept, a second save leaves the copy alone.
  TempDir::Write(File(0) + ".bak", "kept");
  // The first save cleared the refusal marks. Were they still set, this one would put the now good
  // brush file over the kept copy.
  ASSERT_TRUE(SaveBrushSetFiles(Folder(), groups, files, failed));
  EXPECT_EQ(TempDir::ReadText(File(0) + ".bak"), "kept");
}

// No brush a file can hold looks like a file that was not read.
TEST_F(BrushLibraryFiles, AnyBrushInTheFileCountsAsRead) {
  // Odd values inside a brush do not make the file refused. If they did, the next save would set a
  // readable set aside as damaged.
  for (const char* brush : {"<Brush name=\"&#127;\" R=\"-1\"/>", "<Brush R=\"nan\"/>"}) {
    SCOPED_TRACE(brush);
    TempDir::Write(File(0), std::string("<Brushes>") + brush + "</Brushes>");
    EXPECT_TRUE(LoadBrushSetFiles(Folder(), groups, files));
    EXPECT_FALSE(files.refused[0]);
    // The single brush also shows that loading empties the group first, as the second pass would
    // otherwise find two.
    EXPECT_EQ(groups[0].size(), 1u);
  }
}

TEST_F(BrushLibraryFiles, AGroupThatCannotBeWrittenIsReported) {
  AddDefaultBrushSet(groups[0]);
  // A second filled group after the blocked one shows that a failure does not stop the groups
  // behind it from being written.
  AddDefaultBrushSet(groups[3]);
  std::filesystem::create_directory(File(0));  // a folder is never replaced
  EXPECT_FALSE(SaveBrushSetFiles(Folder(), groups, files, failed));
  // Only the blocked group is listed, by its index, while the call as a whole returns false.
  EXPECT_EQ(failed, std::vector<int>{0});
  EXPECT_TRUE(std::filesystem::is_directory(File(0)));
  EXPECT_TRUE(Exists(File(3)));
}

}  // namespace
}  // namespace gesk

#include "base/FileEnum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "support/TempDir.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> PathsOf(const CFileEnum& e) {
  std::vector<std::string> out;
  for (int i = 0; i < e.GetCount(); ++i) out.push_back(e.GetPath(i));
  return out;
}

std::set<std::string> Sorted(std::vector<std::string> v) { return {v.begin(), v.end()}; }

TEST(CFileEnum, FiltersByLowerCaseExtension) {
  TempDir dir;
  for (const char* name : {"A.PNG", "b.png", "c.png.bak", "d", ".hidden.png", "e.Jpg"})
    TempDir::Write(dir / name, "x");
  fs::create_directory(dir / "sub.png");
  const std::string folder = dir.Path().string() + "/";

  CFileEnum png;
  png.AddExtension(".png");
  png.AddExtension(".jpg");
  EXPECT_TRUE(png.AcceptsExtension(".png"));
  EXPECT_FALSE(png.AcceptsExtension(".PNG"));
  png.Enumerate(folder, false);
  EXPECT_EQ(Sorted(PathsOf(png)),
            (std::set<std::string>{folder + "A.PNG", folder + "b.png", folder + ".hidden.png",
                                   folder + "e.Jpg"}));

  CFileEnum all;
  EXPECT_TRUE(all.AcceptsExtension(""));
  all.Enumerate(dir.Path().string(), false);  // a missing trailing slash is supplied
  EXPECT_EQ(all.GetCount(), 6);
  EXPECT_EQ(all.GetPath(6), "");
  EXPECT_EQ(all.GetPath(-1), "");

  CFileEnum none;
  none.Enumerate(folder + "missing/", true);
  EXPECT_EQ(none.GetCount(), 0);
}

TEST(CFileEnum, RecursionIsDepthFirstAndSurvivesLinkLoops) {
  TempDir dir;
  const std::string folder = dir.Path().string() + "/";
  TempDir::Write(dir / "a.png", "x");
  fs::create_directories(dir / "s/t");
  TempDir::Write(dir / "s/b.png", "x");
  TempDir::Write(dir / "s/t/c.png", "x");
  // A link back up the tree.
  fs::create_directory_symlink(dir.Path(), dir / "s/t/loop");

  CFileEnum e;
  e.Enumerate(folder, true);
  const std::vector<std::string> paths = PathsOf(e);
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(Sorted(paths),
            (std::set<std::string>{folder + "a.png", folder + "s/b.png", folder + "s/t/c.png"}));
  // The files of s are listed together, where s was met.
  const auto b = std::find(paths.begin(), paths.end(), folder + "s/b.png");
  const auto c = std::find(paths.begin(), paths.end(), folder + "s/t/c.png");
  EXPECT_EQ(std::abs(int(b - c)), 1);

  // A second link to a folder already listed does not list it again.
  fs::create_directory_symlink(dir / "s", dir / "again");
  CFileEnum twice;
  twice.Enumerate(folder, true);
  EXPECT_EQ(twice.GetCount(), 3);
}

TEST(CFolderEnum, ListsImmediateSubFoldersOnly) {
  TempDir dir;
  fs::create_directories(dir / "p/deep");
  fs::create_directory(dir / ".hidden");
  TempDir::Write(dir / "file", "x");
  CFolderEnum e;
  e.Enumerate(dir.Path().string() + "/");
  std::set<std::string> got;
  for (int i = 0; i < e.GetCount(); ++i) got.insert(e.GetPath(i));
  const std::string folder = dir.Path().string() + "/";
  EXPECT_EQ(got, (std::set<std::string>{folder + "p", folder + ".hidden"}));
  EXPECT_EQ(e.GetPath(2), "");
}

}  // namespace
}  // namespace gesk

#include "base/FileEnum.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>

#include "support/AllocationWatch.h"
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

// Makes `depth` folders of one name, each inside the one before, under root,
// with a file "f.png" in those whose level (from 1) is listed. Descriptors
// carry the walk, so the paths may go past the system's limit.
void MakeChain(const std::string& root, const std::string& name, int depth,
               const std::set<int>& filesAt) {
  int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 1; level <= depth && fd >= 0; ++level) {
    mkdirat(fd, name.c_str(), 0700);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    if (filesAt.count(level)) close(openat(fd, "f.png", O_CREAT | O_WRONLY, 0600));
  }
  if (fd >= 0) close(fd);
}

// Removes what MakeChain made, whatever the length of its paths.
void RemoveChain(int parent, const std::string& name) {
  const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (fd < 0) return;
  RemoveChain(fd, name);
  unlinkat(fd, "f.png", 0);
  close(fd);
  unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

// A deep tree is walked with memory that grows with its depth only linearly
// (here 1,900 levels: a walk that kept each level's path would hold megabytes).
TEST(CFileEnum, DeepTreesTakeMemoryLinearInDepth) {
  TempDir dir;
  const std::string folder = dir.Path().string() + "/";
  const int depth = int(PATH_MAX - folder.size() - 16) / 2;
  ASSERT_GT(depth, 1500);
  MakeChain(folder, "d", depth, {depth});
  std::string deepest = folder;
  for (int i = 0; i < depth; ++i) deepest += "d/";
  if (!ScopedAllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer runtime";
  CFileEnum e;
  {
    ScopedAllocationWatch watch;
    EXPECT_TRUE(e.Enumerate(folder, true));
    EXPECT_LT(watch.Peak(), size_t(1) << 20);
  }
  EXPECT_EQ(PathsOf(e), std::vector<std::string>{deepest + "f.png"});
}

// Paths the system cannot open are reported, and everything else is still
// listed.
TEST(CFileEnum, TooLongPathsAreReported) {
  TempDir dir;
  const std::string folder = dir.Path().string() + "/";
  const std::string name(200, 'a');
  MakeChain(folder, name, 22, {1, 22});
  CFileEnum e;
  EXPECT_FALSE(e.Enumerate(folder, true));
  EXPECT_EQ(PathsOf(e), std::vector<std::string>{folder + name + "/f.png"});
  EXPECT_GE(e.TooLongPath().size(), size_t(PATH_MAX));
  EXPECT_EQ(e.TooLongPath().compare(0, folder.size(), folder), 0);

  std::string deep = folder;
  for (int i = 0; i < 22; ++i) deep += name + "/";
  CFileEnum direct;
  EXPECT_FALSE(direct.Enumerate(deep, false));
  EXPECT_EQ(direct.TooLongPath(), deep);
  CFolderEnum folders;
  EXPECT_FALSE(folders.Enumerate(deep));
  EXPECT_EQ(folders.GetCount(), 0);
  EXPECT_FALSE(folders.TooLongPath().empty());

  const int root = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  RemoveChain(root, name);
  close(root);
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

#include "base/FileRead.h"

#include <gtest/gtest.h>

#include <string>

#include "support/Fifo.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

TEST(CFileRead, RefusalsKeepTheEarlierImage) {
  TempDir dir;
  TempDir::Write(dir / "a", "hello");
  TempDir::Write(dir / "empty", "");
  std::filesystem::create_directory(dir / "folder");
  CFileRead f;
  EXPECT_EQ(f.GetData(), nullptr);
  ASSERT_TRUE(f.Load(dir / "a"));
  ASSERT_EQ(f.GetSize(), 5);
  for (const char* bad : {"empty", "missing", "folder"}) {
    EXPECT_FALSE(f.Load(dir / bad)) << bad;
    ASSERT_EQ(f.GetSize(), 5) << bad;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.GetData()), 5), "hello");
  }
}

TEST(CFileRead, RefusesFilesOf2GiBAndMore) {
  TempDir dir;
  // A sparse file takes no disk space.
  const std::string path = dir / "huge";
  std::filesystem::resize_file((TempDir::Write(path, "x"), path), (uint64_t(1) << 31));
  CFileRead f;
  EXPECT_FALSE(f.Load(path));
  EXPECT_EQ(f.GetData(), nullptr);
  std::filesystem::resize_file(path, 7);
  EXPECT_TRUE(f.Load(path));
  EXPECT_EQ(f.GetSize(), 7);
}

// A named pipe listed among the files of a folder must not hang the program
// that tries to load it.
TEST(CFileRead, RefusesPipesWithoutWaiting) {
  TempDir dir;
  CFileRead f;
  bool loaded = true;
  EXPECT_TRUE(ReturnsWithoutWriter(dir / "pipe.png", [&] { loaded = f.Load(dir / "pipe.png"); }));
  EXPECT_FALSE(loaded);
  EXPECT_EQ(f.GetData(), nullptr);
}

}  // namespace
}  // namespace gesk

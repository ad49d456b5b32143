#include "fileio/FolderProbe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "platform/Platform.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

class NetworkFolders {
 public:
  explicit NetworkFolders(bool network) { SetNetworkFolderTest(network ? Yes : No); }
  ~NetworkFolders() { SetNetworkFolderTest(nullptr); }

 private:
  static bool Yes(const std::string&) { return true; }
  static bool No(const std::string&) { return false; }
};

TEST(IsFolderWritable, LocalFoldersPassUntouchedAndNetworkOnesAreProbed) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  headless.tick.Set(4000);
  TempDir dir;
  const std::string missing = dir / "missing/page.png";
  {
    NetworkFolders local(false);
    EXPECT_TRUE(IsFolderWritable(missing));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  }
  NetworkFolders network(true);
  EXPECT_FALSE(IsFolderWritable(missing));
  // A file that has the probe's name is neither truncated nor removed.
  TempDir::Write(dir / "4000.tmp", "keep");
  EXPECT_TRUE(IsFolderWritable(dir / "page.png"));
  EXPECT_EQ(TempDir::ReadText(dir / "4000.tmp"), "keep");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

// A path without a folder is probed in the current folder, not at the root:
// here the current folder is gone, so the probe must fail.
TEST(IsFolderWritable, ABareFileNameIsProbedInTheCurrentFolder) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  headless.tick.Set(4000);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::path gone;
  {
    TempDir dir;
    gone = dir / "gone";
    std::filesystem::create_directory(gone);
    std::filesystem::current_path(gone);
    std::filesystem::remove(gone);
    NetworkFolders network(true);
    EXPECT_FALSE(IsFolderWritable("page.kvx"));
    std::filesystem::current_path(previous);
  }
  EXPECT_FALSE(std::filesystem::exists("/4000.tmp"));
}

TEST(IsFolderWritable, FolderOfPath) {
  EXPECT_EQ(FolderOfPath("/a/b/page.kvx"), "/a/b");
  EXPECT_EQ(FolderOfPath("/page.kvx"), "/");
  EXPECT_EQ(FolderOfPath("page.kvx"), "");
}

}  // namespace
}  // namespace gesk

#include "base/ReplaceFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "support/TempDir.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

bool Save(const std::string& path, const std::string& text) {
  CReplaceFile file;
  return file.Open(path) && fputs(text.c_str(), file.Stream()) >= 0 && file.Commit();
}

std::set<std::string> Names(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.Path())) names.insert(e.path().filename());
  return names;
}

// What a save does to each kind of target: a regular file of any length of
// name is replaced, a link is written through and stays a link, anything else
// is refused and left alone.
TEST(CReplaceFile, TargetsOfEveryKind) {
  TempDir dir;
  const std::string longName(250, 'n');
  TempDir::Write(dir / "real", "old");
  fs::create_symlink("real", dir / "link");
  fs::create_symlink("link", dir / "chain");
  fs::create_symlink("absent", dir / "dangling");
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir / "folder");
  fs::create_symlink("pipe", dir / "link-to-pipe");

  const struct {
    const char* target;
    bool saved;
    const char* written;  // where the text lands
  } cases[] = {
      {"new", true, "new"},       {"real", true, "real"},           {"link", true, "real"},
      {"chain", true, "real"},    {"dangling", true, "absent"},     {"pipe", false, nullptr},
      {"folder", false, nullptr}, {"link-to-pipe", false, nullptr},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("by ") + c.target;
    EXPECT_EQ(Save(dir / c.target, text), c.saved) << c.target;
    if (c.written) {
      EXPECT_EQ(TempDir::ReadText(dir / c.written), text) << c.target;
    }
  }
  EXPECT_TRUE(Save(dir / longName, "long"));
  EXPECT_EQ(TempDir::ReadText(dir / longName), "long");

  for (const char* link : {"link", "chain", "dangling", "link-to-pipe"})
    EXPECT_TRUE(fs::is_symlink(dir / link)) << link;
  EXPECT_TRUE(fs::is_fifo(dir / "pipe"));
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"new", "real", "link", "chain", "dangling", "absent",
                                               "pipe", "folder", "link-to-pipe", longName}));
}

// Starts a save of path in a child process that stops half-way and waits to
// be killed.
pid_t SaveHalfWayInChild(const std::string& path) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    CReplaceFile file;
    if (file.Open(path)) fputs("half", file.Stream()), fflush(file.Stream());
    if (write(ready[1], "x", 1) == 1) pause();
    _exit(0);
  }
  char c;
  if (read(ready[0], &c, 1) != 1) return -1;
  close(ready[0]);
  close(ready[1]);
  return child;
}

// Kills the child at the end of the scope, whatever the test's outcome.
struct TChild {
  pid_t pid;
  ~TChild() { Kill(); }
  void Kill() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
  }
};

// A save killed half-way leaves its temporary behind; the next save of the
// same target removes it, and leaves alone the temporaries of other targets
// and of a save that is still running.
TEST(CReplaceFile, NextSaveRemovesTheTemporaryOfAKilledOne) {
  TempDir dir;
  const std::string doc = dir / "doc.kvx";
  TempDir::Write(doc, "old");
  TChild{SaveHalfWayInChild(doc)}.Kill();
  TChild{SaveHalfWayInChild(dir / "other.kvx")}.Kill();
  const std::set<std::string> killed = Names(dir);
  ASSERT_EQ(killed.size(), 3u);

  // A save still running elsewhere: its own start removed the killed one.
  TChild running{SaveHalfWayInChild(doc)};
  ASSERT_GT(running.pid, 0);
  const std::set<std::string> withRunning = Names(dir);
  ASSERT_EQ(withRunning.size(), 3u);
  EXPECT_TRUE(Save(doc, "new"));
  EXPECT_EQ(TempDir::ReadText(doc), "new");
  EXPECT_EQ(Names(dir), withRunning);

  running.Kill();
  EXPECT_TRUE(Save(doc, "newer"));
  // The other target's temporary is all that stays.
  std::set<std::string> last = Names(dir);
  ASSERT_EQ(last.size(), 2u);
  last.erase("doc.kvx");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(killed.count(*last.begin()), 1u);
}

// Staged files wait beside their targets until installed; a staged file
// that is never installed leaves nothing behind.
TEST(CReplaceFile, StagedFilesGoInPlaceOnlyWhenInstalled) {
  TempDir dir;
  const std::string a = dir / "a.txt", b = dir / "b.txt";
  TempDir::Write(a, "old a");
  {
    CReplaceFile first, second;
    ASSERT_TRUE(first.Open(a));
    ASSERT_TRUE(second.Open(b));
    EXPECT_EQ(first.Target(), a);
    fputs("new a", first.Stream());
    fputs("new b", second.Stream());
    ASSERT_TRUE(first.Stage());
    ASSERT_TRUE(second.Stage());
    EXPECT_EQ(TempDir::ReadText(a), "old a");
    EXPECT_FALSE(fs::exists(b));
    ASSERT_TRUE(first.Install());
    EXPECT_FALSE(first.Install());
    EXPECT_EQ(TempDir::ReadText(a), "new a");
  }
  // The second was dropped with its object.
  EXPECT_FALSE(fs::exists(b));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace gesk

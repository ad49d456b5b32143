/*
 * Checks the small system helpers: rounding and clamping, the calls that go to the installed
 * platform, message boxes, and file queries on real files. Tests of platform services install a
 * headless platform through CPlatformScope, then read back what its parts recorded. The file tests
 * build a fresh folder for each test and remove it afterwards.
 */
#include "base/SysHelpers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

#include "platform/Platform.h"
#include "platform/VirtualKeys.h"

namespace gesk {
namespace {

TEST(RoundToNearestInt, HalvesGoAwayFromZero) {
  // Values beyond the int range are held at its ends, and NaN gives 0.
  const struct {
    double in, out;
  } cases[] = {{2.5, 3},
               {-2.5, -3},
               {2.4999, 2},
               {-0.5, -1},
               {0.49999, 0},
               {0.0, 0},
               {-0.49, 0},
               {7.0, 7},
               {-7.5, -8},
               {1e12, 2147483647.0},
               {-1e12, -2147483648.0},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) EXPECT_EQ(RoundToNearestInt(c.in), c.out) << c.in;
}

TEST(ClampInPlace, MinimumIsAppliedBeforeMaximum) {
  int i = 7;
  ClampIntInPlace(i, 10, 5);
  // 7 is first raised to 10, then lowered to 5. In the other order the result would be 10, so with
  // crossed bounds the maximum wins.
  EXPECT_EQ(i, 5);
  i = -3;
  ClampIntInPlace(i, 0, 9);
  EXPECT_EQ(i, 0);
  double d = 7.0;
  ClampDoubleInPlace(d, 10.0, 5.0);
  EXPECT_EQ(d, 5.0);
  d = 0.25;
  ClampDoubleInPlace(d, 0.0, 1.0);
  EXPECT_EQ(d, 0.25);
}

TEST(SysHelpers, ServicesGoThroughTheInstalledPlatform) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());

  headless.keys.SetKeyDown(VK_CONTROL, true);
  EXPECT_TRUE(IsKeyDown(VK_CONTROL));
  EXPECT_FALSE(IsKeyDown(VK_SHIFT));
  // A code that names no key reads as not pressed.
  EXPECT_FALSE(IsKeyDown(-1));

  headless.tick.Set(0xFFFFFFFFu);
  const uint32_t before = GetTickMs();
  headless.tick.Advance(2);
  // 0xFFFFFFFF + 2 wraps to 1. The unsigned difference of two readings is still 2, so elapsed time
  // survives the wrap.
  EXPECT_EQ(GetTickMs(), 1u);
  EXPECT_EQ(GetTickMs() - before, 2u);

  EXPECT_EQ(PumpMessages(), 0);
  EXPECT_EQ(headless.pump.CallCount(), 1);

  const TCursorHandle previous = BeginWaitCursor();
  EXPECT_EQ(headless.cursor.Current(), CHeadlessCursorControl::kWaitCursor);
  // BeginWaitCursor returned the cursor shown before it, and handing that back brings the arrow
  // again.
  RestoreCursor(previous);
  EXPECT_EQ(headless.cursor.Current(), CHeadlessCursorControl::kArrowCursor);
}

class MessageBoxRoutine : public ::testing::Test {
 protected:
  // The default caption is cleared on both sides of each test, so one set in a test cannot leak
  // into the next.
  void SetUp() override { SetMessageBoxCaption(""); }
  void TearDown() override { SetMessageBoxCaption(""); }
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
};

TEST_F(MessageBoxRoutine, AnswersFollowTheButtonsPressed) {
  constexpr int D = CHeadlessMessageBox::kDismiss;
  const struct {
    int icon, buttons, pressed, answer;
  } cases[] = {
      {0, 0, kMessageAnswerOk, 1},                    // plain box, confirmed
      {1, 1, kMessageAnswerOk, 1},     {1, 1, D, 2},  // OK/Cancel closed: Cancel
      {3, 2, kMessageAnswerYes, 3},    {3, 2, kMessageAnswerNo, 4},
      {3, 3, kMessageAnswerYes, 3},    {3, 3, kMessageAnswerNo, 4},
      {3, 3, kMessageAnswerCancel, 2}, {3, 3, D, 2},  // Yes/No/Cancel closed: Cancel
      {2, 4, kMessageAnswerRetry, 5},  {2, 4, kMessageAnswerCancel, 2},
      {9, 9, kMessageAnswerOk, 1},  // unknown kinds: no icon, OK alone
  };
  for (const auto& c : cases) {
    // The press must be queued before the box is shown, since the headless box has no user to wait
    // for.
    headless.messageBox.QueueAnswer(c.pressed);
    EXPECT_EQ(ShowMessageBox(nullptr, "question", c.icon, c.buttons), c.answer)
        << "icon " << c.icon << " buttons " << c.buttons << " pressed " << c.pressed;
    // The kinds are handed on as given, even the unknown 9.
    EXPECT_EQ(headless.messageBox.Calls().back().icon, c.icon);
    EXPECT_EQ(headless.messageBox.Calls().back().buttons, c.buttons);
  }
}

TEST_F(MessageBoxRoutine, EmptyCaptionTakesTheDefaultCaption) {
  int owner = 0;
  ShowMessageBox(&owner, "before", 1, 0);
  SetMessageBoxCaption("kelvor+");
  ShowMessageBox(nullptr, "after", 1, 0);
  ShowMessageBoxCaptioned(nullptr, "", "empty", 1, 0);
  ShowMessageBoxCaptioned(nullptr, "Own", "own", 1, 0);
  const auto& calls = headless.messageBox.Calls();
  ASSERT_EQ(calls.size(), 4u);
  // No default was set yet at the first call, so its caption stays empty.
  EXPECT_EQ(calls[0].caption, "");
  EXPECT_EQ(calls[0].owner, &owner);
  EXPECT_EQ(calls[0].text, "before");
  EXPECT_EQ(calls[1].caption, "kelvor+");
  EXPECT_EQ(calls[2].caption, "kelvor+");
  EXPECT_EQ(calls[3].caption, "Own");
  EXPECT_EQ(calls[3].text, "own");
}

TEST_F(MessageBoxRoutine, ShiftJisTextReachesTheWindowSystemAsUtf8) {
  // "\x93\xfa\x96\x7b" is Shift_JIS for U+65E5 U+672C.
  ShowMessageBoxCaptioned(nullptr, "\x93\xfa\x96\x7b", "\x93\xfa", 1, 0);
  const auto& call = headless.messageBox.Calls().back();
  // Two double-byte characters become two of three bytes each; the text holds just the first.
  EXPECT_EQ(call.caption, "\xe6\x97\xa5\xe6\x9c\xac");
  EXPECT_EQ(call.text, "\xe6\x97\xa5");
}

// A fresh folder holding a 5-byte file, an empty file, a subfolder and a file
// whose name carries characters that patterns would otherwise take as special.
class FileHelpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X's in place, so it needs a writable string.
    std::string templ = GetTempFolder() + "kv_syshelpers_XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    dir_ = templ;
    Write("five.txt", "12345");
    Write("empty.txt", "");
    Write("x[1]\\y.txt", "ab");
    Write("\xE6\x97\xA5\xE6\x9C\xAC.txt", "abc");  // UTF-8 name
    ASSERT_EQ(mkdir(Path("sub").c_str(), 0700), 0);
  }
  void TearDown() override {
    std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Write(const std::string& name, const std::string& data) {
    FILE* f = std::fopen(Path(name).c_str(), "wb");
    // A failed ASSERT returns from Write alone; SetUp would carry on with the next file.
    ASSERT_NE(f, nullptr);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
  std::string dir_;
};

TEST_F(FileHelpers, SizeExistenceAndFolderOfEachKindOfPath) {
  // A name with '*' or '?' is matched against the folder: it exists if something matches, and its
  // size is 0 even when the match is a file with content. Brackets are plain characters, so
  // "x?1]\\*" finds the file through '?', while "[fx]*" finds nothing. A trailing slash makes a
  // regular file count as missing.
  const struct {
    std::string name;
    uint32_t size;
    bool exists, folder;
  } cases[] = {
      {"five.txt", 5, true, false},    {"empty.txt", 0, true, false},
      {"x[1]\\y.txt", 2, true, false}, {"\xE6\x97\xA5\xE6\x9C\xAC.txt", 3, true, false},
      {"sub", 0, true, true},          {"missing.txt", 0, false, false},
      {"five.txt/", 0, false, false},  {"*.txt", 0, true, false},
      {"f?ve.*", 0, true, false},      {"*.png", 0, false, false},
      {"su*", 0, true, true},          {"x[1]*", 0, true, false},  // '[' is taken literally
      {"x?1]\\*", 0, true, false},     {"[fx]*", 0, false, false},
  };
  for (const auto& c : cases) {
    const std::string path = Path(c.name);
    EXPECT_EQ(GetFileSizeOf(path), c.size) << c.name;
    EXPECT_EQ(PathExists(path), c.exists) << c.name;
    EXPECT_EQ(IsFolder(path), c.folder) << c.name;
  }
  EXPECT_FALSE(PathExists(""));
  EXPECT_FALSE(IsFolder(""));
  EXPECT_EQ(GetFileSizeOf(""), 0u);
  EXPECT_TRUE(IsFolder(dir_));
  // A folder, unlike a file, may carry the trailing slash.
  EXPECT_TRUE(IsFolder(dir_ + "/"));
}

TEST_F(FileHelpers, SizeOfHugeFileIsTakenModulo4GB) {
  const std::string path = Path("huge.bin");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Extending the file this way writes no data. The 64-bit operand matters, as a plain int cannot
  // be shifted by 32. Of 2^32 + 7 the low 32 bits are 7.
  const bool grown = ftruncate(fileno(f), (int64_t{1} << 32) + 7) == 0;
  std::fclose(f);
  if (!grown) GTEST_SKIP() << "the file system holds no sparse 4 GB file";
  EXPECT_EQ(GetFileSizeOf(path), 7u);
}

TEST_F(FileHelpers, TempFolderEndsWithSlashAndFallsBackToTmp) {
  const char* old = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer from getenv. The optional tells an unset
  // variable from an empty one, so the end of the test can restore either. The checks between are
  // EXPECTs, which do not return early and skip that.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;

  setenv("TMPDIR", dir_.c_str(), 1);
  EXPECT_EQ(GetTempFolder(), dir_ + "/");
  setenv("TMPDIR", (dir_ + "/").c_str(), 1);
  EXPECT_EQ(GetTempFolder(), dir_ + "/");
  setenv("TMPDIR", Path("missing").c_str(), 1);
  EXPECT_EQ(GetTempFolder(), "/tmp/");
  // An existing path is not enough: it must be a folder, or /tmp/ is used.
  setenv("TMPDIR", Path("five.txt").c_str(), 1);
  EXPECT_EQ(GetTempFolder(), "/tmp/");

  if (saved) {
    setenv("TMPDIR", saved->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace gesk

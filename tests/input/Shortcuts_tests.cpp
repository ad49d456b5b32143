/*
 * Checks the table that binds each command id to a virtual key and a Shift flag: its defaults, the
 * texts made from it, the test for a pressed key, the key choice list, the conflict list and the
 * XML file. GetShortcutTable() hands out one shared table that the tests edit in place, so the
 * fixture resets it around each of them. Key state comes from a headless platform in the one test
 * that needs it. The golden file is opened by a relative path, so the tests have to run from the
 * directory that holds data.
 */
#include "input/Shortcuts.h"

#include <gtest/gtest.h>
#include <sys/stat.h>


#include "base/MessageText.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Every test starts from the defaults and leaves them behind.
class ShortcutTable : public ::testing::Test {
 protected:
  void SetUp() override { ResetShortcuts(); }
  void TearDown() override {
    ResetShortcuts();
    // The conflicts test sets the index to 1; without this line that language would reach the
    // tests that run after it.
    GetLanguageOption()->languageIndex = 0;
  }
};

TEST_F(ShortcutTable, DefaultsAndKeyTexts) {
  const TShortcutTable& t = GetShortcutTable();
  EXPECT_EQ(t.vkeys[0], uint32_t('B'));
  EXPECT_EQ(ShortcutKeyText(0), "B");
  EXPECT_EQ(ShortcutKeyText(37), "Shift+Right");
  EXPECT_EQ(ShortcutKeyText(33), "[");
  EXPECT_EQ(ShortcutKeyText(42), "PageDown");
  EXPECT_EQ(ShortcutKeyText(44), "1");
  EXPECT_EQ(ShortcutKeyText(2), "");  // no default key
  // Only the two fine rotations need Shift.
  for (int id = 0; id < kShortcutCount; ++id) {
    // The || binds tighter than ?:, so the expected flag is 1 for ids 37 and 38 and 0 for the
    // others. The id is streamed to name the command that fails.
    EXPECT_EQ(t.shiftFlags[id], id == 37 || id == 38 ? 1 : 0) << id;
  }
  // Ids outside the table read as commands without a key.
  EXPECT_EQ(ShortcutKeyText(-1), "");
  EXPECT_EQ(ShortcutKeyText(53), "");
  EXPECT_EQ(ShortcutCommandNameEn(53), "");
  EXPECT_FALSE(IsShortcutPressed(53));
  // Starts true so that the call has to write false itself for an id outside the table.
  bool shift = true;
  EXPECT_EQ(ShortcutToComboIndex(-5, shift), 0);
  EXPECT_FALSE(shift);
}

TEST_F(ShortcutTable, KeyTextOfEveryNamedKey) {
  // Function keys have a text from F5 to F12 only, so VK_F1 + 3 gives an empty one. A key without
  // a name still shows its Shift prefix, as Tab does, but key 0 gives no text at all, even with
  // Shift.
  const struct {
    uint32_t key;
    bool shift;
    const char* text;
  } cases[] = {{'Z', false, "Z"},
               {'0', false, "0"},
               {VK_NUMPAD0 + 7, false, "Num7"},
               {VK_F1 + 4, false, "F5"},
               {VK_F1 + 11, false, "F12"},
               {VK_F1 + 3, false, ""},
               {VK_HOME, false, "Home"},
               {VK_END, false, "End"},
               {VK_RETURN, false, "Enter"},
               {VK_BACK, false, "Back"},
               {VK_PRIOR, true, "Shift+PageUp"},
               {VK_OEM_6, false, "]"},
               {VK_TAB, true, "Shift+"},
               {0, true, ""}};
  for (const auto& c : cases) EXPECT_EQ(ShortcutKeyTextOf(c.key, c.shift), c.text) << c.key;
}

TEST_F(ShortcutTable, PressedNeedsExactShiftAndNoOtherModifier) {
  CHeadlessPlatform headless;
  // Declared after headless, so it is destroyed first, while the services it was given still
  // exist.
  CPlatformScope scope(headless.Services());
  headless.keys.SetKeyDown(VK_RIGHT, true);
  headless.keys.SetKeyDown(VK_SHIFT, true);
  // Commands 35 and 37 share the Right key and differ only in the Shift flag, so with Shift held
  // just one of them may answer.
  EXPECT_FALSE(IsShortcutPressed(35));
  EXPECT_TRUE(IsShortcutPressed(37));
  // Command 37 was pressed just before the loop, so only the added modifier can turn it false.
  // Each modifier is let go again before the next, which ties a failure to one key.
  for (int modifier : {VK_CONTROL, VK_MENU, VK_SPACE}) {
    headless.keys.SetKeyDown(modifier, true);
    EXPECT_FALSE(IsShortcutPressed(35)) << modifier;
    EXPECT_FALSE(IsShortcutPressed(37)) << modifier;
    headless.keys.SetKeyDown(modifier, false);
  }
  headless.keys.SetKeyDown(VK_SHIFT, false);
  EXPECT_TRUE(IsShortcutPressed(35));
  EXPECT_FALSE(IsShortcutPressed(2));  // no key: never pressed
}

TEST_F(ShortcutTable, KeyChoiceList) {
  // The list runs in blocks: 0 is no key, 1 to 26 the letters, 31 to 40 the number pad, 43 to 50
  // F5 to F12. The digits start at 57 with '1' and put '0' last, at 66. Index 67 is past the end
  // and gives 0, like index 0.
  const struct {
    int index;
    uint32_t key;
  } cases[] = {{0, 0},
               {1, 'A'},
               {26, 'Z'},
               {27, VK_RIGHT},
               {30, VK_DOWN},
               {31, VK_NUMPAD0},
               {40, VK_NUMPAD0 + 9},
               {41, VK_OEM_4},
               {43, VK_F1 + 4},
               {50, VK_F1 + 11},
               {54, VK_BACK},
               {56, VK_NEXT},
               {57, '1'},
               {65, '9'},
               {66, '0'},
               {67, 0}};
  for (const auto& c : cases) EXPECT_EQ(ShortcutChoiceKey(c.index), c.key) << c.index;

  bool shift = false;
  EXPECT_EQ(ShortcutToComboIndex(44, shift), 57);  // Snap0 on 0x31
  EXPECT_FALSE(shift);
  EXPECT_EQ(ShortcutToComboIndex(38, shift), 28);
  EXPECT_TRUE(shift);
  ShortcutFromComboIndex(3, 66, true);
  EXPECT_EQ(GetShortcutTable().vkeys[3], 0x30u);
  EXPECT_EQ(GetShortcutTable().shiftFlags[3], 1);
  ShortcutFromComboIndex(3, 0, true);  // index 0 clears key and flag
  EXPECT_EQ(GetShortcutTable().vkeys[3], 0u);
  EXPECT_EQ(GetShortcutTable().shiftFlags[3], 0);
  GetShortcutTable().vkeys[3] = VK_TAB;  // not in the list
  EXPECT_EQ(ShortcutToComboIndex(3, shift), 0);
}

TEST_F(ShortcutTable, ConflictsNameEachPairOnce) {
  // Clears the Shift flags too: command 37 has Shift by default and could not clash with 36
  // otherwise.
  ClearShortcuts();
  GetShortcutTable().vkeys[36] = VK_LEFT;
  GetShortcutTable().vkeys[37] = VK_LEFT;
  GetLanguageOption()->languageIndex = 1;
  std::vector<std::string> list;
  EXPECT_EQ(ListShortcutConflicts(list), 1);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0], "Left / Rotate View (15 deg right), Rotate View (90 deg left)");

  // Three commands on one key give three texts; the same key with another
  // Shift flag is no conflict.
  GetShortcutTable().vkeys[38] = VK_LEFT;
  GetShortcutTable().vkeys[39] = VK_LEFT;
  // By key alone, four commands would make six pairs. The flag keeps 39 out and leaves 36/37,
  // 36/38 and 37/38.
  GetShortcutTable().shiftFlags[39] = 1;
  list.clear();
  ListShortcutConflicts(list);
  EXPECT_EQ(list.size(), 3u);

  // The defaults have none.
  ResetShortcuts();
  list.clear();
  ListShortcutConflicts(list);
  EXPECT_TRUE(list.empty());
}

TEST_F(ShortcutTable, DefaultFileMatchesTheGoldenCopyAndRoundTrips) {
  TempDir dir;
  ASSERT_TRUE(SaveShortcuts(dir / "shortcut.xml"));
  const std::string saved = TempDir::ReadText(dir / "shortcut.xml");
  EXPECT_EQ(saved, TempDir::ReadText("data/shortcut-default.xml"));
  size_t data = 0;
  for (size_t at = saved.find("<Data"); at != std::string::npos; at = saved.find("<Data", at + 1)) {
    ++data;
  }
  EXPECT_EQ(data, 34u);

  // A copy, not a reference, because the shared table is cleared on the next line.
  const TShortcutTable defaults = GetShortcutTable();
  ClearShortcuts();
  LoadShortcuts("data/shortcut-default.xml");
  EXPECT_EQ(GetShortcutTable().vkeys, defaults.vkeys);
  EXPECT_EQ(GetShortcutTable().shiftFlags, defaults.shiftFlags);
}

TEST_F(ShortcutTable, LoadKeepsOrClearsTheTable) {
  TempDir dir;
  const TShortcutTable defaults = GetShortcutTable();
  // A file that is absent or does not parse leaves the table as it was. One that parses replaces
  // it, even if it binds nothing: a Data element under another root does not count.
  struct {
    const char* name;
    const char* text;  // null: no file
    bool cleared;
  } cases[] = {
      {"missing", nullptr, false},
      {"unparseable", "<Shortcuts><Data type=\"ToolBrush\" vkey=\"66\"", false},
      {"no-data", "<Shortcuts></Shortcuts>", true},
      {"other-root", "<Keys><Data type=\"ToolBrush\" vkey=\"66\"/></Keys>", true},
  };
  for (const auto& c : cases) {
    ResetShortcuts();
    const std::string path = dir / (std::string(c.name) + ".xml");
    if (c.text != nullptr) TempDir::Write(path, c.text);
    LoadShortcuts(path);
    TShortcutTable cleared;
    cleared.Clear();
    EXPECT_EQ(GetShortcutTable().vkeys, c.cleared ? cleared.vkeys : defaults.vkeys) << c.name;
  }
}

// A misspelt command or a key out of range is skipped, not bound to the
// brush tool or cut down to a byte; the rest of the file still loads.
TEST_F(ShortcutTable, LoadSkipsElementsItCannotUse) {
  TempDir dir;
  // Cut to a byte, -3 would be 253, and 7x would be 7 if reading stopped at the x; neither may be
  // bound. The valid Undo element comes last to show that loading goes on after the skipped ones.
  TempDir::Write(dir / "s.xml",
                 "<Shortcuts>"
                 "<Data type=\"ToolBush\" vkey=\"65\" shift=\"false\"/>"
                 "<Data type=\"ToolErase\" vkey=\"256\" shift=\"false\"/>"
                 "<Data type=\"ToolStamp\" vkey=\"-3\" shift=\"false\"/>"
                 "<Data type=\"ToolText\" vkey=\"7x\" shift=\"false\"/>"
                 "<Data type=\"ToolMove\" vkey=\"86\" shift=\"TRUE\"/>"
                 "<Data type=\"ToolSpoit\" vkey=\"\" shift=\"true\"/>"
                 "<Data type=\"Undo\" vkey=\"90\" shift=\"true\"/>"
                 "</Shortcuts>");
  LoadShortcuts(dir / "s.xml");
  const TShortcutTable& t = GetShortcutTable();
  EXPECT_EQ(t.vkeys[0], 0u);  // cleared, and not rebound by "ToolBush"
  EXPECT_EQ(t.vkeys[1], 0u);
  EXPECT_EQ(t.vkeys[3], 0u);
  EXPECT_EQ(t.vkeys[10], 0u);
  EXPECT_EQ(t.vkeys[14], 86u);
  EXPECT_EQ(t.shiftFlags[14], 0);  // only the exact "true" sets Shift
  EXPECT_EQ(t.vkeys[24], 0u);      // an empty key is no key
  EXPECT_EQ(t.vkeys[51], 90u);
  EXPECT_EQ(t.shiftFlags[51], 1);
}

TEST_F(ShortcutTable, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir / "shortcut.xml";
  TempDir::Write(path, "old");
  // Mode 0500 forbids new entries in the folder but not writing to a file already there. The save
  // can therefore fail only if it creates or renames a file beside the old one.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0500), 0);
  const bool saved = SaveShortcuts(path);
  // Write permission comes back before the checks, so that the folder can be emptied whatever they
  // find.
  chmod(dir.Path().c_str(), 0700);
  // Root is not held back by the mode bits, so its save may succeed and the result is checked for
  // other users only.
  if (geteuid() != 0) {
    EXPECT_FALSE(saved);
  }
  if (!saved) {
    EXPECT_EQ(TempDir::ReadText(path), "old");
  }
  EXPECT_FALSE(SaveShortcuts(dir / "no-such-folder/shortcut.xml"));
}

}  // namespace
}  // namespace gesk

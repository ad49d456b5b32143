// Differential tests of the shortcut table, the key-state tests, the
// temporary tools and the view-rotation step against a plain restatement of
// their rules, on seeded random tables, key sets and angles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "document/MangaControl.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/MangaKeyState.h"
#include "input/Shortcuts.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"

namespace ref {

// One expected default binding. The row's position in kCommands is the command id, so a row added
// in the middle renumbers those after it. The tests index the rows up to kShortcutCount, and
// Conflicts reads 53 entries from the live table, so the two counts have to agree.
struct Command {
  const char* xmlName;
  uint32_t key;
  bool shift;
  const char* en;
};

// id order; key 0 = none
const Command kCommands[53] = {
    {"ToolBrush", 'B', false, "Brush Tool"},
    {"ToolErase", 'E', false, "Eraser Tool"},
    {"ToolDot", 0, false, "Dot Tool"},
    {"ToolStamp", 'S', false, "Stamp Tool"},
    {"ToolFillRect", 'N', false, "Fill Rect Tool"},
    {"ToolFillEllipse", 0, false, "Fill Ellipse Tool"},
    {"ToolFillPolygon", 0, false, "Fill Polygon Tool"},
    {"ToolFillLine", 0, false, "Fill Line Tool"},
    {"ToolFillFrame", 0, false, "Fill Frame Tool"},
    {"ToolFillRectFrame", 0, false, "Fill RectFrame Tool"},
    {"ToolText", 'T', false, "Text Tool"},
    {"ToolObject", 'O', false, "Object Manipulate Tool"},
    {"ToolBucket", 'G', false, "Bucket Tool"},
    {"ToolGrad", 0, false, "Gradient Tool"},
    {"ToolMove", 'V', false, "Move Tool"},
    {"ToolRotate", 0, false, "Rotate Tool"},
    {"ToolSelectRect", 'M', false, "Select Rect Tool"},
    {"ToolSelectEllipse", 0, false, "Select Ellipse Tool"},
    {"ToolSelectPolygon", 0, false, "Select Polygon Tool"},
    {"ToolSelectRope", 0, false, "Select Region Tool"},
    {"ToolSelectWand", 'W', false, "Auto Select Tool"},
    {"ToolSelectRange", 0, false, "Color Region Select Tool"},
    {"ToolSelectPen", 0, false, "Select Pen Tool"},
    {"ToolSelectErase", 0, false, "Select Erase Tool"},
    {"ToolSpoit", 'I', false, "Eyedropper Tool"},
    {"ToolRuler", 0, false, "Ruler Tool"},
    {"ToolHandMove", 'H', false, "Hand Tool"},
    {"ToolHandRot", 'R', false, "Hand Rotate Tool"},
    {"ToolZoomIn", 0, false, "ZoomIn Tool"},
    {"ToolZoomOut", 0, false, "ZoomOut Tool"},
    {"ForeBGChange", 'X', false, "Exchange Fore/BG Color"},
    {"ForeBGInit", 'D', false, "Init Fore/BG Color"},
    {"BeginSnap", 'Q', false, "Begin Snap Setting"},
    {"BrushPrev", 0xDB, false, "Fore Brush"},
    {"BrushNext", 0xDD, false, "Next Brush"},
    {"ViewRotRight90", 0x27, false, "Rotate View (90 deg right)"},
    {"ViewRotLeft90", 0x25, false, "Rotate View (90 deg left)"},
    {"ViewRotRight15", 0x27, true, "Rotate View (15 deg right)"},
    {"ViewRotLeft15", 0x25, true, "Rotate View (15 deg left)"},
    {"ViewRotReset", 0x26, false, "End Rotate/Mirror View"},
    {"ViewRotMirror", 0x28, false, "Mirror View"},
    {"ViewZoomIn", 0x21, false, "Zoom In"},
    {"ViewZoomOut", 0x22, false, "Zoom Out"},
    {"BrushInterpolate", 'C', false, "Change Brush Collection"},
    {"Snap0", '1', false, "Snap: None"},
    {"Snap1", '2', false, "Snap: Parallel/Grid"},
    {"Snap2", '3', false, "Snap: XY/cm"},
    {"Snap3", '4', false, "Snap: 3D/mm"},
    {"Snap4", '5', false, "Snap: Radial"},
    {"Snap5", '6', false, "Snap: Circle"},
    {"Snap6", '7', false, "Snap: Curve"},
    {"Undo", 0, false, "Undo"},
    {"Redo", 0, false, "Redo"},
};

// Builds the expected display text of a key. Key 0 returns before the prefix is added, so a
// command without a key shows nothing even if its Shift flag is set.
inline std::string KeyText(uint32_t key, bool shift) {
  std::string s;
  if (key == 0) return s;
  // Virtual-key codes of letters and digits equal their ASCII codes, so the code itself is the
  // character. The ranges further down count from their start: 0x61 gives Num1, and 0x7B gives 7 +
  // 5, which is F12.
  if (key >= 'A' && key <= 'Z')
    s = std::string(1, char(key));
  else if (key >= '0' && key <= '9')
    s = std::string(1, char(key));
  else if (key == 0xDB)
    s = "[";
  else if (key == 0xDD)
    s = "]";
  else if (key == 0x27)
    s = "Right";
  else if (key == 0x25)
    s = "Left";
  else if (key == 0x26)
    s = "Up";
  else if (key == 0x28)
    s = "Down";
  else if (key >= 0x60 && key <= 0x69)
    s = "Num" + std::to_string(key - 0x60);
  else if (key >= 0x74 && key <= 0x7B)
    s = "F" + std::to_string(key - 0x74 + 5);
  else if (key == 0x24)
    s = "Home";
  else if (key == 0x23)
    s = "End";
  else if (key == 0x0D)
    s = "Enter";
  else if (key == 0x08)
    s = "Back";
  else if (key == 0x21)
    s = "PageUp";
  else if (key == 0x22)
    s = "PageDown";
  // A key with no name still gets the prefix: 0x91 with Shift reads "Shift+" and without it is
  // empty.
  if (shift) s = "Shift+" + s;
  return s;
}

// key-choice list, 67 entries
inline std::vector<uint32_t> ComboKeys() {
  // The position is what the index tests compare, so the order matters: 0 is no key, 1 to 26
  // letters, 27 to 30 arrows, 31 to 40 the number pad, 41 and 42 brackets, 43 to 50 F5 to F12, 51
  // to 56 the editing keys, 57 to 66 digits.
  std::vector<uint32_t> v;
  v.push_back(0);
  for (uint32_t c = 'A'; c <= 'Z'; ++c) v.push_back(c);
  v.push_back(0x27);
  v.push_back(0x25);
  v.push_back(0x26);
  v.push_back(0x28);
  for (uint32_t k = 0x60; k <= 0x69; ++k) v.push_back(k);
  v.push_back(0xDB);
  v.push_back(0xDD);
  for (uint32_t k = 0x74; k <= 0x7B; ++k) v.push_back(k);
  v.push_back(0x24);
  v.push_back(0x23);
  v.push_back(0x0D);
  v.push_back(0x08);
  v.push_back(0x21);
  v.push_back(0x22);
  // The digits follow the keyboard row, 1 to 9 and then 0, so '0' has the last index, 66.
  for (uint32_t k = 0x31; k <= 0x39; ++k) v.push_back(k);
  v.push_back(0x30);
  return v;
}

// Lists each pair of commands that share a key and Shift flag once. With ids 1, 2 and 3 on one key
// the pairs come out as (2, 1), (3, 1) and (3, 2), so three commands give three lines.
inline std::vector<std::string> Conflicts(const uint32_t* keys, const uint8_t* shifts) {
  std::vector<std::string> out;
  bool reported[53] = {};
  for (int a = 0; a < 53; ++a)
    for (int b = 0; b < 53; ++b) {
      if (a == b) continue;
      if (keys[a] == 0 || keys[b] == 0) continue;
      if (reported[b]) continue;
      if (keys[a] != keys[b] || shifts[a] != shifts[b]) continue;
      // The inner command is named first: ids 0 and 1 both on plain A give "A / Eraser Tool, Brush
      // Tool".
      out.push_back(KeyText(keys[b], shifts[b] != 0) + " / " + kCommands[b].en + ", " +
                    kCommands[a].en);
      // Marking the outer command is what keeps a pair from appearing again with its roles swapped
      // when the loop reaches the other id. Marking b instead would lose pairs in groups of three
      // or more.
      reported[a] = true;
    }
  return out;
}

inline bool Pressed(uint32_t key, bool shiftFlag, const std::set<uint32_t>& down) {
  auto d = [&](uint32_t k) { return down.count(k) != 0; };
  if (key == 0) return false;
  // Shift has to match the flag both ways. This keeps plain Left (90 degrees) apart from
  // Shift+Left (15 degrees), which share a key.
  if (d(0x10) != shiftFlag) return false;
  // Space, Ctrl or Alt blocks every shortcut. Other ordinary keys do not: with A and B both down,
  // the commands on either key count as pressed.
  if (d(0x20) || d(0x11) || d(0x12)) return false;
  return d(key);
}

// Compares whole sets, so one extra held key is enough to make it false.
inline bool Exactly(const std::set<uint32_t>& held, std::set<uint32_t> want) {
  return held == want;
}

// temporary tool from the held set
inline int TempTool(const std::set<uint32_t>& h, bool stampTool, bool sizeCursor) {
  // Each test names a complete set, so at most one can match and their order does not matter.
  // Space with Ctrl gives 6, adding Alt gives 7, and adding A to those gives 0.
  int v = 0;
  if (Exactly(h, {0x20, 0x11, 0x12}))
    v = 7;
  else if (Exactly(h, {0x20, 0x11}))
    v = 6;
  else if (Exactly(h, {0x41}))
    v = 11;
  else if (Exactly(h, {0x12, 0x11}))
    v = 3;
  else if (Exactly(h, {0x1D}) || Exactly(h, {0x20, 0x10}) || Exactly(h, {0x20, 0x12}))
    v = 2;
  else if (Exactly(h, {0x20}))
    v = 1;
  // Alt alone and Shift alone depend on more than the keys: Alt gives 9 with the stamp tool and 8
  // otherwise, and Shift gives 10 only while the size cursor is on.
  if (Exactly(h, {0x12})) v = stampTool ? 9 : 8;
  if (Exactly(h, {0x10}) && sizeCursor) v = 10;
  return v;
}

// Halves round away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(x + 0.5)
// alone would give -2.
inline int RoundHalfAway(double x) {
  return x < 0 ? -int(std::floor(-x + 0.5)) : int(std::floor(x + 0.5));
}

// new view angle in degrees
inline int RotateStep(double angleDeg, int direction, int step, bool mirrored) {
  // The angle is rounded to whole degrees, then moved to the next multiple of step. From 20 with
  // step 15, c is 5, so direction 1 gives 15 and direction 0 gives 30. From -20 the remainder -5
  // becomes 10, giving -30 and -15.
  int b = RoundHalfAway(angleDeg);
  int c = b % step;
  if (c < 0) c += step;  // the multiples below and above b, also for b < 0
  // A mirrored view turns the other way on screen, so the direction is swapped before the step is
  // chosen.
  if (mirrored) direction = direction ? 0 : 1;
  // An angle already on a multiple moves a full step; b - c alone would leave it where it is. The
  // other direction needs no such case, since c = 0 already adds a whole step.
  if (direction == 1) return c == 0 ? b - step : b - c;
  return b + step - c;
}

}  // namespace ref

namespace gesk {
namespace {

class ShortcutReference : public ::testing::Test {
 protected:
  // The platform is declared before the scope that uses its services, so it is built first and
  // destroyed last.
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  std::mt19937 rng{20261212};

  void SetUp() override { ResetShortcuts(); }
  void TearDown() override {
    // The table and the language option outlive the fixture, so both are put back for the tests
    // that follow.
    ResetShortcuts();
    GetLanguageOption()->languageIndex = 0;
  }
  // A random table drawn from a few keys, so that pairs share keys often.
  void RandomTable(const std::vector<uint32_t>& pool) {
    // Flags are drawn for commands without a key too, so the tests also meet a Shift flag that
    // belongs to no key.
    TShortcutTable& t = GetShortcutTable();
    for (int id = 0; id < kShortcutCount; ++id) {
      t.vkeys[id] = pool[rng() % pool.size()];
      t.shiftFlags[id] = uint8_t(rng() % 2);
    }
  }
};

TEST_F(ShortcutReference, DefaultsNamesAndKeyTexts) {
  for (int id = 0; id < kShortcutCount; ++id) {
    // Starting values that match no default key, and mostly not the default flag, show that the
    // call really writes both outputs.
    uint32_t key = 1234;
    bool shift = true;
    EXPECT_EQ(ShortcutCommandXmlName(id, key, shift), ref::kCommands[id].xmlName) << id;
    EXPECT_EQ(key, ref::kCommands[id].key) << id;
    EXPECT_EQ(shift, ref::kCommands[id].shift) << id;
    EXPECT_EQ(ShortcutCommandNameEn(id), ref::kCommands[id].en) << id;
    EXPECT_FALSE(ShortcutCommandNameJa(id).empty()) << id;
    EXPECT_EQ(ShortcutKeyText(id), ref::KeyText(ref::kCommands[id].key, ref::kCommands[id].shift));
  }
  // Every key 0..255 with and without Shift names itself as the rules say.
  for (uint32_t key = 0; key < 256; ++key) {
    for (bool shift : {false, true}) {
      // The text depends on the table entry alone, so one command, id 5, serves for all keys.
      GetShortcutTable().vkeys[5] = key;
      GetShortcutTable().shiftFlags[5] = shift;
      EXPECT_EQ(ShortcutKeyText(5), ref::KeyText(key, shift)) << key;
    }
  }
}

TEST_F(ShortcutReference, KeyChoiceListBothWays) {
  const std::vector<uint32_t> list = ref::ComboKeys();
  ASSERT_EQ(list.size(), size_t(kShortcutChoiceCount));
  // Runs past both ends of the list. Indices below 1 or above 66 are expected to give key 0.
  for (int index = -3; index < 72; ++index) {
    const uint32_t want = index >= 1 && index <= 66 ? list[size_t(index)] : 0;
    EXPECT_EQ(ShortcutChoiceKey(index), want) << index;
    for (bool shift : {false, true}) {
      // The entry is filled with another key and the opposite flag first, so a call that changed
      // nothing would show.
      GetShortcutTable().vkeys[9] = 77;
      GetShortcutTable().shiftFlags[9] = !shift;
      ShortcutFromComboIndex(9, index, shift);
      EXPECT_EQ(GetShortcutTable().vkeys[9], want) << index;
      // Index 0 also clears the flag, while the indices outside the list set key 0 but keep the
      // Shift value passed in.
      EXPECT_EQ(GetShortcutTable().shiftFlags[9], index == 0 ? 0 : uint8_t(shift)) << index;
    }
  }
  for (uint32_t key = 0; key < 256; ++key) {
    int want = 0;
    // Starts at 1 because position 0 means no key. Key 0 and keys missing from the list, such as
    // 0x91, are expected to map to 0.
    for (size_t i = 1; i < list.size(); ++i)
      if (key != 0 && list[i] == key) want = int(i);
    GetShortcutTable().vkeys[12] = key;
    // The flag follows the parity of the key, so both values occur, and it has to come back even
    // where the key has no position in the list.
    GetShortcutTable().shiftFlags[12] = uint8_t(key & 1);
    bool shift = false;
    EXPECT_EQ(ShortcutToComboIndex(12, shift), want) << key;
    EXPECT_EQ(shift, (key & 1) != 0) << key;
  }
}

TEST_F(ShortcutReference, ConflictListsOnRandomTables) {
  GetLanguageOption()->languageIndex = 1;
  // Three of ten entries are 0, so about 37 of the 53 commands get a key. They share 14
  // combinations of key and Shift, which makes conflicts practically certain in each round. 0x91
  // adds a key without a name.
  const std::vector<uint32_t> pool = {0, 0, 0, 'A', 'B', VK_LEFT, 0x60, 0x7B, 0xDB, 0x91};
  for (int round = 0; round < 300; ++round) {
    RandomTable(pool);
    const TShortcutTable& t = GetShortcutTable();
    // An entry already in the list shows that conflicts are appended and earlier content stays.
    std::vector<std::string> list = {"kept"};
    EXPECT_EQ(ListShortcutConflicts(list), 1);
    std::vector<std::string> want = ref::Conflicts(t.vkeys.data(), t.shiftFlags.data());
    want.insert(want.begin(), "kept");
    ASSERT_EQ(list, want) << round;
  }
}

TEST_F(ShortcutReference, PressedTestsOnRandomKeyStates) {
  const std::vector<uint32_t> pool = {0, 'A', 'B', VK_LEFT, VK_PRIOR, 0x60};
  const int candidates[] = {VK_SHIFT, VK_CONTROL, VK_MENU,  VK_SPACE, 'A',
                            'B',      VK_LEFT,    VK_PRIOR, 0x60};
  for (int round = 0; round < 2000; ++round) {
    // A table serves 50 rounds, which gives 40 tables with many key states each.
    if (round % 50 == 0) RandomTable(pool);
    std::set<uint32_t> down;
    // Every candidate is set up or down in each round, so nothing stays down from the round
    // before. The candidates include all keys of the pool except 0.
    for (int key : candidates) {
      const bool isDown = rng() % 3 == 0;
      headless.keys.SetKeyDown(key, isDown);
      if (isDown) down.insert(uint32_t(key));
    }
    const TShortcutTable& t = GetShortcutTable();
    for (int id = 0; id < kShortcutCount; ++id) {
      ASSERT_EQ(IsShortcutPressed(id), ref::Pressed(t.vkeys[id], t.shiftFlags[id] != 0, down))
          << round << " id " << id;
    }
  }
  // Ids just outside the table count as not pressed.
  EXPECT_FALSE(IsShortcutPressed(-1));
  EXPECT_FALSE(IsShortcutPressed(kShortcutCount));
}

// Saving and loading random tables gives the same table back.
TEST_F(ShortcutReference, RandomTablesRoundTripThroughTheFile) {
  TempDir dir;
  const std::string path = dir / "shortcut.xml";
  std::vector<uint32_t> pool = ref::ComboKeys();
  // A key outside the choice list has to survive the file as well.
  pool.push_back(0x91);
  for (int round = 0; round < 40; ++round) {
    RandomTable(pool);
    TShortcutTable saved;
    CopyShortcutsTo(saved);
    ASSERT_TRUE(SaveShortcuts(path));
    // The reset wipes the random table from memory, so a match afterwards can only come from the
    // file.
    ResetShortcuts();
    // Loading has to clear commands that the file leaves out. ToolBrush saved without a key is
    // expected back with key 0, not with the default B that the reset has just restored.
    LoadShortcuts(path);
    TShortcutTable loaded;
    CopyShortcutsTo(loaded);
    for (int id = 0; id < kShortcutCount; ++id) {
      ASSERT_EQ(loaded.vkeys[id], saved.vkeys[id]) << round << " id " << id;
      // A command without a key is not written, so its flag comes back 0.
      ASSERT_EQ(loaded.shiftFlags[id], saved.vkeys[id] ? saved.shiftFlags[id] : 0) << id;
    }
  }
}

// Every set of the keys the tests look at, pressed in order, against the
// definitions of "only" and "exactly".
TEST(KeyStateReference, EverySubsetOfTheWatchedKeys) {
  // Seven keys give 128 subsets, one per mask value, with bit i standing for watched[i].
  const uint32_t watched[] = {VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE, VK_NONCONVERT, 'A', 'Z'};
  for (uint32_t mask = 0; mask < 128; ++mask) {
    // A new sequence per mask, so no key carries over from the previous subset.
    CKeySequence keys;
    std::set<uint32_t> h;
    for (int i = 0; i < 7; ++i) {
      if (mask & (1u << i)) {
        keys.KeyDown(int(watched[i]));
        h.insert(watched[i]);
      }
    }
    const CMangaKeyState k(&keys);
    const auto only = [&](uint32_t key) { return h == std::set<uint32_t>{key}; };
    // Only Shift and Ctrl count as modifiers here; Alt alone does not.
    const bool modifierOnly =
        only(VK_SHIFT) || only(VK_CONTROL) || h == std::set<uint32_t>{VK_SHIFT, VK_CONTROL};
    // This and the next query are not opposites: with no key held both are true, and with Alt
    // alone only the second is.
    EXPECT_EQ(k.IsPlainOrModifier(), h.empty() || modifierOnly) << mask;
    EXPECT_EQ(k.IsNoModifierOnly(), !modifierOnly) << mask;
    EXPECT_EQ(k.OnlyShift(), only(VK_SHIFT)) << mask;
    EXPECT_EQ(k.OnlyCtrl(), only(VK_CONTROL)) << mask;
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(k.ShiftCtrl(), (h == std::set<uint32_t>{VK_SHIFT, VK_CONTROL})) << mask;
    EXPECT_EQ(k.AltCtrl(), (h == std::set<uint32_t>{VK_MENU, VK_CONTROL})) << mask;
    EXPECT_EQ(k.OnlyZ(), only('Z')) << mask;
    EXPECT_EQ(k.OnlyA(), only('A')) << mask;
    EXPECT_EQ(k.OnlySpace(), only(VK_SPACE)) << mask;
    // The same three key sets for which ref::TempTool returns 2.
    const bool rotate = only(VK_NONCONVERT) || h == std::set<uint32_t>{VK_SPACE, VK_SHIFT} ||
                        h == std::set<uint32_t>{VK_SPACE, VK_MENU};
    EXPECT_EQ(k.HandRotateKeys(), rotate) << mask;
    EXPECT_EQ(k.OnlyAlt(), only(VK_MENU)) << mask;
    EXPECT_EQ(k.SpaceCtrlAlt(), (h == std::set<uint32_t>{VK_SPACE, VK_CONTROL, VK_MENU})) << mask;
    EXPECT_EQ(k.SpaceCtrl(), (h == std::set<uint32_t>{VK_SPACE, VK_CONTROL})) << mask;
  }
}

// A controller on a small document; keys go down in the live key table and
// through the controller, as the program delivers them. The rotation steps
// work from the view's angle alone, and every turn redraws the view: a tiny
// page and view keep the rounds cheap.
class KeyReference : public ::testing::Test {
 protected:
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{40, 30, 20, 15};
  TToolState tools;
  CMangaControl control;
  CMangaEvent ev;
  std::mt19937 rng{27};

  KeyReference() {
    ResetShortcuts();
    ev.Attach(&doc.view, &tools, nullptr, &control, nullptr);
  }
  // The live table changes before the event goes out, so a controller that reads it while handling
  // the event already sees the new state. Up keeps the same order.
  void Down(int key) {
    headless.keys.SetKeyDown(key, true);
    ev.KeyDown(nullptr, key);
  }
  void Up(int key) {
    headless.keys.SetKeyDown(key, false);
    ev.KeyUp(nullptr, key);
  }
};

TEST_F(KeyReference, TemporaryToolOfRandomKeySequences) {
  const int keys[] = {VK_SHIFT, VK_CONTROL, VK_MENU, VK_SPACE, VK_NONCONVERT, 'A', 'Z'};
  for (int round = 0; round < 300; ++round) {
    const bool stamp = rng() % 2 == 0;
    const bool sizeCursor = rng() % 2 == 0;
    // Subtool 2 is the case where Alt alone is expected to give 9, and a cursor size above 0 the
    // one where Shift alone gives 10.
    tools.kind = TToolState::kBrushKind;
    tools.SetSubTool(stamp ? 2 : 0);
    doc.view.SetBrushCursorSize(sizeCursor ? 20 : 0);
    std::set<uint32_t> held;
    for (int step = 0; step < 8; ++step) {
      const int key = keys[rng() % std::size(keys)];
      // Each step flips one key, so the held set grows and shrinks through partial combinations,
      // and the expected tool is checked after every change.
      if (held.count(uint32_t(key))) {
        Up(key);
        held.erase(uint32_t(key));
      } else {
        Down(key);
        held.insert(uint32_t(key));
      }
      ASSERT_EQ(ev.GetTempTool(), ref::TempTool(held, stamp, sizeCursor)) << round << "/" << step;
    }
    // Letting everything go must leave no temporary tool and no key in the controller's history,
    // so the next round starts from nothing held.
    for (uint32_t key : std::set<uint32_t>(held)) Up(int(key));
    ASSERT_EQ(ev.GetTempTool(), 0);
    ASSERT_TRUE(ev.NoKeyHeld());
  }
}

TEST_F(KeyReference, RotationStepOnRandomAngles) {
  std::uniform_real_distribution<double> angle(-359.0, 359.0);
  for (int round = 0; round < 3000; ++round) {
    double from = angle(rng);
    // Every third angle is a whole number of degrees, so exact multiples of the step come up along
    // with fractional angles.
    if (round % 3 == 0) from = std::round(from);
    const int step = 1 + int(rng() % 120);
    const int direction = int(rng() % 2);
    const bool mirrored = rng() % 2 == 0;
    // FlipMirror toggles, so it is called only when the view differs from the wanted state.
    if (doc.Info().IsMirrored() != mirrored) doc.Info().FlipMirror();
    doc.view.SetRotation(nullptr, from * std::numbers::pi / 180.0, true);
    // The view keeps its own angle; the step works from what it holds.
    const double held = doc.Info().GetAngle() * 180.0 / std::numbers::pi;
    ASSERT_EQ(ev.RotateViewByStep(nullptr, direction, step), RF_NAVI);
    const double want = ref::RotateStep(held, direction, step, mirrored);
    const double got = doc.Info().GetAngle() * 180.0 / std::numbers::pi;
    // Angles that differ by full turns are equal: 370 against 10 leaves a remainder of 0. A plain
    // difference would fail whenever the view keeps its angle in another range than the reference.
    const double diff = std::remainder(got - want, 360.0);
    ASSERT_NEAR(diff, 0.0, 1e-9) << "from " << held << " step " << step << " dir " << direction
                                 << " mirrored " << mirrored;
  }
}

}  // namespace
}  // namespace gesk

/*
 * Checks the key history in CKeySequence, which records presses and releases with their tick times
 * and the set of keys held after them, and two free functions, AllKeysReleased and KeyName. The
 * tests set the tick and the key state of a headless platform by hand, so durations and polling
 * results are exact.
 */
#include "base/KeySequence.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "platform/VirtualKeys.h"

namespace gesk {
namespace {

class CKeySequenceTest : public ::testing::Test {
 protected:
  // Order matters here: scope_ is built from platform_, and members are destroyed in reverse
  // order, so the scope ends before platform_ does.
  CHeadlessPlatform platform_;
  CPlatformScope scope_{platform_.Services()};
  CKeySequence keys_;
};

TEST_F(CKeySequenceTest, ClearedHistoryHoldsNothing) {
  keys_.KeyDown(VK_SPACE);
  keys_.Clear();
  EXPECT_TRUE(keys_.NoKeyHeld());
  uint32_t d = 0;
  for (int k = 0; k < 256; ++k) EXPECT_FALSE(keys_.WasTapped(k, d)) << k;
  EXPECT_FALSE(keys_.KeyUp(VK_SPACE));
}

TEST_F(CKeySequenceTest, TapIsPressThenReleaseWithItsDuration) {
  platform_.tick.Set(1000);
  EXPECT_TRUE(keys_.KeyDown(VK_SPACE));
  platform_.tick.Set(1120);
  EXPECT_FALSE(keys_.KeyDown(VK_SPACE));  // auto-repeat
  // The repeat added no event, so the newest is still slot 0. The press time stays 1000 too, which
  // gives 1250 - 1000 = 250 below.
  EXPECT_EQ(keys_.IndexBack(0), 0);
  uint32_t duration = 0;
  EXPECT_FALSE(keys_.WasTapped(VK_SPACE, duration));
  platform_.tick.Set(1250);
  EXPECT_TRUE(keys_.KeyUp(VK_SPACE));
  EXPECT_TRUE(keys_.WasTapped(VK_SPACE, duration));
  EXPECT_EQ(duration, 250u);
  EXPECT_FALSE(keys_.WasTapped(VK_CONTROL, duration));
  uint16_t key = 0;
  bool down = true;
  uint32_t time = 0;
  EXPECT_TRUE(keys_.EventBack(1, key, down, time));
  EXPECT_EQ(key, VK_SPACE);
  EXPECT_EQ(time, 1000u);
}

TEST_F(CKeySequenceTest, HeldSetQuestions) {
  keys_.KeyDown(VK_SPACE);
  EXPECT_TRUE(keys_.OnlyKeyHeld(VK_SPACE));
  keys_.KeyDown(VK_CONTROL);
  EXPECT_TRUE(keys_.HeldExactly({VK_SPACE, VK_CONTROL}));
  EXPECT_TRUE(keys_.HeldExactly({VK_CONTROL, VK_SPACE}));
  EXPECT_FALSE(keys_.HeldExactly({VK_SPACE}));
  // The number of keys counts as well as which they are: naming VK_CONTROL twice asks for three
  // keys while two are held.
  EXPECT_FALSE(keys_.HeldExactly({VK_SPACE, VK_CONTROL, VK_CONTROL}));
  EXPECT_FALSE(keys_.HeldExactly({VK_SPACE, VK_CONTROL, VK_SHIFT}));
  EXPECT_FALSE(keys_.OnlyKeyHeld(VK_SPACE));
  EXPECT_FALSE(keys_.NoKeyHeld());
  // Only the low 8 bits of a code count.
  EXPECT_TRUE(keys_.KeyUp(0x100 | VK_SPACE));
  EXPECT_TRUE(keys_.OnlyKeyHeld(VK_CONTROL));
}

TEST_F(CKeySequenceTest, RingKeepsTheLast64Events) {
  // 65 presses of the keys 1..65: the 65th overwrites the first.
  for (int k = 1; k <= 65; ++k) keys_.KeyDown(k);
  EXPECT_EQ(keys_.IndexBack(0), 0);
  // Event 65 sits in slot 0, so 63 steps back lands on event 2 in slot 1, the oldest one left.
  EXPECT_EQ(keys_.IndexBack(63), 1);
  const auto& held = keys_.HeldKeysBack(63);  // after the second event
  EXPECT_EQ(held[1], 1);
  EXPECT_EQ(held[2], 1);
  EXPECT_EQ(held[3], 0);
  EXPECT_EQ(keys_.HeldKeysBack(0)[65], 1);
}

TEST_F(CKeySequenceTest, AllKeysReleasedPollsTheWatchedKeys) {
  EXPECT_TRUE(AllKeysReleased());
  for (int k : {int('Q'), int('7'), VK_NONCONVERT, VK_F1 + 9, VK_SPACE}) {
    platform_.keys.SetKeyDown(k, true);
    EXPECT_FALSE(AllKeysReleased()) << k;
    platform_.keys.SetKeyDown(k, false);
  }
  platform_.keys.SetKeyDown(VK_F1 + 10, true);  // F11 is not watched
  EXPECT_TRUE(AllKeysReleased());
}

TEST(KeyName, NamesFromTheTable) {
  const struct {
    int code;
    const char* name;
  } cases[] = {{0x24, "Gine"},
               {0x30, "0"},
               {0x5A, "Z"},
               {0x69, "Num9"},
               {0x70, "F1"},
               {0x87, "F24"},
               {0x1C, "\x95\xCF\x8A\xB7"},
               {0x6C, ","},
               {0xB7, "App2"},
               {0x1E, ""},
               {0x100, ""},
               {0xB8, ""},
               {-1, ""},
               {0xA1, "Shift(R)"}};
  // Codes outside one byte give an empty name: 0x100 is not cut down to its low 8 bits as it would
  // be in KeyUp.
  for (const auto& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
}

}  // namespace
}  // namespace gesk

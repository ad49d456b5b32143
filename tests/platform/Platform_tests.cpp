/*
 * Checks the small platform services and the way a set of them is installed. Clocks, key table,
 * cursor and message pump are each driven directly, while the last test goes through GetPlatform,
 * the state shared by the whole program. A CPlatformScope changes what GetPlatform returns until
 * it is destroyed, and scopes nest, so they have to end in the reverse of the order they began.
 */
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/VirtualKeys.h"

namespace gesk {
namespace {

TEST(CManualTickSource, WrapsAndDifferencesSurviveTheWrap) {
  CManualTickSource clock(0xFFFFFFF0u);
  const uint32_t before = clock.GetTickMs();
  // The 32-bit count wraps: 0xFFFFFFF0 + 0x30 leaves 0x20. Unsigned subtraction wraps the same
  // way, so the elapsed time still comes out as 0x30.
  clock.Advance(0x30);
  EXPECT_EQ(clock.GetTickMs(), 0x20u);
  EXPECT_EQ(clock.GetTickMs() - before, 0x30u);
  clock.Set(5000);
  EXPECT_EQ(clock.GetTickMs(), 5000u);
}

TEST(CSteadyTickSource, CountsMilliseconds) {
  CSteadyTickSource clock;
  const uint32_t start = clock.GetTickMs();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const uint32_t elapsed = clock.GetTickMs() - start;
  EXPECT_GE(elapsed, 30u);
  // A sleep of 30 ms is at least 30000 microseconds, so a clock counting those would fail here,
  // while a slow machine has almost 30 seconds to spare.
  EXPECT_LT(elapsed, 30000u);  // not microseconds
}

TEST(CKeyStateTable, TracksKeysAndIgnoresCodesOutsideTheTable) {
  CKeyStateTable keys;
  EXPECT_FALSE(keys.IsKeyDown(VK_SHIFT));
  keys.SetKeyDown(VK_SHIFT, true);
  keys.SetKeyDown(VK_SPACE, true);
  keys.SetKeyDown(-1, true);
  keys.SetKeyDown(256, true);
  keys.SetKeyDown(VK_SHIFT + 256, true);
  EXPECT_TRUE(keys.IsKeyDown(VK_SHIFT));
  EXPECT_TRUE(keys.IsKeyDown(VK_SPACE));
  EXPECT_FALSE(keys.IsKeyDown(VK_CONTROL));
  EXPECT_FALSE(keys.IsKeyDown(-1));
  EXPECT_FALSE(keys.IsKeyDown(256));
  // A table that cut codes down to a byte would read this as VK_SHIFT, which is down at this
  // point.
  EXPECT_FALSE(keys.IsKeyDown(VK_SHIFT + 256));
  keys.SetKeyDown(VK_SHIFT, false);
  EXPECT_FALSE(keys.IsKeyDown(VK_SHIFT));
  EXPECT_TRUE(keys.IsKeyDown(VK_SPACE));
  keys.ReleaseAll();
  EXPECT_FALSE(keys.IsKeyDown(VK_SPACE));
}

TEST(CHeadlessCursorControl, WaitCursorPairsNest) {
  CHeadlessCursorControl cursor;
  cursor.SetCurrent(7);
  const TCursorHandle outer = cursor.BeginWaitCursor();
  EXPECT_EQ(outer, 7);
  EXPECT_EQ(cursor.Current(), CHeadlessCursorControl::kWaitCursor);
  const TCursorHandle inner = cursor.BeginWaitCursor();
  // The inner call is handed the wait cursor as the one to put back, so ending the inner wait
  // leaves it showing until the outer one restores 7.
  EXPECT_EQ(inner, CHeadlessCursorControl::kWaitCursor);
  cursor.RestoreCursor(inner);
  EXPECT_EQ(cursor.Current(), CHeadlessCursorControl::kWaitCursor);
  cursor.RestoreCursor(outer);
  EXPECT_EQ(cursor.Current(), 7);
}

TEST(CHeadlessMessagePump, CountsCallsAndRunsTheHandler) {
  CHeadlessMessagePump pump;
  int handled = 0;
  pump.PumpMessages();
  pump.SetHandler([&] { ++handled; });
  pump.PumpMessages();
  // The call made before a handler was set is counted too, though it ran nothing.
  EXPECT_EQ(pump.CallCount(), 2);
  EXPECT_EQ(handled, 1);
}

TEST(TPlatform, HeadlessStandsInForAnythingNotInstalled) {
  const TPlatform& current = GetPlatform();
  const TPlatform fallback = DefaultHeadlessPlatform().Services();
  // This holds only while no other scope is in force when the test starts.
  EXPECT_EQ(current.tick, fallback.tick);
  EXPECT_EQ(current.messageBox, fallback.messageBox);

  CManualTickSource clock(1234);
  CKeyStateTable keys;
  {
    // Only two services are given; the rest are expected from the headless fallback. The clock and
    // keys are declared outside the block so that they outlive the scope pointing at them.
    TPlatform partial;
    partial.tick = &clock;
    partial.keys = &keys;
    CPlatformScope scope(partial);
    EXPECT_EQ(GetPlatform().tick, &clock);
    EXPECT_EQ(GetPlatform().keys, &keys);
    EXPECT_EQ(GetPlatform().pump, fallback.pump);
    EXPECT_EQ(GetPlatform().cursor, fallback.cursor);
    EXPECT_EQ(GetPlatform().messageBox, fallback.messageBox);
    {
      // Declared before its scope, so the scope ends first and the services are still alive when
      // the earlier ones return.
      CHeadlessPlatform inner;
      CPlatformScope innerScope(inner.Services());
      EXPECT_EQ(GetPlatform().tick, &inner.tick);
    }
    // Ending the inner scope brings back the partial set, not the headless default.
    EXPECT_EQ(GetPlatform().tick, &clock);
  }
  EXPECT_EQ(GetPlatform().tick, fallback.tick);
  EXPECT_EQ(GetPlatform().keys, fallback.keys);
}

}  // namespace
}  // namespace gesk

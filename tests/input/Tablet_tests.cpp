/*
 * Drives a tablet reader with window messages over a headless platform, so no device is needed. A
 * test sets what the service reports, opens the reader, then pushes packets on the service's
 * queue; each push returns the serial number that the packet message must carry along with the
 * reader's context. The getters then show what the reader made of the last packet it accepted.
 * Presence and axes are set before opening.
 */
#include "input/Tablet.h"

#include <gtest/gtest.h>

#include "platform/Platform.h"

namespace gesk {
namespace {

// A reader opened on a headless tablet with a pen.
struct TabletFixture : ::testing::Test {
  CHeadlessPlatform headless;
  // Members are built in this order and destroyed in reverse: the scope needs the platform's
  // services to exist, and the reader goes before both.
  CPlatformScope scope{headless.Services()};
  CTablet tablet;

  void Open() {
    headless.tablet.present = true;
    // A failed ASSERT here returns from this helper only; the calling test carries on.
    ASSERT_TRUE(tablet.Open(nullptr, 0));
  }
  // Queues a packet and announces it under its own serial and the current context, returning
  // whether the reader handled it.
  bool Packet(int32_t pressure, int32_t altitude = 0, int32_t x = 0, int32_t y = 0) {
    TPenPacket p;
    p.x = x;
    p.y = y;
    p.pressure = pressure;
    p.altitude = altitude;
    const uint32_t serial = headless.tablet.queue.Push(p);
    return tablet.HandleMessage(kTabletPacketMessage, serial, tablet.GetContext());
  }
  bool Proximity(bool entering) {
    // The two values differ only in the lowest bit, set on entering, so leaving is not sent as
    // zero.
    return tablet.HandleMessage(kTabletProximityMessage, 0, entering ? 0x10001 : 0x10000);
  }
};

TEST_F(TabletFixture, ClosedWithoutPenAndReopenThenDoesNothing) {
  EXPECT_FALSE(tablet.Open(nullptr, 0));
  EXPECT_FALSE(tablet.IsAvailable());
  // The maximum is 1 while closed, not 0, so it can still be divided by.
  EXPECT_EQ(tablet.GetPressureMax(), 1);
  EXPECT_EQ(tablet.GetContext(), 0u);
  tablet.Reopen(nullptr, 0);
  EXPECT_FALSE(tablet.IsAvailable());
  EXPECT_EQ(tablet.GetContext(), 0u);
  EXPECT_FALSE(Proximity(true));
  EXPECT_FALSE(tablet.IsPenRecognised());
}

TEST_F(TabletFixture, OpensCountingContextsAndReopenForgetsThePen) {
  Open();
  EXPECT_EQ(tablet.GetPressureMax(), 8192);
  EXPECT_EQ(tablet.GetContext(), 1u);
  EXPECT_TRUE(tablet.HasAltitude());
  EXPECT_TRUE(Proximity(true));
  EXPECT_TRUE(tablet.IsPenRecognised());
  tablet.Reopen(nullptr, 1);
  EXPECT_EQ(tablet.GetContext(), 2u);
  EXPECT_FALSE(tablet.IsPenRecognised());
  // A packet announced for the old context is not read.
  TPenPacket p;
  p.pressure = 100;
  const uint32_t serial = headless.tablet.queue.Push(p);
  // The packet is queued and its serial is right; only context 1, replaced by 2, makes the reader
  // refuse it.
  EXPECT_FALSE(tablet.HandleMessage(kTabletPacketMessage, serial, 1));
  EXPECT_EQ(tablet.GetPressure(), 0);
}

TEST_F(TabletFixture, AltitudeOutsideTheRangeReadsAsEraser) {
  Open();
  // Within the range the result is raw / 900, so 450 gives 0.5. Past either end it is -1 whatever
  // the sign: 1080 gives -1, not 1.2, while exactly 900 still gives 1.
  const struct {
    int32_t raw;  // of 900
    double altitude;
  } cases[] = {{1080, -1.0}, {-1350, -1.0}, {900, 1.0}, {-900, -1.0}, {450, 0.5}, {-90, -0.1}};
  for (const auto& c : cases) {
    ASSERT_TRUE(Packet(10, c.raw));
    EXPECT_DOUBLE_EQ(tablet.GetAltitude(), c.altitude) << c.raw;
  }
}

TEST_F(TabletFixture, PressureSetsThePenOnlyProximityClearsIt) {
  Open();
  EXPECT_FALSE(tablet.IsPenRecognised());
  ASSERT_TRUE(Packet(0, 0, -40, 25));  // left of the primary screen
  EXPECT_FALSE(tablet.IsPenRecognised());
  EXPECT_DOUBLE_EQ(tablet.GetScreenX(), -40);
  EXPECT_DOUBLE_EQ(tablet.GetScreenY(), 25);
  ASSERT_TRUE(Packet(4096));
  EXPECT_TRUE(tablet.IsPenRecognised());
  EXPECT_EQ(tablet.GetPressure(), 4096);
  EXPECT_DOUBLE_EQ(tablet.GetPressureRatio(), 0.5);
  // Lifting the tip to zero pressure does not forget the pen; only leaving proximity does, below.
  ASSERT_TRUE(Packet(0));
  EXPECT_TRUE(tablet.IsPenRecognised());
  EXPECT_TRUE(Proximity(false));
  EXPECT_FALSE(tablet.IsPenRecognised());
  // Unknown messages and unknown packets are not handled.
  EXPECT_FALSE(tablet.HandleMessage(0x7FF1, 0, tablet.GetContext()));
  // The context is current here, so the refusal comes from the serial, which was never pushed.
  EXPECT_FALSE(tablet.HandleMessage(kTabletPacketMessage, 9999, tablet.GetContext()));
}

// A service that reports positions finer than pixels keeps the fraction;
// one that claims no units per pixel is read in whole pixels.
TEST_F(TabletFixture, PositionUnitsFinerThanPixelsKeepTheFraction) {
  // Position is raw / unitsPerPixel: -161 / 4 = -40.25 and 6433 / 64 = 100.515625. Zero and
  // negative units act as 1.
  const struct {
    int32_t unitsPerPixel;
    int32_t x, y;
    double screenX, screenY;
  } cases[] = {{4, -161, 403, -40.25, 100.75}, {64, 6433, 1, 100.515625, 0.015625},
               {1, 7, -3, 7, -3},              {0, 7, -3, 7, -3},
               {-2, 7, -3, 7, -3}};
  for (const auto& c : cases) {
    // Each case opens its own reader after the units are set.
    CTablet reader;
    headless.tablet.present = true;
    headless.tablet.axes.unitsPerPixel = c.unitsPerPixel;
    ASSERT_TRUE(reader.Open(nullptr, 0));
    TPenPacket p;
    p.x = c.x;
    p.y = c.y;
    const uint32_t serial = headless.tablet.queue.Push(p);
    ASSERT_TRUE(reader.HandleMessage(kTabletPacketMessage, serial, reader.GetContext()));
    EXPECT_DOUBLE_EQ(reader.GetScreenX(), c.screenX) << c.unitsPerPixel;
    EXPECT_DOUBLE_EQ(reader.GetScreenY(), c.screenY) << c.unitsPerPixel;
    // Reopening the context keeps the scale.
    reader.Reopen(nullptr, 1);
    const uint32_t again = headless.tablet.queue.Push(p);
    ASSERT_TRUE(reader.HandleMessage(kTabletPacketMessage, again, reader.GetContext()));
    EXPECT_DOUBLE_EQ(reader.GetScreenX(), c.screenX) << c.unitsPerPixel;
  }
}

// A packet message that brings its packet is read from the message, not
// looked up by its serial number; one for another context is refused.
TEST_F(TabletFixture, APacketBroughtWithItsMessageIsTakenAsItIs) {
  headless.tablet.axes.unitsPerPixel = 4;
  Open();
  TPenPacket queued;
  queued.pressure = 100;
  const uint32_t serial = headless.tablet.queue.Push(queued);
  TPenPacket brought;
  // Shares its serial with the queued packet, so reading 4096 rather than 100 shows which one was
  // used.
  brought.serial = serial;
  brought.x = 401;
  brought.y = -6;
  brought.pressure = 4096;
  brought.altitude = -450;
  ASSERT_TRUE(tablet.HandleMessage(kTabletPacketMessage, serial, tablet.GetContext(), &brought));
  EXPECT_EQ(tablet.GetPressure(), 4096);
  EXPECT_TRUE(tablet.IsPenRecognised());
  EXPECT_DOUBLE_EQ(tablet.GetScreenX(), 100.25);
  EXPECT_DOUBLE_EQ(tablet.GetScreenY(), -1.5);
  EXPECT_DOUBLE_EQ(tablet.GetAltitude(), -0.5);
  // Nothing needs to be queued for it.
  ASSERT_TRUE(tablet.HandleMessage(kTabletPacketMessage, 9999, tablet.GetContext(), &queued));
  EXPECT_EQ(tablet.GetPressure(), 100);
  EXPECT_FALSE(
      tablet.HandleMessage(kTabletPacketMessage, serial, tablet.GetContext() + 1, &brought));
  EXPECT_EQ(tablet.GetPressure(), 100);
}

TEST_F(TabletFixture, MissingOrientationAxisGetsASafeMaximum) {
  headless.tablet.axes.altitudeMax = 0;
  Open();
  EXPECT_EQ(tablet.GetAltitudeMax(), 0xFFFF);
  EXPECT_FALSE(tablet.HasAltitude());
  EXPECT_TRUE(tablet.HasAzimuth());
  // Reads as 0 rather than 500 / 0xFFFF, because the axis is absent.
  ASSERT_TRUE(Packet(10, 500));
  EXPECT_EQ(tablet.GetAltitude(), 0.0);
}

TEST_F(TabletFixture, EveryMessageTakesOnePacketOffTheQueue) {
  Open();
  for (int i = 0; i < 5; ++i) headless.tablet.queue.Push({});
  // A proximity message carries no serial, yet it still removes one of the five packets; flushing
  // drops the other four.
  EXPECT_TRUE(Proximity(true));
  EXPECT_EQ(headless.tablet.queue.Size(), 4u);
  tablet.FlushQueue();
  EXPECT_EQ(headless.tablet.queue.Size(), 0u);
}

}  // namespace
}  // namespace gesk

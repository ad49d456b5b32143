#include "app/QtTablet.h"

#include <gtest/gtest.h>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWindow>

#include <cmath>
#include <iterator>
#include <random>
#include <vector>

#include "input/Tablet.h"
#include "platform/Platform.h"
#include "support/QtTestApp.h"

namespace gesk {
namespace {

// Offscreen Qt lists no stylus, so the test's service says a pen is there.
class CPenAttached : public CQtPenTablet {
 public:
  bool IsPenPresent() override { return true; }
};

// A reader opened on the Qt service, with the service's messages routed to
// it as the application hook will route them.
class QtTabletTest : public ::testing::Test {
 protected:
  QtTabletTest() {
    app.installEventFilter(&service);
    service.SetMessageSink(
        [this](uint32_t message, uintptr_t wParam, intptr_t lParam, const TPenPacket* packet) {
          tablet.HandleMessage(message, wParam, lParam, packet);
        });
    tablet.Open(nullptr, 0);
  }
  ~QtTabletTest() override { app.removeEventFilter(&service); }

  void Pen(const QPointingDevice* device, QEvent::Type type, double pressure, float xTilt = 0,
           float yTilt = 0, double rotation = 0, QPointF global = {100, 50}) {
    QTabletEvent event(type, device, QPointF(1, 1), global, pressure, xTilt, yTilt, 0, rotation, 0,
                       Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(&window, &event);
  }
  void Pen(double pressure, float xTilt = 0, float yTilt = 0, double rotation = 0) {
    Pen(&stylus, QEvent::TabletMove, pressure, xTilt, yTilt, rotation);
  }
  void Proximity(QEvent::Type type) {
    QTabletEvent event(type, &stylus, QPointF(), QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier,
                       Qt::NoButton, Qt::NoButton);
    QCoreApplication::sendEvent(&app, &event);
  }

  CQtTestApp qt;
  QApplication& app = qt.app();
  CPenAttached service;
  TPlatform services = [this] {
    TPlatform p;
    p.tablet = &service;
    return p;
  }();
  CPlatformScope scope{services};
  CTablet tablet;
  QWindow window;
  QPointingDevice stylus{"pen",
                         1,
                         QInputDevice::DeviceType::Stylus,
                         QPointingDevice::PointerType::Pen,
                         QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                         1,
                         2};
  QPointingDevice eraser{"pen eraser",
                         2,
                         QInputDevice::DeviceType::Stylus,
                         QPointingDevice::PointerType::Eraser,
                         QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                         1,
                         2};
};

TEST_F(QtTabletTest, OpensWithTheNominalAxes) {
  ASSERT_TRUE(tablet.IsAvailable());
  EXPECT_EQ(tablet.GetPressureMax(), 8192);
  EXPECT_EQ(tablet.GetAzimuthMax(), 3600);
  EXPECT_EQ(tablet.GetAltitudeMax(), 900);
  EXPECT_EQ(tablet.GetTwistMax(), 3600);
  EXPECT_EQ(tablet.GetContext(), 1u);
}

TEST_F(QtTabletTest, PressureKeepsTheStrokeAliveAboveZero) {
  const struct {
    double p;
    int32_t raw;
  } cases[] = {{0.5, 4096}, {0.00001, 1}, {1.0, 8192}, {0.0, 0}, {1.5, 8192}};
  for (const auto& c : cases) {
    Pen(c.p);
    EXPECT_EQ(tablet.GetPressure(), c.raw) << c.p;
  }
  EXPECT_DOUBLE_EQ(tablet.GetScreenX(), 100);
  EXPECT_DOUBLE_EQ(tablet.GetScreenY(), 50);
}

// Qt's positions are finer than a pixel; the reader keeps them to 1/64.
TEST_F(QtTabletTest, PositionsKeepTheirFraction) {
  const struct {
    QPointF global;
    double x, y;
  } cases[] = {{{100.5, 50.25}, 100.5, 50.25},
               {{-40.75, 3.015625}, -40.75, 3.015625},
               {{7.001, 0.49}, 7.0, 0.484375}};
  for (const auto& c : cases) {
    Pen(&stylus, QEvent::TabletMove, 0.5, 0, 0, 0, c.global);
    EXPECT_DOUBLE_EQ(tablet.GetScreenX(), c.x) << c.global.x();
    EXPECT_DOUBLE_EQ(tablet.GetScreenY(), c.y) << c.global.y();
  }
}

// The canvas gets whole device pixels: on a scaled screen the odd ones too,
// at 1x the nearest pixel as before.
TEST(QtPenTablet, DevicePixelsOfScaledScreensAllSurvive) {
  const struct {
    double widget, ratio, device;
  } cases[] = {{100.5, 2, 201}, {100.25, 2, 201}, {100.2, 2, 200},  {100, 2, 200},
               {10.25, 1.5, 15}, {10.4, 1.5, 16},  {7.6, 1, 8},      {7.4, 1, 7},
               {-3.3, 1, -3},    {-3.6, 1, -4},    {-1.25, 2, -2},   {0, 2, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToDevicePixel(c.widget, c.ratio), c.device) << c.widget << " x" << c.ratio;
  }
}

// Where the canvas's device pixels line up with the units (ratios 1 and 2),
// the pixel a pen event reaches is the nearest device pixel of its exact
// position: the units move no sample to a neighbouring pixel, close to a
// pixel's middle included.
TEST_F(QtTabletTest, UnitsMoveNoPenToANeighbouringPixel) {
  const double fractions[] = {0.5 - 1.0 / 256, 0.4999, 0.5, 0.5001, 0.25 - 1.0 / 512,
                              0.2501,          0.7499, 0.75, 0.0,   0.999};
  std::mt19937 rng(85);
  for (int i = 0; i < 300; ++i) {
    const double global = double(int(rng() % 4000) - 2000) + fractions[i % std::size(fractions)];
    const double origin = double(int(rng() % 1000) - 500);
    Pen(&stylus, QEvent::TabletMove, 0.5, 0, 0, 0, {global, 10});
    for (const double ratio : {1.0, 2.0}) {
      EXPECT_EQ(ToDevicePixel(tablet.GetScreenX() - origin, ratio),
                std::floor((global - origin) * ratio + 0.5))
          << global << " - " << origin << " x" << ratio;
    }
  }
}

// Each packet goes with the message that announces it, and the reader takes
// it from there: the service keeps none to be read back by its serial
// number, and a flush ends at once.
TEST_F(QtTabletTest, EachPacketComesWithItsMessage) {
  struct TSent {
    uint32_t message;
    uintptr_t serial;
    bool hasPacket;
    TPenPacket packet;
  };
  std::vector<TSent> sent;
  service.SetMessageSink(
      [&](uint32_t message, uintptr_t wParam, intptr_t lParam, const TPenPacket* packet) {
        sent.push_back({message, wParam, packet != nullptr, packet ? *packet : TPenPacket()});
        tablet.HandleMessage(message, wParam, lParam, packet);
      });
  Pen(0.25);
  EXPECT_EQ(tablet.GetPressure(), 2048);
  Pen(0.5);
  EXPECT_EQ(tablet.GetPressure(), 4096);
  Proximity(QEvent::TabletLeaveProximity);
  ASSERT_EQ(sent.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(sent[i].message, kTabletPacketMessage);
    ASSERT_TRUE(sent[i].hasPacket);
    EXPECT_EQ(sent[i].packet.serial, sent[i].serial);
    EXPECT_EQ(sent[i].packet.x, 100 * kQtUnitsPerPixel);
    EXPECT_EQ(sent[i].packet.pressure, 2048 * (i + 1));
  }
  EXPECT_NE(sent[0].serial, sent[1].serial);
  EXPECT_EQ(sent[2].message, kTabletProximityMessage);
  EXPECT_FALSE(sent[2].hasPacket);
  TPenPacket packet;
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(service.ReadPacket(uint32_t(sent[i].serial), packet));
  EXPECT_FALSE(tablet.HandleMessage(kTabletPacketMessage, sent[1].serial, tablet.GetContext()));
  tablet.FlushQueue();
  EXPECT_EQ(service.DropPackets(1), 0);
}

TEST_F(QtTabletTest, TiltAndRotationBecomeOrientation) {
  const struct {
    float xTilt, yTilt;
    double rotation;
    double altitude, azimuth, twist;
  } cases[] = {
      {0, 0, 0, 1.0, 0.0, 0.0},            // upright
      {30, 0, 0, 600 / 900.0, 0.25, 0.0},  // leaning right
      {0, 30, 0, 600 / 900.0, 0.5, 0.0},   // leaning toward the user
      {0, -45, 0, 0.5, 0.0, 0.0},          // leaning away, to the top
      {-30, 0, -90, 600 / 900.0, 0.75, 0.75},
      {0, 0, 450, 1.0, 0.0, 0.25},
  };
  for (const auto& c : cases) {
    Pen(0.5, c.xTilt, c.yTilt, c.rotation);
    EXPECT_NEAR(tablet.GetAltitude(), c.altitude, 1e-9) << c.xTilt << " " << c.yTilt;
    EXPECT_NEAR(tablet.GetAzimuth(), c.azimuth, 1e-9) << c.xTilt << " " << c.yTilt;
    EXPECT_NEAR(tablet.GetTwist(), c.twist, 1e-9) << c.rotation;
  }
}

TEST_F(QtTabletTest, EraserEndReadsBelowZero) {
  Pen(&eraser, QEvent::TabletMove, 0.5);
  EXPECT_EQ(tablet.GetAltitude(), -1.0);
  Pen(&eraser, QEvent::TabletMove, 0.5, 30);
  EXPECT_LT(tablet.GetAltitude(), 0);
  EXPECT_GT(tablet.GetAltitude(), -1.0);
}

TEST_F(QtTabletTest, ProximitySwitchesThePen) {
  Proximity(QEvent::TabletEnterProximity);
  EXPECT_TRUE(tablet.IsPenRecognised());
  Pen(0);
  EXPECT_TRUE(tablet.IsPenRecognised());
  Proximity(QEvent::TabletLeaveProximity);
  EXPECT_FALSE(tablet.IsPenRecognised());

  // With proximity reported, a real mouse does not end the pen's presence.
  Pen(0.5);
  QMouseEvent mouse(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier, QPointingDevice::primaryPointingDevice());
  QCoreApplication::sendEvent(&window, &mouse);
  EXPECT_TRUE(tablet.IsPenRecognised());
}

// Some drivers send no proximity events: then a real mouse moving means the
// pen has gone, while mouse events made from the pen change nothing.
TEST_F(QtTabletTest, RealMouseEndsThePenWithoutProximityEvents) {
  Pen(0.5);
  ASSERT_TRUE(tablet.IsPenRecognised());
  QMouseEvent fromPen(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier, &stylus);
  QCoreApplication::sendEvent(&window, &fromPen);
  EXPECT_TRUE(tablet.IsPenRecognised());
  QMouseEvent mouse(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier, QPointingDevice::primaryPointingDevice());
  QCoreApplication::sendEvent(&window, &mouse);
  EXPECT_FALSE(tablet.IsPenRecognised());
}

TEST(QtPenTablet, OffscreenHasNoPen) {
  CQtTestApp qt;
  CQtPenTablet service;
  EXPECT_FALSE(service.IsPenPresent());
  CTablet tablet;
  CPlatformScope scope([&] {
    TPlatform p;
    p.tablet = &service;
    return p;
  }());
  EXPECT_FALSE(tablet.Open(nullptr, 0));
}

}  // namespace
}  // namespace gesk

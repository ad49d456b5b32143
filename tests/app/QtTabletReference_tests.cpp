// The packets of synthetic tablet events against a plain restatement of the
// conversion rules, on seeded random pressures, tilts and rotations.

#include <gtest/gtest.h>
#include <QPointingDevice>
#include <QTabletEvent>

#include <cmath>
#include <numbers>
#include <random>

#include "app/QtTablet.h"
#include "support/QtTestApp.h"

namespace ref {

// Scales to 8192 steps but keeps a faint touch at 1 or more: 0.00001 * 8192 is about 0.08, which
// rounds to 0 and is raised to 1.
inline int32_t RawPressure(double p) {
  if (p <= 0) return 0;
  const int32_t r = int32_t(std::lround(p * 8192.0));
  return r < 1 ? 1 : r;
}

// Degrees.
inline void Orientation(double xTiltDeg, double yTiltDeg, double rotationDeg, bool eraser,
                        double& azimuth, double& altitude, double& twist) {
  const double k = std::numbers::pi / 180.0;
  // The two tangents are the sideways offsets of a pen of height 1, and the length of their sum
  // gives the lean. A tilt of 30 and 0 leans 30 degrees, so the altitude is 60.
  const double tx = std::tan(xTiltDeg * k), ty = std::tan(yTiltDeg * k);
  altitude = 90.0 - std::atan(std::sqrt(tx * tx + ty * ty)) / k;
  if (eraser) altitude = -altitude;
  // Measured clockwise from the top: a lean to the right gives 90, one toward the user 180. An
  // upright pen is set to 0 by hand, as atan2(0, -0.0) would give 180.
  azimuth = (tx == 0 && ty == 0) ? 0 : std::atan2(tx, -ty) / k;
  azimuth = std::fmod(azimuth + 720.0, 360.0);
  // fmod keeps the sign, hence the second step: -400 becomes -40, then 320.
  twist = std::fmod(std::fmod(rotationDeg, 360.0) + 360.0, 360.0);
}

}  // namespace ref

namespace gesk {
namespace {

TEST(QtTabletReference, RandomEventsConvertByTheRules) {
  CQtTestApp qt;
  QPointingDevice pen{"pen",
                      1,
                      QInputDevice::DeviceType::Stylus,
                      QPointingDevice::PointerType::Pen,
                      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                      1,
                      2};
  QPointingDevice eraser{"eraser",
                         2,
                         QInputDevice::DeviceType::Stylus,
                         QPointingDevice::PointerType::Eraser,
                         QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                         1,
                         2};
  // The fixed seed repeats the same events on each run, so a reported round can be found again.
  std::mt19937 rng(1212);
  std::uniform_real_distribution<double> unit(0.0, 1.0), tilt(-60.0, 60.0), turn(-400.0, 400.0),
      pos(-3000.0, 3000.0);
  for (int round = 0; round < 3000; ++round) {
    double p = unit(rng);
    // At most 0.82 of a step, so these rounds land on either side of the rounding to 0.
    if (round % 7 == 0) p = p * 1e-4;  // near-zero pressures
    if (round % 11 == 0) p = 0;
    const double xt = round % 5 == 0 ? 0.0 : std::round(tilt(rng));
    const double yt = round % 4 == 0 ? 0.0 : std::round(tilt(rng));
    const double rot = turn(rng);
    const bool isEraser = rng() % 3 == 0;
    const auto xpos = pos(rng);
    const auto ypos = pos(rng);
    const QPointF global(xpos, ypos);
    QTabletEvent event(QEvent::TabletMove, isEraser ? &eraser : &pen, QPointF(1, 1), global, p,
                       float(xt), float(yt), 0, rot, 0, Qt::NoModifier, Qt::LeftButton,
                       Qt::LeftButton);
    const TPenPacket packet = PenPacketFromTabletEvent(event);
    double az, alt, tw;
    // Qt keeps the values in float and double: compare with what it holds.
    ref::Orientation(event.xTilt(), event.yTilt(), event.rotation(), isEraser, az, alt, tw);
    ASSERT_EQ(packet.pressure, ref::RawPressure(event.pressure())) << round << " p " << p;
    ASSERT_NEAR(packet.altitude, alt * 10.0, 0.5 + 1e-9) << round;
    // Compares around the circle, so 3599.8 and 0 differ by 0.2. The tolerance is half a unit for
    // rounding.
    ASSERT_NEAR(std::remainder(double(packet.azimuth) - az * 10.0, 3600.0), 0.0, 0.5 + 1e-9)
        << round << " tilt " << xt << "," << yt;
    // The circular comparison would accept 3600 for 0, so the range needs its own check.
    ASSERT_LT(packet.azimuth, 3600u);
    ASSERT_NEAR(std::remainder(double(packet.twist) - tw * 10.0, 3600.0), 0.0, 0.5 + 1e-9)
        << round << " rotation " << rot;
    ASSERT_LT(packet.twist, 3600u);
    // Rounds down, not toward zero: a position of -0.5 units becomes -1.
    ASSERT_EQ(packet.x, int32_t(std::floor(global.x() * kQtUnitsPerPixel)));
    ASSERT_EQ(packet.y, int32_t(std::floor(global.y() * kQtUnitsPerPixel)));
  }
}

}  // namespace
}  // namespace gesk

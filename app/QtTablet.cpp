#include "app/QtTablet.h"

#include <QInputDevice>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "input/Tablet.h"

namespace gesk {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

// Degrees into [0, 360).
double Turn(double degrees) {
  const double d = std::fmod(degrees, 360.0);
  return d < 0 ? d + 360.0 : d;
}

// Tenths of a degree of an angle in [0, 360), 3600 folded back to 0.
uint32_t Tenths360(double degrees) {
  const auto t = uint32_t(std::lround(Turn(degrees) * 10.0));
  return t >= 3600 ? 0 : t;
}

// A global position in packet units, rounded down: the nearest whole pixel
// of a position rounded down to units is the nearest whole pixel of the
// position itself (at ratios 1 and 2), so the units change no pixel the pen
// reached before. A position no screen can have is held at the edge of the
// range.
int32_t PositionUnits(double pixels) {
  constexpr double kLimit = double(INT32_MAX);
  return int32_t(std::floor(std::clamp(pixels * kQtUnitsPerPixel, -kLimit, kLimit)));
}

}  // namespace

TPenPacket PenPacketFromTabletEvent(const QTabletEvent& event) {
  TPenPacket p;
  const QPointF global = event.globalPosition();
  p.x = PositionUnits(global.x());
  p.y = PositionUnits(global.y());
  const double pressure = std::clamp(double(event.pressure()), 0.0, 1.0);
  p.pressure = int32_t(std::lround(pressure * kQtPressureMax));
  if (pressure > 0 && p.pressure == 0) p.pressure = 1;

  const double tx = std::tan(std::clamp(double(event.xTilt()), -89.0, 89.0) * kDegree);
  const double ty = std::tan(std::clamp(double(event.yTilt()), -89.0, 89.0) * kDegree);
  const double theta = std::atan(std::sqrt(tx * tx + ty * ty)) / kDegree;
  double altitude = 90.0 - theta;
  const QPointingDevice* device = event.pointingDevice();
  if (device != nullptr && device->pointerType() == QPointingDevice::PointerType::Eraser) {
    altitude = -altitude;
  }
  p.altitude = int32_t(std::lround(altitude * 10.0));
  p.azimuth = (tx == 0 && ty == 0) ? 0 : Tenths360(std::atan2(tx, -ty) / kDegree);
  p.twist = Tenths360(event.rotation());
  return p;
}

double ToDevicePixel(double widgetPixels, double devicePixelRatio) {
  return std::floor(widgetPixels * devicePixelRatio + 0.5);
}

CQtPenTablet::CQtPenTablet(QObject* parent) : QObject(parent) {}

bool CQtPenTablet::IsPenPresent() {
  for (const QInputDevice* device : QInputDevice::devices()) {
    if (device->type() == QInputDevice::DeviceType::Stylus) return true;
  }
  return false;
}

bool CQtPenTablet::GetAxes(TPenAxes& axes) {
  axes = {kQtPressureMax, kQtAzimuthMax, kQtAltitudeMax, kQtTwistMax, kQtUnitsPerPixel};
  return true;
}

void CQtPenTablet::Send(uint32_t message, uintptr_t wParam, intptr_t lParam,
                        const TPenPacket* packet) {
  if (sink_) sink_(message, wParam, lParam, packet);
}

bool CQtPenTablet::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
      // One event reaches the filter once for each object it is sent to;
      // only the first delivery, to the window, makes a packet.
      if (!watched->isWindowType()) break;
      penIn_ = true;
      TPenPacket packet = PenPacketFromTabletEvent(*static_cast<QTabletEvent*>(event));
      packet.serial = nextSerial_++;
      Send(kTabletPacketMessage, packet.serial, intptr_t(context_), &packet);
      break;
    }
    case QEvent::TabletEnterProximity:
    case QEvent::TabletLeaveProximity:
      proximitySeen_ = true;
      penIn_ = event->type() == QEvent::TabletEnterProximity;
      Send(kTabletProximityMessage, 0, penIn_ ? 1 : 0);
      break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
      if (proximitySeen_ || !penIn_ || !watched->isWindowType()) break;
      const QPointingDevice* device = static_cast<QMouseEvent*>(event)->pointingDevice();
      if (device != nullptr && device->type() == QInputDevice::DeviceType::Mouse) {
        penIn_ = false;
        Send(kTabletProximityMessage, 0, 0);
      }
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace gesk

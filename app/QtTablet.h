#pragma once

// The program's pen tablet service: Qt's tablet and proximity events become
// the packets and messages the tablet reader (input/Tablet.h) reads.

#include <QObject>

#include <cstdint>
#include <functional>

#include "platform/PenTablet.h"

class QTabletEvent;

namespace gesk {

// The nominal axes: Qt gives pressure as 0..1 and angles in degrees, so the
// pressure axis is 8192 steps and the orientation axes count tenths of a
// degree.
inline constexpr int32_t kQtPressureMax = 8192;
inline constexpr int32_t kQtAzimuthMax = 3600;
inline constexpr int32_t kQtAltitudeMax = 900;
inline constexpr int32_t kQtTwistMax = 3600;
// Qt gives positions in fractions of a pixel; packets keep them to 1/64.
inline constexpr int32_t kQtUnitsPerPixel = 64;

// The packet of one tablet event:
// - pressure round(p x 8192), but at least 1 while p > 0, because 0 ends a
//   stroke;
// - the pen's lean from upright, theta = atan(sqrt(tan^2 xTilt + tan^2 yTilt));
//   altitude 90 degrees - theta, negated for the eraser end;
// - azimuth atan2(tan xTilt, -tan yTilt) in [0, 360): where the pen leans,
//   clockwise from the tablet's top, 0 when upright;
// - twist the barrel rotation in [0, 360);
// - the position in global screen pixels, in 1/64 of a pixel, rounded down.
TPenPacket PenPacketFromTabletEvent(const QTabletEvent& event);

// A position in a widget's pixels (Qt's logical pixels) as a whole pixel of
// the screen's device at that device-pixel ratio, rounded: on a scaled screen
// every device pixel is reachable.
double ToDevicePixel(double widgetPixels, double devicePixelRatio);

// Watches every event of the application (install it as an application
// event filter). Each tablet press, move and release becomes a packet that
// goes to the message sink with the message announcing it, so the reader
// takes it straight from there; the service keeps no queue. Entering and
// leaving proximity are announced as proximity messages. Where the driver
// sends no proximity events, a move or press of a real mouse while the pen
// is in counts as the pen leaving. Events are never consumed.
class CQtPenTablet : public QObject, public CPenTablet {
  Q_OBJECT

 public:
  // The packet comes with packet messages only; null with the others.
  using TMessageSink = std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                          const TPenPacket* packet)>;

  explicit CQtPenTablet(QObject* parent = nullptr);

  // The application hook that routes the messages; none drops them.
  void SetMessageSink(TMessageSink sink) { sink_ = std::move(sink); }

  // A stylus among Qt's input devices.
  bool IsPenPresent() override;
  bool GetAxes(TPenAxes& axes) override;
  bool HasOrientation() override { return true; }
  uint32_t OpenContext() override { return ++context_; }
  // Every packet came with its message: none is left to read or drop.
  bool ReadPacket(uint32_t /*serial*/, TPenPacket& /*packet*/) override { return false; }
  int DropPackets(int /*count*/) override { return 0; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Send(uint32_t message, uintptr_t wParam, intptr_t lParam,
            const TPenPacket* packet = nullptr);

  TMessageSink sink_;
  uint32_t nextSerial_ = 1;
  uint32_t context_ = 0;
  bool penIn_ = false;
  bool proximitySeen_ = false;
};

}  // namespace gesk

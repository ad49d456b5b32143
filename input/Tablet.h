#pragma once

// The pen tablet reader: one for the program, opened by the main window at
// start-up. It takes the pen's packets as the messages that announce them
// arrive, from the message itself when the service hands the packet along,
// else read from the service's queue, and keeps the last position, pressure
// and orientation for the input controllers' stroke samples. With no pen
// attached it stays closed and reports no pen.

#include <cstdint>

namespace gesk {

class CPenTablet;
struct TPenPacket;

// The messages the tablet service sends: a packet is ready (wParam its serial
// number, lParam the context), or the pen entered (low word of lParam not 0)
// or left the tablet's range.
inline constexpr uint32_t kTabletPacketMessage = 0x7FF0;
inline constexpr uint32_t kTabletProximityMessage = 0x7FF5;

class CTablet {
 public:
  CTablet() = default;
  ~CTablet() = default;
  CTablet(const CTablet&) = delete;
  CTablet& operator=(const CTablet&) = delete;

  // Opens the platform's tablet when it reports a pen and takes the axes'
  // ranges; returns whether it is open. The window and the mapping mode are
  // kept for the screen mappings; pen positions arrive in the service's
  // position units whatever the mode, and the reader scales them to screen
  // pixels, keeping the fraction.
  bool Open(void* window, int mode);
  void OpenContext(void* window, int mode);
  // When open: a fresh context, and the pen counts as away until it reports
  // again. Nothing when closed.
  void Reopen(void* window, int mode);
  // Drops every queued packet.
  void FlushQueue();
  // True for a packet that could be read and for a proximity message. A
  // packet message may bring its packet along: then it is taken as it is
  // and nothing is looked up in the service's queue.
  bool HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                     const TPenPacket* packet = nullptr);

  bool IsAvailable() const { return open_; }
  double GetScreenX() const { return screenX_; }
  double GetScreenY() const { return screenY_; }
  bool IsPenRecognised() const { return penActive_; }
  int32_t GetPressure() const { return rawPressure_; }
  int32_t GetPressureMax() const { return pressureMax_; }
  double GetPressureRatio() const { return pressure_; }
  double GetAzimuth() const { return azimuth_; }
  // Below 0 while the pen is held by its eraser end.
  double GetAltitude() const { return altitude_; }
  double GetTwist() const { return twist_; }
  // The open context: 1 for the first, counting every reopen; 0 when none.
  uint32_t GetContext() const { return context_; }

  int32_t GetAzimuthMax() const { return azimuthMax_; }
  int32_t GetAltitudeMax() const { return altitudeMax_; }
  int32_t GetTwistMax() const { return twistMax_; }
  bool HasAzimuth() const { return hasAzimuth_; }
  bool HasAltitude() const { return hasAltitude_; }
  bool HasTwist() const { return hasTwist_; }

 private:
  double scaleX_ = 1.0;
  double scaleY_ = 1.0;
  int32_t unitsPerPixel_ = 1;
  bool open_ = false;
  CPenTablet* library_ = nullptr;
  uint32_t context_ = 0;
  int32_t pressureMax_ = 1;
  int32_t azimuthMax_ = 0;
  int32_t altitudeMax_ = 0;
  int32_t twistMax_ = 0;
  bool hasAzimuth_ = false;
  bool hasAltitude_ = false;
  bool hasTwist_ = false;
  bool penActive_ = false;
  double screenX_ = 0;
  double screenY_ = 0;
  int32_t rawX_ = 0;
  int32_t rawY_ = 0;
  double pressure_ = 0;
  double azimuth_ = 0;
  double altitude_ = 0;
  double twist_ = 0;
  int32_t rawPressure_ = 0;
};

}  // namespace gesk

#include "input/Tablet.h"

#include "platform/Platform.h"

namespace gesk {

namespace {

// An axis the device lacks gets a maximum that divides safely.
void TakeOrientationAxis(int32_t reported, int32_t& max, bool& has) {
  has = reported != 0;
  max = has ? reported : 0xFFFF;
}

}  // namespace

bool CTablet::Open(void* window, int mode) {
  CPenTablet* service = GetPlatform().tablet;
  if (service == nullptr || !service->IsPenPresent()) return open_;
  library_ = service;
  TPenAxes axes;
  if (service->GetAxes(axes)) {
    // A range the device cannot have would make every pressure infinite.
    if (axes.pressureMax > 0) pressureMax_ = axes.pressureMax;
    if (axes.unitsPerPixel > 0) unitsPerPixel_ = axes.unitsPerPixel;
    if (service->HasOrientation()) {
      azimuth_ = altitude_ = twist_ = 0;
      TakeOrientationAxis(axes.azimuthMax, azimuthMax_, hasAzimuth_);
      TakeOrientationAxis(axes.altitudeMax, altitudeMax_, hasAltitude_);
      TakeOrientationAxis(axes.twistMax, twistMax_, hasTwist_);
    }
  }
  OpenContext(window, mode);
  return open_;
}

void CTablet::OpenContext(void* /*window*/, int /*mode*/) {
  scaleX_ = scaleY_ = 1.0 / unitsPerPixel_;
  if (library_ == nullptr) return;
  context_ = library_->OpenContext();
  open_ = context_ != 0;
}

void CTablet::Reopen(void* window, int mode) {
  if (!open_) return;
  if (context_ != 0) {
    context_ = 0;
    OpenContext(window, mode);
  }
  penActive_ = false;
}

void CTablet::FlushQueue() {
  if (!open_) return;
  while (library_->DropPackets(1) != 0) {
  }
}

bool CTablet::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                            const TPenPacket* brought) {
  if (!open_) return false;
  bool result = false;
  if (message == kTabletPacketMessage) {
    TPenPacket packet;
    if (static_cast<uint32_t>(lParam) != context_) return false;
    if (brought != nullptr)
      packet = *brought;
    else if (!library_->ReadPacket(static_cast<uint32_t>(wParam), packet))
      return false;
    // Screen positions left of or above the primary screen are negative, so
    // they are read signed.
    rawX_ = packet.x;
    rawY_ = packet.y;
    screenX_ = packet.x * scaleX_;
    screenY_ = packet.y * scaleY_;
    rawPressure_ = packet.pressure;
    if (rawPressure_ > 0) penActive_ = true;
    pressure_ = double(rawPressure_) / pressureMax_;
    if (hasAzimuth_) azimuth_ = double(packet.azimuth) / azimuthMax_;
    if (hasAltitude_) {
      altitude_ = double(packet.altitude) / altitudeMax_;
      if (altitude_ > 1.0 || altitude_ < -1.0) altitude_ = -1.0;
    }
    if (hasTwist_) twist_ = double(packet.twist) / twistMax_;
    result = true;
  } else if (message == kTabletProximityMessage) {
    penActive_ = (static_cast<uintptr_t>(lParam) & 0xFFFF) != 0;
    result = true;
  }
  // One packet leaves the queue per message, so it never fills up while
  // packets are read one message at a time.
  library_->DropPackets(1);
  return result;
}

}  // namespace gesk

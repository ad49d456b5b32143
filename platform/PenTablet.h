#pragma once

// The pen tablet as the engine sees it: whether a pen is attached, the ranges
// of its axes, and packets, each the pen's state at one report. The window
// system's tablet events are turned into packets where they enter the
// program and handed on with the message that announces them; the headless
// service keeps a short queue of packets, read back by serial number, and
// tests queue packets by hand.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace gesk {

// One report of the pen. Positions are in the service's position units
// (TPenAxes::unitsPerPixel to a screen pixel); pressure runs from 0 (lifted)
// to the pressure maximum; the orientation values are in the units of their
// axes (see TPenAxes).
struct TPenPacket {
  uint32_t serial = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t pressure = 0;
  uint32_t azimuth = 0;
  int32_t altitude = 0;  // below 0 for the eraser end
  uint32_t twist = 0;
};

// The maxima of the pen's axes; an orientation maximum of 0 means the device
// lacks that axis. Positions may be finer than screen pixels: unitsPerPixel
// position units make one pixel.
struct TPenAxes {
  int32_t pressureMax = 0;
  int32_t azimuthMax = 0;
  int32_t altitudeMax = 0;
  int32_t twistMax = 0;
  int32_t unitsPerPixel = 1;
};

class CPenTablet {
 public:
  virtual ~CPenTablet() = default;
  // A pen is attached.
  virtual bool IsPenPresent() = 0;
  // The axes; false when the device reports none.
  virtual bool GetAxes(TPenAxes& axes) = 0;
  virtual bool HasOrientation() = 0;
  // Starts a new context, which the service's messages name from then on;
  // contexts are numbered from 1, counting every open.
  virtual uint32_t OpenContext() = 0;
  // The queued packet with that serial number; false when it is not queued
  // (always, for a service that hands its packets on with their messages).
  virtual bool ReadPacket(uint32_t serial, TPenPacket& packet) = 0;
  // Takes up to count packets off the front of the queue; the number taken.
  virtual int DropPackets(int count) = 0;
};

// A queue that holds up to kCapacity packets, the oldest dropped first: the
// headless service's.
class CPenPacketQueue {
 public:
  static constexpr size_t kCapacity = 128;

  // Gives the packet the next serial number and returns it.
  uint32_t Push(TPenPacket packet);
  bool Read(uint32_t serial, TPenPacket& packet) const;
  int Drop(int count);
  size_t Size() const { return packets_.size(); }

 private:
  std::deque<TPenPacket> packets_;
  uint32_t nextSerial_ = 1;
};

// No pen until told otherwise; the axes and packets are set by hand.
class CHeadlessPenTablet : public CPenTablet {
 public:
  bool IsPenPresent() override { return present; }
  bool GetAxes(TPenAxes& out) override;
  bool HasOrientation() override { return orientation; }
  uint32_t OpenContext() override { return ++contexts; }
  bool ReadPacket(uint32_t serial, TPenPacket& packet) override;
  int DropPackets(int count) override { return queue.Drop(count); }

  bool present = false;
  bool orientation = true;
  bool hasAxes = true;
  uint32_t contexts = 0;
  TPenAxes axes{8192, 3600, 900, 3600, 1};
  CPenPacketQueue queue;
};

}  // namespace gesk

/*
 * Keeps recent pen packets in serial order for lookup by number. Reading leaves a packet queued;
 * only Drop or overflow removes it.
 */
#include "platform/PenTablet.h"

namespace gesk {

uint32_t CPenPacketQueue::Push(TPenPacket packet) {
  packet.serial = nextSerial_++;
  // Room is made before the push: after 130 pushes with no drops, serials 3 to 130 remain.
  if (packets_.size() >= kCapacity) packets_.pop_front();
  packets_.push_back(packet);
  return packet.serial;
}

bool CPenPacketQueue::Read(uint32_t serial, TPenPacket& packet) const {
  for (const TPenPacket& p : packets_) {
    if (p.serial == serial) {
      packet = p;
      return true;
    }
  }
  return false;
}

int CPenPacketQueue::Drop(int count) {
  int n = 0;
  while (n < count && !packets_.empty()) {
    packets_.pop_front();
    ++n;
  }
  return n;
}

bool CHeadlessPenTablet::GetAxes(TPenAxes& out) {
  if (!hasAxes) return false;
  out = axes;
  return true;
}

bool CHeadlessPenTablet::ReadPacket(uint32_t serial, TPenPacket& packet) {
  return queue.Read(serial, packet);
}

}  // namespace gesk

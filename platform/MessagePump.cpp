/*
 * Counts each pump or wait first, then runs its handler if one is set.
 */
#include "platform/MessagePump.h"

namespace gesk {

void CHeadlessMessagePump::PumpMessages() {
  ++calls_;
  if (handler_) handler_();
}

void CHeadlessMessagePump::WaitMs(uint32_t ms) {
  ++waits_;
  waitedMs_ += ms;
  if (waitHandler_) waitHandler_();
}

}  // namespace gesk

#include "platform/MessagePump.h"

namespace gesk {

void CHeadlessMessagePump::PumpMessages() {
  ++calls_;
  if (handler_) handler_();
}

}  // namespace gesk

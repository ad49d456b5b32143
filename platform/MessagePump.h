#pragma once

#include <functional>

namespace gesk {

// Runs every event waiting for the user-interface thread and returns when
// none is left. Handlers of other windows run inside the caller.
class CMessagePump {
 public:
  virtual ~CMessagePump() = default;
  virtual void PumpMessages() = 0;
};

// Counts the calls; a test can hang a handler on it to play the part of the
// events that would run while a long operation pumps.
class CHeadlessMessagePump : public CMessagePump {
 public:
  void PumpMessages() override;

  int CallCount() const { return calls_; }
  void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }

 private:
  int calls_ = 0;
  std::function<void()> handler_;
};

}  // namespace gesk

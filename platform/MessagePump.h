#pragma once

#include <cstdint>
#include <functional>

namespace gesk {

// Runs every event waiting for the user-interface thread and returns when
// none is left. Handlers of other windows run inside the caller.
class CMessagePump {
 public:
  virtual ~CMessagePump() = default;
  virtual void PumpMessages() = 0;
  // Lets the given milliseconds pass on the user-interface thread: windows
  // repaint and a cursor just set shows, but clicks and keys wait until it
  // returns, so no other command starts inside.
  virtual void WaitMs(uint32_t ms) = 0;
};

// Counts the calls; a test can hang a handler on it to play the part of the
// events that would run while a long operation pumps. Waits return at once
// and are only added up.
class CHeadlessMessagePump : public CMessagePump {
 public:
  void PumpMessages() override;
  void WaitMs(uint32_t ms) override;

  int CallCount() const { return calls_; }
  void SetHandler(std::function<void()> handler) { handler_ = std::move(handler); }
  int WaitCount() const { return waits_; }
  uint32_t WaitedMs() const { return waitedMs_; }
  // Runs inside each wait, as the events of that time would.
  void SetWaitHandler(std::function<void()> handler) { waitHandler_ = std::move(handler); }

 private:
  int calls_ = 0;
  std::function<void()> handler_;
  int waits_ = 0;
  uint32_t waitedMs_ = 0;
  std::function<void()> waitHandler_;
};

}  // namespace gesk

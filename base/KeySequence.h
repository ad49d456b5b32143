#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gesk {

// The last 64 key presses and releases, each with the set of held keys after
// it, so that questions about held keys and taps are answered from the
// history rather than the live keyboard. Key codes are Windows virtual-key
// codes; only their low 8 bits count.
class CKeySequence {
 public:
  static constexpr int kEvents = 64;
  using THeldKeys = std::array<uint8_t, 256>;  // 1 = held

  struct TKeyEvent {
    uint16_t key = 0;
    uint8_t down = 0;
    uint32_t time = 0;  // tick (ms) when recorded
  };

  CKeySequence() { Clear(); }

  void Clear();
  // Records a press unless the key is held already (auto-repeat adds nothing).
  bool KeyDown(int key);
  // Records a release when the key is held.
  bool KeyUp(int key);

  // n events back: 0 is the newest event, whose snapshot is the present set.
  const THeldKeys& HeldKeysBack(int n) const;
  int IndexBack(int n) const;
  bool EventBack(int n, uint16_t& key, bool& down, uint32_t& time) const;

  // The newest event releases key and the one before pressed it; duration is
  // the time between them in ms.
  bool WasTapped(int key, uint32_t& duration) const;
  // The held keys are exactly the listed ones (a repeated or unheld key in the
  // list makes it false).
  bool HeldExactly(const std::vector<int>& keys) const;
  bool OnlyKeyHeld(int key) const;
  bool NoKeyHeld() const;

 private:
  bool Record(int key, bool down);

  int position_ = 0;
  std::array<THeldKeys, kEvents> snapshots_;
  std::array<TKeyEvent, kEvents> events_;
};

// Polls the live keyboard: true when none of the letters, digits, editing,
// modifier, arrow and F1..F10 keys is down.
bool AllKeysReleased();

// The display name of a virtual-key code; the empty text for codes without one.
std::string KeyName(int virtualKey);

}  // namespace gesk

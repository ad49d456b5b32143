/*
 * Keeps a ring of key events, each stored beside a full copy of the held-key set it produced.
 * KeyDown and KeyUp go through Record, which starts from the newest snapshot, changes one key and
 * advances position_; the queries find their entries through IndexBack. Two free functions stand
 * apart from the ring: one polls the live keyboard, the other turns a key code into text.
 */
#include "base/KeySequence.h"

#include "base/SysHelpers.h"
#include "platform/VirtualKeys.h"

namespace gesk {

// With position_ at 0 the newest slot is 63, so the snapshots must be zeroed too for no key to
// count as held before the first event.
void CKeySequence::Clear() {
  position_ = 0;
  for (auto& s : snapshots_) s.fill(0);
  events_.fill(TKeyEvent{});
}

int CKeySequence::IndexBack(int n) const {
  // position_ is the next slot to write, so the newest entry lies one before it. The remainder can
  // be negative: position_ 0 and n 0 give -1, which becomes 63. From n = 64 on, the same slots
  // come round again.
  const int i = (position_ - n - 1) % kEvents;
  return i < 0 ? i + kEvents : i;
}

const CKeySequence::THeldKeys& CKeySequence::HeldKeysBack(int n) const {
  return snapshots_[size_t(IndexBack(n))];
}

// The result is the down state itself, not a sign that an event exists; a slot not written since
// Clear gives key 0, false and time 0.
bool CKeySequence::EventBack(int n, uint16_t& key, bool& down, uint32_t& time) const {
  const TKeyEvent& e = events_[size_t(IndexBack(n))];
  key = e.key;
  down = e.down != 0;
  time = e.time;
  return down;
}

bool CKeySequence::Record(int key, bool down) {
  // This must be a copy: the changed set goes into another slot, and the older snapshot has to
  // stay as history.
  THeldKeys held = HeldKeysBack(0);
  const uint8_t code = uint8_t(key & 0xFF);
  if ((held[code] != 0) == down) return false;
  held[code] = down ? 1 : 0;
  events_[size_t(position_)] = TKeyEvent{code, uint8_t(down ? 1 : 0), GetTickMs()};
  snapshots_[size_t(position_)] = held;
  position_ = (position_ + 1) % kEvents;
  return true;
}

bool CKeySequence::KeyDown(int key) { return Record(key, true); }
bool CKeySequence::KeyUp(int key) { return Record(key, false); }

bool CKeySequence::WasTapped(int key, uint32_t& duration) const {
  const TKeyEvent& release = events_[size_t(IndexBack(0))];
  const TKeyEvent& press = events_[size_t(IndexBack(1))];
  const uint16_t code = uint16_t(key & 0xFF);
  if (release.key != code || release.down != 0 || press.key != code || press.down != 1) {
    return false;
  }
  // Unsigned subtraction stays right when the tick counter wraps: a press at 0xFFFFFFF0 and a
  // release at 0x10 give 0x20, or 32 ms.
  duration = release.time - press.time;
  return true;
}

bool CKeySequence::HeldExactly(const std::vector<int>& keys) const {
  const THeldKeys& held = HeldKeysBack(0);
  size_t matched = 0;
  for (int code = 0; code < 256; ++code) {
    if (held[size_t(code)] == 0) continue;
    bool listed = false;
    for (int k : keys) listed = listed || k == code;
    if (!listed) return false;
    ++matched;
  }
  // Every held key is listed by now, so the counts differ only through an unheld or repeated
  // entry: with A held, the list A, A gives 1 against 2.
  return matched == keys.size();
}

bool CKeySequence::OnlyKeyHeld(int key) const {
  const THeldKeys& held = HeldKeysBack(0);
  for (int code = 0; code < 256; ++code) {
    // Both directions are checked, so a second held key fails just as the wanted key being up
    // does.
    if ((held[size_t(code)] != 0) != (code == (key & 0xFF))) return false;
  }
  return true;
}

bool CKeySequence::NoKeyHeld() const {
  for (uint8_t b : HeldKeysBack(0)) {
    if (b != 0) return false;
  }
  return true;
}

bool AllKeysReleased() {
  for (int k = 'A'; k <= 'Z'; ++k) {
    if (IsKeyDown(int16_t(k))) return false;
  }
  static const int others[] = {
      '0',       '1',       '2',         '3',           '4',       '5',       '6',       '7',
      '8',       '9',       VK_BACK,     VK_TAB,        VK_CLEAR,  VK_RETURN, VK_SHIFT,  VK_CONTROL,
      VK_MENU,   VK_ESCAPE, VK_SPACE,    VK_LEFT,       VK_UP,     VK_RIGHT,  VK_DOWN,   VK_INSERT,
      VK_DELETE, VK_ADD,    VK_SUBTRACT, VK_NONCONVERT, VK_PRIOR,  VK_NEXT,   VK_F1,     VK_F1 + 1,
      VK_F1 + 2, VK_F1 + 3, VK_F1 + 4,   VK_F1 + 5,     VK_F1 + 6, VK_F1 + 7, VK_F1 + 8, VK_F1 + 9};
  for (int k : others) {
    if (IsKeyDown(int16_t(k))) return false;
  }
  return true;
}

std::string KeyName(int virtualKey) {
  const int k = virtualKey;
  // Digit and letter codes equal their ASCII characters, so the code itself is the name.
  if (k >= 0x30 && k <= 0x39) return std::string(1, char(k));
  if (k >= 0x41 && k <= 0x5A) return std::string(1, char(k));
  if (k >= 0x60 && k <= 0x69) return std::string("Num").append(std::to_string(k - 0x60));
  // For example, 0x7B gives 0x7B - 0x70 + 1 = 12, hence F12.
  if (k >= 0x70 && k <= 0x87) return std::string("F").append(std::to_string(k - 0x70 + 1));
  struct TName {
    int code;
    const char* name;
  };
  // Names are Shift_JIS, like every text inside the program (0x1C and 0x1D
  // are the Japanese keyboard's Convert and NonConvert keys).
  static const TName names[] = {
      {0x03, "Break"},
      {0x08, "BackSpace"},
      {0x09, "Tab"},
      {0x0D, "Enter"},
      {0x10, "Shift"},
      {0x11, "Ctrl"},
      {0x12, "Alt"},
      {0x13, "Pause"},
      {0x1B, "Esc"},
      {0x1C, "\x95\xCF\x8A\xB7"},
      {0x1D, "\x96\xB3\x95\xCF\x8A\xB7"},
      {0x20, "Space"},
      {0x21, "PageUp"},
      {0x22, "PageDown"},
      {0x23, "End"},
      {0x24, "Gine"},
      {0x25, "Left"},
      {0x26, "Up"},
      {0x27, "Right"},
      {0x28, "Down"},
      {0x2A, "Print"},
      {0x2B, "Execute"},
      {0x2C, "Snapshot"},
      {0x2D, "Insert"},
      {0x2E, "Delete"},
      {0x2F, "Help"},
      {0x5B, "Windows(Left)"},
      {0x5C, "Windows(Right)"},
      {0x5D, "Application"},
      {0x5F, "Sleep"},
      {0x6A, "*"},
      {0x6B, "+"},
      {0x6C, ","},
      {0x6D, "-"},
      {0x6E, "."},
      {0x6F, "/"},
      {0x90, "NumLock"},
      {0x91, "ScrollLock"},
      {0xA0, "Shift(L)"},
      {0xA1, "Shift(R)"},
      {0xA2, "Ctrl(L)"},
      {0xA3, "Ctrl(R)"},
      {0xA4, "Alt(L)"},
      {0xA5, "Alt(R)"},
      {0xA6, "Browser Back"},
      {0xA7, "Browser Forward"},
      {0xA8, "Browser Refresh"},
      {0xA9, "Browser Stop"},
      {0xAA, "Browser Search"},
      {0xAB, "Browser Favorite"},
      {0xAC, "Browser Home"},
      {0xAD, "Volume Mute"},
      {0xAE, "Volume Down"},
      {0xAF, "Volume Up"},
      {0xB0, "Media Next"},
      {0xB1, "Media Prev"},
      {0xB2, "Media Stop"},
      {0xB3, "Media Play/Stop"},
      {0xB4, "Launch Mail"},
      {0xB5, "Launch Select"},
      {0xB6, "App1"},
      {0xB7, "App2"},
  };
  for (const TName& n : names) {
    if (n.code == k) return n.name;
  }
  return "";
}

}  // namespace gesk

#pragma once

// The keyboard shortcuts: 53 commands, each bound to at most one virtual key,
// with or without Shift. Commands 0..29 are the tool slots. The program keeps
// one table (loaded from and saved to "shortcut.xml" in the settings folder);
// the settings dialog edits a copy.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace gesk {

inline constexpr int kShortcutCount = 53;

// Command ids the input controller and the key routing test.
enum EShortcut : int32_t {
  kShortcutToolBrush = 0,
  kShortcutBeginSnap = 32,
  kShortcutViewRotRight90 = 35,
  kShortcutViewRotLeft90 = 36,
  kShortcutViewRotRight15 = 37,
  kShortcutViewRotLeft15 = 38,
  kShortcutViewRotReset = 39,
  kShortcutViewRotMirror = 40,
  kShortcutViewZoomIn = 41,
  kShortcutViewZoomOut = 42,
  kShortcutUndo = 51,
  kShortcutRedo = 52,
};

struct TShortcutTable {
  std::array<uint32_t, kShortcutCount> vkeys{};
  std::array<uint8_t, kShortcutCount> shiftFlags{};

  TShortcutTable() { SetDefaults(); }
  void Clear();
  void SetDefaults();
  void CopyTo(TShortcutTable& other) const { other = *this; }
  void CopyFrom(const TShortcutTable& other) { *this = other; }
};

// The program's table.
TShortcutTable& GetShortcutTable();
void ClearShortcuts();
void ResetShortcuts();
void CopyShortcutsTo(TShortcutTable& table);
void CopyShortcutsFrom(const TShortcutTable& table);

// The command's key is down, Shift is down exactly when the command asks for
// it, and Space, Ctrl and Alt are up (the live key state).
bool IsShortcutPressed(int id);
// The key's name ("B", "Right", "Num3", "F5", "PageUp" ...) with "Shift+"
// in front when the command needs Shift; empty for a command without a key.
std::string ShortcutKeyText(int id);
// The text of a key and Shift flag, as ShortcutKeyText gives it.
std::string ShortcutKeyTextOf(uint32_t vkey, bool shift);
// Display names (Shift_JIS); empty outside 0..52.
std::string ShortcutCommandNameJa(int id);
std::string ShortcutCommandNameEn(int id);
// The name in the file, for id clamped to 0..52, with its key and flag.
std::string ShortcutCommandXmlName(int id, uint32_t& vkey, bool& shift);
// Binds the command with that name in the file. Returns false, changing
// nothing, for a name of no command.
bool SetShortcutByXmlName(const std::string& name, uint32_t vkey, bool shift);

// The key-choice list of the settings dialog: index 0 is no key, 1..66 the
// keys a command may have.
inline constexpr int kShortcutChoiceCount = 67;
uint32_t ShortcutChoiceKey(int index);  // 0 outside 1..66
int ShortcutToComboIndex(int id, bool& shift);
void ShortcutFromComboIndex(int id, int index, bool shift);

// Appends one text per pair of commands on the same key and Shift flag:
// the key text, " / ", then the two commands' names in the user-interface
// language (Shift_JIS). Returns 1.
int ListShortcutConflicts(std::vector<std::string>& list);

// A missing or unreadable file leaves the table as it is. Otherwise the table
// is cleared and each "Data" element binds one command; elements that name no
// command or carry a key outside 0..255 are skipped.
void LoadShortcuts(const std::string& path);
// Writes the table; the existing file is replaced only by a complete new one.
// False when it could not be written.
bool SaveShortcuts(const std::string& path);

}  // namespace gesk

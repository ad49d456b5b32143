/*
 * Binds 53 commands to virtual keys and answers, from the live key state, whether a command's key
 * is down. The constant command list gives each id its file name, default key and display names;
 * one program-wide table holds the current keys and Shift flags under the same ids. The input
 * side, the settings dialog's key list, the conflict list and the XML file all read or write that
 * table through the functions here. Loading clears the table before binding what the file names,
 * because saving leaves out the commands that have no key.
 */
#include "input/Shortcuts.h"

#include <tinyxml.h>

#include <charconv>
#include <cstdio>

#include "base/MessageText.h"
#include "base/ReplaceFile.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "base/XmlHelpers.h"
#include "platform/VirtualKeys.h"

namespace gesk {

namespace {

// The position in kCommands is the command id, while xmlName is what ties a saved binding to its
// command. A renamed xmlName would make LoadShortcuts skip the entries written under the old name.
// nameEn is handed out without conversion, so it has to stay plain ASCII.
struct TCommand {
  const char* xmlName;
  uint32_t key;
  uint8_t shift;
  const char* nameJa;  // UTF-8 here; handed out in Shift_JIS
  const char* nameEn;
};

// The order must match EShortcut: "BeginSnap" stands at index 32 and "Redo" at 52, as the enum
// says. Key 0 means the command has no default key. One key may serve two commands when the Shift
// flag differs, as VK_RIGHT does for the 90 and the 15 degree turn.
constexpr TCommand kCommands[kShortcutCount] = {
    {"ToolBrush", 'B', 0, "ブラシツール", "Brush Tool"},
    {"ToolErase", 'E', 0, "消しゴムツール", "Eraser Tool"},
    {"ToolDot", 0, 0, "ドットツール", "Dot Tool"},
    {"ToolStamp", 'S', 0, "スタンプツール", "Stamp Tool"},
    {"ToolFillRect", 'N', 0, "矩形描画ツール", "Fill Rect Tool"},
    {"ToolFillEllipse", 0, 0, "楕円描画ツール", "Fill Ellipse Tool"},
    {"ToolFillPolygon", 0, 0, "多角形描画ツール", "Fill Polygon Tool"},
    {"ToolFillLine", 0, 0, "ライン描画ツール", "Fill Line Tool"},
    {"ToolFillFrame", 0, 0, "フレーム描画ツール", "Fill Frame Tool"},
    {"ToolFillRectFrame", 0, 0, "矩形フレーム描画ツール", "Fill RectFrame Tool"},
    {"ToolText", 'T', 0, "テキストツール", "Text Tool"},
    {"ToolObject", 'O', 0, "オブジェクト操作ツール", "Object Manipulate Tool"},
    {"ToolBucket", 'G', 0, "バケツツール", "Bucket Tool"},
    {"ToolGrad", 0, 0, "グラデーションツール", "Gradient Tool"},
    {"ToolMove", 'V', 0, "移動ツール", "Move Tool"},
    {"ToolRotate", 0, 0, "回転ツール", "Rotate Tool"},
    {"ToolSelectRect", 'M', 0, "矩形選択ツール", "Select Rect Tool"},
    {"ToolSelectEllipse", 0, 0, "楕円選択ツール", "Select Ellipse Tool"},
    {"ToolSelectPolygon", 0, 0, "多角形選択ツール", "Select Polygon Tool"},
    {"ToolSelectRope", 0, 0, "投げなわ選択ツール", "Select Region Tool"},
    {"ToolSelectWand", 'W', 0, "自動選択ツール", "Auto Select Tool"},
    {"ToolSelectRange", 0, 0, "色域選択ツール", "Color Region Select Tool"},
    {"ToolSelectPen", 0, 0, "選択ペンツール", "Select Pen Tool"},
    {"ToolSelectErase", 0, 0, "選択消しツール", "Select Erase Tool"},
    {"ToolSpoit", 'I', 0, "スポイトツール", "Eyedropper Tool"},
    {"ToolRuler", 0, 0, "定規ツール", "Ruler Tool"},
    {"ToolHandMove", 'H', 0, "手のひらツール", "Hand Tool"},
    {"ToolHandRot", 'R', 0, "手のひら回転ツール", "Hand Rotate Tool"},
    {"ToolZoomIn", 0, 0, "拡大表示ツール", "ZoomIn Tool"},
    {"ToolZoomOut", 0, 0, "縮小表示ツール", "ZoomOut Tool"},
    {"ForeBGChange", 'X', 0, "前景色・背景色を交換", "Exchange Fore/BG Color"},
    {"ForeBGInit", 'D', 0, "前景色・背景色を初期化", "Init Fore/BG Color"},
    {"BeginSnap", 'Q', 0, "スナップ設定の開始", "Begin Snap Setting"},
    {"BrushPrev", VK_OEM_4, 0, "前のブラシ", "Fore Brush"},
    {"BrushNext", VK_OEM_6, 0, "次のブラシ", "Next Brush"},
    {"ViewRotRight90", VK_RIGHT, 0, "右に表示回転", "Rotate View (90 deg right)"},
    {"ViewRotLeft90", VK_LEFT, 0, "左に表示回転", "Rotate View (90 deg left)"},
    {"ViewRotRight15", VK_RIGHT, 1, "右に表示回転 (細かく)", "Rotate View (15 deg right)"},
    {"ViewRotLeft15", VK_LEFT, 1, "左に表示回転 (細かく)", "Rotate View (15 deg left)"},
    {"ViewRotReset", VK_UP, 0, "回転・反転表示の解除", "End Rotate/Mirror View"},
    {"ViewRotMirror", VK_DOWN, 0, "反転表示", "Mirror View"},
    {"ViewZoomIn", VK_PRIOR, 0, "拡大表示", "Zoom In"},
    {"ViewZoomOut", VK_NEXT, 0, "縮小表示", "Zoom Out"},
    {"BrushInterpolate", 'C', 0, "手ぶれ補正切り替え", "Change Brush Collection"},
    {"Snap0", '1', 0, "スナップ: なし", "Snap: None"},
    {"Snap1", '2', 0, "スナップ: 平行線/グリッド", "Snap: Parallel/Grid"},
    {"Snap2", '3', 0, "スナップ: 縦横/cm", "Snap: XY/cm"},
    {"Snap3", '4', 0, "スナップ: 3Dパース/mm", "Snap: 3D/mm"},
    {"Snap4", '5', 0, "スナップ: 放射状", "Snap: Radial"},
    {"Snap5", '6', 0, "スナップ: 同心円", "Snap: Circle"},
    {"Snap6", '7', 0, "スナップ: 曲線", "Snap: Curve"},
    {"Undo", 0, 0, "取り消し (Undo)", "Undo"},
    {"Redo", 0, 0, "やり直し (Redo)", "Redo"},
};

bool ValidId(int id) { return id >= 0 && id < kShortcutCount; }

// Index 1..66 of the key-choice list.
uint32_t ChoiceKey(int index) {
  // Letter and digit virtual keys equal their ASCII codes, so index 3 gives 'A' + 2, the C key.
  if (index >= 1 && index <= 26) return 'A' + (index - 1);
  switch (index) {
    case 27:
      return VK_RIGHT;
    case 28:
      return VK_LEFT;
    case 29:
      return VK_UP;
    case 30:
      return VK_DOWN;
    case 41:
      return VK_OEM_4;
    case 42:
      return VK_OEM_6;
    case 51:
      return VK_HOME;
    case 52:
      return VK_END;
    case 53:
      return VK_RETURN;
    case 54:
      return VK_BACK;
    case 55:
      return VK_PRIOR;
    case 56:
      return VK_NEXT;
    case 66:
      return '0';
    default:
      break;
  }
  // The three runs left out of the switch: 31..40 are the number pad's 0..9, 43..50 are F5..F12
  // and 57..65 are the digits 1..9. Index 45, for example, gives VirtualKeyF(5 + 2), which is F7.
  // The digit 0 follows the 9 at index 66, as on the keyboard.
  if (index >= 31 && index <= 40) return VK_NUMPAD0 + (index - 31);
  if (index >= 43 && index <= 50) return VirtualKeyF(5 + (index - 43));
  if (index >= 57 && index <= 65) return '1' + (index - 57);
  return 0;
}

// Names the keys ChoiceKey can give; another key, such as F1 read from a file, has an empty name.
// A key added to the choice list needs its name here too, or the dialog's text for it stays empty.
std::string KeyText(uint32_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, char(key));
  if (key >= uint32_t(VK_NUMPAD0) && key <= uint32_t(VK_NUMPAD0 + 9)) {
    return "Num" + std::string(1, char('0' + (key - VK_NUMPAD0)));
  }
  if (key >= uint32_t(VirtualKeyF(5)) && key <= uint32_t(VirtualKeyF(12))) {
    // The function keys are numbered in a row, so the distance from VK_F1 plus one is the number:
    // F5 lies 4 above F1 and gives "F5".
    return std::string("F").append(std::to_string(key - VK_F1 + 1));
  }
  switch (key) {
    case VK_OEM_4:
      return "[";
    case VK_OEM_6:
      return "]";
    case VK_RIGHT:
      return "Right";
    case VK_LEFT:
      return "Left";
    case VK_UP:
      return "Up";
    case VK_DOWN:
      return "Down";
    case VK_HOME:
      return "Home";
    case VK_END:
      return "End";
    case VK_RETURN:
      return "Enter";
    case VK_BACK:
      return "Back";
    case VK_PRIOR:
      return "PageUp";
    case VK_NEXT:
      return "PageDown";
    default:
      return "";
  }
}

// Language index 1 takes the English names; any other index falls back to the Japanese ones.
std::string CommandName(int id) {
  return GetLanguageIndex(GetLanguageOption()) == 1 ? ShortcutCommandNameEn(id)
                                                    : ShortcutCommandNameJa(id);
}

// A virtual key in decimal as the file holds it: empty is no key; anything
// but a whole decimal number in 0..255 is refused.
bool ParseVirtualKey(const std::string& text, uint32_t& key) {
  // Set first, so an empty text leaves 0, the value for no key, and still counts as valid.
  key = 0;
  if (text.empty()) return true;
  long long value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  // The end check refuses trailing characters: "66" is taken, "66x" and "6 6" are not. A number
  // too long for long long comes back as an error and is refused too.
  if (error != std::errc() || end != last) return false;
  if (value < 0 || value > 255) return false;
  key = uint32_t(value);
  return true;
}

}  // namespace

void TShortcutTable::Clear() {
  vkeys.fill(0);
  shiftFlags.fill(0);
}

// Clearing first is not needed for the result, since the loop writes both arrays at each id.
void TShortcutTable::SetDefaults() {
  Clear();
  for (int i = 0; i < kShortcutCount; ++i) {
    vkeys[i] = kCommands[i].key;
    shiftFlags[i] = kCommands[i].shift;
  }
}

// Built at the first call by the constructor, which fills in the defaults, so the shortcuts work
// before a file has been loaded or when there is none.
TShortcutTable& GetShortcutTable() {
  static TShortcutTable table;
  return table;
}

void ClearShortcuts() { GetShortcutTable().Clear(); }
void ResetShortcuts() { GetShortcutTable().SetDefaults(); }
void CopyShortcutsTo(TShortcutTable& table) { GetShortcutTable().CopyTo(table); }
void CopyShortcutsFrom(const TShortcutTable& table) { GetShortcutTable().CopyFrom(table); }

bool IsShortcutPressed(int id) {
  if (!ValidId(id)) return false;
  const TShortcutTable& t = GetShortcutTable();
  const uint32_t key = t.vkeys[id];
  // A binding set through SetShortcutByXmlName is not range checked there, so a value that is no
  // virtual key is stopped here, before the cast to int16_t.
  if (key == 0 || key > 255) return false;
  // Shift must match both ways. With Right down, Shift up triggers only the 90 degree turn and
  // Shift down only the 15 degree one.
  if (IsKeyDown(VK_SHIFT) != (t.shiftFlags[id] != 0)) return false;
  // Space, Ctrl and Alt rule out every shortcut, so Ctrl+Z, for example, never counts as a plain
  // Z.
  if (IsKeyDown(VK_SPACE) || IsKeyDown(VK_CONTROL) || IsKeyDown(VK_MENU)) return false;
  return IsKeyDown(int16_t(key));
}

// Key 0 gives an empty text even with the Shift flag set, so an unbound command never shows a lone
// "Shift+".
std::string ShortcutKeyTextOf(uint32_t vkey, bool shift) {
  if (vkey == 0) return "";
  const std::string text = KeyText(vkey);
  return shift ? "Shift+" + text : text;
}

std::string ShortcutKeyText(int id) {
  if (!ValidId(id)) return "";
  const TShortcutTable& t = GetShortcutTable();
  return ShortcutKeyTextOf(t.vkeys[id], t.shiftFlags[id] != 0);
}

std::string ShortcutCommandNameJa(int id) {
  return ValidId(id) ? Utf8ToSjis(kCommands[id].nameJa) : std::string();
}

std::string ShortcutCommandNameEn(int id) {
  return ValidId(id) ? std::string(kCommands[id].nameEn) : std::string();
}

std::string ShortcutCommandXmlName(int id, uint32_t& vkey, bool& shift) {
  // Clamped instead of refused, so the result always names a real command: -1 gives "ToolBrush"
  // and 60 gives "Redo".
  id = id < 0 ? 0 : (id >= kShortcutCount ? kShortcutCount - 1 : id);
  const TShortcutTable& t = GetShortcutTable();
  vkey = t.vkeys[id];
  shift = t.shiftFlags[id] != 0;
  return kCommands[id].xmlName;
}

// The comparison is exact, upper and lower case included. The key is stored as given, and a second
// call for the same name replaces the first.
bool SetShortcutByXmlName(const std::string& name, uint32_t vkey, bool shift) {
  for (int i = 0; i < kShortcutCount; ++i) {
    if (name == kCommands[i].xmlName) {
      GetShortcutTable().vkeys[i] = vkey;
      GetShortcutTable().shiftFlags[i] = shift ? 1 : 0;
      return true;
    }
  }
  return false;
}

uint32_t ShortcutChoiceKey(int index) { return ChoiceKey(index); }

// Searches the choice list for the command's key. Index 0 stands for no key, for an id out of
// range and also for a key the list does not offer; writing that 0 back through
// ShortcutFromComboIndex unbinds the command.
int ShortcutToComboIndex(int id, bool& shift) {
  shift = false;
  if (!ValidId(id)) return 0;
  const TShortcutTable& t = GetShortcutTable();
  shift = t.shiftFlags[id] != 0;
  if (t.vkeys[id] == 0) return 0;
  for (int i = 1; i < kShortcutChoiceCount; ++i) {
    if (ChoiceKey(i) == t.vkeys[id]) return i;
  }
  return 0;
}

void ShortcutFromComboIndex(int id, int index, bool shift) {
  if (!ValidId(id)) return;
  TShortcutTable& t = GetShortcutTable();
  // No key also drops the Shift flag, whatever the dialog's Shift box says.
  if (index == 0) {
    t.vkeys[id] = 0;
    t.shiftFlags[id] = 0;
    return;
  }
  t.vkeys[id] = ChoiceKey(index);
  t.shiftFlags[id] = shift ? 1 : 0;
}

int ListShortcutConflicts(std::vector<std::string>& list) {
  const TShortcutTable& t = GetShortcutTable();
  std::array<bool, kShortcutCount> reported{};
  for (int a = 0; a < kShortcutCount; ++a) {
    for (int b = 0; b < kShortcutCount; ++b) {
      // Skipping an already reported b lists each pair once. With commands 3, 7 and 9 on one key,
      // a = 3 lists 7 and 9, a = 7 skips 3 and lists 9, and a = 9 finds both others reported.
      // Unbound commands share key 0 but are no conflict.
      if (a == b || t.vkeys[a] == 0 || t.vkeys[b] == 0 || reported[b]) continue;
      if (t.vkeys[a] != t.vkeys[b] || t.shiftFlags[a] != t.shiftFlags[b]) continue;
      list.push_back(ShortcutKeyText(b) + " / " + CommandName(b) + ", " + CommandName(a));
      reported[a] = true;
    }
  }
  return 1;
}

void LoadShortcuts(const std::string& path) {
  TiXmlDocument doc;
  if (!XmlLoadFile(doc, path)) return;
  // Needed because SaveShortcuts omits commands without a key: without the clear, a command the
  // user had unbound would keep its default key after the next start. It runs only once the file
  // has loaded as XML.
  ClearShortcuts();
  const TiXmlElement* root = doc.RootElement();
  if (root == nullptr || root->ValueStr() != "Shortcuts") return;
  for (const TiXmlElement* e = root->FirstChildElement("Data"); e != nullptr;
       e = e->NextSiblingElement("Data")) {
    uint32_t key = 0;
    // An entry with an unusable key is passed over and the others still load. Should two entries
    // name the same command, the later one wins.
    if (!ParseVirtualKey(XmlGetAttribute(e, "vkey"), key)) continue;
    const bool shift = XmlGetAttribute(e, "shift") == "true";
    SetShortcutByXmlName(XmlGetAttribute(e, "type"), key, shift);
  }
}

bool SaveShortcuts(const std::string& path) {
  TiXmlDocument doc;
  // Nodes given to LinkEndChild belong to the document from then on and are freed with it, so
  // nothing here is deleted by hand.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  TiXmlElement* root = new TiXmlElement("Shortcuts");
  doc.LinkEndChild(root);
  const TShortcutTable& t = GetShortcutTable();
  for (int i = 0; i < kShortcutCount; ++i) {
    if (t.vkeys[i] == 0) continue;
    TiXmlElement* e = new TiXmlElement("Data");
    e->SetAttribute("type", kCommands[i].xmlName);
    e->SetAttribute("vkey", std::to_string(t.vkeys[i]).c_str());
    e->SetAttribute("shift", t.shiftFlags[i] ? "true" : "false");
    root->LinkEndChild(e);
  }
  CReplaceFile file;
  if (!file.Open(path)) return false;
  // Commit runs only after the whole document was written, so a failed write does not put a
  // partial file in place of the old one.
  return doc.SaveFile(file.Stream()) && file.Commit();
}

}  // namespace gesk

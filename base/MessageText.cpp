/*
 * Looks up a catalogue text in the chosen language and fills its placeholders. The language and
 * the three argument slots are process-wide, so SetMessageArg has to run before the GetMessageText
 * call meant to use its value.
 */
#include "base/MessageText.h"

#include "base/MessageTable.h"

namespace gesk {
namespace {

TLanguageSetting gLanguage;
std::string gMessageArgs[3];

std::string TableText(const char* const* table, int id) {
  return id >= 0 && id < kMessageCount ? table[id] : std::string();
}

// The placeholder must be two bytes long, as the fixed count in replace assumes. Searching
// Shift_JIS by bytes works here because a trail byte is at least 0x40 and '%' is 0x25.
void ReplaceFirst(std::string& text, const char* placeholder, const std::string& value) {
  const size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, 2, value);
}

}  // namespace

TLanguageSetting* GetLanguageOption() { return &gLanguage; }

int GetLanguageIndex(const TLanguageSetting* setting) { return setting->languageIndex; }

void SetMessageArg(int slot, const std::string& text) {
  if (slot >= 0 && slot < 3) gMessageArgs[slot] = text;
}

std::string MessageTextJa(int id) { return TableText(kMessageTableJa, id); }

std::string MessageTextEn(int id) { return TableText(kMessageTableEn, id); }

std::string MessageTextNone(int) { return std::string(); }

std::string GetMessageText(int id) {
  std::string text;
  switch (GetLanguageIndex(GetLanguageOption())) {
    case 0:
      text = MessageTextJa(id);
      break;
    case 1:
      text = MessageTextEn(id);
      break;
    case 2:
      text = MessageTextNone(id);
      break;
    default:
      break;
  }
  // With "a%1" in slot 0 and "b" in slot 1, "%0 %1" becomes "a%1 %1" and then "ab %1".
  ReplaceFirst(text, "%0", gMessageArgs[0]);
  ReplaceFirst(text, "%1", gMessageArgs[1]);
  ReplaceFirst(text, "%2", gMessageArgs[2]);
  return text;
}

}  // namespace gesk

#pragma once

#include <cstdint>
#include <string>

namespace gesk {

// The numbered message catalogue: texts shown to the user (message boxes,
// hints, tool and panel names), in Shift_JIS, by id 0..236.

// The process-wide language choice: 0 Japanese (the start-up value),
// 1 English, 2 a slot whose texts are all empty.
struct TLanguageSetting {
  int32_t languageIndex = 0;
};

TLanguageSetting* GetLanguageOption();
int GetLanguageIndex(const TLanguageSetting* setting);

// Sets the substitution for "%0", "%1" or "%2" (slot 0, 1, 2); other slots
// are ignored. A value stays until it is set again.
void SetMessageArg(int slot, const std::string& text);

// The text of `id` in the current language with the first "%0", then the
// first "%1", then the first "%2" replaced, each search running on the result
// of the one before. Unknown ids and languages give the empty text.
std::string GetMessageText(int id);

// The raw text of one table; the empty text for an id it lacks.
std::string MessageTextJa(int id);
std::string MessageTextEn(int id);
std::string MessageTextNone(int id);

}  // namespace gesk

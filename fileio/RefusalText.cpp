/*
 * Chooses between two UTF-8 sentences by the language index and converts the chosen one to
 * Shift_JIS at each call.
 */
#include "fileio/RefusalText.h"

#include "base/MessageText.h"
#include "base/TextConvert.h"

namespace gesk {

std::string RefusalText(const char* japanese, const char* english) {
  switch (GetLanguageIndex(GetLanguageOption())) {
    case 0:
      return Utf8ToSjis(japanese);
    case 1:
      return Utf8ToSjis(english);
    default:
      return {};
  }
}

}  // namespace gesk

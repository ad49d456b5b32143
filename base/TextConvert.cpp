#include "base/TextConvert.h"

#include "base/Babel.h"

namespace gesk {

std::string SjisToUtf8(const std::string& sjis) { return babel::convert_sjis_to_utf8(sjis); }

std::string Utf8ToSjis(const std::string& utf8) { return babel::convert_utf8_to_sjis(utf8); }

std::string WideToSjis(const std::u16string& text) { return babel::convert_unicode_to_sjis(text); }

std::u16string Utf8ToUnicodeString(const std::string& utf8) {
  return babel::convert_utf8_to_unicode(utf8);
}

std::string WideToOem(const std::u16string& text) { return babel::convert_unicode_to_utf8(text); }

std::string Utf8ToOem(const std::string& utf8) { return utf8; }

}  // namespace gesk

/*
 * Repairs malformed UTF-8 in place and passes the encoding conversions on to the babel library.
 * RepairUtf8 walks the text one sequence at a time, with WellFormedLength judging each.
 */
#include "base/TextConvert.h"

#include <utility>

#include "base/Babel.h"

namespace gesk {

namespace {

// The length of the well-formed UTF-8 sequence at the start of p (n bytes),
// 0 when there is none.
size_t WellFormedLength(const unsigned char* p, size_t n) {
  const unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  // C0 and C1 are left out because they could only start overlong forms.
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    // After E0 a second byte below A0 would be overlong, and after ED one above 9F would encode a
    // surrogate. F0 and F4 are narrowed likewise, against overlong forms and values past U+10FFFF.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length test comes first so that p[1] is read only when it exists.
  if (n < length || p[1] < low || p[1] > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (p[i] < 0x80 || p[i] > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool RepairUtf8(std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    const size_t length = WellFormedLength(p + i, n - i);
    if (length == 0) break;
    i += length;
  }
  // Well-formed text returns here without being copied.
  if (i == n) return false;
  std::string repaired(text, 0, i);
  while (i < n) {
    const size_t length = WellFormedLength(p + i, n - i);
    if (length == 0) {
      repaired += "\xEF\xBF\xBD";
      // Stepping a single byte lets a valid character right after a broken one survive: E3 81 41
      // becomes two replacement characters and "A".
      ++i;
    } else {
      repaired.append(text, i, length);
      i += length;
    }
  }
  // p points into text, so the result is moved in only after the last read.
  text = std::move(repaired);
  return true;
}

std::string SjisToUtf8(const std::string& sjis) { return babel::convert_sjis_to_utf8(sjis); }

std::string Utf8ToSjis(const std::string& utf8) { return babel::convert_utf8_to_sjis(utf8); }

std::string WideToSjis(const std::u16string& text) { return babel::convert_unicode_to_sjis(text); }

std::u16string Utf8ToUnicodeString(const std::string& utf8) {
  return babel::convert_utf8_to_unicode(utf8);
}

std::string WideToOem(const std::u16string& text) { return babel::convert_unicode_to_utf8(text); }

std::string Utf8ToOem(const std::string& utf8) { return utf8; }

}  // namespace gesk

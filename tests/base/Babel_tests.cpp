/*
 * Checks the conversions between code page 932, UTF-16 and UTF-8 in both directions. The forward
 * direction is compared code by code with iconv, and the translator's own forward results are then
 * inverted to predict the reverse direction. Short tables cover malformed input, private use and
 * surrogates. The engine classes are driven by hand through append, translate and flush, where an
 * unfinished tail stays pending between calls, and a long mixed text goes there and back through
 * the one-call functions.
 */
#include "base/Babel.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <map>
#include <string>

namespace babel {
namespace {

// glibc's own code page 932 decoder, an independent reference for the forward
// table. Returns false when it rejects the bytes.
bool ReferenceDecode(const std::string& sjis, std::u16string& out) {
  iconv_t cd = iconv_open("UTF-16LE", "CP932");
  // If the converter cannot be opened, each code counts as rejected, so the exhaustive test fails
  // at its first mapped code instead of passing without a reference.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char buf[16];
  char* in = const_cast<char*>(sjis.data());
  size_t inLeft = sjis.size();
  char* o = buf;
  size_t outLeft = sizeof buf;
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // iconv returns -1 for an invalid sequence and also for one cut short, so a lone lead byte is
  // rejected as well.
  if (r == static_cast<size_t>(-1) || inLeft != 0) return false;
  out.clear();
  // The output is UTF-16LE, low byte first: the bytes 42 30 give 0x3042. The casts to uint8_t keep
  // bytes from 0x80 up from being sign-extended into the other half.
  for (char* p = buf; p + 1 < o; p += 2) {
    out += static_cast<char16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
  }
  return true;
}

// The gap between the two ranges, 0xA0 to 0xDF, holds single bytes, among them the half-width
// katakana from 0xA1.
bool IsLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Takes ints so that values above 0x7F can be listed without a narrowing error where char is
// signed.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

// Every double-byte code read through the translator, keyed by code.
std::map<int, char16_t> ForwardTable() {
  std::map<int, char16_t> table;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      // 0x7F is not a trail byte in this code page, so pairs ending in it are not double-byte
      // codes.
      if (trail == 0x7F) continue;
      const std::u16string u = convert_sjis_to_unicode(Bytes({lead, trail}));
      EXPECT_EQ(u.size(), 1u);
      // A result of "?" means no mapping, and such codes stay out of the table. No real mapping is
      // lost, as the question mark itself is a single-byte character.
      if (u != u"?") table[lead * 256 + trail] = u[0];
    }
  }
  return table;
}

TEST(Babel, EveryDoubleByteCodeMatchesCodePage932) {
  int mapped = 0;
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const int code = lead * 256 + trail;
      const std::string sjis = Bytes({lead, trail});
      std::u16string expected;
      // Codes in the user-defined rows must give "?" whatever iconv makes of them, so the
      // reference is not asked for these.
      const bool userDefined = code >= 0xF040 && code <= 0xF9FC;
      // (assign, not = u"?": g++ 12 reports a copy of the literal through
      // std::u16string's operator= as an overflow it cannot have.)
      if (userDefined || !ReferenceDecode(sjis, expected)) expected.assign(1, u'?');
      const std::u16string got = convert_sjis_to_unicode(sjis);
      ASSERT_EQ(got, expected) << std::hex << code;
      if (got != u"?") ++mapped;
    }
  }
  // The total pins the size of the table on its own, so a change in the reference and the
  // translator together would still be noticed.
  EXPECT_EQ(mapped, 7724);
}

TEST(Babel, SingleBytesAndKatakana) {
  for (int b = 0; b < 256; ++b) {
    if (IsLead(b)) continue;
    const std::u16string got = convert_sjis_to_unicode(Bytes({b}));
    // Katakana bytes map in a straight run: 0xB1 gives 0xFF61 + 0x10 = U+FF71. The remaining
    // single bytes keep their own value.
    const char16_t expected = (b >= 0xA1 && b <= 0xDF) ? char16_t(0xFF61 + b - 0xA1) : char16_t(b);
    ASSERT_EQ(got, std::u16string(1, expected)) << b;
    // Katakana and ASCII come back; 0x80, 0xA0 and 0xFD..0xFF have no code.
    const bool back = b < 0x80 || (b >= 0xA1 && b <= 0xDF);
    EXPECT_EQ(convert_unicode_to_sjis(got), back ? Bytes({b}) : "?") << b;
  }
}

TEST(Babel, ReverseTableTakesLowestCodeAndSevenExtras) {
  std::map<char16_t, int> reverse;
  // emplace keeps the first entry for a unit. As the map runs through the codes in ascending
  // order, the lowest code wins where several share one character.
  for (const auto& [code, unit] : ForwardTable()) reverse.emplace(unit, code);  // ascending codes
  for (int b = 0xA1; b <= 0xDF; ++b) reverse.emplace(char16_t(0xFF61 + b - 0xA1), b);
  const std::pair<char16_t, int> extras[] = {{0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA},
                                             {0x2014, 0x815C}, {0x2016, 0x8161}, {0x2212, 0x817C},
                                             {0x301C, 0x8160}};
  // The second member is true only for a new key, which proves that no code reads as these seven
  // characters: they can be written but do not come back as themselves.
  for (const auto& [unit, code] : extras) EXPECT_TRUE(reverse.emplace(unit, code).second);
  // Without the seven extras 7389 characters are left, against 7787 codes that can be read (7724
  // double-byte and 63 katakana). The other 398 codes are duplicates that lose to a lower one.
  EXPECT_EQ(reverse.size(), 7396u);
  EXPECT_EQ(ForwardTable().size() + 63, 7787u);

  // Starts at 0x80 because the single-byte test already covers ASCII in this direction.
  for (int u = 0x80; u <= 0xFFFF; ++u) {
    std::string expected = "?";
    if (auto it = reverse.find(char16_t(u)); it != reverse.end()) {
      expected =
          it->second > 0xFF ? Bytes({it->second >> 8, it->second & 0xFF}) : Bytes({it->second});
    } else if (u >= 0xE000 && u <= 0xF8FF) {
      // Private use characters vanish from the output, whereas other characters without a code
      // leave a "?".
      expected = "";
    }
    ASSERT_EQ(convert_unicode_to_sjis(std::u16string(1, char16_t(u))), expected) << std::hex << u;
  }

  // Characters with more than one code. U+2170, for one, is also read from 0xFA40 but must be
  // written as 0xEEEF, the lower code.
  const std::pair<char16_t, int> chosen[] = {
      {0x2235, 0x81E6}, {0x2160, 0x8754}, {0x7E8A, 0xED40}, {0x2170, 0xEEEF}};
  for (const auto& [unit, code] : chosen) {
    EXPECT_EQ(convert_unicode_to_sjis(std::u16string(1, unit)), Bytes({code >> 8, code & 0xFF}));
  }
}

TEST(Babel, CodePage932ChoicesOverJisX0208) {
  // The first seven codes are the ones that the extras of the reverse test share. 0x8160 reads as
  // U+FF5E, yet both U+FF5E and U+301C are written as 0x8160.
  const std::pair<int, char16_t> cases[] = {{0x815C, 0x2015}, {0x8160, 0xFF5E}, {0x8161, 0x2225},
                                            {0x817C, 0xFF0D}, {0x8191, 0xFFE0}, {0x8192, 0xFFE1},
                                            {0x81CA, 0xFFE2}, {0xFA40, 0x2170}, {0x82A0, 0x3042}};
  for (const auto& [code, unit] : cases) {
    EXPECT_EQ(convert_sjis_to_unicode(Bytes({code >> 8, code & 0xFF})), std::u16string(1, unit));
  }
}

TEST(Babel, SjisToUtf8Cases) {
  const struct {
    std::string sjis, utf8;
  } cases[] = {
      {"", ""},
      {"plain ASCII \\ ~", "plain ASCII \\ ~"},
      {Bytes({0x82, 0xA0}), "\xE3\x81\x82"},
      {Bytes({0x81, 0x7F}), "?\x7F"},         // a bad trail byte is read again
      {Bytes({0x41, 0x82}), "A?"},            // a lone lead byte at the end
      {Bytes({0xF0, 0x40}), "?"},             // user-defined row
      {Bytes({0xFA, 0x40}), "\xE2\x85\xB0"},  // IBM extension U+2170
      {Bytes({0x80, 0xA0, 0xFD}), "\xC2\x80\xC2\xA0\xC3\xBD"},
      {Bytes({0xB1}), "\xEF\xBD\xB1"},  // half-width katakana
      {Bytes({0x82, 0xA0, 0x00, 0x41}), std::string("\xE3\x81\x82\0A", 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(convert_sjis_to_utf8(c.sjis), c.utf8) << c.sjis;
}

TEST(Babel, Utf8ToSjisCases) {
  // The overlong pair C1 81 decodes to 1 << 6 | 1 = 0x41, hence "A". A sequence cut off at the end
  // gives one "?" for each byte left over, not one for the whole sequence.
  const struct {
    std::string utf8, sjis;
  } cases[] = {
      {"", ""},
      {"\xE3\x80\x9C", Bytes({0x81, 0x60})},  // U+301C
      {"\xEF\xBD\x9E", Bytes({0x81, 0x60})},  // U+FF5E
      {"\xE2\x80\x94", Bytes({0x81, 0x5C})},  // U+2014
      {"\xE2\x80\x95", Bytes({0x81, 0x5C})},  // U+2015
      {"\xC2\xA5", "?"},                      // U+00A5
      {"\xE2\x80\xBE", "?"},                  // U+203E
      {"\xF0\x9F\x98\x80", "??"},             // outside the BMP: two surrogates
      {"a\xEE\x80\x80"
       "b",
       "ab"},  // private use is dropped
      {"a\x80"
       "b",
       "a?b"},                  // stray continuation byte
      {"a\xE3\x81", "a??"},     // cut three-byte sequence
      {"\xC1\x81", "A"},        // overlong form accepted
      {"\xEF\xBB\xBFx", "?x"},  // the byte-order mark stays
      {"\xFE\xFF", "??"},
      {"\xF8\x88\x80\x80\x80", "?"},  // five-byte form above U+10FFFF
      {"\xC2\x80", "?"},              // U+0080
  };
  for (const auto& c : cases) EXPECT_EQ(convert_utf8_to_sjis(c.utf8), c.sjis) << c.utf8;
}

TEST(Babel, Utf16ToUtf8Surrogates) {
  // Only a high surrogate followed by a low one is combined. A lone low half, or a high half
  // before another character, is encoded as three bytes of its own, while a high half at the very
  // end becomes "?".
  EXPECT_EQ(convert_unicode_to_utf8(u"\xD83D\xDE00"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(convert_unicode_to_utf8(std::u16string(1, char16_t(0xDC00))), "\xED\xB0\x80");
  EXPECT_EQ(convert_unicode_to_utf8(std::u16string{u'a', char16_t(0xD83D)}), "a?");
  EXPECT_EQ(convert_unicode_to_utf8(std::u16string{char16_t(0xD83D), u'b'}),
            "\xED\xA0\xBD"
            "b");
  EXPECT_EQ(convert_utf8_to_unicode("\xF0\x9F\x98\x80"), u"\xD83D\xDE00");
  EXPECT_EQ(convert_unicode_to_sjis(u""), "");
  EXPECT_EQ(convert_utf8_to_unicode(""), u"");
}

TEST(Babel, PendingTailIsCompletedByTheNextTranslate) {
  sjis_cp932_to_unicode_engine sjis;
  sjis.append(Bytes({0x41, 0x82}));
  sjis.translate();
  EXPECT_EQ(sjis.output(), u"A");
  // The lead byte is neither dropped nor turned into "?" until flush, since its trail byte may
  // arrive with the next append.
  EXPECT_EQ(sjis.pending(), Bytes({0x82}));
  sjis.append(Bytes({0xA0}));
  sjis.translate();
  sjis.flush();
  // The output accumulates over translate calls, so the "A" of the first call is still there.
  EXPECT_EQ(sjis.output(), u"A\x3042");

  utf8_to_unicode_engine utf8;
  utf8.append("\xE3\x81");
  utf8.translate();
  EXPECT_EQ(utf8.output(), u"");
  utf8.append("\x82");
  utf8.translate();
  EXPECT_EQ(utf8.output(), u"\x3042");
  // After clear the engine must hold neither output nor a pending tail, otherwise old bytes would
  // join the next text.
  utf8.clear();
  EXPECT_EQ(utf8.output(), u"");
  EXPECT_EQ(utf8.pending(), "");

  // A high surrogate at the end waits for its low half.
  unicode_to_utf8_engine utf16;
  utf16.append(std::u16string{u'a', char16_t(0xD83D)});
  utf16.translate();
  EXPECT_EQ(utf16.output(), "a");
  utf16.append(std::u16string{char16_t(0xDE00)});
  utf16.translate();
  // The pair is complete by now, so flush must add nothing.
  utf16.flush();
  EXPECT_EQ(utf16.output(), "a\xF0\x9F\x98\x80");
}

TEST(Babel, LongTextRoundTripsThroughStaging) {
  // Longer than the staging buffer, with double-byte characters across its
  // block boundaries.
  std::string sjis;
  // Each three steps add 1 + 2 + 2 = 5 bytes. The odd period shifts the characters against any
  // even block size, so some of them straddle a boundary. The text comes to 1001 + 4000 = 5001
  // bytes.
  for (int i = 0; i < 3001; ++i) sjis += (i % 3 == 0) ? Bytes({'x'}) : Bytes({0x88, 0x9F + i % 50});
  const std::string utf8 = convert_sjis_to_utf8(sjis);
  EXPECT_EQ(convert_utf8_to_sjis(utf8), sjis);
  EXPECT_EQ(convert_unicode_to_sjis(convert_sjis_to_unicode(sjis)), sjis);
}

}  // namespace
}  // namespace babel

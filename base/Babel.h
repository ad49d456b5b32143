#pragma once

#include <cstddef>
#include <string>
#include <utility>

// Conversion between Shift_JIS (code page 932), UTF-16 and UTF-8 with the
// program's own code tables (base/BabelTables.h); the operating system's code
// pages are never used. Conversions never fail: a unit that cannot be
// converted becomes "?", and a private-use character without a Shift_JIS code
// is dropped.
namespace babel {

// One conversion engine. Input is added to `untranslated`; `translate`
// converts every complete character and leaves only an incomplete tail (a lone
// lead byte, the start of a UTF-8 sequence, a lone high surrogate) pending for
// the next call; `flush` ends the input, turning each pending unit into "?".
template <class From, class To>
class bbl_translate_engine {
 public:
  virtual ~bbl_translate_engine() = default;

  // Converts the complete characters of `untranslated`; the incomplete tail
  // stays pending.
  void translate() { untranslated.erase(0, translate_from(untranslated)); }

  // Ends the input: every pending unit becomes one "?".
  void flush() {
    translated.append(untranslated.size(), typename To::value_type('?'));
    untranslated.clear();
  }

  void clear() {
    untranslated.clear();
    translated.clear();
  }

  // Adds input after whatever is still pending.
  void append(const From& input) { untranslated += input; }

  // Converts `input` as a whole text, dropping anything pending: translate
  // then flush, without copying the input. Returns everything produced so far.
  const To& convert(const From& input) {
    untranslated.clear();
    const size_t used = translate_from(input);
    translated.append(input.size() - used, typename To::value_type('?'));
    return translated;
  }

  const From& pending() const { return untranslated; }
  const To& output() const { return translated; }

  // Hands the output over, leaving the engine's output empty.
  To take_output() {
    To out = std::move(translated);
    translated.clear();
    return out;
  }

 protected:
  // Appends the conversion of the complete characters at the start of `in` to
  // `translated`; returns the number of units used.
  virtual size_t translate_from(const From& in) = 0;

  From untranslated;
  To translated;
};

// Shift_JIS (code page 932) to UTF-16.
class sjis_cp932_to_unicode_engine : public bbl_translate_engine<std::string, std::u16string> {
 protected:
  size_t translate_from(const std::string& in) override;
};

// UTF-16 to Shift_JIS (code page 932). Every unit stands alone, so nothing is
// ever left pending; a surrogate pair gives "??".
class unicode_to_sjis_cp932_engine : public bbl_translate_engine<std::u16string, std::string> {
 protected:
  size_t translate_from(const std::u16string& in) override;
};

// UTF-8 to UTF-16. Continuation bytes are not checked and overlong forms are
// accepted; code points above U+10FFFF become "?".
class utf8_to_unicode_engine : public bbl_translate_engine<std::string, std::u16string> {
 protected:
  size_t translate_from(const std::string& in) override;
};

// UTF-16 to UTF-8. A lone surrogate is written as its own three-byte form.
class unicode_to_utf8_engine : public bbl_translate_engine<std::u16string, std::string> {
 protected:
  size_t translate_from(const std::u16string& in) override;
};

// Whole-text conversions; each runs fresh engines and shares nothing between
// calls. No byte-order mark is written or stripped.
std::string convert_sjis_to_utf8(const std::string& sjis);
std::string convert_utf8_to_sjis(const std::string& utf8);
std::string convert_unicode_to_sjis(const std::u16string& text);
std::u16string convert_sjis_to_unicode(const std::string& sjis);
std::u16string convert_utf8_to_unicode(const std::string& utf8);
std::string convert_unicode_to_utf8(const std::u16string& text);

}  // namespace babel

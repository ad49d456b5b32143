#include "base/Babel.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/BabelTables.h"

namespace babel {
namespace {

constexpr bool IsSjisLeadByte(uint8_t b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

constexpr bool IsHalfWidthKatakana(uint8_t b) { return b >= 0xA1 && b <= 0xDF; }

// Length of a UTF-8 sequence by its first byte; 0 for bytes that cannot start
// one (continuation bytes, 0xFE, 0xFF).
constexpr std::array<uint8_t, 256> kUtf8Length = [] {
  std::array<uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    t[b] = b < 0x80   ? 1
           : b < 0xC0 ? 0
           : b < 0xE0 ? 2
           : b < 0xF0 ? 3
           : b < 0xF8 ? 4
           : b < 0xFC ? 5
           : b < 0xFE ? 6
                      : 0;
  }
  return t;
}();

// The value bits of a first byte by sequence length 1..6.
constexpr uint8_t kUtf8FirstMask[7] = {0, 0x7F, 0x1F, 0x0F, 0x07, 0x03, 0x01};

// Output is staged in a fixed buffer and appended to the result in blocks, so
// a conversion allocates only for its result. One step writes at most four
// units, which always fit behind the flush mark.
template <class Text>
class StagedOutput {
 public:
  using Unit = typename Text::value_type;

  // `perUnit`: the most output units one input unit can give, so that the
  // result is allocated once.
  StagedOutput(Text& target, size_t inputUnits, size_t perUnit) : target_(target) {
    target_.reserve(target_.size() + inputUnits * perUnit);
  }

  void Put(Unit u) {
    buffer_[count_++] = u;
    if (count_ >= kFlushAt) Drain();
  }

  void Drain() {
    target_.append(buffer_.data(), count_);
    count_ = 0;
  }

 private:
  static constexpr size_t kFlushAt = 1000;
  Text& target_;
  std::array<Unit, 1024> buffer_;
  size_t count_ = 0;
};

}  // namespace

size_t sjis_cp932_to_unicode_engine::translate_from(const std::string& in) {
  StagedOutput<std::u16string> out(translated, in.size(), 1);
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t b = static_cast<uint8_t>(in[i]);
    if (IsSjisLeadByte(b)) {
      if (i + 1 == n) break;  // the trail byte has not arrived yet
      const uint8_t t = static_cast<uint8_t>(in[i + 1]);
      if (t < 0x40 || t > 0xFC || t == 0x7F) {
        // Not a trail byte: the lead byte alone is replaced and t starts the
        // next character.
        out.Put(u'?');
        ++i;
        continue;
      }
      const uint32_t code = cp932_to_unicode_map.lookup(b * 256u + t);
      out.Put(code ? static_cast<char16_t>(code) : u'?');
      i += 2;
    } else if (IsHalfWidthKatakana(b)) {
      out.Put(static_cast<char16_t>(cp932_to_unicode_map.lookup(b)));
      ++i;
    } else {
      out.Put(static_cast<char16_t>(b));
      ++i;
    }
  }
  out.Drain();
  return i;
}

size_t unicode_to_sjis_cp932_engine::translate_from(const std::u16string& in) {
  StagedOutput<std::string> out(translated, in.size(), 2);
  for (const char16_t u : in) {
    if (u < 0x80) {
      out.Put(static_cast<char>(u));
      continue;
    }
    const uint32_t code = unicode_to_cp932_map.lookup(u);
    if (code > 0xFF) {
      out.Put(static_cast<char>(code >> 8));
      out.Put(static_cast<char>(code & 0xFF));
    } else if (code) {
      out.Put(static_cast<char>(code));
    } else if (u < 0xE000 || u > 0xF8FF) {
      out.Put('?');
    }
    // Private-use characters without a code are dropped.
  }
  out.Drain();
  return in.size();
}

size_t utf8_to_unicode_engine::translate_from(const std::string& in) {
  StagedOutput<std::u16string> out(translated, in.size(), 1);
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    const uint8_t first = static_cast<uint8_t>(in[i]);
    const size_t len = kUtf8Length[first];
    if (len == 0) {
      out.Put(u'?');
      ++i;
      continue;
    }
    if (n - i < len) break;  // the rest of the sequence has not arrived yet
    uint32_t c = first & kUtf8FirstMask[len];
    for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<uint8_t>(in[i + k]) & 0x3F);
    if (c <= 0xFFFF) {
      out.Put(static_cast<char16_t>(c));
    } else if (c <= 0x10FFFF) {
      c -= 0x10000;
      out.Put(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.Put(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.Put(u'?');
    }
    i += len;
  }
  out.Drain();
  return i;
}

size_t unicode_to_utf8_engine::translate_from(const std::u16string& in) {
  StagedOutput<std::string> out(translated, in.size(), 3);
  const size_t n = in.size();
  size_t i = 0;
  while (i < n) {
    uint32_t c = in[i];
    size_t used = 1;
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 == n) break;  // the low surrogate has not arrived yet
      const uint32_t next = in[i + 1];
      if (next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + (c - 0xD800) * 1024 + (next - 0xDC00);
        used = 2;
      }
    }
    if (c < 0x80) {
      out.Put(static_cast<char>(c));
    } else if (c < 0x800) {
      out.Put(static_cast<char>(0xC0 | (c >> 6)));
      out.Put(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.Put(static_cast<char>(0xE0 | (c >> 12)));
      out.Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.Put(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.Put(static_cast<char>(0xF0 | (c >> 18)));
      out.Put(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.Put(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.Put(static_cast<char>(0x80 | (c & 0x3F)));
    }
    i += used;
  }
  out.Drain();
  return i;
}

namespace {

template <class Engine, class From>
auto RunEngine(const From& input) {
  Engine engine;
  engine.convert(input);
  return engine.take_output();
}

}  // namespace

std::string convert_sjis_to_utf8(const std::string& sjis) {
  return RunEngine<unicode_to_utf8_engine>(RunEngine<sjis_cp932_to_unicode_engine>(sjis));
}

std::string convert_utf8_to_sjis(const std::string& utf8) {
  return RunEngine<unicode_to_sjis_cp932_engine>(RunEngine<utf8_to_unicode_engine>(utf8));
}

std::string convert_unicode_to_sjis(const std::u16string& text) {
  return RunEngine<unicode_to_sjis_cp932_engine>(text);
}

std::u16string convert_sjis_to_unicode(const std::string& sjis) {
  return RunEngine<sjis_cp932_to_unicode_engine>(sjis);
}

std::u16string convert_utf8_to_unicode(const std::string& utf8) {
  return RunEngine<utf8_to_unicode_engine>(utf8);
}

std::string convert_unicode_to_utf8(const std::u16string& text) {
  return RunEngine<unicode_to_utf8_engine>(text);
}

}  // namespace babel

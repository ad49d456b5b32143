// The settings store against a plain model of its file: random settings files
// written by hand (with and without declaration and byte-order mark, values in
// raw UTF-8, character references, entities and stray bytes, long names) must
// load to the values the model expects, and every store must come back the
// same through a save and a second load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/ConfigFile.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// UTF-8 with every byte that does not start a well-formed sequence (shortest
// form, no surrogates, at most U+10FFFF) turned into U+FFFD, one per byte.
std::string RefRepair(const std::string& in) {
  std::string out;
  const auto* b = reinterpret_cast<const unsigned char*>(in.data());
  const size_t n = in.size();
  size_t i = 0;
  // False past the end as well, so a sequence cut off by the end of the text counts as malformed
  // without reading beyond it.
  auto cont = [&](size_t at) { return at < n && b[at] >= 0x80 && b[at] <= 0xBF; };
  while (i < n) {
    const unsigned c = b[i];
    size_t len = 0;
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = cont(i + 1) ? 2 : 0;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // The second byte is limited further: after E0, values below A0 would be overlong, and after
      // ED, values above 9F would be surrogates.
      const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
      const unsigned hi = c == 0xED ? 0x9F : 0xBF;
      len = (i + 1 < n && b[i + 1] >= lo && b[i + 1] <= hi && cont(i + 2)) ? 3 : 0;
    } else if (c >= 0xF0 && c <= 0xF4) {
      // After F0, values below 90 would be overlong, and after F4, values above 8F would pass
      // U+10FFFF.
      const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
      const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
      len = (i + 1 < n && b[i + 1] >= lo && b[i + 1] <= hi && cont(i + 2) && cont(i + 3)) ? 4 : 0;
    }
    // Only the offending byte is consumed. In E3 81 followed by a letter, E3 and then 81 each
    // become U+FFFD, and the letter survives.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(in, i, len);
      i += len;
    }
  }
  return out;
}

// What a settings value can carry: well-formed UTF-8 without U+FEFF, U+FFFE
// and U+FFFF, which the XML reader takes for byte-order marks; each of those
// becomes U+FFFD too.
std::string RefCarriable(const std::string& in) {
  // The repair comes first, as in well-formed UTF-8 the three-byte search below can match only
  // whole characters.
  std::string out = RefRepair(in);
  for (const char* mark : {"\xEF\xBB\xBF", "\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
    // The replacement is as long as the mark, so the search can go on three bytes further and no
    // other offset shifts.
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 3))
      out.replace(at, 3, "\xEF\xBF\xBD");
  }
  return out;
}

// U+3042, for example, takes the three-byte branch and gives E3 81 82. Surrogates are not filtered
// here, so callers must not pass them.
std::string Utf8Of(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | cp >> 6);
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | cp >> 12);
    s += char(0x80 | (cp >> 6 & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | cp >> 18);
    s += char(0x80 | (cp >> 12 & 0x3F));
    s += char(0x80 | (cp >> 6 & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

// "%g" and back: what a real is after one save.
double RefSaved(double v) {
  // "%g" keeps six significant digits: 0.1234567 comes back as 0.123457.
  char buf[64];
  snprintf(buf, sizeof buf, "%g", v);
  return strtod(buf, nullptr);
}

// One value of the model: its key, the type text of the file and the value it
// must load as.
struct ModelValue {
  std::string key;
  std::string typeText;
  std::string valueXml;  // as it stands between the quotes
  CConfigValue expected;
};

struct Model {
  // Sections and values stand in file order, because the comparisons go by index and not by name.
  std::vector<std::pair<std::string, std::vector<ModelValue>>> sections;
  // Set when a value has a type the store does not know; Load must then return false, even though
  // the values are still compared.
  bool anyUnknownType = false;
};

class Gen {
 public:
  // The seed alone determines the sequence of draws, so a failing seed named in a message can be
  // run again.
  explicit Gen(uint32_t seed) : rng_(seed) {}
  // Both bounds are included, which is why index ranges below end at the last valid index.
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool Chance(int percent) { return Int(0, 99) < percent; }

  // Favours the edges: byte-order marks, noncharacters and control characters get cases of their
  // own. Zero and surrogates are never returned.
  uint32_t CodePoint() {
    switch (Int(0, 7)) {
      case 0:
        return uint32_t(Int(0x20, 0x7E));
      case 1:
        return uint32_t(Int(0x80, 0x7FF));
      case 2:
        return uint32_t(Int(0x800, 0xD7FF));
      case 3:
        return uint32_t(Int(0xE000, 0xFFFF));
      case 4:
        return uint32_t(Int(0x10000, 0x10FFFF));
      case 5:
        return 0xFEFF;
      case 6:
        return uint32_t(Int(1, 0x1F));
      default:
        return uint32_t(Int(0xFFFE, 0xFFFF));
    }
  }

  // A name TinyXML reads back as a name: a letter or '_' first, then
  // letters, digits and ".-_", sometimes long, sometimes with UTF-8 letters.
  std::string Name() {
    static const char kFirst[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
    static const char kRest[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_.-";
    // One is taken off for the terminating NUL that sizeof counts and one because Int includes its
    // upper bound.
    std::string s(1, kFirst[Int(0, sizeof kFirst - 2)]);
    const int len = Chance(5) ? Int(200, 3000) : Int(0, 12);
    for (int i = 0; i < len; ++i) {
      if (Chance(5))
        s += Utf8Of(uint32_t(Int(0xC0, 0x24F)));
      else
        s += kRest[Int(0, sizeof kRest - 2)];
    }
    return s;
  }

  // Appends one piece of a str value: the XML text and what it must load as
  // before repair.
  void StrPiece(std::string& xml, std::string& expect) {
    switch (Int(0, 9)) {
      case 0: {  // plain ASCII
        const char c = char(Int(0x20, 0x7E));
        // Raw, these would end the value or start markup. They reach the text through entities and
        // character references instead.
        if (c == '<' || c == '&' || c == '"') return;
        xml += c;
        expect += c;
        return;
      }
      case 1: {  // raw UTF-8
        const uint32_t cp = CodePoint();
        // Control characters are not written raw here, apart from the tab and line break cases
        // further down; the others come in as references.
        if (cp < 0x20 || cp == '<' || cp == '&' || cp == '"') return;
        xml += Utf8Of(cp);
        expect += Utf8Of(cp);
        return;
      }
      case 2: {  // hexadecimal character reference
        const uint32_t cp = CodePoint();
        char buf[16];
        snprintf(buf, sizeof buf, Chance(50) ? "&#x%X;" : "&#x%x;", cp);
        xml += buf;
        expect += Utf8Of(cp);
        return;
      }
      case 3: {  // decimal character reference
        const uint32_t cp = CodePoint();
        xml += "&#" + std::to_string(cp) + ";";
        expect += Utf8Of(cp);
        return;
      }
      case 4: {
        static const char* kEntities[][2] = {
            {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
        const int k = Int(0, 4);
        xml += kEntities[k][0];
        expect += kEntities[k][1];
        return;
      }
      case 5:  // text that reads as a character reference once unescaped
        // Guards against unescaping twice: "&amp;#x41;" must load as the six characters "&#x41;",
        // not as "A".
        if (Chance(50)) {
          xml += "&amp;#x41;";
          expect += "&#x41;";
        } else {
          xml += "&amp;#xZZ";
          expect += "&#xZZ";
        }
        return;
      case 6:
        xml += "\t";
        expect += "\t";
        return;
      case 7:
        xml += "\n";
        // Must load as a line break. A conforming XML parser would turn a raw line break or tab in
        // an attribute into a space.
        expect += "\n";
        return;
      case 8:
        xml += "'";
        expect += "'";
        return;
      default: {  // a byte that is not UTF-8 where it stands
        // Kept raw in the expected text, because neighbouring pieces can combine: E3 followed by
        // 80 and BF is a valid character. Repair therefore has to run over the joined text and not
        // piece by piece.
        static const unsigned char kStray[] = {0x80, 0xBF, 0xC0, 0xC1, 0xE3, 0xED, 0xF5, 0xFF};
        const char c = char(kStray[Int(0, sizeof kStray - 1)]);
        xml += c;
        expect += c;
        return;
      }
    }
  }

  // Besides plain integers this gives values out to +-2147483647, an empty text and a text such as
  // "x5"; the last two must load as 0.
  std::string Number() {
    switch (Int(0, 3)) {
      case 0:
        return std::to_string(Int(-100000, 100000));
      case 1: {
        // Two separate statements fix the order of the draws; within one expression C++ would
        // leave it open, and a seed could give different files.
        const int64_t first = int64_t(Int(0, 0x7FFFFFFF));
        const int second = (Chance(50) ? 1 : -1);
        return std::to_string(first * second);
      }
      case 2:
        return "";
      default:
        return "x" + std::to_string(Int(0, 9));
    }
  }

  std::string Real() {
    char buf[64];
    switch (Int(0, 3)) {
      case 0:
        // 17 significant digits are enough for a double to survive the text form exactly.
        snprintf(buf, sizeof buf, "%.17g", std::uniform_real_distribution<double>(-1e6, 1e6)(rng_));
        return buf;
      case 1: {
        // The largest magnitude, 99e300, is still below the limit of a double, so these texts stay
        // finite.
        const int first = Int(-99, 99);
        const int second = Int(-300, 300);
        snprintf(buf, sizeof buf, "%de%d", first, second);
      }
        return buf;
      case 2:
        return "";
      default:
        return "1.5x";
    }
  }

  std::mt19937 rng_;
};

// A random settings file and the model of what it holds.
std::string RandomFile(Gen& g, Model& model) {
  const bool bom = g.Chance(20);
  const int decl = g.Int(0, 2);  // none, version only, UTF-8
  std::string xml;
  if (bom) xml += "\xEF\xBB\xBF";
  if (decl == 1) xml += "<?xml version=\"1.0\" ?>\n";
  if (decl == 2) xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";
  xml += "<Config>\n";
  std::map<std::string, bool> sectionSeen;
  const int nSections = g.Int(0, 4);
  for (int s = 0; s < nSections; ++s) {
    std::string name = g.Name();
    // Repeated names are skipped, so the model never has to say how duplicates merge. The lookup
    // itself adds the name as not seen.
    if (sectionSeen[name]) continue;
    sectionSeen[name] = true;
    model.sections.push_back({name, {}});
    // This reference stays valid for the whole section, since model.sections grows only on the
    // next pass.
    auto& values = model.sections.back().second;
    xml += "  <" + name + ">\n";
    std::map<std::string, bool> keySeen;
    const int nValues = g.Int(0, 6);
    for (int v = 0; v < nValues; ++v) {
      ModelValue mv;
      mv.key = g.Name();
      // Leaving here is harmless, because nothing of the value has been written to the XML yet.
      if (keySeen[mv.key]) continue;
      keySeen[mv.key] = true;
      mv.expected.key = mv.key;
      switch (g.Int(0, 4)) {
        case 0:
          mv.typeText = "bool";
          // Only the exact lower-case "true" counts: "TRUE" must load as false.
          mv.valueXml = g.Chance(50) ? "true" : (g.Chance(50) ? "TRUE" : "false");
          mv.expected.type = CConfigValue::kBool;
          mv.expected.boolValue = mv.valueXml == "true";
          break;
        case 1: {
          mv.typeText = "str";
          mv.expected.type = CConfigValue::kStr;
          std::string expect;
          const int pieces = g.Chance(3) ? g.Int(500, 5000) : g.Int(0, 12);
          for (int p = 0; p < pieces; ++p) g.StrPiece(mv.valueXml, expect);
          // Applied once to the joined text, so bytes from separate pieces that form a character
          // are accepted.
          mv.expected.strValue = RefCarriable(expect);
          break;
        }
        case 2: {
          mv.typeText = "num";
          mv.valueXml = g.Number();
          mv.expected.type = CConfigValue::kNum;
          char* end = nullptr;
          const long long n = strtoll(mv.valueXml.c_str(), &end, 10);
          // The number counts only if the whole text was consumed and fits 32 bits. "x5" stops at
          // the x and gives 0. An empty text also leaves end at a NUL, hence the separate test.
          const bool whole = !mv.valueXml.empty() && *end == 0 && n >= INT32_MIN && n <= INT32_MAX;
          mv.expected.numValue = whole ? int32_t(n) : 0;
          break;
        }
        case 3: {
          mv.typeText = "real";
          mv.valueXml = g.Real();
          mv.expected.type = CConfigValue::kReal;
          char* end = nullptr;
          const double d = strtod(mv.valueXml.c_str(), &end);
          // The same rule for reals: "1.5x" gives 0.0 and not 1.5.
          const bool whole = !mv.valueXml.empty() && *end == 0 && std::isfinite(d);
          mv.expected.realValue = whole ? d : 0.0;
          break;
        }
        default:
          mv.typeText = g.Chance(50) ? "bin" : "";
          // A value of unknown type is expected to stay in the store with its key and no type, so
          // later values keep their index.
          mv.expected.type = CConfigValue::kNone;
          model.anyUnknownType = true;
          break;
      }
      xml += "    <" + mv.key;
      // An empty type is sometimes written as type="" and sometimes left out; both must load
      // alike.
      if (!mv.typeText.empty() || g.Chance(50)) xml += " type=\"" + mv.typeText + "\"";
      xml += " value=\"" + mv.valueXml + "\" />\n";
      values.push_back(mv);
    }
    xml += "  </" + name + ">\n";
  }
  xml += "</Config>\n";
  return xml;
}

// Where two texts part, in hexadecimal, for failure messages.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  auto hex = [&](const std::string& s) {
    std::string out;
    char buf[4];
    // Shows at most 12 bytes from the first difference on. Equal texts give two empty dumps, which
    // points to a difference in key, type or number.
    for (size_t k = i; k < s.size() && k < i + 12; ++k) {
      snprintf(buf, sizeof buf, "%02X ", unsigned(static_cast<unsigned char>(s[k])));
      out += buf;
    }
    return out;
  };
  return "at byte " + std::to_string(i) + ": " + hex(a) + "| " + hex(b);
}

// The arguments are not interchangeable: with realSaved only a is passed through "%g", so a must
// be the store before the save and b the one loaded after it.
bool SameValue(const CConfigValue& a, const CConfigValue& b, bool realSaved) {
  if (a.key != b.key || a.type != b.type) return false;
  switch (a.type) {
    case CConfigValue::kBool:
      return a.boolValue == b.boolValue;
    case CConfigValue::kStr:
      return a.strValue == b.strValue;
    case CConfigValue::kNum:
      return a.numValue == b.numValue;
    case CConfigValue::kReal:
      return (realSaved ? RefSaved(a.realValue) : a.realValue) == b.realValue;
    default:
      // Values without a type have nothing more to compare than key and type, already checked
      // above.
      return true;
  }
}

// Every section and value of a, in order, equals b's.
void ExpectSameStore(const CConfigFile& a, const CConfigFile& b, bool realSaved,
                     const std::string& context) {
  // A fatal assertion leaves only this helper, not the calling test, so the caller has to look at
  // HasFailure afterwards.
  ASSERT_EQ(a.SectionNames(), b.SectionNames()) << context;
  for (size_t s = 0; s < a.Sections().size(); ++s) {
    const auto& va = a.Sections()[s];
    const auto& vb = b.Sections()[s];
    ASSERT_EQ(va.size(), vb.size()) << context;
    for (size_t v = 0; v < va.size(); ++v)
      EXPECT_TRUE(SameValue(va[v], vb[v], realSaved))
          << context << " key " << va[v].key << " "
          << FirstDifference(va[v].strValue, vb[v].strValue);
  }
}

class ConfigFileReference : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(ConfigFileReference, RandomFilesLoadAsTheModelSaysAndSurviveASave) {
  const std::string first = dir_ / "first.xml";
  const std::string second = dir_ / "second.xml";
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Gen g(seed);
    Model model;
    TempDir::Write(first, RandomFile(g, model));
    const std::string context = "seed " + std::to_string(seed);

    CConfigFile loaded;
    // Kept for later instead of asserted, since a file with an unknown type must return false and
    // yet deliver its other values.
    const bool ok = loaded.Load(first);
    std::vector<std::string> names;
    for (const auto& s : model.sections) names.push_back(s.first);
    ASSERT_EQ(loaded.SectionNames(), names) << context;
    // A U+FFFD in the expected text may come from a repair or have stood in the file itself. The
    // model does not tell them apart, so for such files the result of Load is left unchecked.
    bool anyRepaired = false;
    for (size_t s = 0; s < model.sections.size(); ++s) {
      const auto& want = model.sections[s].second;
      const auto& got = loaded.Sections()[s];
      ASSERT_EQ(got.size(), want.size()) << context;
      for (size_t v = 0; v < want.size(); ++v) {
        EXPECT_TRUE(SameValue(want[v].expected, got[v], false))
            << context << " key " << want[v].key << " type " << want[v].typeText << " "
            << FirstDifference(want[v].expected.strValue, got[v].strValue);
        if (want[v].expected.type == CConfigValue::kStr &&
            want[v].expected.strValue.find("\xEF\xBF\xBD") != std::string::npos)
          anyRepaired = true;
      }
    }
    // Comes first because an unknown type forces false whether or not a text was repaired.
    if (model.anyUnknownType) {
      EXPECT_FALSE(ok) << context;
    } else if (!anyRepaired) {
      EXPECT_TRUE(ok) << context;
    }

    ASSERT_TRUE(loaded.Save(second)) << context;
    CConfigFile again;
    again.Load(second);
    // Compares with the loaded store and not with the model, so only the effect of the save is
    // measured; reals may lose digits to "%g".
    ExpectSameStore(loaded, again, true, context);
    // Stops at the first bad seed, before later ones overwrite its two files.
    if (HasFailure()) return;
  }
}

TEST_F(ConfigFileReference, RandomStoresSurviveASave) {
  const std::string path = dir_ / "store.xml";
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    Gen g(seed);
    CConfigFile store;
    std::vector<std::pair<std::string, CConfigValue>> expect;
    const int n = g.Int(0, 20);
    for (int i = 0; i < n; ++i) {
      // (append rather than "S" + ...: g++ 12 at -O3 reports the latter as a
      // memcpy overflow inside libstdc++ that cannot happen)
      const std::string section = std::string("S").append(std::to_string(g.Int(0, 3)));
      CConfigValue v;
      const std::string key = g.Name();
      switch (g.Int(0, 4)) {
        case 0:
          v.SetBool(key, g.Chance(50));
          break;
        case 1:
          // All 32 bits of the draw are used, so negative numbers and the extremes can occur.
          v.SetNum(key, int32_t(g.rng_()));
          break;
        case 2: {
          double d;
          // Random bit patterns reach tiny and huge magnitudes that a uniform range would hardly
          // produce. The two halves are drawn in separate statements to keep their order fixed.
          const uint64_t first = (uint64_t(g.rng_()) << 32);
          const auto second = g.rng_();
          uint64_t bits = first | second;
          memcpy(&d, &bits, sizeof d);
          // Infinity and NaN give way to 0.25, which "%g" writes exactly. A NaN would never
          // compare equal to itself.
          if (!std::isfinite(d)) d = 0.25;
          v.SetReal(key, d);
          break;
        }
        default: {  // every byte but NUL
          std::string text;
          const int len = g.Int(0, 40);
          for (int k = 0; k < len; ++k) text += char(g.Int(1, 255));
          v.SetStr(key, text);
          break;
        }
      }
      store.SetValue(section, v);
    }
    ASSERT_TRUE(store.Save(path)) << seed;
    CConfigFile back;
    // Must succeed even for texts of arbitrary bytes, so the file that Save writes has to be
    // readable without complaint.
    EXPECT_TRUE(back.Load(path)) << seed;
    ASSERT_EQ(store.SectionNames(), back.SectionNames()) << seed;
    for (size_t s = 0; s < store.Sections().size(); ++s) {
      const auto& va = store.Sections()[s];
      const auto& vb = back.Sections()[s];
      ASSERT_EQ(va.size(), vb.size()) << seed;
      for (size_t k = 0; k < va.size(); ++k) {
        CConfigValue want = va[k];
        // The text was set with raw bytes, while the file can hold only the repaired form.
        // Applying this to an already repaired text changes nothing, so it does not matter at
        // which step the store repairs.
        if (want.type == CConfigValue::kStr) want.strValue = RefCarriable(want.strValue);
        EXPECT_TRUE(SameValue(want, vb[k], true)) << "seed " << seed << " key " << want.key << " "
                                                  << FirstDifference(want.strValue, vb[k].strValue);
      }
    }
    // Ends the run with the failing seed's file being the last one written.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace gesk

// Palette files against a plain statement of what a reader must take from
// them: seeded random files written by hand (numbers in and out of range,
// empty, absent and malformed channels, absent and escaped names, foreign
// elements and roots), and random lists saved and read back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/TextConvert.h"
#include "fileio/PaletteFile.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Names as UTF-8; the lists hold them as Shift_JIS.
const char* const kNames[] = {"",       "NONAME",        "red",           "a & b < c > \"d\" 'e'",
                              "赤い色", "  two  spaces", "ｶﾅ 混在 mixed", "tab\there"};

std::string Escape(const std::string& s) {
  std::string out;
  for (char ch : s) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      case '\t':
        out += "&#9;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

struct Channel {
  std::string attr;  // the text as written, with its name; empty when absent
  int value = 0;     // what it reads as
  bool bad = false;  // not a number: the entry is dropped
};

Channel RandomChannel(refrandom::Rng& rng, const char* name) {
  Channel c;
  switch (rng.Int(0, 9)) {
    case 0:
      return c;  // absent: 0
    case 1:
      c.attr = std::string(" ") + name + "=\"\"";
      return c;  // empty: 0
    case 2:
      c.attr = std::string(" ") + name + "=\"" + (rng.Chance(0.5) ? "abc" : "x7") + "\"";
      c.bad = true;
      return c;
    default: {
      const int v = rng.Chance(0.7) ? rng.Int(0, 255) : rng.Int(-700, 700);
      c.attr = std::string(" ") + name + "=\"" + std::to_string(v) + "\"";
      c.value = v & 255;
      return c;
    }
  }
}

TEST(PaletteFileReference, HandWrittenFilesReadAsThePlainRulesSay) {
  refrandom::Rng rng(6210);
  const int cases = refrandom::Cases(300);
  for (int c = 0; c < cases; ++c) {
    SCOPED_TRACE(::testing::Message() << "case " << c);
    const bool otherRoot = rng.Chance(0.08);
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    text += otherRoot ? "<Palettes>" : "<Palette>";
    std::vector<CMangaPalette> want;
    for (int n = rng.Int(0, 8); n > 0; --n) {
      if (rng.Chance(0.15)) text += "<Other r=\"1\" g=\"2\" b=\"3\" name=\"x\"/>";
      if (rng.Chance(0.1)) text += "<!-- note -->";
      Channel ch[3] = {RandomChannel(rng, "r"), RandomChannel(rng, "g"), RandomChannel(rng, "b")};
      const bool hasName = rng.Chance(0.8);
      const std::string name = kNames[rng.Int(0, 7)];
      std::string attrs[4] = {ch[0].attr, ch[1].attr, ch[2].attr,
                              hasName ? " name=\"" + Escape(name) + "\"" : ""};
      if (rng.Chance(0.3)) {
        const int i = rng.Int(0, 3);
        const int j = rng.Int(0, 3);
        std::swap(attrs[i], attrs[j]);
      }
      text += "\n  <Color" + attrs[0] + attrs[1] + attrs[2] + attrs[3] + "/>";
      if (ch[0].bad || ch[1].bad || ch[2].bad) continue;
      CMangaPalette e;
      e.color = 0xFF000000u | uint32_t(ch[0].value) << 16 | uint32_t(ch[1].value) << 8 |
                uint32_t(ch[2].value);
      e.name = hasName ? Utf8ToSjis(name) : std::string();
      want.push_back(e);
    }
    text += otherRoot ? "\n</Palettes>\n" : "\n</Palette>\n";

    std::vector<CMangaPalette> list(2);
    list[0].color = 0xFF010203, list[1].name = "kept";
    const std::vector<CMangaPalette> before = list;
    ASSERT_TRUE(LoadPaletteText(text.data(), text.size(), list)) << text;
    if (otherRoot) want = before;
    ASSERT_EQ(list.size(), want.size()) << text;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(list[i].color, want[i].color) << i << "\n" << text;
      EXPECT_EQ(list[i].name, want[i].name) << i << "\n" << text;
    }
    if (HasFailure()) return;

    // Cut short, the text does not parse: false, the list as it was.
    if (text.size() > 60) {
      std::vector<CMangaPalette> kept = before;
      const size_t cut = size_t(rng.Int(45, int(text.size()) - 12));
      if (!LoadPaletteText(text.data(), cut, kept)) {
        ASSERT_EQ(kept.size(), before.size());
        EXPECT_EQ(kept[0].color, before[0].color);
        EXPECT_EQ(kept[1].name, before[1].name);
      }
    }
  }
}

TEST(PaletteFileReference, RandomListsComeBackOpaqueWithTheirNames) {
  refrandom::Rng rng(6211);
  TempDir dir;
  const std::string path = dir / "B.xml";
  const int cases = refrandom::Cases(60);
  for (int c = 0; c < cases; ++c) {
    SCOPED_TRACE(::testing::Message() << "case " << c);
    std::vector<CMangaPalette> list;
    for (int n = rng.Int(0, 20); n > 0; --n) {
      CMangaPalette e;
      const uint32_t first = uint32_t(rng.Int(0, 0x7FFFFFFF)) << 1;
      const uint32_t second = uint32_t(rng.Int(0, 1));
      e.color = first | second;
      e.name = Utf8ToSjis(kNames[rng.Int(0, 7)]);
      list.push_back(e);
    }
    ASSERT_TRUE(SavePaletteFile(path, list));
    std::vector<CMangaPalette> back(3);
    ASSERT_TRUE(LoadPaletteFile(path, back));
    ASSERT_EQ(back.size(), list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      EXPECT_EQ(back[i].color, list[i].color | 0xFF000000u) << i;
      EXPECT_EQ(back[i].name, list[i].name) << i;
    }
    if (HasFailure()) return;
  }
  // No file at the path: false, the list untouched.
  std::vector<CMangaPalette> kept(1);
  EXPECT_FALSE(LoadPaletteFile(dir / "missing.xml", kept));
  EXPECT_EQ(kept.size(), 1u);
}

}  // namespace
}  // namespace gesk

#include "base/ConfigFile.h"

#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>
#include <filesystem>
#include <string>
#include <vector>

#include "support/AllocationWatch.h"
#include "support/ReplaceFileFaults.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

std::string Loaded(const std::string& xml, CConfigFile& store, bool* result = nullptr) {
  TempDir dir;
  TempDir::Write(dir / "in.xml", xml);
  const bool ok = store.Load(dir / "in.xml");
  if (result) *result = ok;
  store.Save(dir / "out.xml");
  return TempDir::ReadText(dir / "out.xml");
}

TEST(CConfigFile, GoldenFileRoundTripsByteExact) {
  TempDir dir;
  const std::string golden = TempDir::ReadText("data/config.xml");
  ASSERT_FALSE(golden.empty());
  CConfigFile store;
  ASSERT_TRUE(store.Load("data/config.xml"));
  ASSERT_TRUE(store.Save(dir / "config.xml"));
  EXPECT_EQ(TempDir::ReadText(dir / "config.xml"), golden);

  int32_t n = 0;
  EXPECT_TRUE(store.GetNum("MainWindow", "Left", n));
  EXPECT_EQ(n, -12);
  std::string s;
  EXPECT_TRUE(store.GetStr("Config", "MRUFiles0", s));
  // Shift_JIS inside the program, UTF-8 in the file.
  EXPECT_EQ(s, "/home/a/\x8A\x47 & \"q\".kvx");
}

TEST(CConfigFile, WritesEachTypeInItsOwnForm) {
  CConfigFile store;
  store.SetNum("S", "n", -5);
  store.SetReal("S", "r1", 0.1);
  store.SetReal("S", "r2", 1.0);
  store.SetReal("S", "r3", 1234567.0);
  store.SetBool("S", "b", true);
  store.SetStr("S", "s", "a<b");
  TempDir dir;
  ASSERT_TRUE(store.Save(dir / "c.xml"));
  EXPECT_EQ(TempDir::ReadText(dir / "c.xml"),
            kDecl +
                "<Config>\n"
                "    <S>\n"
                "        <n type=\"num\" value=\"-5\" />\n"
                "        <r1 type=\"real\" value=\"0.1\" />\n"
                "        <r2 type=\"real\" value=\"1\" />\n"
                "        <r3 type=\"real\" value=\"1.23457e+06\" />\n"
                "        <b type=\"bool\" value=\"true\" />\n"
                "        <s type=\"str\" value=\"a&lt;b\" />\n"
                "    </S>\n"
                "</Config>\n");
  CConfigFile back;
  back.Load(dir / "c.xml");
  double r = 0;
  EXPECT_TRUE(back.GetReal("S", "r3", r));
  EXPECT_EQ(r, 1234570.0);

  CConfigFile empty;
  ASSERT_TRUE(empty.Save(dir / "e.xml"));
  EXPECT_EQ(TempDir::ReadText(dir / "e.xml"), kDecl + "<Config />\n");
}

TEST(CConfigFile, OnlyExactTrueIsTrue) {
  CConfigFile store;
  Loaded(
      "<Config><S><a type=\"bool\" value=\"true\"/><b type=\"bool\" value=\"TRUE\"/>"
      "<c type=\"bool\" value=\"1\"/><d type=\"bool\" value=\"True\"/></S></Config>",
      store);
  const struct {
    const char* key;
    bool expected;
  } cases[] = {{"a", true}, {"b", false}, {"c", false}, {"d", false}};
  for (const auto& c : cases) {
    bool flag = !c.expected;
    EXPECT_TRUE(store.GetBool("S", c.key, flag)) << c.key;
    EXPECT_EQ(flag, c.expected) << c.key;
  }
}

TEST(CConfigFile, RepeatedSectionsMergeAndLaterValuesWin) {
  CConfigFile store;
  store.SetNum("MainWindow", "Top", 1);
  bool ok = false;
  const std::string out = Loaded(
      "<Config>"
      "<MainWindow><Left type=\"num\" value=\"1\"/><Width type=\"num\" value=\"2\"/></MainWindow>"
      "<Brush><Size type=\"real\" value=\"3\"/></Brush>"
      "<MainWindow><Left type=\"num\" value=\"9\"/><Top type=\"str\" value=\"x\"/></MainWindow>"
      "</Config>",
      store, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(out, kDecl +
                     "<Config>\n"
                     "    <MainWindow>\n"
                     "        <Top type=\"str\" value=\"x\" />\n"
                     "        <Left type=\"num\" value=\"9\" />\n"
                     "        <Width type=\"num\" value=\"2\" />\n"
                     "    </MainWindow>\n"
                     "    <Brush>\n"
                     "        <Size type=\"real\" value=\"3\" />\n"
                     "    </Brush>\n"
                     "</Config>\n");
}

// Sections given again and again, keys repeated within and across them, and
// far more keys than the first appearance of their section: the load must
// store what the setters store, called in the file's order.
TEST(CConfigFile, ManyRepeatedKeysLoadAsTheSettersStoreThem) {
  uint32_t seed = 12345;
  auto next = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  CConfigFile loaded, expected;
  for (CConfigFile* store : {&loaded, &expected}) store->SetNum("S1", "k7", -1);
  std::string xml = "<Config>";
  for (int part = 0; part < 60; ++part) {
    const std::string section = "S" + std::to_string(next(4));
    xml += "<" + section + ">";
    const int count = part % 10 == 0 ? 400 : int(next(30));
    for (int i = 0; i < count; ++i) {
      // (append rather than "k" + ...: g++ 12 at -O3 reports the latter as a
      // memcpy overflow inside libstdc++ that cannot happen)
      const std::string key = std::string("k").append(std::to_string(next(700)));
      if (next(2) == 0) {
        const int32_t n = int32_t(next(2000000)) - 1000000;
        xml += "<" + key + " type=\"num\" value=\"" + std::to_string(n) + "\"/>";
        expected.SetNum(section, key, n);
      } else {
        const std::string text = std::string("t").append(std::to_string(next(100)));
        xml += "<" + key + " type=\"str\" value=\"" + text + "\"/>";
        expected.SetStr(section, key, text);
      }
    }
    xml += "</" + section + ">";
  }
  xml += "</Config>";
  bool ok = false;
  Loaded(xml, loaded, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(loaded.SectionNames(), expected.SectionNames());
  for (size_t s = 0; s < expected.Sections().size(); ++s) {
    const CConfigValues& got = loaded.Sections()[s];
    const CConfigValues& want = expected.Sections()[s];
    ASSERT_EQ(got.size(), want.size()) << s;
    for (size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].key, want[k].key) << s << " " << k;
      EXPECT_EQ(got[k].type, want[k].type) << want[k].key;
      EXPECT_EQ(got[k].numValue, want[k].numValue) << want[k].key;
      EXPECT_EQ(got[k].strValue, want[k].strValue) << want[k].key;
    }
  }
}

TEST(CConfigFile, BadNumbersLoadAsZeroAndLoadingGoesOn) {
  CConfigFile store;
  bool ok = false;
  Loaded(
      "<Config><S>"
      "<a type=\"num\" value=\"12abc\"/><b type=\"num\" value=\" 5\"/>"
      "<c type=\"num\" value=\"99999999999\"/><d type=\"real\" value=\"1.5.2\"/>"
      "<h type=\"real\" value=\"nan\"/><i type=\"real\" value=\"-inf\"/>"
      "<e type=\"num\"/><f type=\"real\" value=\"\"/>"
      "<g type=\"num\" value=\"42\"/></S></Config>",
      store, &ok);
  EXPECT_TRUE(ok);
  for (const char* key : {"a", "b", "c", "e"}) {
    int32_t n = 7;
    EXPECT_TRUE(store.GetNum("S", key, n)) << key;
    EXPECT_EQ(n, 0) << key;
  }
  for (const char* key : {"d", "f", "h", "i"}) {
    double d = 7;
    EXPECT_TRUE(store.GetReal("S", key, d)) << key;
    EXPECT_EQ(d, 0.0) << key;
  }
  int32_t n = 0;
  EXPECT_TRUE(store.GetNum("S", "g", n));
  EXPECT_EQ(n, 42);
}

TEST(CConfigFile, UnknownTypeIsKeptWithoutTypeAndFailsLoad) {
  CConfigFile store;
  bool ok = true;
  const std::string out = Loaded(
      "<Config><S><a type=\"bin\" value=\"1\"/><b value=\"2\"/>"
      "<c type=\"num\" value=\"3\"/></S></Config>",
      store, &ok);
  EXPECT_FALSE(ok);
  int32_t n = 99;
  EXPECT_FALSE(store.GetNum("S", "a", n));
  EXPECT_EQ(n, 99);
  EXPECT_EQ(out, kDecl +
                     "<Config>\n    <S>\n        <a />\n        <b />\n"
                     "        <c type=\"num\" value=\"3\" />\n    </S>\n</Config>\n");
}

// A file that holds nothing of ours loads as true; one that is there and
// cannot be taken whole is refused and says so, so that it can be kept aside
// before a new one is written over it.
TEST(CConfigFile, RefusedFilesSaySo) {
  const struct {
    const char* what;
    std::string xml;
    bool loaded;
  } cases[] = {
      {"empty", "", true},
      {"other root", "<Other><S><a type=\"num\" value=\"1\"/></S></Other>", true},
      {"not well-formed", "<Config><S><a type=\"num\" value=\"1\"/></S>", false},
      // The mark becomes U+FFFD, which ends the parser's reading before the
      // root: nothing is loaded, and that must not pass for an empty file.
      {"mark before the root",
       "<?xml version=\"1.0\" ?>\n\xEF\xBB\xBF<Config><S><a type=\"num\" "
       "value=\"1\"/></S></Config>",
       false},
      // Nesting deep enough to exhaust the parser's stack is refused up front.
      {"too deep",
       "<Config>" +
           [] {
             std::string deep;
             for (int i = 0; i < 200000; ++i) deep += "<a>";
             return deep;
           }(),
       false},
  };
  for (const auto& c : cases) {
    CConfigFile store;
    bool ok = !c.loaded;
    Loaded(c.xml, store, &ok);
    EXPECT_EQ(ok, c.loaded) << c.what;
    EXPECT_TRUE(store.SectionNames().empty()) << c.what;
  }
  CConfigFile store;
  EXPECT_TRUE(store.Load("/no/such/config.xml"));
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.xml");
  EXPECT_FALSE(store.Load(dir / "folder.xml"));
}

// A settings file far beyond any real one is refused before anything of its
// size is read or allocated.
TEST(CConfigFile, OversizedFileIsRefusedUnread) {
  TempDir dir;
  const std::string path = dir / "config.xml";
  TempDir::Write(path, "<Config><S><a type=\"num\" value=\"1\"/></S></Config>");
  // Sparse: the rest of the 100 MB reads as NUL bytes and takes no disk.
  std::filesystem::resize_file(path, 100u << 20);
  CConfigFile store;
  if (!ScopedAllocationWatch::Available()) GTEST_SKIP() << "needs the sanitizer runtime";
  ScopedAllocationWatch watch;
  EXPECT_FALSE(store.Load(path));
  EXPECT_LT(watch.Largest(), size_t(1) << 20);
  EXPECT_TRUE(store.SectionNames().empty());
  // Just within the cap, the same file loads.
  std::filesystem::resize_file(path, kConfigMaxFileSize);
  EXPECT_TRUE(store.Load(path));
  int32_t n = 0;
  EXPECT_TRUE(store.GetNum("S", "a", n));
}

// Text a save could not write so that it loads back (a byte that is no
// UTF-8, raw in the file or made by a character reference to a surrogate; a
// character the reader skips as a byte-order mark) costs only its own
// character: it becomes U+FFFD, the other values load, Load reports that the
// file was not taken as it stands, and the saved file loads back whole with
// the same values.
TEST(CConfigFile, TextThatCannotBeCarriedCostsOnlyItsCharacter) {
  const std::string rest = "<b type=\"num\" value=\"2\"/><c type=\"real\" value=\"0.5\"/>";
  const struct {
    const char* what;
    std::string xml;
    std::string a;
  } cases[] = {
      {"raw byte",
       kDecl + "<Config><S><a type=\"str\" value=\"x\xE3 y\"/>" + rest + "</S></Config>",
       "x\xEF\xBF\xBD y"},
      {"byte-order mark inside",
       kDecl + "<Config><S><a type=\"str\" value=\"x\xEF\xBB\xBFy\"/>" + rest + "</S></Config>",
       "x\xEF\xBF\xBDy"},
      {"reference to a surrogate",
       "<Config><S><a type=\"str\" value=\"&#xD800;\"/>" + rest + "</S></Config>",
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"reference to a mark",
       kDecl + "<Config><S><a type=\"str\" value=\"&#xFFFE;\"/>" + rest + "</S></Config>",
       "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    TempDir::Write(dir / "in.xml", c.xml);
    CConfigFile first;
    EXPECT_FALSE(first.Load(dir / "in.xml")) << c.what;
    ASSERT_TRUE(first.Save(dir / "out.xml")) << c.what;
    CConfigFile second;
    EXPECT_TRUE(second.Load(dir / "out.xml")) << c.what;
    for (const CConfigFile* store : {&first, &second}) {
      ASSERT_EQ(store->Sections().size(), 1u) << c.what;
      const CConfigValues& values = store->Sections()[0];
      ASSERT_EQ(values.size(), 3u) << c.what;
      EXPECT_EQ(values[0].strValue, c.a) << c.what;
      EXPECT_EQ(values[1].numValue, 2) << c.what;
      EXPECT_EQ(values[2].realValue, 0.5) << c.what;
    }
  }
}

// A character reference names a Unicode character whether or not the file
// declares its encoding: the value holds that character, not its low byte.
TEST(CConfigFile, CharacterReferencesLoadAsTheirCharacters) {
  const std::string body =
      "<Config><S><a type=\"str\" value=\"x&#xE3;y\"/><b type=\"str\" "
      "value=\"&#x3042;&#266;&#x1F600;\"/><c type=\"num\" value=\"3\"/></S></Config>";
  for (const std::string& decl : {std::string(), kDecl, std::string("\xEF\xBB\xBF")}) {
    TempDir dir;
    TempDir::Write(dir / "in.xml", decl + body);
    CConfigFile first;
    EXPECT_TRUE(first.Load(dir / "in.xml")) << decl;
    ASSERT_TRUE(first.Save(dir / "out.xml"));
    CConfigFile second;
    EXPECT_TRUE(second.Load(dir / "out.xml")) << decl;
    for (const CConfigFile* store : {&first, &second}) {
      ASSERT_EQ(store->Sections().size(), 1u) << decl;
      const CConfigValues& values = store->Sections()[0];
      ASSERT_EQ(values.size(), 3u) << decl;
      EXPECT_EQ(values[0].strValue, "x\xC3\xA3y") << decl;
      EXPECT_EQ(values[1].strValue, "\xE3\x81\x82\xC4\x8A\xF0\x9F\x98\x80") << decl;
      EXPECT_EQ(values[2].numValue, 3) << decl;
    }
    std::string sjis;
    EXPECT_TRUE(second.GetStr("S", "b", sjis));
    EXPECT_EQ(sjis.substr(0, 2), "\x82\xA0") << decl;
  }
}

TEST(CConfigFile, TypedSettersReplaceWholeValues) {
  CConfigFile store;
  CConfigValue v;
  v.SetNum("k", 5);
  EXPECT_EQ(store.SetValue("S", v), 1);
  v.SetNum("j", 6);
  EXPECT_EQ(store.SetValue("S", v), 1);
  store.SetBool("S", "k", true);
  ASSERT_EQ(store.Sections()[0].size(), 2u);
  EXPECT_EQ(store.Sections()[0][0].key, "k");
  EXPECT_EQ(store.Sections()[0][0].type, CConfigValue::kBool);
  int32_t n = 77;
  EXPECT_FALSE(store.GetNum("S", "k", n));
  EXPECT_EQ(n, 77);
  EXPECT_FALSE(store.GetNum("T", "k", n));
  v.SetReal("j", 2.0);
  EXPECT_EQ(store.SetValue("S", v), 0);
  int index = -1;
  EXPECT_TRUE(CConfigFile::FindKey(store.Sections()[0], "j", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(store.FindSection("s", index));  // case matters

  // Shift_JIS in, Shift_JIS out, through the file.
  const std::string sjis = "\x83\x8C\x83\x43\x83\x84\x81\x5B";
  store.SetStr("S", "name", sjis);
  TempDir dir;
  store.Save(dir / "c.xml");
  CConfigFile back;
  back.Load(dir / "c.xml");
  std::string text;
  EXPECT_TRUE(back.GetStr("S", "name", text));
  EXPECT_EQ(text, sjis);
}

TEST(CConfigFile, FailedSaveKeepsTheExistingFile) {
  TempDir dir;
  TempDir::Write(dir / "config.xml", "old");
  CConfigFile store;
  for (int i = 0; i < 2000; ++i) store.SetNum("S", "key" + std::to_string(i), i);
  {
    ScopedFileSizeLimit limit(1000);
    EXPECT_FALSE(store.Save(dir / "config.xml"));
  }
  EXPECT_EQ(TempDir::ReadText(dir / "config.xml"), "old");
  EXPECT_FALSE(store.Save(dir / "missing/config.xml"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path())) ++files;
  EXPECT_EQ(files, 1u);
}

TEST(CConfigFile, SaveFailingAtAnySystemCallKeepsTheOldFile) {
  TempDir dir;
  CConfigFile store;
  for (int i = 0; i < 2000; ++i) store.SetNum("S", "key" + std::to_string(i), i);
  ExpectEveryFaultKeepsTheOldFile(dir, dir / "config.xml",
                                  [&] { return store.Save(dir / "config.xml"); });
}

// The load's reading of a number against ParseInt: its value, or 0 where
// ParseInt throws.
TEST(ParseNumbers, LoadReadsNumbersAsParseIntDoes) {
  std::vector<std::string> texts = {
      "",           "0",          "7",          "007",         "123456789",
      "999999999",  "1000000000", "2147483647", "2147483648",  "0000000000012",
      "-0",         "-5",         "+5",         " 5",          "5 ",
      "12abc",      "1.0",        "x",          "-2147483648", "-2147483649",
      "99999999999"};
  uint32_t seed = 99;
  for (int i = 0; i < 2000; ++i) {
    std::string t;
    seed = seed * 1103515245u + 12345u;
    const int length = int(seed >> 28);
    for (int k = 0; k < length; ++k) {
      seed = seed * 1103515245u + 12345u;
      t += "0123456789-+ x"[(seed >> 8) % 14];
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    int32_t want = 0;
    try {
      want = ParseInt(t);
    } catch (const boost::bad_lexical_cast&) {
    }
    EXPECT_EQ(ParseNumberText(t.c_str()), want) << "'" << t << "'";
  }
}

TEST(ParseNumbers, EmptyIsZeroAndOtherTextMustBeWhole) {
  EXPECT_EQ(ParseInt(""), 0);
  EXPECT_EQ(ParseInt("-12"), -12);
  EXPECT_EQ(ParseDouble(""), 0.0);
  EXPECT_EQ(ParseDouble("2.5"), 2.5);
  for (const char* bad : {" 1", "1 ", "1x", "2147483648", "1.0"})
    EXPECT_THROW(ParseInt(bad), boost::bad_lexical_cast) << bad;
  for (const char* bad : {"1,5", "x", "1.5 "})
    EXPECT_THROW(ParseDouble(bad), boost::bad_lexical_cast) << bad;
}

}  // namespace
}  // namespace gesk

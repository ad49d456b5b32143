// Brush-set files checked against a plain restatement of their layout and
// reading rules: seeded random brush lists written by both and compared
// byte for byte, written, read and written again, and damaged files read by
// both and compared member by member.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <boost/lexical_cast.hpp>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/ConfigFile.h"
#include "base/TextConvert.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "brush/BrushInfo.h"
#include "brush/BrushNames.h"
#include "brush/BrushSetXml.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptHost.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// ---------------------------------------------------------------------------
// The restatement.

const char* RefKindName(int kind) {
  // Kinds 2 and 8 share a name, as do 3 and 9, so a file cannot tell them apart and the reader
  // settles on 8 and 9. Any number without a name, such as -1 or 16, is written as a pen.
  switch (kind) {
    case 1:
      return "erase";
    case 2:
    case 8:
      return "wc";
    case 3:
    case 9:
      return "air";
    case 4:
      return "edge";
    case 5:
      return "blur";
    case 13:
      return "round";
    case 14:
      return "program";
    case 15:
      return "bitmap";
    default:
      return "pen";
  }
}

// The order of the SetAttribute calls is part of the layout, because TinyXML writes attributes in
// the order they were added and the files are compared byte for byte.
void RefWrite(const std::string& path, const std::vector<CBrushInfo>& list) {
  TiXmlDocument doc;
  // LinkEndChild hands the node to the document, which deletes it, so nothing allocated here is
  // freed by hand.
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("Brushes");
  doc.LinkEndChild(root);
  for (const CBrushInfo& b : list) {
    auto* e = new TiXmlElement("Brush");
    e->SetAttribute("type", RefKindName(b.kind));
    XmlSetAttributeSjis(e, "name", b.name);
    // Only R is written, not width. A reader sets both from R, so a width that differs from R is
    // lost.
    e->SetAttribute("R", RealToString(b.R));
    e->SetAttribute("minR", RealToString(b.minR));
    e->SetAttribute("control", RealToString(b.control));
    e->SetAttribute("alpha", RealToString(b.alpha));
    e->SetAttribute("pressWidth", BoolToString(b.pressWidth));
    e->SetAttribute("pressTrans", BoolToString(b.pressTrans));
    // Both kinds use the same attribute name, and the type decides which member it returns to. For
    // other kinds the two file names are not written.
    if (b.kind == 14) XmlSetAttributeSjis(e, "file", b.scriptFile);
    if (b.kind == 15) XmlSetAttributeSjis(e, "file", b.bitmapFile);
    // RefRead looks for softEdge on the same three kinds, so the two conditions have to change
    // together.
    if (b.kind == 1 || b.kind == 2 || b.kind == 8)
      e->SetAttribute("softEdge", BoolToString(b.softEdge));
    // A count of 3 writes option0 to option2. The second bound keeps the index inside the ten
    // slots whatever count says.
    for (int i = 0; i < b.property.count && i < 10; ++i)
      e->SetAttribute("option" + std::to_string(i), IntToString(b.property.values[size_t(i)]));
    root->LinkEndChild(e);
  }
  doc.SaveFile(path);
}

// A number that does not read as a finite double ends the brush's
// conversion like malformed text does.
double RefDouble(const std::string& text) {
  const double v = ParseDouble(text);
  // Throwing the same type as a failed lexical cast lets the single catch in RefRead deal with
  // both.
  if (!std::isfinite(v)) throw boost::bad_lexical_cast();
  return v;
}

// Returns true once at least one brush has converted fully. A missing file, unreadable XML or an
// absent root returns false and leaves list as it was; a root without brushes also returns false,
// but empties it.
bool RefRead(const std::string& path, std::vector<CBrushInfo>& list) {
  if (!std::filesystem::exists(path)) return false;
  TiXmlDocument doc;
  if (!XmlLoadFile(doc, path)) return false;
  TiXmlElement* root = doc.FirstChildElement("Brushes");
  if (!root) return false;
  // The list is emptied only after the file and its root have been accepted, which is what keeps a
  // refused file from changing it.
  list.clear();
  bool result = false;
  const int n = XmlCountChildren(root, "Brush");
  for (int i = 0; i < n; ++i) {
    const TiXmlElement* e = XmlNthChild(root, "Brush", i);
    const std::string type = XmlGetAttributeSjis(e, "type");
    const std::string name = XmlGetAttributeSjis(e, "name");
    const std::string file = XmlGetAttributeSjis(e, "file");
    // Each brush starts from the defaults. A type of pen, or one that is not known, matches no
    // branch below and keeps the default kind.
    CBrushInfo b;
    b.name = name;
    if (type == "air") {
      b.SetKindAir();
    } else if (type == "wc") {
      b.SetKindWatercolor();
    } else if (type == "edge") {
      b.SetKindEdge();
    } else if (type == "erase") {
      b.SetKindErase();
    } else if (type == "blur") {
      b.SetKindBlur();
    } else if (type == "round") {
      b.SetKindRound();
    } else if (type == "bitmap") {
      b.SetKindBitmap();
      b.bitmapFile = file;
    } else if (type == "program") {
      b.SetKindProgram();
      b.scriptFile = file;
      // This needs scriptFile to be set already, and it runs before the options are read so that
      // their values go on top of what it leaves in the slots.
      CMangaBrush::RefreshScriptParams(b, false);
    }
    // The order of the reads is part of the rule, since a failure keeps what was set before it.
    // With a bad minR, the press flags, width and R are taken, while control, alpha, softEdge, the
    // options and the clamp are skipped.
    try {
      // Only the exact text true sets a flag; TRUE, an empty value or a missing attribute clears
      // it without ending the conversion.
      b.pressWidth = XmlGetAttribute(e, "pressWidth") == "true";
      b.pressTrans = XmlGetAttribute(e, "pressTrans") == "true";
      b.width = b.R = RefDouble(XmlGetAttribute(e, "R"));
      b.minR = RefDouble(XmlGetAttribute(e, "minR"));
      b.control = RefDouble(XmlGetAttribute(e, "control"));
      b.alpha = RefDouble(XmlGetAttribute(e, "alpha"));
      if (b.kind == 1 || b.kind == 2 || b.kind == 8) {
        const std::string s = XmlGetAttribute(e, "softEdge");
        // Any text other than true or false falls back to the kind's own default: off for the
        // eraser, on for watercolor.
        b.softEdge = s == "true" ? 1 : s == "false" ? 0 : b.kind != 1;
      }
      for (int j = 0; j < 10; ++j) {
        const std::string o = XmlGetAttribute(e, "option" + std::to_string(j));
        // An empty or missing option leaves the slot at the value the kind or its script gave it.
        if (!o.empty()) b.property.values[size_t(j)] = ParseInt(o);
      }
      // The clamp comes after all the options, so a failure at option3 leaves options 0 to 2 as
      // read, even outside their limits.
      b.property.ClampValues();
      result = true;
    } catch (const boost::bad_lexical_cast&) {
    }
    // The brush is added even when its conversion stopped early, so the list keeps one entry for
    // each Brush element.
    list.push_back(b);
  }
  return result;
}

// ---------------------------------------------------------------------------
// Random brush lists and damaged files.

bool SameReal(double a, double b) { return a == b || (a != a && b != b); }

// The members the file carries or the reader sets, as text where they
// differ; empty when the two agree.
std::string Difference(const CBrushInfo& a, const CBrushInfo& b) {
  std::string d;
  // SameReal takes two NaNs as equal, and 0 and -0 too. The message shows six decimals, so two
  // values that differ further down can look the same in it.
  auto real = [&](const char* n, double x, double y) {
    if (!SameReal(x, y))
      d += std::string(" ") + n + " " + std::to_string(x) + "/" + std::to_string(y);
  };
  auto num = [&](const char* n, long long x, long long y) {
    if (x != y) d += std::string(" ") + n + " " + std::to_string(x) + "/" + std::to_string(y);
  };
  auto text = [&](const char* n, const std::string& x, const std::string& y) {
    if (x != y) d += std::string(" ") + n + " '" + x + "'/'" + y + "'";
  };
  num("kind", a.kind, b.kind);
  text("name", a.name, b.name);
  real("width", a.width, b.width);
  real("R", a.R, b.R);
  real("alpha", a.alpha, b.alpha);
  real("minR", a.minR, b.minR);
  num("pressWidth", a.pressWidth, b.pressWidth);
  num("pressTrans", a.pressTrans, b.pressTrans);
  real("control", a.control, b.control);
  num("softEdge", a.softEdge, b.softEdge);
  text("scriptFile", a.scriptFile, b.scriptFile);
  text("bitmapFile", a.bitmapFile, b.bitmapFile);
  num("useBase", a.useBase, b.useBase);
  num("count", a.property.count, b.property.count);
  for (size_t i = 0; i < 10; ++i) {
    const std::string k = std::to_string(i);
    // The temporary string lives until the call ends, so the pointer from c_str() stays valid
    // while it is used.
    text(("names" + k).c_str(), a.property.names[i], b.property.names[i]);
    num(("values" + k).c_str(), a.property.values[i], b.property.values[i]);
    num(("mins" + k).c_str(), a.property.mins[i], b.property.mins[i]);
    num(("maxs" + k).c_str(), a.property.maxs[i], b.property.maxs[i]);
  }
  return d;
}

// Makes brush lists and damaged file texts from one seeded generator. List and Damage draw from
// the same sequence, so the damage done for a seed also depends on the list drawn before it.
class CListMaker {
 public:
  explicit CListMaker(uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1, so n must be at least 1.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Mixes number shapes that strain the conversion to text and back: whole numbers, many decimals,
  // very small and large sizes, signed zeros and plain fractions.
  double Real() {
    switch (Below(6)) {
      case 0:
        return Below(200);
      case 1:
        return 12.345678;
      case 2: {
        const auto x = std::uniform_real_distribution<double>(-1, 1)(rng_);
        // The exponent runs from -30 to 29, so results reach from below a billionth up to about
        // 537 million.
        const int exponent = Below(60) - 30;
        return std::ldexp(x, exponent);
      }
      case 3:
        // The sign of a zero shows only in the written text, because the member comparison treats
        // both zeros as equal.
        return Below(2) ? -0.0 : 0.0;
      case 4:
        return std::uniform_real_distribution<double>(0, 1)(rng_);
      default:
        return std::uniform_real_distribution<double>(-1e7, 1e7)(rng_);
    }
  }

  std::string Text() {
    // The texts include characters that XML must escape, inner and outer white space, an empty
    // string and script paths. The fixture creates the first two scripts but not missing.lua.
    static const char* const kTexts[] = {
        "\xe3\x83\x9a\xe3\x83\xb3",                          // pen
        "\xe5\x91\xa8\xe8\xbe\xba\xe5\xbd\xb1\xe9\x9f\xbf",  // a preset's label
        "a&b<c>\"d'e",
        "tab\there",
        "two\nlines",
        " lead",
        "trail ",
        "",
        "NONAME",
        "x",
        "sub/script.lua",
        "params.lua",
        "missing.lua"};
    return Utf8ToSjis(kTexts[Below(int(std::size(kTexts)))]);
  }

  // normalised: only what a read gives back as it was written.
  std::vector<CBrushInfo> List(bool normalised) {
    // The size is 0 to 6, so an empty list is among the cases.
    std::vector<CBrushInfo> list(size_t(Below(7)));
    for (CBrushInfo& b : list) {
      static const int kAny[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -1};
      // Kinds 2 and 3 are left out because they read back as 8 and 9, and 14 because reading it
      // refreshes the parameters from the script.
      static const int kRead[] = {0, 1, 4, 5, 8, 9, 13, 15};
      // The arguments 8 and 18 are the lengths of the two tables and must follow any change to
      // them.
      const int kind = normalised ? kRead[Below(8)] : kAny[Below(18)];
      switch (kind) {
        case 1:
          b.SetKindErase();
          break;
        case 4:
          b.SetKindEdge();
          break;
        case 5:
          b.SetKindBlur();
          break;
        case 8:
          b.SetKindWatercolor();
          break;
        case 9:
          b.SetKindAir();
          break;
        case 13:
          b.SetKindRound();
          break;
        case 14:
          b.SetKindProgram();
          break;
        case 15:
          b.SetKindBitmap();
          break;
        default:
          // The number is assigned without a setter, so the brush keeps the default slots. In a
          // normalised list only kind 0 comes here.
          b.kind = kind;
      }
      b.name = Text();
      b.R = Real();
      // The file carries R alone, so a normalised brush needs an equal width to come back
      // unchanged.
      b.width = normalised ? b.R : Real();
      b.minR = Real();
      b.control = Real();
      b.alpha = Real();
      b.pressWidth = uint8_t(Below(2));
      b.pressTrans = uint8_t(Below(2));
      // A normalised brush of a kind without a soft edge gets 0, while a free list may set the
      // flag on any kind.
      b.softEdge = b.HasSoftEdge() || !normalised ? uint8_t(Below(2)) : 0;
      b.scriptFile = Text();
      b.bitmapFile = Text();
      if (normalised) {
        if (kind != 15) b.bitmapFile.clear();
        for (size_t i = 0; i < 10; ++i) {
          // Both limits can be drawn: 10 and 50 give 10 + Below(41), which is 10 to 50. Values
          // inside the limits pass through the reader's clamp unchanged.
          const int lo = b.property.mins[i], hi = b.property.maxs[i];
          b.property.values[i] = lo + Below(hi - lo + 1);
        }
      } else {
        // The count goes from 0 to 10. Two thirds of the values lie between -100 and 199, the rest
        // anywhere in 32 bits.
        b.property.count = Below(11);
        for (size_t i = 0; i < 10; ++i)
          b.property.values[i] = Below(3) ? Below(300) - 100 : int32_t(rng_());
      }
    }
    return list;
  }

  // A damaged copy of a file's text: attributes dropped or given odd
  // values, elements renamed, doubled or cut.
  std::string Damage(std::string text) {
    static const char* const kValues[] = {
        "",       "abc",    "nan",   "inf",  "-inf",       "1e999",   "-0",    "+5",
        " 5",     "5 ",     "0x10",  "1.5",  "2147483648", "true",    "false", "TRUE",
        "007",    "1e-400", "-12",   "999",  "wc",         "program", "pen",   "air",
        "bitmap", "edge",   "round", "blur", "erase",      "Pen",     "&amp;", "3.25e2"};
    // Makes one to four edits, each working on the text the previous one left. The value positions
    // are therefore searched afresh every time.
    const int edits = 1 + Below(4);
    for (int k = 0; k < edits; ++k) {
      const int what = Below(9);
      // An attribute value: the text between a '="' and the next '"'.
      std::vector<size_t> starts;
      // The search covers the whole text, so the values in the XML declaration can be hit as well
      // as those of the brushes.
      for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 1))
        starts.push_back(at + 2);
      if (what <= 4 && !starts.empty()) {
        const size_t at = starts[size_t(Below(int(starts.size())))];
        // If an earlier edit cut off the closing quote, end is npos and the replacement runs to
        // the end of the text.
        const size_t end = text.find('"', at);
        text.replace(at, end - at, kValues[Below(int(std::size(kValues)))]);
      } else if (what == 5 && !starts.empty()) {
        // Drop a whole attribute.
        const size_t at = starts[size_t(Below(int(starts.size())))];
        const size_t begin = text.rfind(' ', at);
        const size_t end = text.find('"', at);
        text.erase(begin, end + 1 - begin);
      } else if (what == 6) {
        const size_t at = text.find("<Brush ");
        // The trailing space in the search text keeps the root element Brushes from matching.
        // Either new name hides the first brush from a reader that looks for Brush.
        if (at != std::string::npos) text.replace(at, 7, Below(2) ? "<Brushx " : "<brush ");
      } else if (what == 7) {
        const size_t at = text.find("<Brush ");
        const size_t end = text.find("/>", at);
        // Puts a copy of the first brush in front of it. The two extra characters take in the
        // closing mark, which ends the element because brushes are written without children.
        if (at != std::string::npos) text.insert(at, text.substr(at, end + 2 - at));
      } else if (Below(4) == 0) {
        // The new length is anything from 0 to the full size, so the file may become empty or stay
        // whole.
        text.resize(size_t(Below(int(text.size()) + 1)));
      } else if (Below(3) == 0) {
        const size_t at = text.find("<Brushes>");
        // Only the opening tag of the root is changed, by swapping the seven letters after the
        // bracket. When neither this nor the cut is drawn, the edit leaves the text alone.
        if (at != std::string::npos) text.replace(at + 1, 7, "Brushez");
      }
    }
    return text;
  }

 private:
  std::mt19937 rng_;
};

// Gives program brushes a temporary script folder. The folder setting is shared by the whole
// process, so it is saved before the change and put back afterwards.
class BrushSetReferenceTest : public ::testing::Test {
 protected:
  // The member initialiser copies the current folder before the body replaces it; saving it later
  // would keep the temporary path instead.
  BrushSetReferenceTest() : savedFolder_(brushScriptFolder) {
    SetBrushScriptFolder(dir_ / "");
    // The scripts leave gaps on purpose for the readers to agree on: this one defines param1 and
    // param3 but no param2, while the one in the subfolder has param2 alone.
    TempDir::Write(dir_ / "params.lua",
                   "function param1() return 'size', 80, 10, 50 end\n"
                   "function param3() return 7, -5, 300, 150 end\n"
                   "function use_base() return 1 end\n");
    std::filesystem::create_directories(dir_.Path() / "sub");
    TempDir::Write(dir_ / "sub/script.lua", "function param2() return 'n' end\n");
  }
  ~BrushSetReferenceTest() override { SetBrushScriptFolder(savedFolder_); }

  // The second list is the reference. Only the first differing brush is reported, and the result
  // lets a test stop before later seeds repeat the same failure.
  bool SameLists(const std::vector<CBrushInfo>& a, const std::vector<CBrushInfo>& b,
                 const std::string& what) {
    if (a.size() != b.size()) {
      ADD_FAILURE() << what << ": " << a.size() << " brushes, reference " << b.size();
      return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
      const std::string d = Difference(a[i], b[i]);
      if (!d.empty()) {
        ADD_FAILURE() << what << ", brush " << i << ":" << d;
        return false;
      }
    }
    return true;
  }

  TempDir dir_;

 private:
  std::string savedFolder_;
};

// Even seeds use normalised lists, which must survive a read unchanged; odd seeds use free ones,
// which settle only after one read.
TEST_F(BrushSetReferenceTest, RandomListsAreWrittenAsTheLayoutSays) {
  const std::string mine = dir_ / "program.xml", ref = dir_ / "reference.xml";
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    CListMaker maker(seed);
    const std::vector<CBrushInfo> list = maker.List(seed % 2 == 0);
    ASSERT_TRUE(WriteBrushSetXml(mine, list));
    RefWrite(ref, list);
    ASSERT_EQ(TempDir::ReadText(mine), TempDir::ReadText(ref)) << "seed " << seed;

    // Read back by both; a list made of what the file keeps writes the
    // same file again, and any list does after one read.
    std::vector<CBrushInfo> read, readRef;
    // Both readers get the same file, so a difference here comes from reading and not from
    // writing.
    ASSERT_EQ(ReadBrushSetXml(mine, read), RefRead(mine, readRef)) << "seed " << seed;
    if (!SameLists(read, readRef, "seed " + std::to_string(seed))) return;
    // From here on the reference file is reused to hold what was read and written again; the
    // reference's own text has already been compared.
    ASSERT_TRUE(WriteBrushSetXml(ref, read));
    if (seed % 2 == 0) {
      EXPECT_EQ(TempDir::ReadText(ref), TempDir::ReadText(mine)) << "seed " << seed;
    }
    const std::string second = TempDir::ReadText(ref);
    std::vector<CBrushInfo> again;
    ReadBrushSetXml(ref, again);
    ASSERT_TRUE(WriteBrushSetXml(ref, again));
    EXPECT_EQ(TempDir::ReadText(ref), second) << "seed " << seed;
  }
}

// Starts from a valid file and damages its text in place, so most of the structure remains and the
// readers get further than they would with random bytes.
TEST_F(BrushSetReferenceTest, DamagedFilesReadAsTheRulesSay) {
  const std::string path = dir_ / "damaged.xml";
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    CListMaker maker(seed);
    ASSERT_TRUE(WriteBrushSetXml(path, maker.List(seed % 2 == 0)));
    TempDir::Write(path, maker.Damage(TempDir::ReadText(path)));
    // Both start from the same list, which a refused file leaves alone.
    std::vector<CBrushInfo> read(1), readRef(1);
    read[0].name = readRef[0].name = "untouched";
    const bool ok = ReadBrushSetXml(path, read), okRef = RefRead(path, readRef);
    // The message includes the damaged text, so a failure can be understood without running the
    // seed again.
    EXPECT_EQ(ok, okRef) << "seed " << seed << "\n" << TempDir::ReadText(path);
    if (!SameLists(read, readRef, "seed " + std::to_string(seed) + "\n" + TempDir::ReadText(path)))
      return;
  }
}

TEST(BrushNameTables, NamesAndParsing) {
  const char* const kBlend[] = {"normal", "mul", "add", "inverse", "overlay", "screen"};
  const char* const kTri[] = {"each", "on", "off"};
  // The range passes both ends of both tables, so the fallback names are checked on each side: 6
  // gives normal and 3 gives each.
  for (int v = -3; v < 10; ++v) {
    EXPECT_STREQ(BlendModeName(v), v >= 0 && v < 6 ? kBlend[v] : "normal") << v;
    EXPECT_STREQ(TriStateName(v), v >= 0 && v < 3 ? kTri[v] : "each") << v;
  }
  // Every name must parse back to its own index, which ties the naming and parsing functions
  // together.
  for (int v = 0; v < 6; ++v) EXPECT_EQ(ParseBlendMode(kBlend[v]), v);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(ParseTriState(kTri[v]), v);
  // Parsing is exact in case and spacing, so a trailing blank turns screen from 5 into 0. The word
  // each belongs to the other table and counts as unknown here.
  for (const char* other : {"", "Normal", "MUL", "screen ", "each", "x"})
    EXPECT_EQ(ParseBlendMode(other), 0) << other;
  for (const char* other : {"", "On", "OFF", " off", "normal"})
    EXPECT_EQ(ParseTriState(other), 0) << other;
  // Covers the numbers without a name of their own and both ends outside the range, where the two
  // functions must fall back to pen alike.
  for (int k = -2; k < 20; ++k) EXPECT_STREQ(BrushKindName(k), RefKindName(k)) << k;
}

}  // namespace
}  // namespace gesk

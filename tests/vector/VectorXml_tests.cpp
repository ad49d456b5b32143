/*
 * Pins down the XML form of a layer's vector objects, in both directions. The writing tests fill a
 * page, let Written turn its layer into a tree of S elements, compare attribute names and text,
 * then usually read the same tree into a second page to see what survives. The reading tests go
 * the other way and feed hand-written elements to a page. Together they separate input that falls
 * back to a default, such as an unknown word, from a malformed number that makes the whole read
 * fail. Each test builds its own pages, so no state passes between them.
 */
#include "vector/VectorXml.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/FontList.h"
#include "vector/VectorObjectsFixture.h"

namespace gesk {
namespace {

using vector_test::Page;

// A missing attribute gets a marker text, so it can be told from an empty one and no null pointer
// reaches std::string.
std::string Attr(const TiXmlElement* e, const char* name) {
  const char* text = e->Attribute(name);
  return text ? text : "<absent>";
}

// The names of the element's attributes in their order.
std::string Names(const TiXmlElement* e) {
  std::string names;
  // The order matters to the callers: they compare the whole joined string, so a moved, added or
  // dropped attribute fails the test.
  for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next())
    names += std::string(names.empty() ? "" : " ") + a->Name();
  return names;
}

// The layer's objects written without chunks, one "S" each.
struct Written {
  // Initialised before the constructor's body runs, which writes into it. The elements S returns
  // belong to this tree, so a Written has to outlive the pointers taken from it.
  TiXmlElement root{"VL"};
  explicit Written(Page& page) { WriteVectorObjects(*page.layer, root, nullptr, ""); }
  // Counts from zero, in the order the objects were added to the page.
  const TiXmlElement* S(int n) const { return XmlNthChild(&root, "S", n); }
};

TEST(VectorXml, CompactNumbersKeepAtMostThreeDecimals) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2, "2"},
      {2.5, "2.5"},
      {0.125, "0.125"},
      {1.23456, "1.235"},
      {2.00003, "2"},
      {-0.5, "-0.5"},
      {0.0004, "0"},
      {-0.0004, "0"},
      {2.9999, "3"},
      {-7.25, "-7.25"},
      {600, "600"},
      {1e10, "10000000000"},
      {std::numeric_limits<double>::quiet_NaN(), "0"},
      {INFINITY, "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCompactNumber(c.value), c.text) << c.value;
}

// A colour is written as six hex digits without its top byte, and black is left out. So 0x80123456
// is written as 123456 and comes back opaque, as 0xFF123456, while an absent "c" reads as
// 0xFF000000.
TEST(VectorXml, CommonAttributesAndColours) {
  Page page;
  CMangaVector& coloured = page.Add();
  coloured.SetRect(1, 2, 3, 4);
  coloured.SetColor(0xFF1A2B3C);
  page.Add().SetRect(1, 2, 3, 4);  // black
  CMangaVector& translucent = page.Add();
  translucent.SetEllipse(1, 2, 3, 4);
  translucent.SetColor(0x80123456);
  const Written w(page);
  EXPECT_EQ(Attr(w.S(0), "c"), "1A2B3C");
  EXPECT_EQ(Names(w.S(0)), "c aa name visible alpha type x y w h");
  EXPECT_EQ(Names(w.S(1)), "aa name visible alpha type x y w h");
  EXPECT_EQ(Attr(w.S(2), "c"), "123456");

  Page back;
  ASSERT_TRUE(ReadVectorObjects(*back.layer, w.root, nullptr, "", nullptr, nullptr));
  EXPECT_EQ(back.At(0).GetColor(), 0xFF1A2B3Cu);
  EXPECT_EQ(back.At(1).GetColor(), 0xFF000000u);
  EXPECT_EQ(back.At(2).GetColor(), 0xFF123456u);
}

// Strokes carry no "type". The "m" attribute appears for the ratio 0.5 but not for 0.0, and "a"
// appears once the alpha is set to 100. The first stroke is set up with false as its last
// argument, yet its pressWidth is expected to read back as 1.
TEST(VectorXml, StrokeWritesOnlyWhatDiffersAndReadsBackPressureWidth) {
  Page page;
  CMangaVector& plain = page.Add();
  plain.SetStroke({{10.5, 20.25, 3}, {1.23456, 2, 0.0004}}, 5, 0.0, false);
  CMangaVector& faded = page.Add();
  faded.SetStroke({}, 5, 0.5, true);
  faded.SetAlpha(100);
  const Written w(page);
  EXPECT_EQ(Names(w.S(0)), "aa name visible alpha r p");
  // Samples are flattened to x, y and a third value each, through the three-decimal rounding:
  // 1.23456 turns into 1.235 and 0.0004 into 0.
  EXPECT_EQ(Attr(w.S(0), "p"), "10.5,20.25,3,1.235,2,0");
  EXPECT_EQ(Names(w.S(1)), "aa name visible alpha r m a p");
  EXPECT_EQ(Attr(w.S(1), "a"), "100");

  Page back;
  ASSERT_TRUE(ReadVectorObjects(*back.layer, w.root, nullptr, "", nullptr, nullptr));
  EXPECT_EQ(back.At(0).GetProp().kind, 20);
  EXPECT_EQ(back.At(0).GetProp().minRatio, 0.0);
  EXPECT_EQ(back.At(0).GetProp().pressWidth, 1);
  EXPECT_EQ(back.At(1).GetProp().minRatio, 0.5);
}

TEST(VectorXml, ShapesWriteTheirKindsAttributesOnly) {
  Page page;
  page.Add().SetRect(1, 2, 3, 4);  // rounding off
  CMangaVector& rounded = page.Add();
  rounded.SetPolygon({{1, 2}, {30.5, 40}}, true, 0.3);
  CMangaVector& ellipse = page.Add();
  ellipse.SetEllipse(1, 2, 3, 4);
  // Set directly in the properties to show that an ellipse leaves "round" out even when the flag
  // is on.
  ellipse.GetProp().round = 1;
  CMangaVector& line = page.Add();
  // Rounding is on with a rate of 0.9, but a line writes neither; its attributes end with the
  // width and the points.
  line.SetLine({{1, 2}}, true, 0.9, 3);
  page.Add();  // kind 0
  const Written w(page);
  EXPECT_EQ(Names(w.S(0)), "aa name visible alpha type x y w h");
  EXPECT_EQ(Names(w.S(1)), "aa name visible alpha type round roundRate oddEven p");
  EXPECT_EQ(Attr(w.S(1), "p"), "1,2,30.5,40");
  EXPECT_EQ(Attr(w.S(1), "roundRate"), "0.3");
  EXPECT_EQ(Names(w.S(2)), "aa name visible alpha type x y w h");
  EXPECT_EQ(Names(w.S(3)), "aa name visible alpha type r p");
  EXPECT_EQ(Names(w.S(4)), "aa name visible alpha");

  Page back;
  ASSERT_TRUE(ReadVectorObjects(*back.layer, w.root, nullptr, "", nullptr, nullptr));
  // Without "type" the kind-0 object comes back as a stroke without samples.
  EXPECT_EQ(back.At(4).GetProp().kind, 20);
  EXPECT_TRUE(back.At(4).GetStrokePoints().empty());
}

// One element read alone, and what it gives.
TEST(VectorXml, ReadingRules) {
  // The lambdas capture nothing, so they convert to plain function pointers. A check folds its
  // conditions into one bool, so a failure names the element but not the condition.
  struct Case {
    const char* element;
    bool (*check)(const CMangaVector&);
  };
  // An alpha keeps its low eight bits: 300 is 256 + 44 and gives 44, and -1 gives 255. Text that
  // is no number gives 255 as well. For "visible" and "aa", the words "yes" and "TRUE" do not
  // count as true.
  const Case cases[] = {
      {R"(<S type="rect" alpha="abc"/>)",
       [](const CMangaVector& v) { return v.GetAlpha() == 255; }},
      {R"(<S type="rect" alpha="300"/>)", [](const CMangaVector& v) { return v.GetAlpha() == 44; }},
      {R"(<S type="rect" alpha="-1"/>)", [](const CMangaVector& v) { return v.GetAlpha() == 255; }},
      {R"(<S type="rect" visible="yes"/>)", [](const CMangaVector& v) { return !v.IsVisible(); }},
      {R"(<S type="rect"/>)",
       [](const CMangaVector& v) { return v.IsVisible() && v.GetAntiAlias() == 0; }},
      {R"(<S type="rect" aa="TRUE" rot="0.5"/>)",
       [](const CMangaVector& v) { return v.GetAntiAlias() == 0 && v.GetRotation() == 0.5; }},
      {R"(<S type="ellipse" x="1.9" y="-2.9" w="3" h="4" round="true"/>)",
       [](const CMangaVector& v) {
         // Coordinates are cut toward zero, not floored: 1.9 gives 1 and -2.9 gives -2.
         return v.GetProp().kind == 3 && v.GetProp().round == 1 &&
                v.GetRect() == NRECT(1, -2, 3, 4);
       }},
      {R"(<S type="frect" x="10" y="10" w="-4" h="5" r="2.7"/>)",
       [](const CMangaVector& v) {
         // A negative width is turned round: the left edge moves to 10 - 4 = 6 and the width
         // becomes 4. The line width 2.7 is cut to 2.
         return v.GetProp().kind == 6 && v.GetRect() == NRECT(6, 10, 4, 5) &&
                v.GetProp().width == 2;
       }},
      {R"(<S type="line" round="true" roundRate="0.9" oddEven="true" r="3" p="1,2,3,4"/>)",
       [](const CMangaVector& v) {
         // A line ignores the rounding and fill attributes, so these three fields do not take the
         // values given in the element.
         const TMangaVectorProp& p = v.GetProp();
         return p.kind == 21 && p.round == 0 && p.roundRate == 0.5 && p.oddEven == 0 &&
                v.GetPoints().size() == 2;
       }},
      {R"(<S type="poly" round="true" oddEven="true" p="1,2,,3,4,5"/>)",
       [](const CMangaVector& v) {
         // Empty pieces dropped; the trailing partial point too.
         return v.GetProp().kind == 2 && v.GetProp().round == 1 && v.GetProp().roundRate == 1.0 &&
                v.GetProp().oddEven == 1 && v.GetPoints().size() == 2 && v.GetPoints()[1].y == 4;
       }},
      {R"(<S r="4" p="1,2,0.5,3,4"/>)",
       [](const CMangaVector& v) {
         // Stroke samples take three numbers each, so "1,2,0.5" makes one sample and the leftover
         // "3,4" is dropped.
         return v.GetProp().kind == 20 && v.GetStrokePoints().size() == 1 && v.GetProp().width == 4;
       }},
      {R"(<S type="star" c="ff0000" name="x"/>)",
       [](const CMangaVector& v) {
         // An unknown type gives kind 0, yet the common attributes are still read; lower-case hex
         // digits are accepted.
         return v.GetProp().kind == 0 && v.GetColor() == 0xFFFF0000 && v.GetName() == "x";
       }},
      {R"(<S type="comic" name="g" innerWidth="10" open="yes"/>)",
       [](const CMangaVector& v) {
         // Absent numbers read as zero, and "yes" does not open the frame.
         const TComicTemplate& c = v.GetProp().comic;
         return v.GetProp().kind == 30 && v.GetName() == "g" && c.innerWidth == 10 &&
                c.outerWidth == 0 && c.cutSize == 0.0 && c.open == 0 && c.openOffset == 0;
       }},
      {R"(<S type="text" align="right" unit="pixel"><Line text="a"/><Line text="b"/></S>)",
       [](const CMangaVector& v) {
         // The object takes its name from the first line of text.
         const CTextBalloon& b = v.GetTextBalloon();
         return v.GetProp().kind == 12 && b.GetAlign() == 2 && b.GetUnit() == 1 &&
                v.GetName() == "a" && b.GetLineCount() == 2;
       }},
      {R"(<S type="text" name="kept" align="middle" unit="em"/>)",
       [](const CMangaVector& v) {
         // With no Line the name ends up empty, even though the element gives one. Unknown words
         // for align and unit fall back to 0.
         const CTextBalloon& b = v.GetTextBalloon();
         return v.GetName().empty() && b.GetAlign() == 0 && b.GetUnit() == 0;
       }},
      // A malformed number in the text's settings ends them there; the font,
      // the lines and the rest of the object are still read, and the text is
      // drawn.
      {R"(<S type="text" font="Serif" cs="abc" cm="3" lm="4" ofsx="5" edgePixel="2" rotRad="1" edgeColor="00ff00"><Line text="t"/></S>)",
       [](const CMangaVector& v) {
         const CTextBalloon& b = v.GetTextBalloon();
         return b.GetFontName() == "Serif" && b.GetSize() == 10.0 && b.GetCharMargin() == 0 &&
                b.GetLineMargin() == 0 && v.GetX() == 0 && b.GetEdgeWidth() == 0 &&
                b.GetRotation() == 0 && b.GetEdgeColor() == 0xFF00FF00 && v.GetName() == "t" &&
                // and its text drawn: the object takes the picture's size
                v.GetRect().width > 0 && v.GetRect().height > 0;
       }},
      {R"(<S type="text" cs="12" cm="3" lm="4" ofsx="5.9" ofsy="6" edgePixel="x" rotRad="1"/>)",
       [](const CMangaVector& v) {
         // Reading stops at edgePixel, so the settings before it are kept, with 5.9 cut to 5, and
         // the rotation stays 0.
         const CTextBalloon& b = v.GetTextBalloon();
         return b.GetSize() == 12 && b.GetCharMargin() == 3 && b.GetLineMargin() == 4 &&
                v.GetX() == 5 && v.GetY() == 6 && b.GetEdgeWidth() == 0 && b.GetRotation() == 0;
       }},
  };
  for (const Case& c : cases) {
    Page page;
    EXPECT_TRUE(page.Read(c.element)) << c.element;
    // Guards At(0) below. A failed ASSERT leaves the test function, so the cases after it do not
    // run.
    ASSERT_EQ(page.Objects().GetCount(), 1) << c.element;
    EXPECT_TRUE(c.check(page.At(0))) << c.element;
  }
}

// The character set comes from the font list by name; a font that is not listed gets the ANSI set.
TEST(VectorXml, TextFontTakesTheListedCharacterSet) {
  CFontList fonts;
  fonts.AddFont("Mincho", {kShiftJisCharSet, "Mincho"});
  const std::string text =
      R"(<VL><S type="text" font="Mincho"/><S type="text" font="Other"/></VL>)";
  TiXmlDocument xml;
  ASSERT_TRUE(XmlParseText(xml, text.data(), text.size()));
  Page page;
  ASSERT_TRUE(ReadVectorFileXml(*page.layer, xml, &fonts, nullptr));
  EXPECT_EQ(page.At(0).GetTextBalloon().GetCharset(), kShiftJisCharSet);
  EXPECT_EQ(page.At(1).GetTextBalloon().GetCharset(), kAnsiCharSet);
}

// A malformed number where the format cannot do without it ends the read:
// false, the objects before it and the one it stopped in stay, none after.
TEST(VectorXml, MalformedNumberStopsTheRead) {
  // Malformed covers trailing characters, a leading space, a decimal comma, nan and inf, a value
  // too large for a double, and a fraction where a whole number is needed, as in dpi.
  const char* const bad[] = {
      R"(<S type="rect" x="1.5x"/>)",
      R"(<S type="rect" x="nan"/>)",
      R"(<S type="rect" w="inf"/>)",
      R"(<S type="rect" x=" 1"/>)",
      R"(<S type="rect" rot="0,5"/>)",
      R"(<S type="rect" roundRate="abc"/>)",
      R"(<S type="frect" r="wide"/>)",
      R"(<S type="poly" p="1,2,3,four"/>)",
      R"(<S p="1,2,nan"/>)",
      R"(<S r="1" m="half"/>)",
      R"(<S type="img" x="1e999"/>)",
      R"(<S type="img" dpi="600.5"/>)",
      R"(<S type="img" zoomy="1/2"/>)",
      R"(<S type="img" repeatx="two"/>)",
      R"(<S type="comic" cutSize="0.3mm"/>)",
      R"(<S type="comic" openOffset="-"/>)",
  };
  for (const char* element : bad) {
    Page page;
    // The good rectangle in front shows that earlier objects survive, and the S behind shows that
    // reading stopped: a count of 3 would mean it went on.
    const std::string body = std::string(R"(<S type="rect" w="5"/>)") + element + "<S/>";
    EXPECT_FALSE(page.Read(body)) << element;
    EXPECT_EQ(page.Objects().GetCount(), 2) << element;
    EXPECT_EQ(page.At(0).GetRect().width, 5) << element;
  }
}

// A layer holds 1024 objects. Of the 1030 elements the last six are skipped without failing the
// read, so the final object is the one with x = 1023. The unknown Other element does no harm
// either.
TEST(VectorXml, FullLayerSkipsTheRestButKeepsReading) {
  std::string body;
  for (int i = 0; i < 1030; ++i) body += R"(<S type="rect" x=")" + std::to_string(i) + R"("/>)";
  body += "<Other/>";
  Page page;
  EXPECT_TRUE(page.Read(body));
  ASSERT_EQ(page.Objects().GetCount(), 1024);
  EXPECT_EQ(page.At(1023).GetRect().x, 1023);
  // Appended to what the layer holds already.
  page.Read(R"(<S type="rect"/>)");
  EXPECT_EQ(page.Objects().GetCount(), 1024);
}

// Unlike a malformed number, an unusable picture does not fail the read. The object stays in the
// layer, so later objects keep their positions. The extension is checked too: one with a path in
// it, an overlong one and an empty one are refused.
TEST(VectorXml, ImageWithoutAUsablePayloadStaysKindZero) {
  const char* const cases[] = {
      R"(<S type="img" x="3" y="4" ext="png"/>)",
      R"(<S type="img" x="3" y="4" data="AAAA" ext="png"/>)",
      R"(<S type="img" x="3" y="4" data="iVBORw0KGgo=" ext="../../png"/>)",
      R"(<S type="img" x="3" y="4" data="iVBORw0KGgo=" ext="pngpngpng"/>)",
      R"(<S type="img" x="3" y="4" data="iVBORw0KGgo=" ext=""/>)",
  };
  for (const char* element : cases) {
    Page page;
    EXPECT_TRUE(page.Read(element)) << element;
    ASSERT_EQ(page.Objects().GetCount(), 1);
    EXPECT_EQ(page.At(0).GetProp().kind, 0) << element;
    // The element's x and y are not applied either; the rectangle stays as default-constructed.
    EXPECT_EQ(page.At(0).GetRect(), NRECT()) << element;
  }
}

}  // namespace
}  // namespace gesk

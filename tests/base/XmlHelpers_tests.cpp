#include "base/XmlHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>

#include "base/CrtRandom.h"

#include "fuzz/XmlFuzz.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

TEST(XmlHelpers, ChildrenAreFoundAmongTheirNamesakes) {
  TiXmlDocument doc;
  doc.Parse("<r><a i=\"0\"/><b/><!-- c --><a i=\"1\"/>text<a i=\"2\"/></r>");
  const TiXmlElement* r = doc.FirstChildElement("r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(XmlCountChildren(r, "a"), 3);
  EXPECT_EQ(XmlCountChildren(r, "A"), 0);
  EXPECT_EQ(XmlCountChildren(r, "b"), 1);
  EXPECT_EQ(XmlGetAttribute(XmlNthChild(r, "a", 1), "i"), "1");
  EXPECT_EQ(XmlGetAttribute(XmlNthChild(r, "a", 2), "i"), "2");
  EXPECT_EQ(XmlNthChild(r, "a", 3), nullptr);
  EXPECT_EQ(XmlNthChild(r, "a", -1), nullptr);
}

TEST(XmlHelpers, AttributesConvertBetweenShiftJisAndUtf8) {
  TiXmlElement e("e");
  const std::string sjis = "\x8A\x47";  // one kanji
  XmlSetAttributeSjis(&e, "name", sjis);
  EXPECT_EQ(XmlGetAttribute(&e, "name"), "\xE7\xB5\xB5");
  EXPECT_EQ(XmlGetAttributeSjis(&e, "name"), sjis);
  XmlSetAttributeSjis(&e, "name", "b");
  EXPECT_EQ(XmlGetAttribute(&e, "name"), "b");
  EXPECT_EQ(XmlGetAttribute(&e, "absent"), "");
  EXPECT_EQ(XmlGetAttributeSjis(&e, "absent"), "");
}

TEST(XmlLoadFile, ReadsLikeTheLibraryAndRefusesDeepNesting) {
  TempDir dir;
  TempDir::Write(dir / "crlf.xml", std::string("<r a=\"x\">\r\n<b/>\r</r>\0<junk", 27));
  TiXmlDocument doc;
  ASSERT_TRUE(XmlLoadFile(doc, dir / "crlf.xml"));
  ASSERT_NE(doc.FirstChildElement("r"), nullptr);
  EXPECT_NE(doc.FirstChildElement("r")->FirstChildElement("b"), nullptr);

  std::string deep;
  for (int i = 0; i <= kXmlMaxDepth; ++i) deep += "<a>";
  for (int i = 0; i <= kXmlMaxDepth; ++i) deep += "</a>";
  TempDir::Write(dir / "deep.xml", deep);
  EXPECT_FALSE(XmlLoadFile(doc, dir / "deep.xml"));
  EXPECT_EQ(doc.FirstChild(), nullptr);
  // One level less is fine.
  TempDir::Write(dir / "ok.xml", deep.substr(3, deep.size() - 7));
  EXPECT_TRUE(XmlLoadFile(doc, dir / "ok.xml"));

  TempDir::Write(dir / "bad.xml", "<r><b></r>");
  EXPECT_FALSE(XmlLoadFile(doc, dir / "bad.xml"));
  EXPECT_EQ(doc.FirstChild(), nullptr);
  EXPECT_FALSE(XmlLoadFile(doc, dir / "missing.xml"));
  // A file beyond the caller's limit is refused.
  EXPECT_FALSE(XmlLoadFile(doc, dir / "ok.xml", 100));
}

// Each level opens an element and then shows "/>" or "</" where the parser
// does not read it as a close, or hides an open element from a naive count.
TEST(XmlParseText, CountsNestingTheWayTheParserReadsIt) {
  const std::string levels[] = {
      "<a>/>",                         // in text
      "<a x=\"/>\">",                  // in an attribute value
      "<a x='</a>'>",                  // a closing tag in a value
      "<a><!-- /> --> ",               // in a comment
      "<a><![CDATA[/>]]>",             // in a CDATA section
      "<a><?xml version=\"1.0\"?>/>",  // after a declaration
      "<a>&#/>#65;",                   // in a character reference
      "<a x=\"&#x\"/>x41;\">",         // the same in a value
  };
  for (const std::string& level : levels) {
    std::string text, closes;
    for (int i = 0; i < kXmlMaxDepth; ++i) text += level, closes += "</a>";
    TiXmlDocument doc;
    EXPECT_TRUE(XmlParseText(doc, (text + closes).data(), text.size() + closes.size())) << level;
    text += level;
    closes += "</a>";
    EXPECT_FALSE(XmlParseText(doc, (text + closes).data(), text.size() + closes.size())) << level;
  }
  // Closing tags outside every element are unknown nodes to the parser; they
  // do not make room for deeper nesting later on.
  std::string text;
  for (int i = 0; i <= kXmlMaxDepth; ++i) text += "</x>";
  for (int i = 0; i <= kXmlMaxDepth; ++i) text += "<a>";
  for (int i = 0; i <= kXmlMaxDepth; ++i) text += "</a>";
  TiXmlDocument doc;
  EXPECT_FALSE(XmlParseText(doc, text.data(), text.size()));
}

// Texts pieced together from markup fragments: the nesting told beforehand is
// never less than the parser's own.
TEST(XmlNestingDepth, NeverUnderestimatesTheParser) {
  const char* pieces[] = {"<a>",    "<b>",  "</a>",      "</b>",         "<a/>",
                          "/>",     ">",    "<",         "</",           "\"",
                          "'",      "=",    " ",         "x=\"",         "x='",
                          "<a x=",  "<!--", "-->",       "<![CDATA[",    "]]>",
                          "<?xml",  "?>",   " version=", " encoding=",   "<!DOCTYPE",
                          "&#x41;", "&#x",  ";",         "text",         "\n",
                          "<_",     "<1",   "\x7F",      "\xE3\x81\x82", "\xEF\xBB\xBF",
                          "&#",     "#6;"};
  CrtSrand(7);
  int told = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int count = 1 + CrtRand() % 40;
    for (int i = 0; i < count; ++i) text += pieces[CrtRand() % std::size(pieces)];
    if (XmlNestingDepth(text.c_str(), text.size()) == INT_MAX) continue;
    ++told;
    ASSERT_TRUE(FuzzXmlNestingHolds(reinterpret_cast<const uint8_t*>(text.data()), text.size()))
        << text;
  }
  EXPECT_GT(told, 5000);
}

// The parser checks each new attribute of an element against all earlier
// ones, so an element of very many attributes takes quadratic time; such a
// text is refused before it is parsed.
TEST(XmlParseText, RefusesElementsOfTooManyAttributes) {
  auto element = [](int attributes) {
    std::string text = "<r>x<e";
    for (int i = 0; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"1\"";
    return text + "/></r>";
  };
  TiXmlDocument doc;
  const std::string most = element(kXmlMaxAttributes), over = element(kXmlMaxAttributes + 1);
  EXPECT_TRUE(XmlParseText(doc, most.data(), most.size()));
  EXPECT_FALSE(XmlParseText(doc, over.data(), over.size()));
}

// In UTF-8 text the parser takes a multi-byte lead byte together with the
// bytes after it, even a quote or '<'; such text is refused, since its
// nesting cannot be told beforehand.
TEST(XmlParseText, RefusesLeadBytesThatSwallowMarkup) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string levels[] = {"<a x=\"\xE0\"/>\">", "<a>\xE3</a>"};
  for (const std::string& level : levels) {
    std::string text = bom;
    for (int i = 0; i <= kXmlMaxDepth; ++i) text += level;
    for (int i = 0; i <= kXmlMaxDepth; ++i) text += "</a>";
    TiXmlDocument doc;
    EXPECT_FALSE(XmlParseText(doc, text.data(), text.size())) << level;
  }
  // Well-formed UTF-8 after a byte-order mark is fine.
  const std::string good = bom + "<r x=\"\xE7\xB5\xB5\">\xE3\x81\x82</r>";
  TiXmlDocument doc;
  EXPECT_TRUE(XmlParseText(doc, good.data(), good.size()));
}

// The parser can step a few bytes past the end of its text (a multi-byte lead
// byte or an entity at the very end): the text it is handed ends in enough
// NUL bytes to keep those steps inside.
TEST(XmlParseText, HandsTheParserTextWithRoomPastItsEnd) {
  static std::string handed;
  SetXmlTextPlacement([](const char* text, size_t size) {
    handed.assign(text, size);
    return text;
  });
  TiXmlDocument doc;
  const std::string text = "<r>x</r>";
  EXPECT_TRUE(XmlParseText(doc, text.data(), text.size()));
  SetXmlTextPlacement(nullptr);
  ASSERT_GE(handed.size(), text.size() + 4);
  EXPECT_EQ(handed.substr(0, text.size()), text);
  EXPECT_EQ(handed.find_first_not_of('\0', text.size()), std::string::npos);
}

}  // namespace
}  // namespace gesk

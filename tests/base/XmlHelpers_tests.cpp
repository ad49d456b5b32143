#include "base/XmlHelpers.h"

#include <gtest/gtest.h>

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
}

}  // namespace
}  // namespace gesk

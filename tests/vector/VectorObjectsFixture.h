/*
 * Builds source objects and compares them with what a writer and a reader made of them. A test
 * fills a Page, writes it, loads the result into another Page or document and gives both objects
 * to ExpectSameObject, which picks its checks by the object's kind. For bitmaps it takes PixelAt
 * as the stored value or AsExported as the 32-bit value an exchange file should yield, so one
 * comparison serves both routes. The free functions are inline, so that several test sources can
 * include the header.
 */
#pragma once

// A page with a vector layer for the object XML tests: objects of every
// kind, reading a text of "S" elements, and object comparison.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

#include "base/XmlHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "support/DocumentFixture.h"
#include "vector/VectorFile.h"
#include "vector/VectorXml.h"

namespace gesk::vector_test {

struct Page {
  testing_doc::Doc doc;
  // Points into doc.engine, so it must not be used after the Page is gone.
  CMangaLayer* layer = nullptr;

  Page() {
    doc.engine.ResetDocument(300, 200);
    layer = testing_doc::InsertLayer(doc.engine, kLayerVector);
  }
  CVectorList& Objects() { return layer->GetVectorList(); }
  // Inserting at the current count appends, so At(i) finds objects in the order of the Add calls.
  CMangaVector& Add() { return *doc.engine.InsertVectorObject(layer, Objects().GetCount()); }
  CMangaVector& At(int i) { return *Objects().GetItem(i); }

  // Reads "<VL>" + body + "</VL>" as an exchange file.
  bool Read(const std::string& body) {
    // A text that does not parse is recorded as a failure, but the reader still runs and its
    // result is returned.
    const std::string text = "<VL>" + body + "</VL>";
    TiXmlDocument xml;
    EXPECT_TRUE(XmlParseText(xml, text.data(), text.size())) << text;
    return ReadVectorFileXml(*layer, xml, nullptr, nullptr);
  }
};

// Every kind the file holds, with values that the compact form rounds.
inline void AddEveryKind(Page& page) {
  // Tests address these objects by position, for example 7 for the 32-bit picture and 8 for the
  // 8-bit one, so a new object belongs at the end.
  CMangaVector& rect = page.Add();
  rect.SetRect(10, 20, 30, 40);
  rect.GetProp().round = 1;
  rect.GetProp().roundRate = 0.3;
  // The alpha of 0x80 is there to be lost: ExpectSameObject wants 0xFF123456 back.
  rect.SetColor(0x80123456);
  rect.SetName("\x8E\x6C\x8A\x70");  // "square" in Japanese
  rect.SetAntiAlias(1);
  CMangaVector& ellipse = page.Add();
  ellipse.SetEllipse(-5, 6, 70, 8);
  ellipse.SetVisible(false);
  ellipse.SetAlpha(77);
  page.Add().SetFrameRect(1, 2, 3, 4, 5);
  CMangaVector& poly = page.Add();
  // Four decimals go in and the comparison allows 0.0005, so 100.1234 may come back as 100.123 and
  // 60.0001 as 60.
  poly.SetPolygon({{1.25, 2.5}, {100.1234, 3}, {50, 60.0001}}, true, 0.75);
  poly.GetProp().oddEven = 1;
  page.Add().SetFramePath({{0, 0}, {10.5, 0}, {10.5, 20}}, 4);
  page.Add().SetLine({{3, 4}, {-7.125, 8}}, false, 0.5, 2);
  CMangaVector& stroke = page.Add();
  stroke.SetStroke({{1.5, 2.5, 0.25}, {3.333, 4, 1}}, 6, 0.25, true);
  stroke.SetAlpha(128);
  CImage32 picture(70, 40);
  // Pixels whose x + y is a multiple of 9 are 0; the others encode their place, so (1, 2) holds
  // 0x03020107 and a shifted row or column shows. Column 0 has alpha 0 but mostly a non-zero
  // colour, such as 0x00010007 at (0, 1), which must survive as well.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 70; ++x)
      picture.SetPixel(x, y, (x + y) % 9 ? uint32_t(x * 3 << 24 | y << 16 | x << 8 | 7) : 0);
  CMangaVector& image = page.Add();
  image.SetImage(picture, 11);
  image.SetPosition(12, -3);
  image.GetProp().dpi = 300;
  // The zooms are exact in binary and short in decimal, so they can be compared for equality after
  // the round trip.
  image.GetProp().zoomx = 1.5;
  image.GetProp().zoomy = 0.25;
  image.GetProp().repeatx = 2;
  image.GetProp().repeaty = 3;
  CImage8 grey(20, 130);
  // The sum reaches 19 * 12 + 129 = 357 and the cast wraps it to 101, so high and low values both
  // occur.
  for (int y = 0; y < 130; ++y)
    for (int x = 0; x < 20; ++x) grey.SetPixel(x, y, uint8_t(x * 12 + y));
  CMangaVector& image8 = page.Add();
  image8.SetImage8(grey, 11);
  image8.SetPosition(40, 50);
  CImage1 bits;
  // 33 columns are one more than 32 bits hold. The last bit set, x = 32 in row 2, is lost if a row
  // is cut at 32.
  bits.Resize(33, 5);
  bits.Fill(0);
  for (int x = 0; x < 33; x += 2) bits.SetBit(x, x % 5, 1);
  CMangaVector& image1 = page.Add();
  image1.SetImage1(bits, 11);
  CMangaVector& text = page.Add();
  CImage32 glyphs(16, 9);
  glyphs.Fill(0xFF000000);
  text.SetImage(glyphs, 12);
  text.SetPosition(25, 35);
  CTextBalloon& b = text.GetTextBalloon();
  b.SetFont("Sans", 0);
  // This unit is the one the exchange file test expects as "pixel".
  b.SetUnit(1);
  b.SetSize(14.5);
  b.SetCharMargin(1.5);
  b.SetLineMargin(-2);
  b.SetColumn(true);
  b.SetItalic(true);
  b.SetAlign(1);
  b.SetEdgeWidth(3);
  b.SetEdgeColor(0xFF00FF80);
  b.SetRotation(0.5);
  b.AddLine("first");
  b.AddLine("\x82\xA0");  // a Japanese letter
  text.SetName("first");
  CMangaVector& comic = page.Add();
  comic.SetComicGuide("guide");
  // The preset goes first, so that the two values set after it stand whatever it fills in.
  comic.GetProp().comic.SetDoujinshiPreset();
  comic.GetProp().comic.open = 1;
  comic.GetProp().comic.openOffset = 1.25;
}

inline uint32_t PixelAt(const CMangaVector& v, int x, int y) {
  switch (v.GetImageBpp()) {
    case 8:
      return v.GetImageTiles8().GetPixel(x, y);
    case 1:
      return v.GetImageTiles1().GetPixel(x, y);
    default:
      return v.GetImageTiles32().GetPixel(x, y);
  }
}

// 8- and 1-bit values as the black of that opacity an exchange file gives.
inline uint32_t AsExported(const CMangaVector& v, int x, int y) {
  // An 8-bit value of 36 becomes 0x24000000, and a set bit becomes opaque black.
  const uint32_t p = PixelAt(v, x, y);
  switch (v.GetImageBpp()) {
    case 8:
      return p << 24;
    case 1:
      return p ? 0xFF000000u : 0u;
    default:
      return p;
  }
}

// Each depth has its own tile store, so the size must be asked of the one that GetImageBpp names.
inline int BitmapWidth(const CMangaVector& v) {
  return v.GetImageBpp() == 8   ? v.GetImageTiles8().Width()
         : v.GetImageBpp() == 1 ? v.GetImageTiles1().Width()
                                : v.GetImageTiles32().Width();
}
inline int BitmapHeight(const CMangaVector& v) {
  return v.GetImageBpp() == 8   ? v.GetImageTiles8().Height()
         : v.GetImageBpp() == 1 ? v.GetImageTiles1().Height()
                                : v.GetImageTiles32().Height();
}

// The object read back equals the one written: coordinates to 0.001,
// colour opaque. exchanged: the bitmap went through a file payload (8- and
// 1-bit become 32-bit) and a text object carries no bitmap.
inline void ExpectSameObject(const CMangaVector& a, const CMangaVector& b, bool exchanged) {
  // a is the object written and b the one read back; the order matters, as the expected values are
  // derived from a.
  const TMangaVectorProp &p = a.GetProp(), &q = b.GetProp();
  SCOPED_TRACE("kind " + std::to_string(p.kind));
  // The later checks depend on the kind. ASSERT leaves only this function, so a caller's loop
  // still goes on to the next object.
  ASSERT_EQ(q.kind, p.kind);
  EXPECT_EQ(q.color, p.color | 0xFF000000u);
  EXPECT_EQ(q.aa, p.aa);
  EXPECT_EQ(q.name, p.name);
  EXPECT_EQ(q.visible, p.visible);
  EXPECT_EQ(q.alpha, p.alpha);
  // Images and text are compared by position further down, images also by bitmap size, and the
  // comic guide by its own measures.
  if (p.kind != 11 && p.kind != 12 && p.kind != 30) {
    EXPECT_EQ(b.GetRect(), a.GetRect());
  }
  if (TMangaVectorProp::HasLineWidth(p.kind)) {
    EXPECT_EQ(q.width, p.width);
  }
  if (p.kind == 1 || p.kind == 2) {
    EXPECT_EQ(q.round, p.round);
    EXPECT_NEAR(q.roundRate, p.roundRate, 1e-6);
  }
  if (p.kind == 2) {
    EXPECT_EQ(q.oddEven, p.oddEven);
  }
  ASSERT_EQ(b.GetPoints().size(), a.GetPoints().size());
  for (size_t i = 0; i < a.GetPoints().size(); ++i) {
    // Rounding to three decimals moves a value by at most half of the last place, 0.0005.
    EXPECT_NEAR(b.GetPoints()[i].x, a.GetPoints()[i].x, 0.0005);
    EXPECT_NEAR(b.GetPoints()[i].y, a.GetPoints()[i].y, 0.0005);
  }
  if (p.kind == 20) {
    EXPECT_EQ(q.minRatio, p.minRatio);
    ASSERT_EQ(b.GetStrokePoints().size(), a.GetStrokePoints().size());
    for (size_t i = 0; i < a.GetStrokePoints().size(); ++i) {
      EXPECT_NEAR(b.GetStrokePoints()[i].x, a.GetStrokePoints()[i].x, 0.0005);
      EXPECT_NEAR(b.GetStrokePoints()[i].y, a.GetStrokePoints()[i].y, 0.0005);
      EXPECT_NEAR(b.GetStrokePoints()[i].pressure, a.GetStrokePoints()[i].pressure, 0.0005);
    }
  }
  if (p.kind == 11 || p.kind == 12) {
    EXPECT_EQ(b.GetX(), a.GetX());
    EXPECT_EQ(b.GetY(), a.GetY());
  }
  if (p.kind == 11) {
    EXPECT_EQ(q.dpi, p.dpi);
    EXPECT_EQ(q.zoomx, p.zoomx);
    EXPECT_EQ(q.zoomy, p.zoomy);
    EXPECT_EQ(q.repeatx, p.repeatx);
    EXPECT_EQ(q.repeaty, p.repeaty);
  }
  if (p.kind == 11 || (p.kind == 12 && !exchanged)) {
    EXPECT_EQ(b.GetImageBpp(), exchanged ? 32 : a.GetImageBpp());
    ASSERT_EQ(BitmapWidth(b), BitmapWidth(a));
    ASSERT_EQ(BitmapHeight(b), BitmapHeight(a));
    // Differences are counted and checked once, so a wrong 70 by 40 picture gives one failure and
    // not up to 2800.
    int differ = 0;
    for (int y = 0; y < BitmapHeight(a); ++y)
      for (int x = 0; x < BitmapWidth(a); ++x)
        differ += (exchanged ? AsExported(a, x, y) : PixelAt(a, x, y)) != PixelAt(b, x, y);
    EXPECT_EQ(differ, 0);
  }
  if (p.kind == 12) {
    const CTextBalloon &s = a.GetTextBalloon(), &t = b.GetTextBalloon();
    EXPECT_EQ(t.GetFontName(), s.GetFontName());
    EXPECT_EQ(t.GetUnit(), s.GetUnit());
    EXPECT_EQ(t.GetSize(), s.GetSize());
    EXPECT_EQ(t.GetCharMargin(), s.GetCharMargin());
    EXPECT_EQ(t.GetLineMargin(), s.GetLineMargin());
    EXPECT_EQ(t.IsColumn(), s.IsColumn());
    EXPECT_EQ(t.IsBold(), s.IsBold());
    EXPECT_EQ(t.IsItalic(), s.IsItalic());
    EXPECT_EQ(t.IsStrike(), s.IsStrike());
    EXPECT_EQ(t.IsUnderline(), s.IsUnderline());
    EXPECT_EQ(t.GetAlign(), s.GetAlign());
    EXPECT_EQ(t.GetEdgeWidth(), s.GetEdgeWidth());
    EXPECT_EQ(t.GetEdgeColor(), s.GetEdgeColor());
    EXPECT_EQ(t.GetRotation(), s.GetRotation());
    ASSERT_EQ(t.GetLineCount(), s.GetLineCount());
    // The line counts were asserted equal, so the index is valid for both balloons.
    for (int i = 0; i < s.GetLineCount(); ++i) EXPECT_EQ(t.GetLine(i), s.GetLine(i));
  }
  if (p.kind == 30) {
    EXPECT_EQ(q.comic.innerWidth, p.comic.innerWidth);
    EXPECT_EQ(q.comic.innerHeight, p.comic.innerHeight);
    EXPECT_EQ(q.comic.outerWidth, p.comic.outerWidth);
    EXPECT_EQ(q.comic.outerHeight, p.comic.outerHeight);
    EXPECT_EQ(q.comic.cutSize, p.comic.cutSize);
    EXPECT_EQ(q.comic.open, p.comic.open);
    EXPECT_EQ(q.comic.openOffset, p.comic.openOffset);
  }
}

}  // namespace gesk::vector_test

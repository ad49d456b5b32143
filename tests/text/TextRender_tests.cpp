#include "text/TextRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/CrtRandom.h"
#include "base/TextConvert.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// The cell width of the one character at the start of `text`.
int CharWidth(CTextRender& r, std::string_view text) {
  CTextTarget dc;
  NRECT cell;
  r.DrawChar(dc, text, 0, 0, true, cell, false);
  r.UnselectFont(dc);
  return cell.width;
}

NRECT Measure(CTextRender& r, std::string_view text, int x = 0, int y = 0) {
  CTextTarget dc;
  NRECT rect;
  r.DrawString(dc, text, x, y, rect, false);
  return rect;
}

NRECT Draw(CTextRender& r, CImage32& image, std::string_view text, int x, int y) {
  CTextTarget dc(image);
  NRECT rect;
  r.DrawString(dc, text, x, y, rect, true);
  return rect;
}

// Where the image differs from `background`.
struct TInk {
  NRECT box;
  int count = 0;
};
TInk InkOf(const CImage32& image, uint32_t background) {
  TInk ink;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.GetPixel(x, y) == background) continue;
      ink.box.UnionPoint(x, y);
      ++ink.count;
    }
  }
  return ink;
}

bool SamePixels(const CImage32& a, const CImage32& b) {
  return std::equal(a.Pixels(), a.Pixels() + a.Width() * a.Height(), b.Pixels());
}

TEST(CTextRender, SpacingWidensTheBoxAndPlacesTheNextCharacter) {
  for (const int spacing : {0, 2, -2}) {
    SCOPED_TRACE(spacing);
    CTextRender r;
    r.SetHeight(24);
    r.SetCharSpacing(spacing);
    const int a = CharWidth(r, "A");
    const int b = CharWidth(r, "B");
    ASSERT_GT(a, 0);
    // 2: A, B and 4 pixels; -2: B starts 2 pixels inside A's cell.
    EXPECT_EQ(Measure(r, "AB", 5, 7), NRECT(5, 7, a + b + spacing + std::max(spacing, 0), 24));

    CImage32 whole(80, 40), parts(80, 40);
    whole.Fill(0);
    parts.Fill(0);
    Draw(r, whole, "AB", 5, 7);
    Draw(r, parts, "A", 5, 7);
    Draw(r, parts, "B", 5 + a + spacing, 7);
    EXPECT_TRUE(SamePixels(whole, parts));
  }
}

TEST(CTextRender, TwoByteCharacterIsOneGlyphAndOneAdvance) {
  CTextRender r;
  r.SetHeight(24);
  const std::string kana = Utf8ToSjis("あ");
  ASSERT_EQ(kana, "\x82\xA0");
  CTextTarget dc;
  NRECT cell;
  EXPECT_EQ(r.DrawChar(dc, kana + "A", 3, 4, true, cell, false), 2);
  r.UnselectFont(dc);
  EXPECT_EQ(cell, NRECT(3, 4, cell.width, 24));
  EXPECT_EQ(Measure(r, kana + "A"), NRECT(0, 0, cell.width + CharWidth(r, "A"), 24));

  // The kana's strokes reach across most of its cell; as two one-byte
  // characters the ink would be a "?" in the left half.
  CImage32 image(40, 30);
  image.Fill(kWhite);
  Draw(r, image, kana, 0, 0);
  EXPECT_GT(InkOf(image, kWhite).box.width, cell.width * 2 / 3);
}

TEST(CTextRender, DrawFlagOffMeasuresTheSameAndDrawsNothing) {
  struct TCase {
    const char* name;
    const char* utf8;
    void (*setup)(CTextRender&);
  };
  const TCase cases[] = {
      {"plain", "Hello 10", [](CTextRender&) {}},
      {"bold", "Hello 10", [](CTextRender& r) { r.SetBold(true); }},
      {"italic", "Hello 10", [](CTextRender& r) { r.SetItalic(true); }},
      {"underline", "Hello 10", [](CTextRender& r) { r.SetUnderline(true); }},
      {"strike", "Hello 10", [](CTextRender& r) { r.SetStrike(true); }},
      {"anti-aliased", "Hello 10", [](CTextRender& r) { r.SetAntiAlias(true); }},
      {"spaced", "Hello 10", [](CTextRender& r) { r.SetCharSpacing(3); }},
      {"squeezed", "Hello 10", [](CTextRender& r) { r.SetCharSpacing(-3); }},
      {"Japanese", "日本語のテキスト", [](CTextRender&) {}},
      {"Japanese bold anti-aliased", "ふきだし",
       [](CTextRender& r) {
         r.SetBold(true);
         r.SetAntiAlias(true);
       }},
      {"Latin face", "Sample", [](CTextRender& r) { r.SetFont("DejaVu Serif", 0); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTextRender r;
    r.SetHeight(20);
    c.setup(r);
    const std::string text = Utf8ToSjis(c.utf8);
    const NRECT measured = Measure(r, text, 4, 6);

    CImage32 image(260, 40);
    image.Fill(kWhite);
    {
      CTextTarget dc(image);
      NRECT rect;
      r.DrawString(dc, text, 4, 6, rect, false);
      EXPECT_EQ(rect, measured);
      EXPECT_TRUE(image.IsAll(kWhite));
    }
    EXPECT_EQ(Draw(r, image, text, 4, 6), measured);
    const TInk ink = InkOf(image, kWhite);
    EXPECT_GT(ink.count, 0);
    // Italic strokes lean out of their cells; everything else stays inside.
    if (std::string_view(c.name) != "italic") {
      EXPECT_TRUE(measured.ContainsRect(ink.box));
    }
  }
}

TEST(CTextRender, EmptyTextCoversAOnePixelWideLineBox) {
  CTextRender r;
  r.SetHeight(16);
  EXPECT_EQ(Measure(r, "", 3, 4), NRECT(3, 4, 1, 16));
  // The text ends at its first NUL byte.
  EXPECT_EQ(Measure(r, std::string_view("\0AB", 3), 3, 4), NRECT(3, 4, 1, 16));
}

TEST(CTextRender, LeadByteEndingTheTextIsOneCharacter) {
  CTextRender r;
  r.SetHeight(16);
  // Exactly as long as the text, so that a read past its end is caught.
  auto bytes = std::make_unique<char[]>(2);
  bytes[0] = 'A';
  bytes[1] = '\x82';
  const std::string_view text(bytes.get(), 2);

  CTextTarget dc;
  NRECT cell;
  EXPECT_EQ(r.DrawChar(dc, text.substr(1), 0, 0, true, cell, false), 1);
  r.UnselectFont(dc);
  EXPECT_GT(cell.width, 0);
  const NRECT expected(0, 0, CharWidth(r, "A") + cell.width, 16);
  EXPECT_EQ(Measure(r, text), expected);
  CImage32 image(40, 20);
  image.Fill(kWhite);
  EXPECT_EQ(Draw(r, image, text, 0, 0), expected);
}

TEST(CTextRender, FacesFallBackToFontconfigsBestMatch) {
  // An unknown face with the Japanese character set draws as the default
  // face does; a character a Latin face lacks comes from the Japanese face.
  struct TCase {
    const char* face;
    int charset;
    const char* utf8;
    bool samePlace;
  };
  for (const TCase& c : {TCase{"No Such Face 7f3e", 128, "日本語 ABC", true},
                         TCase{"DejaVu Sans", 0, "日", false}}) {
    SCOPED_TRACE(c.face);
    const std::string text = Utf8ToSjis(c.utf8);
    CTextRender known, other;
    known.SetHeight(20);
    other.SetHeight(20);
    other.SetFont(c.face, c.charset);
    EXPECT_EQ(Measure(other, text), Measure(known, text));
    CImage32 a(160, 30), b(160, 30);
    a.Fill(kWhite);
    b.Fill(kWhite);
    Draw(known, a, text, 0, 0);
    Draw(other, b, text, 0, 0);
    EXPECT_GT(InkOf(a, kWhite).box.width, 10);
    // The Latin face's own baseline holds, so the glyph may sit higher or lower.
    EXPECT_EQ(InkOf(b, kWhite).count, InkOf(a, kWhite).count);
    if (c.samePlace) {
      EXPECT_TRUE(SamePixels(a, b));
    }
  }
}

// Rows of the image inked from the first to the last column of `rect`.
std::vector<int> FullRows(const CImage32& image, const NRECT& rect, uint32_t background) {
  std::vector<int> rows;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    bool full = true;
    for (int x = rect.x; x < rect.x + rect.width && full; ++x) {
      full = image.GetPixel(x, y) != background;
    }
    if (full) rows.push_back(y - rect.y);
  }
  return rows;
}

// Pixels that are neither of two values.
int CountBetween(const CImage32& image, uint32_t a, uint32_t b) {
  int count = 0;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t p = image.GetPixel(x, y);
      count += p != a && p != b;
    }
  }
  return count;
}

TEST(CTextRender, StylesAndColours) {
  const std::string text = "Hello 10";
  auto render = [&](void (*setup)(CTextRender&), NRECT* rect = nullptr) {
    CTextRender r;
    r.SetHeight(32);
    setup(r);
    auto image = std::make_unique<CImage32>(200, 40);
    image->Fill(kWhite);
    const NRECT drawn = Draw(r, *image, text, 0, 0);
    if (rect) *rect = drawn;
    return image;
  };
  const auto plain = render([](CTextRender&) {});
  const auto bold = render([](CTextRender& r) { r.SetBold(true); });
  EXPECT_GT(InkOf(*bold, kWhite).count, InkOf(*plain, kWhite).count * 5 / 4);
  EXPECT_TRUE(FullRows(*plain, NRECT(0, 0, 80, 32), kWhite).empty());

  NRECT rect;
  const auto underline = render([](CTextRender& r) { r.SetUnderline(true); }, &rect);
  const std::vector<int> under = FullRows(*underline, rect, kWhite);
  ASSERT_FALSE(under.empty());
  EXPECT_GT(under.front(), 24);  // below the baseline
  const auto strike = render([](CTextRender& r) { r.SetStrike(true); }, &rect);
  const std::vector<int> struck = FullRows(*strike, rect, kWhite);
  ASSERT_FALSE(struck.empty());
  EXPECT_GT(struck.front(), 8);  // through the middle of the lower-case letters
  EXPECT_LT(struck.back(), 24);

  // Without anti-aliasing a pixel is the text colour or untouched; the text
  // colour's alpha plays no part.
  const auto red = render([](CTextRender& r) { r.SetColors(0x00C01020, kWhite); });
  EXPECT_EQ(CountBetween(*red, kWhite, 0xFFC01020), 0);
  EXPECT_EQ(InkOf(*red, kWhite).count, InkOf(*plain, kWhite).count);
  const auto smooth = render([](CTextRender& r) { r.SetAntiAlias(true); });
  EXPECT_GT(CountBetween(*smooth, kWhite, kBlack), 0);
}

TEST(CTextRender, OneBitTargetTakesTheInkOfTheTextColour) {
  const std::string text = Utf8ToSjis("吹き出し Ab");
  CTextRender r;
  r.SetHeight(24);
  r.SetUnderline(true);
  CImage32 reference(140, 30);
  reference.Fill(kWhite);
  Draw(r, reference, text, 2, 2);
  ASSERT_GT(InkOf(reference, kWhite).count, 0);

  // White text sets bits, black text clears them, both where the 32-bit
  // image took ink.
  for (const uint32_t color : {kWhite, kBlack}) {
    SCOPED_TRACE(color);
    const int ink = color == kWhite ? 1 : 0;
    CImage1 bits;
    ASSERT_TRUE(bits.Resize(140, 30));
    bits.Fill(1 - ink);
    r.SetColors(color, 0xFF808080);
    CTextTarget dc(bits);
    NRECT rect;
    r.DrawString(dc, text, 2, 2, rect, true);
    int mismatches = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 140; ++x) {
        const bool inked = reference.GetPixel(x, y) != kWhite;
        mismatches += (bits.GetBit(x, y) == ink) != inked;
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(CTextRender, TargetKeepsItsFontAndModeAfterAJob) {
  CImage32 image(100, 40);
  image.Fill(0xFFFF0000);
  CTextTarget dc(image);
  EXPECT_EQ(dc.Font()->Height(), kDefaultGuiFontHeight);
  CTextRender big;
  big.SetHeight(30);
  big.SelectFont(dc);
  dc.SetBkMode(CTextTarget::kOpaque);

  CTextRender small;
  small.SetHeight(12);
  NRECT rect;
  small.DrawString(dc, "A", 0, 0, rect, false);
  EXPECT_EQ(rect.height, 12);
  EXPECT_EQ(dc.Font()->Height(), 30);
  EXPECT_EQ(dc.BkMode(), CTextTarget::kOpaque);

  // Without a face name the target's own font is used.
  CTextRender unnamed;
  unnamed.SetFont("", 128);
  unnamed.SetHeight(50);
  unnamed.DrawString(dc, "A", 0, 0, rect, false);
  EXPECT_EQ(rect.height, 30);

  // A character drawn without selecting takes the target's state as it is:
  // here opaque, so the cell is filled with the background colour.
  NRECT cell;
  unnamed.DrawChar(dc, "-", 2, 3, false, cell, true);
  const TInk ink = InkOf(image, 0xFFFF0000);
  EXPECT_EQ(ink.box, cell);
  EXPECT_EQ(image.GetPixel(cell.x, cell.y), kWhite);

  big.UnselectFont(dc);
  EXPECT_EQ(dc.Font()->Height(), kDefaultGuiFontHeight);

  // Selecting again within a job still puts back what came before the job.
  small.DrawChar(dc, "A", 0, 0, true, cell, false);
  small.DrawChar(dc, "A", 0, 0, true, cell, false);
  small.UnselectFont(dc);
  EXPECT_EQ(dc.Font(), CTextFont::Default().get());
  EXPECT_EQ(dc.BkMode(), CTextTarget::kOpaque);
}

// Spacings and positions come from documents: far ones saturate the box and
// draw nothing on the image, without overflowing.
TEST(CTextRender, FarPositionsAndSpacingsSaturate) {
  CTextRender r;
  r.SetHeight(16);
  r.SetUnderline(true);
  r.SetStrike(true);
  const int a = CharWidth(r, "A");
  ASSERT_GT(a, 5);
  struct TCase {
    int x, y, spacing;
    NRECT want;
  };
  const TCase cases[] = {
      {INT_MAX - 5, 0, INT_MAX, NRECT(INT_MAX - 5, 0, INT_MAX, 16)},
      // The second and third A are held at the left edge.
      {INT_MIN + 2, INT_MIN, INT_MIN, NRECT(INT_MIN, INT_MIN, a + 2, 16)},
      {INT_MAX - 5, INT_MAX - 3, 0, NRECT(INT_MAX - 5, INT_MAX - 3, a + 5, 16)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " spacing " << c.spacing);
    r.SetCharSpacing(c.spacing);
    EXPECT_EQ(Measure(r, "AAA", c.x, c.y), c.want);
    CImage32 image(20, 20);
    image.Fill(kWhite);
    EXPECT_EQ(Draw(r, image, "AAA", c.x, c.y), c.want);
    EXPECT_TRUE(image.IsAll(kWhite));
    CImage1 bits;
    ASSERT_TRUE(bits.Resize(20, 20));
    bits.Fill(0);
    CTextTarget dc(bits);
    r.SetColors(kWhite, kBlack);
    NRECT rect;
    r.DrawString(dc, "AAA", c.x, c.y, rect, true);
    dc.SetBkMode(CTextTarget::kOpaque);
    r.DrawChar(dc, "A", c.x, c.y, false, rect, true);
    EXPECT_TRUE(bits.IsAll(0));
    r.SetColors(kBlack, kWhite);
  }
}

TEST(CTextRender, HeightsOutsideTheRangeAreHeldToIt) {
  for (const int height : {0, -5, 1, 100000}) {
    SCOPED_TRACE(height);
    CTextRender r;
    r.SetHeight(height);
    CImage32 image(30, 30);
    image.Fill(kWhite);
    const NRECT rect = Draw(r, image, "Ag", 0, 0);
    EXPECT_EQ(rect.height, std::clamp(height, 1, kMaxFontHeight));
    EXPECT_EQ(rect, Measure(r, "Ag"));
  }
}

// The coverage target gives exactly the darkness black text leaves on white
// paper, where glyphs overlap (negative spacing, italic, bold), under bars,
// at the image's edges and over an opaque background.
TEST(CTextRender, CoverageTargetReadsAsBlackOnWhite) {
  const std::vector<std::string> pool = {
      "A", "g", "W", "i", "%", " ", "j", Utf8ToSjis("吹"), Utf8ToSjis("き"), Utf8ToSjis("あ")};
  // 255 minus the paper's grey; the paper stays grey throughout.
  auto darkness = [](const CImage32& paper, int x, int y) {
    const uint32_t p = paper.GetPixel(x, y);
    EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF);
    EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF);
    return 255 - int(p & 0xFF);
  };
  auto compare = [&](const CImage32& paper, const CImage8& coverage) {
    int mismatches = 0, ink = 0;
    for (int y = 0; y < paper.Height(); ++y)
      for (int x = 0; x < paper.Width(); ++x) {
        const int v = darkness(paper, x, y);
        ink += v != 0;
        mismatches += v != coverage.RowAddress(y)[x];
      }
    EXPECT_EQ(mismatches, 0);
    return ink;
  };
  CCrtGenerator random(40);
  int inked = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    CTextRender r;
    const int height = 12 + random.Next() % 60;
    r.SetHeight(height);
    r.SetCharSpacing(random.Next() % (height / 2 + 6) - height / 2);
    r.SetBold(random.Next() % 2);
    r.SetItalic(random.Next() % 2);
    r.SetUnderline(random.Next() % 3 == 0);
    r.SetStrike(random.Next() % 3 == 0);
    r.SetAntiAlias(random.Next() % 4 != 0);
    std::string text;
    for (int n = 1 + random.Next() % 8; n > 0; --n)
      text += pool[size_t(random.Next()) % pool.size()];
    const int w = 20 + random.Next() % 200, h = 10 + random.Next() % 90;
    const int x = random.Next() % 60 - 30, y = random.Next() % 40 - 20;
    CImage32 paper(w, h);
    paper.Fill(kWhite);
    r.SetColors(kBlack, kWhite);
    Draw(r, paper, text, x, y);
    CImage8 coverage(w, h);
    coverage.Fill(0);
    CTextTarget target(coverage);
    NRECT rect;
    r.DrawString(target, text, x, y, rect, true);
    inked += compare(paper, coverage);
  }
  EXPECT_GT(inked, 1000);

  // An opaque background wipes the ink of the glyph before.
  TTextFontRequest request;
  request.face = "DejaVu Sans";
  request.charset = 0;
  request.height = 40;
  request.antiAlias = true;
  const auto font = CTextFont::Create(request);
  ASSERT_TRUE(font);
  CImage32 paper(80, 44);
  paper.Fill(kWhite);
  CImage8 coverage(80, 44);
  coverage.Fill(0);
  CTextTarget onPaper(paper), onCoverage(coverage);
  for (CTextTarget* t : {&onPaper, &onCoverage}) {
    t->SelectFont(font);
    t->SetBkMode(CTextTarget::kOpaque);
    t->DrawGlyph(2, 2, *font->Glyph('W'));
    t->DrawGlyph(20, 2, *font->Glyph('W'));
  }
  EXPECT_GT(compare(paper, coverage), 100);
}

}  // namespace
}  // namespace gesk

// The vertical-writing twins of faces ("@" and the face's name): two-byte
// characters turned a quarter counter-clockwise in their cells, in the
// face's vertical forms; one-byte characters as the face draws them.
// Needs the IPA Gothic font that scripts/deps installs.
#include "text/TextFont.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "base/TextConvert.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/NRect.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {
namespace {

constexpr const char* kFace = "IPAGothic";
constexpr const char* kTwin = "@IPAGothic";
constexpr uint32_t kWhite = 0xFFFFFFFF;

uint32_t CodeOf(const char* utf8) {
  const std::string sjis = Utf8ToSjis(utf8);
  return sjis.size() == 2
             ? static_cast<unsigned char>(sjis[0]) * 256u + static_cast<unsigned char>(sjis[1])
             : static_cast<unsigned char>(sjis[0]);
}

std::shared_ptr<const CTextFont> FontOf(const char* face, int height, bool antiAlias = false) {
  TTextFontRequest request;
  request.face = face;
  request.height = height;
  request.antiAlias = antiAlias;
  return CTextFont::Create(request);
}

// ---- Drawings, read the same way from both kinds of target ----

uint32_t At(const CImage32& image, int x, int y) { return image.GetPixel(x, y); }
uint32_t At(const CImage1& image, int x, int y) {
  return static_cast<uint32_t>(image.GetBit(x, y));
}
void Put(CImage32& image, int x, int y, uint32_t v) { image.SetPixel(x, y, v); }
void Put(CImage1& image, int x, int y, uint32_t v) { image.SetBit(x, y, static_cast<int>(v)); }

void Blank(CImage32& image) { image.Fill(kWhite); }
void Blank(CImage1& image) { image.Fill(0); }

constexpr int kSide = 120;
constexpr int kCellX = 30, kCellY = 40;

// One character drawn with its cell at (kCellX, kCellY); white text on a
// cleared 1-bit picture, black on white otherwise.
template <class TImage>
void DrawOne(TImage& image, const char* face, const std::string& text, int height, bool antiAlias,
             bool bars, NRECT& cell) {
  image.Resize(kSide, kSide);
  Blank(image);
  CTextRender r;
  r.SetFont(face, 128);
  r.SetHeight(height);
  r.SetAntiAlias(antiAlias);
  r.SetUnderline(bars);
  r.SetStrike(bars);
  if constexpr (std::is_same_v<TImage, CImage1>) r.SetColors(kWhite, 0xFF000000);
  CTextTarget dc(image);
  r.DrawString(dc, text, kCellX, kCellY, cell, true);
}

template <class TImage>
NRECT InkBox(const TImage& image) {
  const uint32_t background = At(image, 0, 0);
  NRECT box;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (At(image, x, y) != background) box.UnionPoint(x, y);
    }
  }
  return box;
}

// The drawing of the plain face turned a quarter counter-clockwise in the
// cell: the pixel (kCellX + x, kCellY + y) goes to (kCellX + y + ox,
// kCellY + oy - x).
template <class TImage>
void TurnInCell(const TImage& plain, int ox, int oy, TImage& out) {
  out.Resize(kSide, kSide);
  Blank(out);
  const uint32_t background = At(plain, 0, 0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (At(plain, x, y) == background) continue;
      Put(out, kCellX + (y - kCellY) + ox, kCellY + oy - (x - kCellX), At(plain, x, y));
    }
  }
}

template <class TImage>
bool Same(const TImage& a, const TImage& b) {
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (At(a, x, y) != At(b, x, y)) return false;
    }
  }
  return true;
}

// A kanji of the twin is the plain face's kanji turned a quarter
// counter-clockwise, pixel for pixel, about the middle of its em square put
// in the middle of the cell. IPA Gothic's em square is the top 2048 of the
// 2203 font units of its cell; the turn's offsets may be off by a pixel
// where halves of pixels round.
template <class TImage>
void ExpectKanjiTurned(int height, bool antiAlias) {
  SCOPED_TRACE(testing::Message() << "height " << height << (antiAlias ? " anti-aliased" : ""));
  const std::string kanji = Utf8ToSjis("上");  // top and bottom differ, so the turn's sense shows
  TImage plain, twin;
  NRECT plainCell, twinCell;
  DrawOne(plain, kFace, kanji, height, antiAlias, false, plainCell);
  DrawOne(twin, kTwin, kanji, height, antiAlias, false, twinCell);
  EXPECT_EQ(twinCell, plainCell);  // the line lays out the same
  const NRECT p = InkBox(plain), t = InkBox(twin);
  ASSERT_FALSE(p.IsEmpty());
  ASSERT_EQ(t.width, p.height);
  ASSERT_EQ(t.height, p.width);
  const int ox = t.x - kCellX - (p.y - kCellY);
  const int oy = t.y - kCellY + (p.x + p.width - 1 - kCellX);
  TImage turned;
  TurnInCell(plain, ox, oy, turned);
  EXPECT_TRUE(Same(twin, turned));

  const int advance = plainCell.width;
  const double em = height * 2048.0 / 2203.0;
  EXPECT_NEAR(ox, (advance - em) / 2, 1.0);
  EXPECT_NEAR(oy, (height + advance) / 2.0 - 1, 1.0);
  // The turned kanji stays in its cell.
  EXPECT_GE(t.x, kCellX);
  EXPECT_LE(t.x + t.width, kCellX + advance);
  EXPECT_GE(t.y, kCellY);
  EXPECT_LE(t.y + t.height, kCellY + height);
}

TEST(CTextFont, KanjiIsThePlainKanjiTurnedInItsCell) {
  for (const int height : {24, 37, 60}) {
    for (const bool antiAlias : {false, true}) {
      ExpectKanjiTurned<CImage32>(height, antiAlias);
      ExpectKanjiTurned<CImage1>(height, antiAlias);
    }
  }
}

// Bold and italic are made before the turn; underline and strike-out run
// along the line as they do for the plain face.
TEST(CTextFont, StylesTurnWithTheGlyphAndBarsStayOnTheLine) {
  const uint32_t code = CodeOf("上");
  struct TCase {
    bool bold, italic;
  };
  for (const TCase c : {TCase{true, false}, TCase{false, true}, TCase{true, true}}) {
    SCOPED_TRACE(testing::Message() << "bold " << c.bold << " italic " << c.italic);
    TTextFontRequest request;
    request.face = kFace;
    request.height = 32;
    request.bold = c.bold;
    request.italic = c.italic;
    const auto plain = CTextFont::Create(request);
    request.face = kTwin;
    const auto twin = CTextFont::Create(request);
    ASSERT_TRUE(plain && twin);
    const auto p = plain->Glyph(code), t = twin->Glyph(code);
    EXPECT_EQ(t->advance, p->advance);
    ASSERT_EQ(t->width, p->height);
    ASSERT_EQ(t->height, p->width);
    // Turned back clockwise, the twin's coverage is the plain coverage.
    for (int y = 0; y < p->height; ++y) {
      for (int x = 0; x < p->width; ++x) {
        ASSERT_EQ(t->coverage[static_cast<size_t>(p->width - 1 - x) * t->width + y],
                  p->coverage[static_cast<size_t>(y) * p->width + x]);
      }
    }
  }

  // The rows the bars fill across the whole cell are the same rows.
  auto barRows = [](const char* face) {
    CImage32 image;
    NRECT cell;
    DrawOne(image, face, Utf8ToSjis("上"), 32, false, true, cell);
    std::vector<int> rows;
    for (int y = cell.y; y < cell.y + cell.height; ++y) {
      bool full = true;
      for (int x = cell.x; x < cell.x + cell.width; ++x)
        full = full && image.GetPixel(x, y) != kWhite;
      if (full) rows.push_back(y);
    }
    return rows;
  };
  const std::vector<int> plainRows = barRows(kFace);
  EXPECT_GE(plainRows.size(), 2u);
  EXPECT_EQ(barRows(kTwin), plainRows);
}

TEST(CTextFont, OneByteCharactersAreThePlainFacesOwn) {
  for (const bool antiAlias : {false, true}) {
    CImage32 plain, twin;
    NRECT a, b;
    DrawOne(plain, kFace, "A1" + Utf8ToSjis("ｱﾃ"), 30, antiAlias, false, a);
    DrawOne(twin, kTwin, "A1" + Utf8ToSjis("ｱﾃ"), 30, antiAlias, false, b);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(Same(plain, twin)) << antiAlias;
  }
}

// ---- The face's own vertical forms, as HarfBuzz finds them ----

struct TReferenceFace {
  std::string path;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  hb_font_t* shaper = nullptr;

  TReferenceFace() {
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFace));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      path = reinterpret_cast<const char*>(file);
      FT_Init_FreeType(&library);
      if (FT_New_Face(library, path.c_str(), index, &face) != 0) {
        face = nullptr;
      }
    }
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    if (config) FcConfigDestroy(config);
    if (face) {
      hb_face_t* tables = hb_ft_face_create_referenced(face);
      shaper = hb_font_create(tables);
      hb_face_destroy(tables);
    }
  }
  ~TReferenceFace() {
    if (shaper) hb_font_destroy(shaper);
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  unsigned VerticalGlyph(char32_t ch) const {
    hb_buffer_t* buffer = hb_buffer_create();
    const uint32_t text = ch;
    hb_buffer_add_utf32(buffer, &text, 1, 0, 1);
    hb_buffer_guess_segment_properties(buffer);
    hb_feature_t features[2];
    hb_feature_from_string("vert", -1, &features[0]);
    hb_feature_from_string("vrt2", -1, &features[1]);
    hb_shape(shaper, buffer, features, 2);
    unsigned count = 0;
    const unsigned glyph = hb_buffer_get_glyph_infos(buffer, &count)[0].codepoint;
    hb_buffer_destroy(buffer);
    return glyph;
  }

  // The glyph in one bit a pixel at the size a cell of `height` gives the
  // face (its Windows ascent and descent fill the cell).
  std::vector<uint8_t> Bits(unsigned glyph, int height, int& width, int& rows) const {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const long cell = os2->usWinAscent + os2->usWinDescent;
    FT_Set_Char_Size(
        face, 0, static_cast<FT_F26Dot6>(int64_t{height} * face->units_per_EM * 64 / cell), 72, 72);
    FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO);
    FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    width = static_cast<int>(bitmap.width);
    rows = static_cast<int>(bitmap.rows);
    std::vector<uint8_t> bits(static_cast<size_t>(width) * rows);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        const unsigned char byte = bitmap.buffer[y * bitmap.pitch + (x >> 3)];
        bits[static_cast<size_t>(y) * width + x] = (byte & (0x80 >> (x & 7))) ? 255 : 0;
      }
    }
    return bits;
  }
};

TEST(CTextFont, FullWidthPunctuationAndSmallKanaTakeTheFacesVerticalForms) {
  const TReferenceFace reference;
  ASSERT_TRUE(reference.shaper) << "IPAGothic is not installed";
  constexpr int kHeight = 40;
  const auto plain = FontOf(kFace, kHeight);
  const auto twin = FontOf(kTwin, kHeight);
  ASSERT_TRUE(plain && twin);
  for (const char* utf8 :
       {"「", "」", "『", "』", "（", "）", "、", "。", "ー", "〜", "ぁ", "ッ"}) {
    SCOPED_TRACE(utf8);
    // Each of these is one three-byte UTF-8 sequence.
    const auto* b = reinterpret_cast<const unsigned char*>(utf8);
    const char32_t ch = ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    const unsigned vertical = reference.VerticalGlyph(ch);
    ASSERT_NE(vertical, FT_Get_Char_Index(reference.face, ch)) << "no vertical form";
    int w = 0, h = 0;
    const std::vector<uint8_t> expected = reference.Bits(vertical, kHeight, w, h);

    const uint32_t code = CodeOf(utf8);
    const auto t = twin->Glyph(code);
    EXPECT_EQ(t->advance, plain->Glyph(code)->advance);
    ASSERT_EQ(t->width, h);
    ASSERT_EQ(t->height, w);
    std::vector<uint8_t> turnedBack(expected.size());
    for (int y = 0; y < t->height; ++y) {
      for (int x = 0; x < t->width; ++x) {
        // Clockwise: (x, y) to (t->height - 1 - y, x).
        turnedBack[static_cast<size_t>(x) * w + (t->height - 1 - y)] =
            t->coverage[static_cast<size_t>(y) * t->width + x];
      }
    }
    EXPECT_EQ(turnedBack, expected);
  }
}

// As a balloon writes a column: the line drawn, then turned a quarter
// clockwise. The comma and the full stop of the twin sit at the top right
// of their place in the column, the plain face's at its left.
TEST(CTextFont, CommaAndFullStopSitTopRightInAColumn) {
  constexpr int kHeight = 40;
  for (const char* mark : {"、", "。"}) {
    SCOPED_TRACE(mark);
    auto column = [&](const char* face, NRECT& place) {
      CImage32 line;
      NRECT cell;
      DrawOne(line, face, Utf8ToSjis(mark), kHeight, false, false, cell);
      // Turned clockwise: the line's (x, y) goes to (kSide - 1 - y, x).
      CImage32 turned(kSide, kSide);
      for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) turned.SetPixel(kSide - 1 - y, x, line.GetPixel(x, y));
      }
      place = NRECT(kSide - cell.y - cell.height, cell.x, cell.height, cell.width);
      return InkBox(turned);
    };
    NRECT place;
    const NRECT upright = column(kTwin, place);
    ASSERT_FALSE(upright.IsEmpty());
    EXPECT_GE(upright.x, place.x + place.width / 2);
    EXPECT_LE(upright.y + upright.height, place.y + place.height / 2);
    const NRECT plain = column(kFace, place);
    EXPECT_LE(plain.x + plain.width, place.x + place.width / 2);
  }
}

}  // namespace
}  // namespace gesk

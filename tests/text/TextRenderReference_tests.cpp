// The renderer against a plain model: which bytes make a character, where
// each cell lies, which box a text covers, and what a job leaves on its
// target. Glyph advances and the line height come from the fonts themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "image/Image32.h"
#include "text/TextRender.h"

namespace gesk {
namespace {

// ---- The model ----

struct TRefRect {
  int64_t x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return x == 0 && y == 0 && w == 0 && h == 0; }
};

void Unite(TRefRect& r, const TRefRect& c) {
  if (c.Empty()) return;
  if (r.Empty()) {
    r = c;
    return;
  }
  const int64_t left = std::min(r.x, c.x), top = std::min(r.y, c.y);
  const int64_t right = std::max(r.x + r.w, c.x + c.w), bottom = std::max(r.y + r.h, c.y + c.h);
  r = {left, top, right - left, bottom - top};
}

bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

struct TRefChar {
  size_t pos;
  int bytes;
  uint32_t code;
};

// A text ends at its first NUL; a lead byte with nothing after it is a
// character of its own.
std::vector<TRefChar> Split(const std::string& s) {
  std::vector<TRefChar> out;
  const size_t n = std::min(s.find('\0'), s.size());
  for (size_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (IsLead(b) && i + 1 < n) {
      out.push_back({i, 2, b * 256u + static_cast<unsigned char>(s[i + 1])});
      i += 2;
    } else {
      out.push_back({i, 1, b});
      i += 1;
    }
  }
  return out;
}

struct TRefLayout {
  TRefRect box;
  std::vector<TRefRect> cells;  // each character's own cell, without spacing
};

TRefLayout Lay(const std::string& s, int64_t x, int64_t y, int64_t spacing, const CTextFont& font) {
  const int64_t lineHeight = font.Height();
  TRefLayout out;
  const std::vector<TRefChar> chars = Split(s);
  if (chars.empty()) out.box = {x, y, 1, lineHeight};
  for (const TRefChar& c : chars) {
    int64_t w = font.Glyph(c.code)->advance;
    if (w == 0) w = lineHeight / 3 * 2;
    out.cells.push_back({x, y, w, lineHeight});
    TRefRect cell{x, y, w, lineHeight};
    if (spacing >= 0) cell.w += spacing;
    Unite(out.box, cell);
    x += w + spacing;
  }
  return out;
}

NRECT ToNRect(const TRefRect& r) {
  return NRECT(static_cast<int32_t>(r.x), static_cast<int32_t>(r.y), static_cast<int32_t>(r.w),
               static_cast<int32_t>(r.h));
}

// ---- Random settings and texts ----

struct TSettings {
  std::string face = kDefaultFaceName;
  int charset = kDefaultCharset;
  int height = 10;
  bool bold = false, italic = false, underline = false, strike = false, antiAlias = false;
  int spacing = 0;

  void Apply(CTextRender& r) const {
    r.SetFont(face, charset);
    r.SetHeight(height);
    r.SetBold(bold);
    r.SetItalic(italic);
    r.SetUnderline(underline);
    r.SetStrike(strike);
    r.SetAntiAlias(antiAlias);
    r.SetCharSpacing(spacing);
  }
  // The font a string is laid out with; without a face, the target's.
  std::shared_ptr<const CTextFont> Font() const {
    if (face.empty()) return CTextFont::Default();
    return CTextFont::Create(
        TTextFontRequest{face, charset, height, bold, italic, underline, strike, antiAlias});
  }
};

class TRandom {
 public:
  explicit TRandom(uint32_t seed) : gen_(seed) {}
  int In(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  bool OneIn(int n) { return In(0, n - 1) == 0; }

  TSettings Settings() {
    TSettings s;
    static const char* const kFaces[] = {kDefaultFaceName, "DejaVu Sans", "No Such Face", ""};
    s.face = kFaces[In(0, 3)];
    s.charset = OneIn(3) ? 0 : kDefaultCharset;
    s.height = OneIn(10) ? In(-3, 0) : In(1, 40);
    s.bold = OneIn(3);
    s.italic = OneIn(4);
    s.underline = OneIn(4);
    s.strike = OneIn(4);
    s.antiAlias = OneIn(3);
    s.spacing = OneIn(4) ? 0 : In(-12, 12);
    return s;
  }

  // ASCII, half-width kana, two-byte characters (some with a trail byte
  // that stands for nothing), stray lead bytes, control bytes and NULs.
  std::string Text() {
    std::string s;
    const int n = In(0, 10);
    for (int i = 0; i < n; ++i) {
      switch (In(0, 9)) {
        case 0:
        case 1:
        case 2:
          s += static_cast<char>(In(0x20, 0x7E));
          break;
        case 3:
          s += static_cast<char>(In(0xA1, 0xDF));
          break;
        case 4:
          s += static_cast<char>(0x82);
          s += static_cast<char>(In(0x9F, 0xF1));
          break;
        case 5:
          s += static_cast<char>(In(0x88, 0x9F));
          s += static_cast<char>(In(0x40, 0xFC));
          break;
        case 6:
          s += static_cast<char>(Lead());
          s += static_cast<char>(In(0x01, 0xFF));
          break;
        case 7:
          s += static_cast<char>(Lead());  // maybe the last byte
          break;
        case 8: {
          static const unsigned char kOdd[] = {0x01, 0x09, 0x0A, 0x1F, 0x80, 0xA0, 0xFD, 0xFF};
          s += static_cast<char>(kOdd[In(0, 7)]);
          break;
        }
        default:
          if (OneIn(3)) s += '\0';
          break;
      }
    }
    return s;
  }

 private:
  int Lead() { return OneIn(2) ? In(0x81, 0x9F) : In(0xE0, 0xFC); }
  std::mt19937 gen_;
};

// ---- Layout ----

TEST(CTextRenderReference, RandomTextsLayOutAsTheModel) {
  TRandom rnd(20240601);
  for (int i = 0; i < 3000; ++i) {
    const TSettings s = rnd.Settings();
    const std::string text = rnd.Text();
    const int x = rnd.In(-50, 200), y = rnd.In(-50, 200);
    SCOPED_TRACE(testing::Message() << "case " << i << " face '" << s.face << "' height "
                                    << s.height << " spacing " << s.spacing << " at " << x << ","
                                    << y << " text " << testing::PrintToString(text));
    const auto font = s.Font();
    ASSERT_TRUE(font);
    const TRefLayout want = Lay(text, x, y, s.spacing, *font);

    CTextRender r;
    s.Apply(r);
    CTextTarget dc;
    NRECT rect(9, 9, 9, 9);
    r.DrawString(dc, text, x, y, rect, false);
    ASSERT_EQ(rect, ToNRect(want.box));

    // Character by character, within one job.
    const std::vector<TRefChar> chars = Split(text);
    r.SelectFont(dc);
    for (size_t k = 0; k < chars.size(); ++k) {
      NRECT cell;
      const TRefRect& c = want.cells[k];
      const std::string_view rest = std::string_view(text).substr(chars[k].pos);
      ASSERT_EQ(r.DrawChar(dc, rest, static_cast<int>(c.x), y, false, cell, false), chars[k].bytes);
      ASSERT_EQ(cell, ToNRect(c));
    }
    r.UnselectFont(dc);
  }
}

// Drawing a text puts each character where the model places it, in the text
// colour over what was there; the background colour never shows, and
// measuring draws nothing and gives the same box.
TEST(CTextRenderReference, RandomTextsDrawEachCharacterInItsCell) {
  constexpr uint32_t kPaper = 0xFF808080;
  TRandom rnd(7);
  for (int i = 0; i < 400; ++i) {
    TSettings s = rnd.Settings();
    const std::string text = rnd.Text();
    const int x = rnd.In(-20, 120), y = rnd.In(-20, 60);
    SCOPED_TRACE(testing::Message()
                 << "case " << i << " face '" << s.face << "' height " << s.height << " spacing "
                 << s.spacing << " text " << testing::PrintToString(text));
    const uint32_t ink = 0xFF000000u | static_cast<uint32_t>(rnd.In(0, 0x7FFF)) << 8;
    const TRefLayout want = Lay(text, x, y, s.spacing, *s.Font());

    CTextRender r;
    s.Apply(r);
    r.SetColors(ink & 0x00FFFFFF, 0x8000FF00);
    CImage32 whole(320, 100), parts(320, 100);
    whole.Fill(kPaper);
    parts.Fill(kPaper);
    {
      CTextTarget dc(whole);
      NRECT rect;
      r.DrawString(dc, text, x, y, rect, false);
      ASSERT_EQ(rect, ToNRect(want.box));
      ASSERT_TRUE(whole.IsAll(kPaper));
      r.DrawString(dc, text, x, y, rect, true);
      ASSERT_EQ(rect, ToNRect(want.box));
    }
    {
      CTextTarget dc(parts);
      r.SelectFont(dc);
      const std::vector<TRefChar> chars = Split(text);
      for (size_t k = 0; k < chars.size(); ++k) {
        NRECT cell;
        r.DrawChar(dc, std::string_view(text).substr(chars[k].pos),
                   static_cast<int>(want.cells[k].x), y, false, cell, true);
      }
      r.UnselectFont(dc);
    }
    ASSERT_TRUE(std::equal(whole.Pixels(), whole.Pixels() + 320 * 100, parts.Pixels()));
    int background = 0, blended = 0;
    for (int k = 0; k < 320 * 100; ++k) {
      const uint32_t p = whole.Pixels()[k];
      background += (p & 0x00FFFFFF) == 0x00FF00u;
      blended += p != kPaper && p != ink;
    }
    ASSERT_EQ(background, 0);
    if (!s.antiAlias) {
      ASSERT_EQ(blended, 0);
    }
  }
}

// ---- State of a job ----

// What a target holds, as the renderer leaves it.
struct TRefTarget {
  const CTextFont* font = nullptr;
  int mode = CTextTarget::kOpaque;
  uint32_t text = 0;
  uint32_t back = 0xFFFFFF;
};

// A job begins at the first select and ends at the unselect: the font and
// the background mode the target had before the job come back at its end,
// however often the job selects; the colours stay as the job set them.
struct TRefJob {
  bool fontSaved = false, modeSaved = false;
  const CTextFont* savedFont = nullptr;
  int savedMode = 0;

  void Select(TRefTarget& t, const TSettings& s, uint32_t text, uint32_t back) {
    if (!s.face.empty()) {
      if (!fontSaved) savedFont = t.font, fontSaved = true;
      t.font = s.Font().get();
    }
    if (!modeSaved) savedMode = t.mode, modeSaved = true;
    t.mode = CTextTarget::kTransparent;
    t.text = text & 0x00FFFFFF;
    t.back = back & 0x00FFFFFF;
  }
  void Unselect(TRefTarget& t) {
    if (fontSaved) t.font = savedFont;
    if (modeSaved) t.mode = savedMode;
    fontSaved = modeSaved = false;
  }
};

TEST(CTextRenderReference, JobsPutBackWhatTheTargetHad) {
  TRandom rnd(99);
  for (int run = 0; run < 200; ++run) {
    CTextTarget dc;
    TRefTarget want{CTextFont::Default().get()};
    // Two renderers with jobs of their own, interleaved.
    CTextRender r[2];
    TSettings s[2];
    TRefJob job[2];
    uint32_t colors[2][2] = {{0xFF000000, 0xFFFFFFFF}, {0xFF000000, 0xFFFFFFFF}};
    for (int step = 0; step < 30; ++step) {
      const int k = rnd.In(0, 1);
      SCOPED_TRACE(testing::Message() << "run " << run << " step " << step << " renderer " << k);
      NRECT rect;
      switch (rnd.In(0, 6)) {
        case 0:
          s[k] = rnd.Settings();
          s[k].Apply(r[k]);
          break;
        case 1:
          colors[k][0] = static_cast<uint32_t>(rnd.In(0, INT_MAX)) * 2u + 1;
          colors[k][1] = static_cast<uint32_t>(rnd.In(0, INT_MAX)) * 2u;
          r[k].SetColors(colors[k][0], colors[k][1]);
          break;
        case 2:
          r[k].SelectFont(dc);
          job[k].Select(want, s[k], colors[k][0], colors[k][1]);
          break;
        case 3:
          r[k].UnselectFont(dc);
          job[k].Unselect(want);
          break;
        case 4: {
          const bool reselect = rnd.OneIn(2);
          r[k].DrawChar(dc, "A", 0, 0, reselect, rect, false);
          if (reselect) job[k].Select(want, s[k], colors[k][0], colors[k][1]);
          break;
        }
        case 5:
          // A whole string is a job of its own, nested in any open one.
          r[k].DrawString(dc, "Ab", 0, 0, rect, false);
          {
            TRefJob inner = job[k];
            inner.Select(want, s[k], colors[k][0], colors[k][1]);
            inner.Unselect(want);
            job[k] = TRefJob{};
          }
          break;
        default:
          want.mode = rnd.OneIn(2) ? CTextTarget::kOpaque : CTextTarget::kTransparent;
          dc.SetBkMode(want.mode);
          break;
      }
      ASSERT_EQ(dc.Font(), want.font);
      ASSERT_EQ(dc.BkMode(), want.mode);
      ASSERT_EQ(dc.TextColor(), want.text);
      ASSERT_EQ(dc.BkColor(), want.back);
    }
  }
}

}  // namespace
}  // namespace gesk

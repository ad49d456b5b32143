/*
 * Places Shift_JIS characters one after another on a target and measures the box they cover.
 * DrawString selects the font once, steps through the text by the byte count DrawChar returns,
 * then gives the target back its earlier font and background mode. Calling DrawChar directly with
 * reselect leaves the font selected, so such a caller must end the job with UnselectFont.
 * SelectFont may be repeated within a job, since only its first call saves the target's state.
 */
#include "text/TextRender.h"

#include "base/PathHelpers.h"
#include "image/NumericHelpers.h"

namespace gesk {

CTextRender::CTextRender() { Reset(); }

CTextRender::~CTextRender() = default;

void CTextRender::Reset() {
  face_ = kDefaultFaceName;
  charset_ = kDefaultCharset;
  bold_ = italic_ = underline_ = strike_ = antiAlias_ = false;
  textColor_ = 0xFF000000;
  backColor_ = 0xFFFFFFFF;
  height_ = 10;
  spacing_ = 0;
}

void CTextRender::SetFont(const std::string& faceName, int charset) {
  face_ = faceName;
  charset_ = charset;
}

void CTextRender::SetColors(uint32_t text, uint32_t background) {
  textColor_ = text;
  backColor_ = background;
}

void CTextRender::SelectFont(CTextTarget& dc) {
  if (!face_.empty()) {
    TTextFontRequest request;
    request.face = face_;
    request.charset = charset_;
    request.height = height_;
    request.bold = bold_;
    request.italic = italic_;
    request.underline = underline_;
    request.strike = strike_;
    request.antiAlias = antiAlias_;
    if (auto font = CTextFont::Create(request)) {
      // Selecting again within a job keeps what the target had before it.
      auto previous = dc.SelectFont(font);
      if (!font_) prevFont_ = std::move(previous);
      font_ = std::move(font);
    }
  }
  const int previousMode = dc.SetBkMode(CTextTarget::kTransparent);
  // The saved mode is 1 or 2, so 0 can mean nothing saved. A repeated call gets back the
  // transparent mode set here and must not save that.
  if (prevBkMode_ == 0) prevBkMode_ = previousMode;
  dc.SetTextColor(textColor_);
  dc.SetBkColor(backColor_);
}

void CTextRender::UnselectFont(CTextTarget& dc) {
  // Test font_ rather than prevFont_: a null prevFont_ is a valid earlier state, the default font.
  // The colours are not put back.
  if (font_) {
    dc.SelectFont(std::move(prevFont_));
    prevFont_.reset();
    font_.reset();
  }
  if (prevBkMode_ != 0) {
    dc.SetBkMode(prevBkMode_);
    prevBkMode_ = 0;
  }
}

int CTextRender::DrawChar(CTextTarget& dc, std::string_view text, int x, int y, bool reselect,
                          NRECT& cell, bool draw) {
  if (reselect) SelectFont(dc);
  const CTextFont* font = dc.Font();
  const int lineHeight = font ? font->Height() : 0;
  if (text.empty()) {
    cell.Set(x, y, 0, lineHeight);
    return 0;
  }
  const auto lead = static_cast<unsigned char>(text[0]);
  const int used = !IsSingleByteChar(lead) && text.size() >= 2 && text[1] != '\0' ? 2 : 1;
  const uint32_t code =
      used == 2 ? lead * 256u + static_cast<unsigned char>(text[1]) : uint32_t{lead};

  std::shared_ptr<const TTextGlyph> glyph = font ? font->Glyph(code) : nullptr;
  int width = glyph ? glyph->advance : 0;
  // The division comes first and truncates: a line height of 10 gives 6, and 12 gives 8.
  if (width == 0) width = lineHeight / 3 * 2;
  cell.Set(x, y, width, lineHeight);
  if (draw && glyph) dc.DrawGlyph(x, y, *glyph);
  return used;
}

void CTextRender::DrawString(CTextTarget& dc, std::string_view text, int x, int y, NRECT& rect,
                             bool draw) {
  rect.Clear();
  // Selected before the empty-text check because the empty box takes its height from this font.
  SelectFont(dc);
  text = text.substr(0, text.find('\0'));
  if (text.empty()) {
    const CTextFont* font = dc.Font();
    rect.Set(x, y, 1, font ? font->Height() : 0);
  }
  // Far positions and spacings saturate instead of wrapping.
  int64_t pen = x;
  size_t pos = 0;
  while (pos < text.size()) {
    NRECT cell;
    pos += DrawChar(dc, text.substr(pos), static_cast<int>(pen), y, false, cell, draw);
    // With a width of 6, a spacing of 3 moves the pen 9 and widens the box to 9; a spacing of -2
    // moves it 4 and the box stays 6.
    const int64_t advance = int64_t{cell.width} + spacing_;
    // A negative spacing pulls the next character back but does not narrow
    // the box.
    if (spacing_ >= 0) cell.width = SaturateToInt32(advance);
    rect.Union(cell);
    // Saturating here keeps the cast to int in the next round lossless.
    pen = SaturateToInt32(pen + advance);
  }
  UnselectFont(dc);
}

}  // namespace gesk

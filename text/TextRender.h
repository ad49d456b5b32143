#pragma once

// Draws Shift_JIS text character by character, so that the caller sets the
// advance between characters and learns the box the text covers. A small
// value made on the stack for one drawing job.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "image/NRect.h"
#include "text/TextFont.h"
#include "text/TextTarget.h"

namespace gesk {

class CTextRender {
 public:
  CTextRender();
  ~CTextRender();

  // Face "MS UI Gothic" with the Japanese character set 128, plain, not
  // anti-aliased, black on white, 10 pixels high, no extra spacing.
  void Reset();

  // The face is matched by the font configuration; an empty name makes no
  // font, and text is then drawn with the target's current font.
  void SetFont(const std::string& faceName, int charset);
  void SetBold(bool on) { bold_ = on; }
  void SetItalic(bool on) { italic_ = on; }
  void SetUnderline(bool on) { underline_ = on; }
  void SetStrike(bool on) { strike_ = on; }
  void SetAntiAlias(bool on) { antiAlias_ = on; }
  // 0xAARRGGBB; only red, green and blue are used.
  void SetColors(uint32_t text, uint32_t background);
  void SetHeight(int pixels) { height_ = pixels; }  // cell height
  // Extra advance after each character; may be negative.
  void SetCharSpacing(int pixels) { spacing_ = pixels; }

  // Makes the font of the settings and selects it into the target, sets the
  // colours and a transparent background; UnselectFont puts back the font
  // and background mode the target had.
  void SelectFont(CTextTarget& dc);
  void UnselectFont(CTextTarget& dc);

  // One character at the start of `text`: a Shift_JIS lead byte with a byte
  // other than NUL after it makes a two-byte character, anything else (a
  // lead byte ending the text included) one byte. The cell is (x, y,
  // advance, line height); a character with no advance of its own is two
  // thirds of the line height wide. With `reselect` the font is selected
  // first; with `draw` the character is drawn. Returns the bytes used (0 for
  // empty text).
  int DrawChar(CTextTarget& dc, std::string_view text, int x, int y, bool reselect, NRECT& cell,
               bool draw);
  // The text up to its end or first NUL byte, each character advanced by
  // its width plus the spacing. `rect` covers the cells, widened by the
  // spacing when that is not negative; empty text covers a box 1 pixel wide
  // of the line height at (x, y).
  void DrawString(CTextTarget& dc, std::string_view text, int x, int y, NRECT& rect, bool draw);

 private:
  std::string face_;
  int32_t charset_ = kDefaultCharset;
  bool bold_ = false;
  bool italic_ = false;
  bool underline_ = false;
  bool strike_ = false;
  bool antiAlias_ = false;
  uint32_t textColor_ = 0xFF000000;
  uint32_t backColor_ = 0xFFFFFFFF;
  int32_t height_ = 10;
  int32_t spacing_ = 0;
  std::shared_ptr<const CTextFont> font_;      // made for the current job
  std::shared_ptr<const CTextFont> prevFont_;  // the target's font before it
  int prevBkMode_ = 0;                         // 0: nothing to put back
};

}  // namespace gesk

#pragma once

// What text is drawn on: a 32-bit or 1-bit image, or nothing when text is
// only measured, with the drawing state a renderer selects into it.

#include <cstdint>
#include <memory>

#include "text/TextFont.h"

namespace gesk {

class CImage1;
class CImage8;
class CImage32;

class CTextTarget {
 public:
  // Background modes: transparent leaves the cell behind a glyph as it is,
  // opaque fills it with the background colour first.
  static constexpr int kTransparent = 1;
  static constexpr int kOpaque = 2;

  CTextTarget();  // measures only
  explicit CTextTarget(CImage32& image);
  // Ink sets the bits when the text colour is light, clears them when dark;
  // anti-aliased coverage counts as ink from one half up.
  explicit CTextTarget(CImage1& image);
  // Ink coverage, as dark ink on white paper would leave it: a glyph pixel
  // of coverage c over v gives 255 - div255((255 - v) (255 - c)) (the black
  // on white blend read back as darkness), bars set 255, an opaque
  // background clears to 0. The colours do not matter here.
  explicit CTextTarget(CImage8& coverage);

  // The font text is drawn with: the selected one, else the user
  // interface's default font. Null only when no font can be found at all.
  const CTextFont* Font() const;
  // Selects a font (null: the default font again); returns the one before.
  std::shared_ptr<const CTextFont> SelectFont(std::shared_ptr<const CTextFont> font);

  // Colours are 0x00RRGGBB; an alpha byte passed in is dropped. Each setter
  // returns the value before. A new target draws black, opaque on white.
  uint32_t SetTextColor(uint32_t rgb);
  uint32_t SetBkColor(uint32_t rgb);
  int SetBkMode(int mode);
  uint32_t TextColor() const { return textColor_; }
  uint32_t BkColor() const { return bkColor_; }
  int BkMode() const { return bkMode_; }

  // Draws one character whose cell has its top-left at (x, y) with the
  // selected font, colours and background mode; underline and strike-out run
  // across the glyph's advance.
  void DrawGlyph(int x, int y, const TTextGlyph& glyph);

 private:
  int TargetWidth() const;
  int TargetHeight() const;
  // rgb on 32-bit and 1-bit targets, coverage on coverage targets.
  void FillRect(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t rgb, uint8_t coverage);

  CImage32* image32_ = nullptr;
  CImage1* image1_ = nullptr;
  CImage8* image8_ = nullptr;
  std::shared_ptr<const CTextFont> font_;
  uint32_t textColor_ = 0x000000;
  uint32_t bkColor_ = 0xFFFFFF;
  int bkMode_ = kOpaque;
};

}  // namespace gesk

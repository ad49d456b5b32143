/*
 * Draws glyphs and their underline and strike-out bars onto the one image the target was
 * constructed with, or onto nothing when it only measures. DrawGlyph works in layers: an opaque
 * background first, then the glyph's coverage, then the bars. Rectangles are clipped to the image
 * before the pixel loops, which is what permits unchecked pixel writes there. The state setters
 * hand back the previous value so that a caller can restore it afterwards.
 */
#include "text/TextTarget.h"

#include <algorithm>
#include <utility>

#include "image/BlendMath.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/PixelValue.h"

namespace gesk {
namespace {

constexpr uint32_t kRgbMask = 0x00FFFFFF;

int InkBit(uint32_t rgb) { return LumaOfPixel(rgb) >= 128 ? 1 : 0; }

// A coordinate held to 0 .. size.
int ClampTo(int64_t v, int size) { return static_cast<int>(std::clamp<int64_t>(v, 0, size)); }

}  // namespace

CTextTarget::CTextTarget() = default;
CTextTarget::CTextTarget(CImage32& image) : image32_(&image) {}
CTextTarget::CTextTarget(CImage1& image) : image1_(&image) {}
CTextTarget::CTextTarget(CImage8& coverage) : image8_(&coverage) {}

namespace {

// Black at opacity c over a grey paper level, the way a 32-bit target blends
// it, in darkness (255 - level) terms.
uint8_t InkOver(int v, int c) {
  if (c == 255) return 255;
  const int a = div255(255 * c);
  // Remaining paper shrinks with each layer, so overlapping ink adds up without passing 255: v =
  // 128 and c = 128 leave div255(127 * 127) = 63 of paper, giving 192.
  const int level = div255((255 - v) * (255 - a));
  return static_cast<uint8_t>(255 - level);
}

}  // namespace

// The pointer is borrowed. A selected font may die once another replaces it, so don't keep the
// pointer across SelectFont.
const CTextFont* CTextTarget::Font() const {
  if (font_) return font_.get();
  // The default font lives as long as the process.
  return CTextFont::Default().get();
}

std::shared_ptr<const CTextFont> CTextTarget::SelectFont(std::shared_ptr<const CTextFont> font) {
  return std::exchange(font_, std::move(font));
}

uint32_t CTextTarget::SetTextColor(uint32_t rgb) {
  return std::exchange(textColor_, rgb & kRgbMask);
}

uint32_t CTextTarget::SetBkColor(uint32_t rgb) { return std::exchange(bkColor_, rgb & kRgbMask); }

int CTextTarget::SetBkMode(int mode) { return std::exchange(bkMode_, mode); }

int CTextTarget::TargetWidth() const {
  return image32_ ? image32_->Width() : image1_ ? image1_->Width() : image8_ ? image8_->Width() : 0;
}

int CTextTarget::TargetHeight() const {
  return image32_  ? image32_->Height()
         : image1_ ? image1_->Height()
         : image8_ ? image8_->Height()
                   : 0;
}

void CTextTarget::FillRect(int64_t x, int64_t y, int64_t w, int64_t h, uint32_t rgb,
                           uint8_t coverage) {
  const int width = TargetWidth(), height = TargetHeight();
  // Both edges are clamped separately, in 64 bits so that x + w cannot wrap near the int limits.
  // On an image 100 wide, x = -5 and w = 12 cover columns 0 to 6, while x = 120 gives 100 to 100,
  // which is empty.
  const int x0 = ClampTo(x, width), x1 = ClampTo(x + w, width);
  const int y0 = ClampTo(y, height), y1 = ClampTo(y + h, height);
  // This also returns for a target without an image, whose size is 0, before the last branch could
  // dereference a null image1_.
  if (x0 >= x1 || y0 >= y1) return;
  if (image8_) {
    for (int j = y0; j < y1; ++j) std::fill_n(image8_->RowAddress(j) + x0, x1 - x0, coverage);
  } else if (image32_) {
    image32_->FillRect(x0, y0, x1 - x0, y1 - y0, rgb | 0xFF000000u);
  } else {
    const int bit = InkBit(rgb);
    for (int j = y0; j < y1; ++j) {
      for (int i = x0; i < x1; ++i) image1_->SetBitUnchecked(i, j, bit);
    }
  }
}

void CTextTarget::DrawGlyph(int x, int y, const TTextGlyph& glyph) {
  // The glyph doesn't say which font made it, so the cell height and the bars come from the
  // current font. Keep the glyph's own font selected while drawing it.
  const CTextFont* font = Font();
  if (!font || (!image32_ && !image1_ && !image8_)) return;
  if (bkMode_ == kOpaque) FillRect(x, y, glyph.advance, font->Height(), bkColor_, 0);

  // Cells may lie anywhere; only the part on the image is walked.
  const int64_t gx = int64_t{x} + glyph.left;
  const int64_t gy = int64_t{y} + glyph.top;
  const int width = TargetWidth(), height = TargetHeight();
  const int x0 = ClampTo(gx, width), x1 = ClampTo(gx + glyph.width, width);
  const int y0 = ClampTo(gy, height), y1 = ClampTo(gy + glyph.height, height);
  const uint32_t color = textColor_ | 0xFF000000u;
  const int bit = InkBit(textColor_);
  for (int j = y0; j < y1; ++j) {
    // Subtracting the unclipped origin skips the rows cut off above the image: with gy = -3 the
    // walk starts at j = 0, which is glyph row 3. Columns work the same way through i - gx.
    const uint8_t* cover = glyph.coverage.data() + static_cast<size_t>(j - gy) * glyph.width;
    if (image8_) {
      uint8_t* row = image8_->RowAddress(j);
      for (int i = x0; i < x1; ++i) {
        const int c = cover[i - gx];
        if (c != 0) row[i] = InkOver(row[i], c);
      }
      continue;
    }
    for (int i = x0; i < x1; ++i) {
      const int c = cover[i - gx];
      if (c == 0) continue;
      if (image32_) {
        image32_->BlendPixel(i, j, color, c);
      } else if (c >= 128) {
        image1_->SetBitUnchecked(i, j, bit);
      }
    }
  }

  // Bars start at the cell edge x, not at the glyph's own left offset, so those of neighbouring
  // characters meet when no spacing is added.
  if (font->HasUnderline()) {
    const TTextBar bar = font->UnderlineBar();
    FillRect(x, int64_t{y} + bar.top, glyph.advance, bar.thickness, textColor_, 255);
  }
  if (font->HasStrike()) {
    const TTextBar bar = font->StrikeBar();
    FillRect(x, int64_t{y} + bar.top, glyph.advance, bar.thickness, textColor_, 255);
  }
}

}  // namespace gesk

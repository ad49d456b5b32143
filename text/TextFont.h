#pragma once

// A font made for one kind of text: a face at a cell height with its style,
// its metrics and the glyphs it has drawn so far.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace gesk {

// The face used when none is named, and the character set that goes with it.
inline constexpr const char* kDefaultFaceName = "MS UI Gothic";
inline constexpr int kDefaultCharset = 128;
// Cell height of the user interface's default font.
inline constexpr int kDefaultGuiFontHeight = 12;
// Cell heights are kept within 1 .. kMaxFontHeight pixels, which bounds the
// memory one glyph can take.
inline constexpr int kMaxFontHeight = 4096;

struct TTextFontRequest {
  std::string face;  // Shift_JIS
  int charset = kDefaultCharset;
  int height = kDefaultGuiFontHeight;  // cell height in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool antiAlias = false;
  friend bool operator==(const TTextFontRequest&, const TTextFontRequest&) = default;
};

// One character as drawn: its coverage placed relative to the top-left of
// its cell, and the advance to the next cell.
struct TTextGlyph {
  int advance = 0;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> coverage;  // width x height, 0 none .. 255 full
};

// A horizontal bar of the cell (underline, strike-out): rows top .. top + thickness - 1.
struct TTextBar {
  int top = 0;
  int thickness = 0;
};

class CTextFont {
 public:
  // The font for the request, shared with earlier requests that asked the
  // same; null when no scalable face can be found at all.
  static std::shared_ptr<const CTextFont> Create(const TTextFontRequest& request);
  // The user interface's default font (the default face, 12 pixels, plain).
  static std::shared_ptr<const CTextFont> Default();

  ~CTextFont();
  CTextFont(const CTextFont&) = delete;
  CTextFont& operator=(const CTextFont&) = delete;

  const TTextFontRequest& Request() const { return request_; }
  int Height() const { return request_.height; }  // the text-metric height
  int Ascent() const { return ascent_; }
  bool HasUnderline() const { return request_.underline; }
  bool HasStrike() const { return request_.strike; }
  TTextBar UnderlineBar() const { return underline_; }
  TTextBar StrikeBar() const { return strike_; }

  // The glyph of a Shift_JIS character code (one byte, or lead byte x 256 +
  // trail byte). A character the face lacks is taken from the best Japanese
  // face when that has it, else drawn as the face's missing-glyph mark. An
  // advance of 0 means the character has no width of its own. A face named
  // with the vertical-writing mark "@" draws its two-byte characters in
  // their vertical forms turned a quarter counter-clockwise about the middle
  // of the em square, put in the middle of the cell; one-byte characters as
  // the face without the mark draws them.
  std::shared_ptr<const TTextGlyph> Glyph(uint32_t code) const;

 private:
  struct TSizedFace;
  explicit CTextFont(const TTextFontRequest& request);
  bool Init();
  std::shared_ptr<const TTextGlyph> Render(uint32_t code) const;

  TTextFontRequest request_;
  bool vertical_ = false;  // the face is named with the vertical-writing mark
  std::unique_ptr<TSizedFace> face_;
  mutable std::unique_ptr<TSizedFace> fallback_;  // looked up at the first missing character
  mutable bool fallbackAsked_ = false;
  int ascent_ = 0;
  TTextBar underline_;
  TTextBar strike_;
  mutable std::unordered_map<uint32_t, std::shared_ptr<const TTextGlyph>> glyphs_;
  mutable size_t glyphBytes_ = 0;
};

}  // namespace gesk

#pragma once

// The text and typographic settings a text object carries. Drawing them
// into the object's bitmap is the text object's image builder's work.

#include <cstdint>
#include <string>
#include <vector>

namespace gesk {

class CImage1;
class CImage32;

class CTextBalloon {
 public:
  std::string GetFontName() const { return fontName_; }
  int32_t GetCharset() const { return charset_; }
  // The face name (Shift_JIS) and its character set go together.
  void SetFont(const std::string& name, int32_t charset = 1) {
    fontName_ = name;
    charset_ = charset;
  }
  bool IsBold() const { return bold_ != 0; }
  void SetBold(bool on) { bold_ = on ? 1 : 0; }
  bool IsItalic() const { return italic_ != 0; }
  void SetItalic(bool on) { italic_ = on ? 1 : 0; }
  bool IsStrike() const { return strike_ != 0; }
  void SetStrike(bool on) { strike_ = on ? 1 : 0; }
  bool IsUnderline() const { return underline_ != 0; }
  void SetUnderline(bool on) { underline_ = on ? 1 : 0; }
  // Vertical writing: lines become columns.
  bool IsColumn() const { return column_ != 0; }
  void SetColumn(bool on) { column_ = on ? 1 : 0; }
  // 0 points, 1 pixels: the unit of the size and both margins.
  int32_t GetUnit() const { return unit_; }
  void SetUnit(int32_t unit) { unit_ = unit; }
  double GetSize() const { return size_; }
  void SetSize(double size) { size_ = size; }
  double GetCharMargin() const { return charMargin_; }
  void SetCharMargin(double margin) { charMargin_ = margin; }
  double GetLineMargin() const { return lineMargin_; }
  void SetLineMargin(double margin) { lineMargin_ = margin; }
  // 0 top, 1 centre, 2 bottom of a line.
  int32_t GetAlign() const { return align_; }
  void SetAlign(int32_t align) { align_ = align; }
  // The text colour; the image builder sets it from the object's colour.
  uint32_t GetColor() const { return color_; }
  void SetColor(uint32_t color) { color_ = color; }
  uint32_t GetEdgeColor() const { return edgeColor_; }
  void SetEdgeColor(uint32_t color) { edgeColor_ = color; }
  // Outline width in pixels; 0 draws no outline.
  int32_t GetEdgeWidth() const { return edgeWidth_; }
  void SetEdgeWidth(int32_t width) { edgeWidth_ = width; }
  double GetRotation() const { return rotation_; }  // radians
  void SetRotation(double angle) { rotation_ = angle; }

  void ClearLines() { lines_.clear(); }
  void AddLine(const std::string& line) { lines_.push_back(line); }
  int32_t GetLineCount() const { return int32_t(lines_.size()); }
  // Empty for an index outside the lines.
  std::string GetLine(int32_t i) const {
    return i >= 0 && i < GetLineCount() ? lines_[size_t(i)] : std::string();
  }

  void Assign(const CTextBalloon& source) { *this = source; }

  // A size or margin in pixels at the resolution: points become
  // value * dpi / 72, at most 512; pixels stay as they are.
  double ToPixels(double value, int32_t dpi) const;
  // Lays the lines out and draws them into the image, which takes their
  // size: coverage in the text colour (alpha = coverage), an edge band in
  // the edge colour, lines turned into columns, then the rotation. Without
  // anti-aliasing the coverage is 0 or full. False, the image left empty
  // (1 x 1, transparent), when the picture would be over 32760 pixels a
  // side or 256 megapixels; nothing is drawn then.
  bool Draw32(CImage32& image, int32_t dpi, bool antiAlias) const;
  // The plain form: set bits are ink, no edge, no rotation.
  bool Draw1(CImage1& image, int32_t dpi) const;

 private:
  std::string fontName_;  // Shift_JIS
  int32_t charset_ = 1;   // the default set until a font is chosen
  uint8_t bold_ = 0, italic_ = 0, strike_ = 0, underline_ = 0, column_ = 0;
  int32_t unit_ = 0;
  double size_ = 10.0;
  double charMargin_ = 0.0;
  double lineMargin_ = 0.0;
  int32_t align_ = 0;
  uint32_t color_ = 0xFF000000;
  uint32_t edgeColor_ = 0xFFFFFFFF;
  int32_t edgeWidth_ = 0;
  double rotation_ = 0.0;
  std::vector<std::string> lines_;  // Shift_JIS, one a line
};

}  // namespace gesk

#pragma once

// The text settings a text object carries. So far the outline the object panel
// shows and the face name; the text, its layout and its drawing come with the
// text balloons.

#include <cstdint>
#include <string>

namespace gesk {

class CTextBalloon {
 public:
  uint32_t GetEdgeColor() const { return edgeColor_; }
  void SetEdgeColor(uint32_t color) { edgeColor_ = color; }
  // Outline width in pixels; 0 draws no outline.
  int32_t GetEdgeWidth() const { return edgeWidth_; }
  void SetEdgeWidth(int32_t width) { edgeWidth_ = width; }
  std::string GetFontName() const { return fontName_; }
  void SetFont(const std::string& name) { fontName_ = name; }
  void Assign(const CTextBalloon& source) { *this = source; }

 private:
  uint32_t edgeColor_ = 0xFFFFFFFF;
  int32_t edgeWidth_ = 0;
  std::string fontName_;  // Shift_JIS
};

}  // namespace gesk

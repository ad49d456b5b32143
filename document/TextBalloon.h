#pragma once

// The text settings a text object carries. For now only the outline the
// object panel shows; the text, font and layout come with the text objects.

#include <cstdint>

namespace gesk {

class CTextBalloon {
 public:
  uint32_t GetEdgeColor() const { return edgeColor_; }
  void SetEdgeColor(uint32_t color) { edgeColor_ = color; }
  // Outline width in pixels; 0 draws no outline.
  int32_t GetEdgeWidth() const { return edgeWidth_; }
  void SetEdgeWidth(int32_t width) { edgeWidth_ = width; }
  void Assign(const CTextBalloon& source) { *this = source; }

 private:
  uint32_t edgeColor_ = 0xFFFFFFFF;
  int32_t edgeWidth_ = 0;
};

}  // namespace gesk

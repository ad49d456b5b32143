#pragma once

// The text settings of a text object. Only the face name is held so far; the
// text, its layout and its drawing come with the text balloons.

#include <string>

namespace gesk {

class CTextBalloon {
 public:
  std::string GetFontName() const { return fontName_; }
  void SetFont(const std::string& name) { fontName_ = name; }

 private:
  std::string fontName_;  // Shift_JIS
};

}  // namespace gesk

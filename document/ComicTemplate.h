#pragma once

// The page guide measurements of a comic guide object: the basic frame, the
// finished frame, the bleed and the two-page spread, in centimetres. Every
// vector object carries one in its properties; new comic pages and the comic
// guide dialog apply the two presets.

#include <cstdint>

namespace gesk {

struct TComicTemplate {
  double innerWidth = 18.0;  // basic frame
  double innerHeight = 27.0;
  double outerWidth = 22.0;  // finished frame
  double outerHeight = 31.0;
  double cutSize = 0.3;  // bleed width
  uint8_t open = 0;      // two-page spread
  double openOffset = 0.0;

  // The frames of manuscripts to be submitted; the defaults above.
  void SetSubmissionPreset() { *this = TComicTemplate(); }
  // The frames of self-published books.
  void SetDoujinshiPreset() {
    *this = TComicTemplate();
    innerWidth = 15.0;
    innerHeight = 22.0;
    outerWidth = 18.2;
    outerHeight = 25.7;
  }
};

}  // namespace gesk

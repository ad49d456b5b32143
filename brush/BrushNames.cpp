/*
 * Translates between numbered settings and the names stored in XML. Blend modes and tri-states
 * share two templates over name tables, where the array index is the number and entry 0 is the
 * fallback both ways. Brush kinds go through a switch instead, since several codes share a name.
 */
#include "brush/BrushNames.h"

#include <iterator>

#include "brush/BrushInfo.h"

namespace gesk {

namespace {

// Reordering these names would change the number that existing files read back as.
constexpr const char* kBlendModes[] = {"normal", "mul", "add", "inverse", "overlay", "screen"};
constexpr const char* kTriStates[] = {"each", "on", "off"};

template <size_t kCount>
const char* NameOf(const char* const (&names)[kCount], int value) {
  // The sign test comes first because a negative value cast to size_t would turn huge.
  return value >= 0 && size_t(value) < kCount ? names[value] : names[0];
}

template <size_t kCount>
int ValueOf(const char* const (&names)[kCount], const std::string& text) {
  for (size_t i = 0; i < kCount; ++i) {
    if (text == names[i]) return int(i);
  }
  return 0;
}

}  // namespace

const char* BlendModeName(int value) { return NameOf(kBlendModes, value); }
int ParseBlendMode(const std::string& text) { return ValueOf(kBlendModes, text); }
const char* TriStateName(int value) { return NameOf(kTriStates, value); }
int ParseTriState(const std::string& text) { return ValueOf(kTriStates, text); }

const char* BrushKindName(int kind) {
  switch (kind) {
    case kBrushErase:
      return "erase";
    // Both codes write the same name, so the file does not keep which one it was.
    case kBrushWatercolorOld:
    case kBrushWatercolor:
      return "wc";
    case kBrushAirOld:
    case kBrushAir:
      return "air";
    case kBrushEdge:
      return "edge";
    case kBrushBlur:
      return "blur";
    case kBrushRound:
      return "round";
    case kBrushProgram:
      return "program";
    case kBrushBitmap:
      return "bitmap";
    default:
      return "pen";
  }
}

}  // namespace gesk

#pragma once

// Stand-ins for what the tool-option panel, the toolbar and the snap panel
// need of work still to come: the brush panel's pattern loading for the
// stamp. Deleted when branch i37 meets the branch that builds the pattern
// library.

#include <cstdint>

namespace gesk {

class CImage1;
class CImage32;
class CImage8;

// The pattern the stamp paints with in pattern mode: at most one image is
// set, by depth (32, 8 or 1); depth 0 when none is loaded.
struct TStampPattern {
  int32_t depth = 0;
  CImage32* image32 = nullptr;
  CImage8* image8 = nullptr;
  CImage1* image1 = nullptr;
};

// The brush panel loads the pattern selected in its pattern list (only when
// it differs from the loaded one) and reports the loaded one.
TStampPattern LoadPatternForPaste();
// The brush panel's command that adds a pattern from an image file.
void AddPatternFromFile();
// Whether the pattern dialog holds no pattern path yet.
bool IsPatternPathEmpty();

}  // namespace gesk

#pragma once

// The faces text is drawn with: fontconfig picks them, FreeType opens each
// font file once and keeps it for the life of the process.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace gesk {

// A face chosen for a request, with what the face lacks of the request and is
// made up when its glyphs are drawn.
struct TFaceMatch {
  FT_Face face = nullptr;
  bool embolden = false;  // bold asked of a face that has no bold weight
  bool oblique = false;   // italic asked of a face that has no slanted style
};

// The fontconfig language that a Windows character set number stands for;
// unknown numbers count as Western text.
const char* LanguageOfCharset(int charset);

// The scalable face fontconfig finds best for the family (Shift_JIS; empty
// for none), character set, weight and slant. A family that is not installed
// falls back to fontconfig's best match for the rest of the request. Null
// only when no scalable face can be opened at all.
TFaceMatch MatchFace(const std::string& family, int charset, bool bold, bool italic);

}  // namespace gesk

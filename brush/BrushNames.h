#pragma once

// Names written into the program's XML files for numbered settings: brush
// kinds in brush-set files, layer blend modes and the each/on/off setting in
// documents. Readers compare names exactly.

#include <string>

namespace gesk {

// "normal", "mul", "add", "inverse", "overlay", "screen" for 0..5; any other
// value is written as "normal" and any other text reads as 0.
const char* BlendModeName(int value);
int ParseBlendMode(const std::string& text);

// "each", "on", "off" for 0..2; any other value is written as "each" and any
// other text reads as 0.
const char* TriStateName(int value);
int ParseTriState(const std::string& text);

// The "type" of a brush kind: "pen", "erase", "wc" (2 and 8), "air" (3 and
// 9), "edge", "blur", "round", "program", "bitmap"; "pen" for kinds without
// a name of their own.
const char* BrushKindName(int kind);

}  // namespace gesk

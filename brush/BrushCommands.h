#pragma once

// The brush library's edits that the brush panel's commands make: copies,
// deletions and moves inside the six groups, the selection each leaves, and
// the new brushes made from a dropped script or image file. Nothing here
// touches the disk but the script's test run.

#include <string>
#include <vector>

#include "brush/BrushInfo.h"

namespace gesk {

class CImage32;
class CImage8;

// The density of a bitmap brush image: each pixel composited over opaque
// white, then 255 minus its luma. Black is 255, white and transparent 0.
bool MakeBrushDensity(const CImage32& source, CImage8& target);

// The name of a copy: "<name>のコピー" (message 17 with the name), unless
// the name already holds the copy mark (message 18), when it stays.
std::string BrushCopyName(const std::string& name);

// Appends a copy of brush s (named by BrushCopyName); the index to select
// (the new last), or -1 when s is not a brush of the list.
int CopyBrushInGroup(std::vector<CBrushInfo>& list, int s);
// Removes brush s; the index to select: s, lowered to the new last one, or -1
// when the list became empty. -1 and nothing removed when s is not a brush.
int DeleteBrushInGroup(std::vector<CBrushInfo>& list, int s);
// Moves brush s to the end of target; the index to select in source: s - 1
// held at 0, or -1 when the source became empty. With s out of range, or
// target the source itself, nothing moves and s is returned.
int MoveBrushToList(std::vector<CBrushInfo>& source, int s, std::vector<CBrushInfo>& target);

// Whether a dropped file is a brush script: its extension, in any case, is
// ".bs".
bool IsBrushScriptFile(const std::string& path);
// The file name (UTF-8 path) without folder and extension, in Shift_JIS.
std::string BrushNameOfFile(const std::string& path);

// Whether the script at path (UTF-8) loads and its main(0, 0, 1) runs.
bool TestBrushScript(const std::string& path);
// A new script brush for the file: width 15, minR 0.5, the script's
// parameters and their defaults, named after the file.
CBrushInfo MakeScriptBrush(const std::string& path);
// A new bitmap brush for the file: width 50, minR 0.5, named after the file,
// drawing with tip.
CBrushInfo MakeBitmapBrush(const std::string& path, CMangaBrushBitmap* tip);

}  // namespace gesk

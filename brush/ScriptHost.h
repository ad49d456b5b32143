#pragma once

// The process-wide side of brush scripts: the folder scripts are looked up
// in and the file their debug text goes to. The renderer whose script is
// running and the stroke counter are brush/ScriptApi.h's, the limits every
// script runs under brush/ScriptSandbox.h's; the interpreter itself stays
// inside brush/Script*.cpp.

#include <string>

namespace gesk {

class CBrushInfo;
class CStringMerge;

// Folder (UTF-8, ending in '/') that script file names without a folder are
// looked up in; empty until the brush panel sets it.
extern std::string brushScriptFolder;
void SetBrushScriptFolder(const std::string& folder);

// Reads the script of a script brush (a name without a folder is looked up
// in the brush-script folder); false when it cannot be read.
bool ReadBrushScriptText(const CBrushInfo& brush, std::string& text);

// Writes a script's debug text byte for byte to folder + "bs_debug.txt",
// replacing the file only when the whole text was written. Nothing is
// written for an empty text (true). False when the file could not be written.
bool WriteScriptDebugText(const CStringMerge& text, const std::string& folder);

}  // namespace gesk

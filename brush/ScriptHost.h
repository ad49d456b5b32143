#pragma once

// The process-wide side of brush scripts: the folder scripts are looked up
// in, the renderer whose script is running, the stroke counter scripts read,
// the limits every script runs under, and the file its debug text goes to.
// The interpreter itself stays inside brush/Script*.cpp.

#include <cstddef>
#include <cstdint>
#include <string>

namespace gesk {

class CBrushInfo;
class CMangaBrush;
class CStringMerge;

// Folder (UTF-8, ending in '/') that script file names without a folder are
// looked up in; empty until the brush panel sets it.
extern std::string brushScriptFolder;
void SetBrushScriptFolder(const std::string& folder);

// The renderer the brush-script functions act on: set on every entry into a
// renderer's script (opening it, each call of one of its functions, closing
// it) and cleared when that renderer closes its script or is destroyed.
extern CMangaBrush* currentScriptBrush;

// Strokes drawn with a script brush since start-up; bs_count reports it.
extern int32_t scriptStrokeCount;

// A script may be downloaded from anyone, so each runs fenced in:
// - memory of its interpreter state; an allocation beyond it is a script error;
inline constexpr size_t kScriptMemoryLimit = size_t(64) << 20;
// - size of a script file (or a chunk it loads from a file);
inline constexpr size_t kScriptFileLimit = size_t(8) << 20;
// - debug text per script state; what goes beyond ends in a truncation note;
inline constexpr uint32_t kScriptDebugTextLimit = uint32_t(1) << 20;
// - points of its polygon, segments of its Bezier path, and points the path
//   may flatten into when filled (a fill runs to its end, however long it
//   takes, and its time grows with the points); more is a script error;
inline constexpr size_t kScriptPolygonLimit = size_t(1) << 16;
inline constexpr size_t kScriptBezierLimit = size_t(1) << 16;
inline constexpr size_t kScriptFillPointLimit = size_t(1) << 16;
// - the length of a pattern handed to the string library's matchers, whose
//   recursion grows with it;
inline constexpr size_t kScriptPatternLimit = 4096;
// - the work one pattern search could take at worst, in matcher steps of a
//   few nanoseconds, told before it starts (no time limit reaches inside the
//   matcher); a search that could take more than about a second is refused;
inline constexpr double kScriptSearchSteps = 2e8;
// - time: each entry into a script (its top level when it opens, main,
//   param1 .. param10, use_base) is stopped once it has run this long, and a
//   script stopped once is not called again.
inline constexpr uint32_t kScriptTimeLimitMs = 1000;

// The time limit in force (kScriptTimeLimitMs unless changed); tests and
// fuzzing shorten it.
uint32_t GetScriptTimeLimitMs();
void SetScriptTimeLimitMs(uint32_t ms);

// Milliseconds of the clock the time limits are kept by.
int64_t ScriptClockMs();

// While in scope, no entry into a script runs past the deadline (of
// ScriptClockMs) either: an entry ended by it counts as cut short, not as a
// script that ran too long. Scopes nest; the earliest deadline holds.
class CScriptDeadlineScope {
 public:
  explicit CScriptDeadlineScope(int64_t deadlineMs);
  ~CScriptDeadlineScope();
  CScriptDeadlineScope(const CScriptDeadlineScope&) = delete;
  CScriptDeadlineScope& operator=(const CScriptDeadlineScope&) = delete;

 private:
  int64_t outer_;
};

// Reads the script of a script brush (a name without a folder is looked up
// in the brush-script folder); false when it cannot be read.
bool ReadBrushScriptText(const CBrushInfo& brush, std::string& text);

// The note that ends a debug text cut short at kScriptDebugTextLimit.
inline constexpr const char* kScriptDebugTruncated = "(debug text truncated)\r\n";

// Writes a script's debug text byte for byte to folder + "bs_debug.txt",
// replacing the file only when the whole text was written. Nothing is
// written for an empty text (true). False when the file could not be written.
bool WriteScriptDebugText(const CStringMerge& text, const std::string& folder);

}  // namespace gesk

#pragma once

// The interpreter a brush script runs in: a Lua state with the libraries
// scripts are given (base with coroutines, math, string, table, debug),
// fenced in by the limits below. Only brush/Script*.cpp make and run states;
// the limits, the time limit and the deadline scope are for everyone.

#include <cstddef>
#include <cstdint>
#include <string>

struct lua_State;

namespace gesk {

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

// The note that ends a debug text cut short at kScriptDebugTextLimit.
inline constexpr const char* kScriptDebugTruncated = "(debug text truncated)\r\n";

// What a state keeps about its own run; reached from any of its threads.
struct TScriptSandbox {
  bool stopped = false;         // the last entry ran past its time limit
  bool cutShort = false;        // ... or, stopped earlier, past an outer deadline
  bool debugTruncated = false;  // the debug text reached its limit
};

// A fresh state with its libraries open; null when one cannot be made.
lua_State* NewScriptState();
// Closes the state and frees what it kept.
void CloseScriptState(lua_State* state);
TScriptSandbox& SandboxOf(lua_State* state);

// Runs entry (a Lua C function; data is its only argument, as light
// userdata) protected and under the time limit. True when it returned
// without error; an error's message is dropped.
bool RunScriptEntry(lua_State* state, int (*entry)(lua_State*), void* data);

// Reads a script file for loading: a regular file of at most
// kScriptFileLimit bytes that is not a precompiled chunk. A first line
// starting with '#' is emptied (its line end kept, so line numbers hold).
// False, with a short reason, when it cannot be used.
bool ReadScriptSource(const std::string& path, std::string& text, const char*& reason);

}  // namespace gesk

#pragma once

// The interpreter a brush script runs in: a Lua state with the libraries
// scripts are given (base with coroutines, math, string, table, debug),
// fenced in by the limits of brush/ScriptHost.h. Only brush/Script*.cpp use
// it.

#include <string>

struct lua_State;

namespace gesk {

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

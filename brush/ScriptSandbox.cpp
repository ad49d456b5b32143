// The brush scripts' interpreter state: the libraries scripts are given and
// the fences around them. A script is a file anyone may hand out, so the
// state counts its memory, stops code that runs too long, refuses
// precompiled chunks (crafted bytecode can crash this interpreter) and
// closes the few library doors through which a script could crash or hang
// the program despite those limits.
#include "brush/ScriptSandbox.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "base/CrtRandom.h"
#include "base/FileRead.h"
#include "brush/ScriptPatternBound.h"

namespace gesk {

namespace {

// Instructions between two looks at the clock. The clock is also looked at
// before every function call and after every kAllocationCheckBytes of
// growth, since one library call or one concatenation can take long.
constexpr int kHookInstructions = 1000;
constexpr size_t kAllocationCheckBytes = size_t(1) << 20;

constexpr const char* kPrecompiled = "precompiled chunks are not loaded";
constexpr const char* kNoStandardInput = "brush scripts cannot read standard input";

uint32_t timeLimitMs = kScriptTimeLimitMs;
// The deadline of CScriptDeadlineScope, or none.
int64_t outerDeadlineMs = INT64_MAX;

// Milliseconds of a cheap monotonic clock (a few milliseconds coarse, which
// a limit of a second does not notice).
int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct TStateData {
  TScriptSandbox sandbox;
  lua_State* main = nullptr;  // the state's own thread
  size_t used = 0;            // bytes the state holds
  size_t grown = 0;           // bytes of growth since the clock was last read
  int64_t deadlineMs = 0;

  // Marks the state stopped once the entry's time is up.
  bool TimeIsUp() {
    if (!sandbox.stopped && NowMs() >= deadlineMs) sandbox.stopped = true;
    return sandbox.stopped;
  }
};

TStateData& DataOf(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return *static_cast<TStateData*>(ud);
}

// The allocator of every script state: refuses to grow past the memory
// limit, or once the entry's time is up (the interpreter turns either into a
// script error). Shrinking never fails, as the interpreter requires.
void* CountingAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
  TStateData& data = *static_cast<TStateData*>(ud);
  if (newSize == 0) {
    std::free(ptr);
    data.used -= oldSize;
    return nullptr;
  }
  if (newSize > oldSize) {
    if (newSize - oldSize > kScriptMemoryLimit - data.used) return nullptr;
    data.grown += newSize - oldSize;
    if (data.sandbox.stopped) return nullptr;
    if (data.grown >= kAllocationCheckBytes) {
      data.grown = 0;
      if (data.TimeIsUp()) return nullptr;
    }
  }
  void* block = std::realloc(ptr, newSize);
  if (block == nullptr && newSize > oldSize) return nullptr;
  // A shrink that failed keeps the old block; it is counted at the size
  // the interpreter will free it with.
  data.used = data.used - oldSize + newSize;
  return block != nullptr ? block : ptr;
}

// Raises a script error once the entry's time is up, and from then on at
// every instruction of every thread that reaches it, so that a script that
// catches the error with pcall cannot go on.
void DeadlineHook(lua_State* L, lua_Debug*) {
  TStateData& data = DataOf(L);
  if (!data.TimeIsUp()) return;
  lua_sethook(L, DeadlineHook, LUA_MASKCOUNT, 1);
  // Coroutines made from here on inherit the main thread's hook.
  if (L != data.main) lua_sethook(data.main, DeadlineHook, LUA_MASKCOUNT, 1);
  luaL_error(L, "the script ran too long and was stopped");
}

// Every call into a state is protected, so this only reports.
int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  std::fprintf(stderr, "brush script: unprotected error: %s\n", message ? message : "?");
  return 0;
}

int LoadResult(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

int RefuseLoad(lua_State* L, const char* reason) {
  lua_pushnil(L);
  lua_pushstring(L, reason);
  return 2;
}

// Loads a script file as a chunk: pushes the function, or the message of a
// failure and returns its status.
int LoadFileChunk(lua_State* L, const char* name) {
  lua_pushfstring(L, "@%s", name);
  const char* chunkName = lua_tostring(L, -1);
  const char* reason = nullptr;
  int status = LUA_ERRFILE;
  {
    // No Lua call in this block can raise an error past the string.
    std::string text;
    if (ReadScriptSource(name, text, reason))
      status = luaL_loadbuffer(L, text.data(), text.size(), chunkName);
  }
  if (reason != nullptr) lua_pushfstring(L, "cannot load %s: %s", name, reason);
  lua_remove(L, -2);
  return status;
}

int LoadStringChecked(lua_State* L) {
  size_t size = 0;
  const char* text = luaL_checklstring(L, 1, &size);
  const char* chunkName = luaL_optstring(L, 2, text);
  if (size > 0 && text[0] == LUA_SIGNATURE[0]) return RefuseLoad(L, kPrecompiled);
  return LoadResult(L, luaL_loadbuffer(L, text, size, chunkName));
}

struct TReaderState {
  bool first = true;
};

// The piece reader of load: as the library's own, but a stream whose first
// byte marks a precompiled chunk fails.
const char* CheckedReader(lua_State* L, void* ud, size_t* size) {
  TReaderState& state = *static_cast<TReaderState*>(ud);
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  lua_replace(L, 3);
  const char* piece = lua_tolstring(L, 3, size);
  if (state.first && *size > 0) {
    state.first = false;
    if (piece[0] == LUA_SIGNATURE[0]) luaL_error(L, kPrecompiled);
  }
  return piece;
}

int LoadChecked(lua_State* L) {
  const char* chunkName = luaL_optstring(L, 2, "=(load)");
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_settop(L, 3);
  TReaderState state;
  return LoadResult(L, lua_load(L, CheckedReader, &state, chunkName));
}

int LoadFileChecked(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  if (name == nullptr) return RefuseLoad(L, kNoStandardInput);
  return LoadResult(L, LoadFileChunk(L, name));
}

int DoFileChecked(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  if (name == nullptr) return luaL_error(L, kNoStandardInput);
  const int base = lua_gettop(L);
  if (LoadFileChunk(L, name) != 0) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - base;
}

// An error raised by the time limit leaves hooks off until it is caught, and
// the message handler of xpcall runs before that: a handler that loops would
// never be stopped. So once the script has been stopped, the handler is
// passed over and the message goes on as it is.
int GuardedHandler(lua_State* L) {
  if (DataOf(L).sandbox.stopped) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int XpcallGuarded(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_pushcclosure(L, GuardedHandler, 1);
  lua_insert(L, 1);
  const int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

// The library functions the fences below wrap, taken from the first state
// (they are the same in every state).
struct TOriginals {
  lua_CFunction find = nullptr;
  lua_CFunction match = nullptr;
  lua_CFunction gmatch = nullptr;
  lua_CFunction gfind = nullptr;
  lua_CFunction gsub = nullptr;
  lua_CFunction rep = nullptr;
  lua_CFunction getinfo = nullptr;
};
TOriginals originals;

// The string library's matcher recurses once per pattern item on the C
// stack (a pattern of a few hundred thousand items overflows it), and no
// time limit reaches inside it while it backtracks. So a pattern that is
// too long, or a search whose worst case is too much work for its text, is
// refused before the library starts.
template <lua_CFunction TOriginals::*kFunction>
int PatternChecked(lua_State* L) {
  constexpr bool kFind = kFunction == &TOriginals::find;
  constexpr bool kAnchorable = kFunction != &TOriginals::gmatch && kFunction != &TOriginals::gfind;
  size_t subjectSize = 0, patternSize = 0;
  const char* subject = lua_tolstring(L, 1, &subjectSize);
  const char* pattern = lua_tolstring(L, 2, &patternSize);
  // Arguments that are not texts are the library's to report.
  if (subject == nullptr || pattern == nullptr) return (originals.*kFunction)(L);
  double steps = kScriptSearchSteps * 2;  // refused unless measured
  if (kFind && (lua_toboolean(L, 4) || std::strpbrk(pattern, "^$*+?.([%-") == nullptr)) {
    steps = PlainSearchSteps(subjectSize, patternSize);
  } else if (patternSize > kScriptPatternLimit) {
    return luaL_error(L, "pattern too long");
  } else {
    try {
      steps = PatternSearchSteps({subject, subjectSize}, {pattern, patternSize}, kAnchorable);
    } catch (const std::bad_alloc&) {
    }
  }
  if (steps > kScriptSearchSteps) return luaL_error(L, "pattern search too costly for this text");
  return (originals.*kFunction)(L);
}

// string.rep copies the text n times in a loop that no instruction count
// reaches: an empty text repeated 1e15 times would never end.
int RepChecked(lua_State* L) {
  size_t size = 0;
  luaL_checklstring(L, 1, &size);
  const lua_Integer n = luaL_checkinteger(L, 2);
  if (n <= 0 || size == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (static_cast<size_t>(n) > kScriptMemoryLimit / size)
    return luaL_error(L, "resulting string too large");
  return originals.rep(L);
}

// debug.getinfo with an option string starting with '>' pops a value the
// caller never pushed and crashes.
int GetInfoChecked(lua_State* L) {
  const int options = lua_type(L, 1) == LUA_TTHREAD ? 3 : 2;
  const char* text = lua_tostring(L, options);
  if (text != nullptr && std::strchr(text, '>') != nullptr)
    return luaL_argerror(L, options, "invalid option");
  return originals.getinfo(L);
}

// A hook of the script's own would replace the time limit's.
int SetHookRefused(lua_State* L) { return luaL_error(L, "debug.sethook is not available"); }

// debug.debug waits for lines on standard input.
int DebugConsoleRefused(lua_State* L) { return luaL_error(L, "debug.debug is not available"); }

// math.random and math.randomseed on the program's generator, with the
// library's own arithmetic.
int RandomFromCrt(lua_State* L) {
  const lua_Number r = lua_Number(CrtRand() % kCrtRandMax) / lua_Number(kCrtRandMax);
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, r);
      break;
    case 1: {
      const int upper = luaL_checkint(L, 1);
      luaL_argcheck(L, 1 <= upper, 1, "interval is empty");
      lua_pushnumber(L, std::floor(r * upper) + 1);
      break;
    }
    case 2: {
      const int lower = luaL_checkint(L, 1);
      const int upper = luaL_checkint(L, 2);
      luaL_argcheck(L, lower <= upper, 2, "interval is empty");
      lua_pushnumber(L, std::floor(r * (lua_Number(upper) - lower + 1)) + lower);
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
  return 1;
}

int RandomSeedFromCrt(lua_State* L) {
  CrtSrand(static_cast<uint32_t>(luaL_checkint(L, 1)));
  return 0;
}

// Puts a function into the table at index t; with `original`, the function it
// replaces is kept there first (a missing one removes the entry instead).
void Replace(lua_State* L, int t, const char* name, lua_CFunction replacement,
             lua_CFunction* original = nullptr) {
  if (original != nullptr) {
    lua_getfield(L, t, name);
    *original = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    if (*original == nullptr) replacement = nullptr;
  }
  if (replacement != nullptr)
    lua_pushcfunction(L, replacement);
  else
    lua_pushnil(L);
  lua_setfield(L, t, name);
}

void FenceLibraries(lua_State* L) {
  const int globals = LUA_GLOBALSINDEX;
  Replace(L, globals, "loadstring", LoadStringChecked);
  Replace(L, globals, "load", LoadChecked);
  Replace(L, globals, "loadfile", LoadFileChecked);
  Replace(L, globals, "dofile", DoFileChecked);
  Replace(L, globals, "xpcall", XpcallGuarded);
  // A finaliser runs with hooks off, where no time limit can stop it;
  // newproxy is the only way a script can make one.
  Replace(L, globals, "newproxy", nullptr);

  lua_getfield(L, globals, LUA_STRLIBNAME);
  const int string = lua_gettop(L);
  Replace(L, string, "find", PatternChecked<&TOriginals::find>, &originals.find);
  Replace(L, string, "match", PatternChecked<&TOriginals::match>, &originals.match);
  Replace(L, string, "gmatch", PatternChecked<&TOriginals::gmatch>, &originals.gmatch);
  Replace(L, string, "gfind", PatternChecked<&TOriginals::gfind>, &originals.gfind);
  Replace(L, string, "gsub", PatternChecked<&TOriginals::gsub>, &originals.gsub);
  Replace(L, string, "rep", RepChecked, &originals.rep);

  lua_getfield(L, globals, LUA_DBLIBNAME);
  const int debug = lua_gettop(L);
  Replace(L, debug, "getinfo", GetInfoChecked, &originals.getinfo);
  Replace(L, debug, "sethook", SetHookRefused);
  Replace(L, debug, "debug", DebugConsoleRefused);

  lua_getfield(L, globals, LUA_MATHLIBNAME);
  const int math = lua_gettop(L);
  Replace(L, math, "random", RandomFromCrt);
  Replace(L, math, "randomseed", RandomSeedFromCrt);
  lua_settop(L, string - 1);
}

// Opens base (which brings the coroutines), math, string, table and debug,
// in that order, then fences them.
int OpenLibraries(lua_State* L) {
  const luaL_Reg libraries[] = {{"", luaopen_base},
                                {LUA_MATHLIBNAME, luaopen_math},
                                {LUA_STRLIBNAME, luaopen_string},
                                {LUA_TABLIBNAME, luaopen_table},
                                {LUA_DBLIBNAME, luaopen_debug}};
  for (const luaL_Reg& library : libraries) {
    lua_pushcfunction(L, library.func);
    lua_pushstring(L, library.name);
    lua_call(L, 1, 0);
  }
  FenceLibraries(L);
  return 0;
}

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

uint32_t GetScriptTimeLimitMs() { return timeLimitMs; }

int64_t ScriptClockMs() { return NowMs(); }

CScriptDeadlineScope::CScriptDeadlineScope(int64_t deadlineMs) : outer_(outerDeadlineMs) {
  outerDeadlineMs = std::min(outerDeadlineMs, deadlineMs);
}

CScriptDeadlineScope::~CScriptDeadlineScope() { outerDeadlineMs = outer_; }

void SetScriptTimeLimitMs(uint32_t ms) { timeLimitMs = ms; }

lua_State* NewScriptState() {
  auto* data = new (std::nothrow) TStateData;
  if (data == nullptr) return nullptr;
  lua_State* L = lua_newstate(CountingAlloc, data);
  if (L == nullptr) {
    delete data;
    return nullptr;
  }
  data->main = L;
  lua_atpanic(L, Panic);
  if (!RunScriptEntry(L, OpenLibraries, nullptr)) {
    CloseScriptState(L);
    return nullptr;
  }
  return L;
}

void CloseScriptState(lua_State* L) {
  TStateData* data = &DataOf(L);
  lua_sethook(L, nullptr, 0, 0);
  lua_close(L);
  delete data;
}

TScriptSandbox& SandboxOf(lua_State* L) { return DataOf(L).sandbox; }

bool RunScriptEntry(lua_State* L, int (*entry)(lua_State*), void* data) {
  TStateData& state = DataOf(L);
  state.sandbox.stopped = false;
  state.grown = 0;
  const int64_t own = NowMs() + timeLimitMs;
  state.deadlineMs = std::min(own, outerDeadlineMs);
  lua_sethook(L, DeadlineHook, LUA_MASKCALL | LUA_MASKCOUNT, kHookInstructions);
  const int status = lua_cpcall(L, entry, data);
  lua_settop(L, 0);
  state.sandbox.cutShort = state.sandbox.stopped && state.deadlineMs < own;
  return status == 0;
}

bool ReadScriptSource(const std::string& path, std::string& text, const char*& reason) {
  try {
    std::unique_ptr<FILE, FileCloser> file(OpenRegularFile(path));
    if (!file) {
      reason = "cannot open the file";
      return false;
    }
    text.clear();
    char block[1 << 16];
    size_t n = 0;
    while ((n = std::fread(block, 1, sizeof block, file.get())) > 0) {
      if (n > kScriptFileLimit - text.size()) {
        reason = "the file is too large";
        return false;
      }
      text.append(block, n);
    }
    if (std::ferror(file.get())) {
      reason = "cannot read the file";
      return false;
    }
  } catch (const std::bad_alloc&) {
    reason = "not enough memory";
    return false;
  }
  if (!text.empty() && text[0] == '#') text.erase(0, std::min(text.find('\n'), text.size()));
  if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
    reason = kPrecompiled;
    return false;
  }
  return true;
}

}  // namespace gesk

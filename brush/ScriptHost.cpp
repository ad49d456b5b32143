// The brush-script host: opening a script for a stroke, calling its main per
// dab, and the questions the brush designer asks a script (does it run, what
// parameters it offers, whether it wants a base point).
#include "brush/ScriptHost.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

#include "base/PathHelpers.h"
#include "base/ReplaceFile.h"
#include "base/TextConvert.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptApi.h"
#include "brush/ScriptSandbox.h"
#include "brush/Stroke.h"

namespace gesk {

std::string brushScriptFolder;

void SetBrushScriptFolder(const std::string& folder) { brushScriptFolder = folder; }

bool WriteScriptDebugText(const CStringMerge& text, const std::string& folder) {
  if (text.GetLength() == 0) return true;
  CReplaceFile file;
  if (!file.Open(folder + "bs_debug.txt")) return false;
  const bool written =
      std::fwrite(text.GetData(), 1, text.GetLength(), file.Stream()) == size_t(text.GetLength());
  return written && file.Commit();
}

namespace {

// The file a brush's script is read from: a name without a folder is looked
// up in brushScriptFolder. The name is Shift_JIS inside the program.
std::string ScriptPath(const CBrushInfo& brush) {
  const std::string& name = brush.scriptFile;
  if (name.empty()) return {};
  const bool hasFolder = name.find('/') != std::string::npos || FindLastChar(name, '\\') >= 0;
  return hasFolder ? SjisToUtf8(name) : brushScriptFolder + SjisToUtf8(name);
}

int RegisterEntry(lua_State* L) {
  RegisterBrushScriptApi(L);
  return 0;
}

struct TChunk {
  const std::string* text;
  const std::string* name;
};

// Loads the script and runs its top level.
int RunChunkEntry(lua_State* L) {
  const TChunk& chunk = *static_cast<const TChunk*>(lua_touserdata(L, 1));
  if (luaL_loadbuffer(L, chunk.text->data(), chunk.text->size(), chunk.name->c_str()) != 0)
    return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return 0;
}

// One call of a global function of the script; the lookup runs inside the
// protected call as well, since the globals may have an __index of the
// script's own.
struct TGlobalCall {
  using Reader = void (*)(lua_State* L, TGlobalCall& call);

  TGlobalCall(const char* function, int resultCount, Reader reader = nullptr)
      : name(function), results(resultCount), read(reader) {}

  const char* name;
  double args[3] = {};
  int argCount = 0;
  int results;
  // Reads the results off the top of the stack (still inside the call).
  Reader read;
  // What read took.
  std::string text;
  bool textOk = true;
  int32_t values[3] = {};
  bool flag = false;
};

int CallGlobalEntry(lua_State* L) {
  TGlobalCall& call = *static_cast<TGlobalCall*>(lua_touserdata(L, 1));
  lua_getfield(L, LUA_GLOBALSINDEX, call.name);
  for (int i = 0; i < call.argCount; ++i) lua_pushnumber(L, call.args[i]);
  lua_call(L, call.argCount, call.results);
  if (call.read != nullptr) call.read(L, call);
  return 0;
}

// name, minimum, maximum, default; a first result that is neither a string
// nor a number is an empty name.
void ReadParam(lua_State* L, TGlobalCall& call) {
  size_t size = 0;
  const char* name = lua_tolstring(L, -4, &size);
  for (int i = 0; i < 3; ++i) call.values[i] = ScriptInteger(lua_tonumber(L, i - 3));
  try {
    call.text.assign(name != nullptr ? name : "", name != nullptr ? size : 0);
  } catch (const std::bad_alloc&) {
    call.textOk = false;
  }
}

void ReadFlag(lua_State* L, TGlobalCall& call) { call.flag = lua_toboolean(L, -1) != 0; }

}  // namespace

bool CMangaBrush::EnterScript(int (*entry)(lua_State*), void* data) {
  if (script == nullptr) return false;
  currentScriptBrush = this;
  const bool ok = RunScriptEntry(script, entry, data);
  if (SandboxOf(script).stopped) {
    scriptStopped = 1;
    scriptCutShort = SandboxOf(script).cutShort ? 1 : 0;
    scriptReady = 0;
  }
  return ok;
}

void CMangaBrush::OpenScript(const CBrushStroke& stroke) {
  CloseScript();
  currentScriptBrush = this;
  width = 1.0;
  maxWidth = 1.0;
  minWidth = 0.5;
  opacity = 1.0;
  const CBrushInfo* brush = stroke.GetBrush();
  if (brush != nullptr) {
    for (int i = 0; i < CBrushProperty::kSlots; ++i) params[i] = brush->property.values[size_t(i)];
  }
  debugText.Reset();
  scriptStopped = 0;
  scriptCutShort = 0;
  if (depth == 32 && target32.layer && (target32.selection || protectAlpha)) {
    scratch32 = std::make_unique<CImageTile32>();
    scratch32->Resize(target32.layer->Width(), target32.layer->Height());
  } else if (depth == 8 && target8.layer && target8.selection) {
    scratch8 = std::make_unique<CImageTile8>();
    scratch8->Resize(target8.layer->Width(), target8.layer->Height());
  } else if (depth == 1 && target1.layer && target1.selection) {
    scratch1 = std::make_unique<CImageTile1>();
    scratch1->Resize(target1.layer->Width(), target1.layer->Height());
  }
  script = NewScriptState();
  scriptReady = 0;
  if (script == nullptr || !EnterScript(RegisterEntry, nullptr)) return;
  const std::string path = brush != nullptr ? ScriptPath(*brush) : std::string();
  if (path.empty()) return;
  std::string text;
  const char* reason = nullptr;
  if (!ReadScriptSource(path, text, reason)) return;
  const std::string name = "@" + path;
  TChunk chunk{&text, &name};
  if (EnterScript(RunChunkEntry, &chunk) && !scriptStopped) scriptReady = 1;
}

void CMangaBrush::CloseScript() {
  if (script != nullptr) {
    currentScriptBrush = this;
    CloseScriptState(script);
    script = nullptr;
    scriptReady = 0;
  }
  if (currentScriptBrush == this) currentScriptBrush = nullptr;
  scratch32.reset();
  scratch8.reset();
  scratch1.reset();
}

bool CMangaBrush::RunScriptMain(double x, double y, double pressure) {
  if (!scriptReady) return false;
  TGlobalCall call("main", 1);
  call.args[0] = x;
  call.args[1] = y;
  call.args[2] = pressure;
  call.argCount = 3;
  return EnterScript(CallGlobalEntry, &call);
}

bool CMangaBrush::TestScript(const CBrushStroke& stroke) {
  OpenScript(stroke);
  const bool ok = scriptReady && RunScriptMain(0, 0, 1.0);
  CloseScript();
  return ok;
}

bool CMangaBrush::QueryScriptParam(const CBrushStroke& stroke, int slot, std::string& name,
                                   int32_t& min, int32_t& max, int32_t& def) {
  static const char* const kNames[] = {"param1", "param2", "param3", "param4", "param5",
                                       "param6", "param7", "param8", "param9", "param10"};
  OpenScript(stroke);
  TGlobalCall call(kNames[slot >= 0 && slot < 10 ? slot : 0], 4, ReadParam);
  const bool ok = scriptReady && EnterScript(CallGlobalEntry, &call) && call.textOk;
  CloseScript();
  if (!ok) return false;
  // Script texts are taken as they are: on the system this program grew up
  // on, the script's code page and the program's are the same.
  name = std::move(call.text);
  int32_t lo = call.values[0], hi = call.values[1];
  if (hi < lo) std::swap(lo, hi);
  min = std::max(lo, 0);
  max = std::min(hi, 100);
  def = call.values[2];
  return true;
}

bool CMangaBrush::QueryUseBase(const CBrushStroke& stroke, bool& flag) {
  OpenScript(stroke);
  TGlobalCall call("use_base", 1, ReadFlag);
  const bool ok = scriptReady && EnterScript(CallGlobalEntry, &call);
  CloseScript();
  if (ok) flag = call.flag;
  return ok;
}

bool CMangaBrush::RefreshScriptParams(CBrushInfo& brush, bool takeDefaults) {
  if (brush.kind != kBrushProgram) return true;
  const CBrushProperty before = brush.property;
  const uint8_t useBaseBefore = brush.useBase;
  CBrushProperty& property = brush.property;
  property.count = 0;
  CBrushStroke stroke;
  stroke.SetBrush(&brush);
  CMangaBrush renderer;
  bool stopped = false;
  for (int i = 0; i < CBrushProperty::kSlots && !stopped; ++i) {
    const size_t s = size_t(i);
    int32_t def = 0;
    if (renderer.QueryScriptParam(stroke, i, property.names[s], property.mins[s], property.maxs[s],
                                  def)) {
      if (takeDefaults) property.values[s] = def;
      ++property.count;
    }
    stopped = renderer.ScriptWasStopped();
  }
  property.ClampValues();
  brush.useBase = 0;
  bool flag = false;
  if (!stopped && renderer.QueryUseBase(stroke, flag)) brush.useBase = flag ? 1 : 0;
  if (renderer.ScriptWasCutShort()) {
    brush.property = before;
    brush.useBase = useBaseBefore;
    brush.scriptParamsPending = 1;
    return true;
  }
  brush.scriptParamsPending = 0;
  return !stopped && !renderer.ScriptWasStopped();
}

bool ReadBrushScriptText(const CBrushInfo& brush, std::string& text) {
  const std::string path = ScriptPath(brush);
  const char* reason = nullptr;
  return !path.empty() && ReadScriptSource(path, text, reason);
}

}  // namespace gesk

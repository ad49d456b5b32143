#include "brush/ScriptHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <climits>
#include <filesystem>
#include <memory>

#include "base/CrtRandom.h"
#include "brush/ScriptApi.h"
#include "brush/ScriptFixture.h"
#include "brush/ScriptSandbox.h"
#include "support/ScopedFileSizeLimit.h"

namespace gesk {
namespace {

using ScriptHostTest = ScriptTest;

TEST_F(ScriptHostTest, BareNamesComeFromTheScriptFolder) {
  const std::string saved = brushScriptFolder;
  SetBrushScriptFolder(dir.Path().string() + "/");
  std::filesystem::create_directories(dir.Path() / "sub");
  TempDir::Write(dir / "bare.lua", "x = 1");
  TempDir::Write(dir / "sub/inner.lua", "x = 1");
  const struct {
    std::string file;
    bool ready;
  } cases[] = {
      {"bare.lua", true},
      {"missing.lua", false},
      {"", false},
      // A name with a folder is used as it stands (here: relative to the
      // working folder, where it does not exist).
      {"sub/inner.lua", false},
      {"sub\\inner.lua", false},
      {dir / "sub/inner.lua", true},
  };
  for (const auto& c : cases) {
    brush.scriptFile = c.file;
    renderer.OpenScript(stroke);
    EXPECT_EQ(bool(renderer.scriptReady), c.ready) << c.file;
    EXPECT_NE(renderer.script, nullptr);
  }
  SetBrushScriptFolder(saved);
}

TEST_F(ScriptHostTest, StatesOpenExactlyTheScriptLibraries) {
  UseScript(
      "local names = {}\n"
      "for k in pairs(_G) do if k:sub(1, 3) == 'bs_' then names[#names + 1] = k end end\n"
      "function main()\n"
      "  emit(type(coroutine), type(math), type(string), type(table), type(debug))\n"
      "  emit(type(io), type(os), type(package), type(require), type(module))\n"
      "  emit(#names, type(bs_param1), type(bs_fill))\n"
      "end\n");
  ASSERT_TRUE(OpenAndRun());
  const std::vector<std::string> want = {"table table table table table", "nil nil nil nil nil",
                                         "57 function function"};
  EXPECT_EQ(DebugLines(), want);
}

TEST_F(ScriptHostTest, OpenCopiesParametersAndMakesTheScratchImageTheTargetNeeds) {
  brush.property.values[4] = 77;
  UseScript("function main() end");
  renderer.OpenScript(stroke);
  EXPECT_TRUE(renderer.scriptReady);
  EXPECT_EQ(renderer.params[4], 77);
  EXPECT_EQ(renderer.scratch32, nullptr);  // no selection, no alpha lock

  CImageTile8 selection;
  selection.Resize(kSide, kSide);
  CImageTile8 l8;
  l8.Resize(20, 10);
  CImageTile1 l1;
  l1.Resize(30, 10);
  renderer.SetProtectAlpha(true);
  renderer.OpenScript(stroke);
  ASSERT_NE(renderer.scratch32, nullptr);
  EXPECT_EQ(renderer.scratch32->Width(), kSide);
  renderer.SetProtectAlpha(false);
  renderer.SetTarget8(&l8, nullptr, nullptr, nullptr, &selection, nullptr);
  renderer.OpenScript(stroke);
  EXPECT_EQ(renderer.scratch32, nullptr);
  ASSERT_NE(renderer.scratch8, nullptr);
  EXPECT_EQ(renderer.scratch8->Width(), 20);
  renderer.SetTarget1(&l1, nullptr, nullptr, nullptr, &selection);
  renderer.OpenScript(stroke);
  ASSERT_NE(renderer.scratch1, nullptr);
  EXPECT_EQ(renderer.scratch1->Width(), 30);

  renderer.CloseScript();
  EXPECT_EQ(renderer.script, nullptr);
  EXPECT_FALSE(renderer.scriptReady);
  EXPECT_EQ(renderer.scratch1, nullptr);
  EXPECT_EQ(currentScriptBrush, nullptr);
}

TEST_F(ScriptHostTest, QueryScriptParamReadsNameBoundsAndDefault) {
  UseScript(
      "function param1() return 'only a name' end\n"
      "function param2() return 'x', 80, 10, 50 end\n"
      "function param3() return 'y', -5, 300, 150 end\n"
      "function param4() return 12, 10.5, 11.5, 2.5 end\n"
      "function param5() return {}, '20', 30, -7 end\n"
      "function param6() error('no') end\n"
      "param7 = 5\n");
  const struct {
    int slot;
    bool ok;
    std::string name;
    int32_t min, max, def;
  } cases[] = {
      {0, true, "only a name", 0, 0, 0},   // missing results read as 0
      {1, true, "x", 10, 80, 50},          // reversed bounds are swapped
      {2, true, "y", 0, 100, 150},         // bounds held to 0..100, the default is not
      {3, true, "12", 10, 12, 2},          // integers rounded, halves to even
      {4, true, "", 20, 30, -7},           // a name that is no text is empty
      {5, false, "?", -1, -1, -1},         // an error leaves the outputs alone
      {6, false, "?", -1, -1, -1},         // so does a global that is no function
      {7, false, "?", -1, -1, -1},         // and a missing one
      {99, true, "only a name", 0, 0, 0},  // other slots ask param1
  };
  for (const auto& c : cases) {
    std::string name = "?";
    int32_t min = -1, max = -1, def = -1;
    EXPECT_EQ(renderer.QueryScriptParam(stroke, c.slot, name, min, max, def), c.ok) << c.slot;
    EXPECT_EQ(name, c.name) << c.slot;
    EXPECT_EQ(min, c.min) << c.slot;
    EXPECT_EQ(max, c.max) << c.slot;
    EXPECT_EQ(def, c.def) << c.slot;
    EXPECT_EQ(renderer.script, nullptr);
  }
}

TEST_F(ScriptHostTest, RefreshTakesParametersAndBasePointFromTheScript) {
  UseScript(
      "function param1() return 'size', 1, 60, 150 end\n"
      "function param3() return 'angle', 0, 360, 45 end\n"
      "function use_base() return 1 end\n");
  brush.property.values = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  CBrushInfo kept = brush;
  EXPECT_TRUE(CMangaBrush::RefreshScriptParams(brush, true));
  EXPECT_EQ(brush.property.count, 2);
  EXPECT_EQ(brush.property.names[0], "size");
  EXPECT_EQ(brush.property.names[1], kept.property.names[1]);
  EXPECT_EQ(brush.property.names[2], "angle");
  // The default 150 is lowered to the maximum only by the clamp.
  EXPECT_EQ(brush.property.values[0], 60);
  EXPECT_EQ(brush.property.values[1], 12);
  EXPECT_EQ(brush.property.values[2], 45);
  EXPECT_EQ(brush.property.maxs[2], 100);
  EXPECT_EQ(brush.useBase, 1);

  // Without takeDefaults the values stay, within the script's bounds.
  CMangaBrush::RefreshScriptParams(kept, false);
  EXPECT_EQ(kept.property.values[0], 11);
  EXPECT_EQ(kept.property.values[2], 13);

  UseScript("function param1() return 'a', 0, 10, 5 end\n");
  brush.useBase = 1;
  CMangaBrush::RefreshScriptParams(brush, true);
  EXPECT_EQ(brush.useBase, 0);
  EXPECT_EQ(brush.property.count, 1);

  CBrushInfo pen;
  pen.property.count = 3;
  pen.useBase = 1;
  EXPECT_TRUE(CMangaBrush::RefreshScriptParams(pen, true));
  EXPECT_EQ(pen.property.count, 3);
  EXPECT_EQ(pen.useBase, 1);
}

TEST_F(ScriptHostTest, TestScriptRunsMainOnce) {
  const struct {
    const char* script;
    bool ok;
  } cases[] = {
      {"function main(x, y, p) assert(x == 0 and y == 0 and p == 1) end", true},
      {"function main() error('broken') end", false},
      {"function main( end", false},
      {"error('top level')", false},
      {"x = 1", false},
  };
  for (const auto& c : cases) {
    UseScript(c.script);
    EXPECT_EQ(renderer.TestScript(stroke), c.ok) << c.script;
    EXPECT_EQ(renderer.script, nullptr);
  }
  brush.scriptFile = dir / "none.lua";
  EXPECT_FALSE(renderer.TestScript(stroke));
}

// Scripts that never return, wherever they are entered.
TEST_F(ScriptHostTest, RunawayScriptsAreStopped) {
  const std::string forever = "while true do end";
  const struct {
    const char* where;
    std::string script;
  } cases[] = {
      {"main", "function main() " + forever + " end"},
      {"main catching the stop",
       "function main() while true do pcall(function() " + forever + " end) end end"},
      {"main in a message handler",
       "function main() xpcall(error, function() " + forever + " end) end"},
      {"main in a message handler after the stop",
       "function main() while true do xpcall(function() " + forever + " end, function() " +
           forever + " end) end end"},
      {"main in a coroutine",
       "function main() while true do coroutine.resume(coroutine.create(function() " + forever +
           " end)) end end"},
      {"main through a metamethod",
       "function main() local t = setmetatable({}, {__index = function() " + forever +
           " end}) return t.x end"},
      {"param1", "function main() end function param1() " + forever + " end"},
      {"use_base", "function main() end function use_base() " + forever + " end"},
      {"the global lookup", "setmetatable(_G, {__index = function() " + forever + " end})"},
      {"top level", forever},
  };
  // Every case runs into the time limit, some several times; its length does
  // not change how a script is stopped, so a short one keeps this quick.
  SetScriptTimeLimitMs(100);
  for (const auto& c : cases) {
    UseScript(c.script);
    std::string name;
    int32_t a = 0, b = 0, d = 0;
    bool flag = false;
    // Each question opens the script anew; one of them meets the loop.
    renderer.TestScript(stroke);
    bool stopped = renderer.ScriptWasStopped();
    renderer.QueryScriptParam(stroke, 0, name, a, b, d);
    stopped = stopped || renderer.ScriptWasStopped();
    renderer.QueryUseBase(stroke, flag);
    stopped = stopped || renderer.ScriptWasStopped();
    EXPECT_TRUE(stopped) << c.where;
    // A stroke's script stopped in main is not called again.
    renderer.OpenScript(stroke);
    if (renderer.scriptReady && !renderer.RunScriptMain(0, 0, 1)) {
      EXPECT_TRUE(renderer.ScriptWasStopped()) << c.where;
      EXPECT_FALSE(renderer.scriptReady) << c.where;
      EXPECT_FALSE(renderer.RunScriptMain(0, 0, 1)) << c.where;
    }
  }
}

// Between two looks of the instruction count at the clock, slow library
// calls or concatenations of long texts could go on for hours; so a script
// whose time is up makes no further call and grows no further.
TEST_F(ScriptHostTest, AScriptOutOfTimeCallsAndGrowsNoFurther) {
  UseScript(
      "collectgarbage('setpause', 100) collectgarbage('setstepmul', 100000)\n"
      "big = 'x' for i = 1, 23 do big = big .. big end\n"
      "joins = 0\n"
      "function main(x)\n"
      "  if x == 0 then while true do bs_debug('call') end end\n"
      "  while true do joins = joins + 1 local s = big .. joins end\n"
      "end\n");
  SetScriptTimeLimitMs(60000);
  renderer.OpenScript(stroke);
  ASSERT_TRUE(renderer.scriptReady);
  SetScriptTimeLimitMs(0);
  EXPECT_FALSE(renderer.RunScriptMain(0, 0, 1));
  EXPECT_TRUE(renderer.ScriptWasStopped());
  EXPECT_TRUE(DebugLines().empty());

  SetScriptTimeLimitMs(60000);
  renderer.OpenScript(stroke);
  ASSERT_TRUE(renderer.scriptReady);
  // Each join copies 8 MiB (the collector is told to keep up with them): a
  // millisecond's worth is a few, while the instruction count alone would
  // let well over a hundred more through.
  SetScriptTimeLimitMs(1);
  EXPECT_FALSE(renderer.RunScriptMain(1, 0, 1));
  EXPECT_TRUE(renderer.ScriptWasStopped());
  lua_getfield(renderer.script, LUA_GLOBALSINDEX, "joins");
  EXPECT_LT(lua_tonumber(renderer.script, -1), 50);
  lua_pop(renderer.script, 1);
}

TEST_F(ScriptHostTest, RefreshAsksARunawayScriptNothingMore) {
  // Each state that opens draws one number, so the generator tells how many
  // opened.
  UseScript("math.random() function param1() while true do end end\n");
  CrtSrand(5);
  EXPECT_FALSE(CMangaBrush::RefreshScriptParams(brush, true));
  EXPECT_EQ(brush.property.count, 0);
  const uint32_t after = CrtRandState();
  CrtSrand(5);
  CrtRand();
  EXPECT_EQ(after, CrtRandState());
}

TEST_F(ScriptHostTest, PrecompiledChunksAreRefused) {
  // The interpreter would trust whatever follows the signature.
  const char kBytes[] = "\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00garbage";
  const std::string bytecode(kBytes, sizeof kBytes - 1);
  TempDir::Write(dir / "compiled.luac", bytecode);
  TempDir::Write(dir / "shebang.luac", "#!/usr/bin/lua\n" + bytecode);
  TempDir::Write(dir / "source.lua", "return 7");
  for (const char* name : {"compiled.luac", "shebang.luac"}) {
    brush.scriptFile = dir / name;
    renderer.OpenScript(stroke);
    EXPECT_FALSE(renderer.scriptReady) << name;
  }
  const std::string compiled = dir / "compiled.luac", source = dir / "source.lua";
  UseScript(
      "function main()\n"
      "  local dumped = string.dump(function() return 1 end)\n"
      "  emit(loadstring(dumped))\n"
      "  local piece = 0\n"
      "  emit(load(function() piece = piece + 1 if piece == 1 then return dumped end end))\n"
      "  emit(loadfile('" +
      compiled +
      "'))\n"
      "  emit(pcall(dofile, '" +
      compiled +
      "'))\n"
      "  emit(loadfile())\n"
      "  emit(pcall(dofile))\n"
      "  emit(loadstring('return 7')(), dofile('" +
      source + "'), loadfile('" + source +
      "')())\n"
      "  local parts, i = {'return ', '8'}, 0\n"
      "  emit(load(function() i = i + 1 return parts[i] end)())\n"
      "end\n");
  ASSERT_TRUE(OpenAndRun());
  const std::vector<std::string> lines = DebugLines();
  ASSERT_EQ(lines.size(), 8u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].rfind(i == 3 ? "false" : "nil", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find("precompiled chunks are not loaded"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(lines[4], "nil brush scripts cannot read standard input");
  EXPECT_EQ(lines[5].rfind("false", 0), 0u);
  EXPECT_EQ(lines[6], "7 7 7");
  EXPECT_EQ(lines[7], "8");
}

TEST_F(ScriptHostTest, ScriptsReachOnlyTheRendererThatEnteredThem) {
  UseScript("function main(x, y) bs_pixel_set(x, y, 255, 0, 0, 255) end");
  renderer.OpenScript(stroke);
  CImageTile32 previewLayer;
  previewLayer.Resize(kSide, kSide);
  auto preview = std::make_unique<CMangaBrush>();
  preview->SetTarget32(&previewLayer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  preview->OpenScript(stroke);
  EXPECT_EQ(currentScriptBrush, preview.get());
  // The stroke goes on after another renderer opened a script.
  ASSERT_TRUE(renderer.RunScriptMain(1, 2, 1));
  EXPECT_EQ(currentScriptBrush, &renderer);
  EXPECT_EQ(layer.GetPixel(1, 2), 0xFFFF0000u);
  EXPECT_EQ(previewLayer.GetPixel(1, 2), 0u);
  ASSERT_TRUE(preview->RunScriptMain(3, 4, 1));
  EXPECT_EQ(previewLayer.GetPixel(3, 4), 0xFFFF0000u);
  // A preview renderer going away leaves no pointer to itself behind.
  preview.reset();
  EXPECT_EQ(currentScriptBrush, nullptr);
  ASSERT_TRUE(renderer.RunScriptMain(5, 6, 1));
  EXPECT_EQ(layer.GetPixel(5, 6), 0xFFFF0000u);
  renderer.CloseScript();
  EXPECT_EQ(currentScriptBrush, nullptr);
}

TEST_F(ScriptHostTest, MemoryIsCapped) {
  SetScriptTimeLimitMs(60000);
  UseScript(
      "function main()\n"
      "  local ok, message = pcall(function() local t = {} for i = 1, 1e9 do t[i] = "
      "string.rep('x', 65536) .. i end end)\n"
      "  collectgarbage()\n"
      "  emit(ok, message)\n"
      "  emit(pcall(string.rep, 'x', 1e9))\n"
      "  emit(#string.rep('xy', 5e5))\n"
      "end\n");
  ASSERT_TRUE(OpenAndRun());
  const std::vector<std::string> lines = DebugLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "false not enough memory");
  EXPECT_EQ(lines[1].rfind("false", 0), 0u);
  EXPECT_EQ(lines[2], "1000000");
  EXPECT_FALSE(renderer.ScriptWasStopped());
}

// Library calls that would crash or hang the program without their fences.
TEST_F(ScriptHostTest, LibraryDoorsAreClosed) {
  // Long texts are searched here; a busy machine must not stop the script.
  SetScriptTimeLimitMs(60000);
  UseScript(
      "function main()\n"
      "  local s = string.rep('a', 300000)\n"
      "  emit(pcall(string.find, s, string.rep('a?', 300000)))\n"
      "  emit(string.find(s, string.rep('a', 5000), 1, true))\n"
      "  emit(s:match('^(a+)$') == s, (string.gsub('abc', '%w', '%0%0')))\n"
      "  emit(#string.rep('', 1e15), #string.rep('ab', -3))\n"
      "  emit(pcall(debug.getinfo, 1, '>S'))\n"
      "  emit(pcall(debug.sethook))\n"
      "  emit(pcall(debug.debug))\n"
      "  emit(type(newproxy), type(debug.getinfo(1, 'Sl')))\n"
      "  local function nest() coroutine.wrap(nest)() end\n"
      "  emit((pcall(nest)))\n"
      "end\n");
  ASSERT_TRUE(OpenAndRun());
  const std::vector<std::string> lines = DebugLines();
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_NE(lines[0].find("false"), std::string::npos);
  EXPECT_NE(lines[0].find("pattern too long"), std::string::npos);
  EXPECT_EQ(lines[1], "1 5000");
  EXPECT_EQ(lines[2], "true aabbcc");
  EXPECT_EQ(lines[3], "0 0");
  for (size_t i = 4; i < 7; ++i) EXPECT_EQ(lines[i].rfind("false", 0), 0u) << lines[i];
  EXPECT_EQ(lines[7], "nil table");
  EXPECT_EQ(lines[8], "false");
}

// The matcher cannot be stopped while it backtracks, so a search whose worst
// case is far too much work for its text is refused before it starts;
// everyday searches over long texts still run.
TEST_F(ScriptHostTest, RunawayPatternSearchesAreRefused) {
  SetScriptTimeLimitMs(60000);
  UseScript(
      "function main()\n"
      "  local a = string.rep('a', 2000)\n"
      "  emit(pcall(string.find, a, 'a*a*b'))\n"
      "  emit(pcall(string.match, a, '^(a-)(a-)(a-)b'))\n"
      "  emit(pcall(function() for w in a:gmatch('a*a*b') do end end))\n"
      "  emit(pcall(string.gsub, a, 'a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?a?b', ''))\n"
      "  emit(pcall(string.find, string.rep('a', 1e6), string.rep('a', 1e5) .. 'b', 1, true))\n"
      "  emit(select(2, string.rep('word  ', 20000):gsub('%s+', ' ')))\n"
      "  local n = 0\n"
      "  for d in string.rep('12,', 20000):gmatch('(%d+),') do n = n + 1 end\n"
      "  emit(n)\n"
      "  local x = string.rep('x', 200)\n"
      "  emit(('  ' .. x .. '  '):match('^%s*(.-)%s*$') == x)\n"
      "  n = 0\n"
      "  for d in string.rep('12, ', 20000):gmatch('(.-),') do n = n + 1 end\n"
      "  emit(n)\n"
      "end\n");
  ASSERT_TRUE(OpenAndRun());
  const std::vector<std::string> lines = DebugLines();
  ASSERT_EQ(lines.size(), 9u);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(lines[i].rfind("false ", 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find("pattern search too costly"), std::string::npos) << lines[i];
  }
  EXPECT_EQ(lines[5], "20000");
  EXPECT_EQ(lines[6], "20000");
  EXPECT_EQ(lines[7], "true");
  EXPECT_EQ(lines[8], "20000");
}

TEST(ScriptDebugText, WrittenWholeOrNotAtAll) {
  TempDir dir;
  const std::string folder = dir.Path().string() + "/";
  CStringMerge text;
  EXPECT_TRUE(WriteScriptDebugText(text, folder));
  EXPECT_FALSE(std::filesystem::exists(dir / "bs_debug.txt"));
  text.AppendString("line\x82\xA0");
  text.AppendNewLine();
  EXPECT_TRUE(WriteScriptDebugText(text, folder));
  EXPECT_EQ(TempDir::ReadText(dir / "bs_debug.txt"), "line\x82\xA0\r\n");
  for (int i = 0; i < 1000; ++i) text.AppendString("0123456789");
  {
    ScopedFileSizeLimit limit(100);
    EXPECT_FALSE(WriteScriptDebugText(text, folder));
  }
  EXPECT_EQ(TempDir::ReadText(dir / "bs_debug.txt"), "line\x82\xA0\r\n");
  EXPECT_FALSE(WriteScriptDebugText(text, folder + "none/"));
}

}  // namespace
}  // namespace gesk

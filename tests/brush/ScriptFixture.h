#pragma once

// A script brush aimed at a small 32-bit layer: the script text goes to a
// file of its own, main runs on the renderer, and what the script wrote with
// bs_debug comes back as lines.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptSandbox.h"
#include "brush/Stroke.h"
#include "support/TempDir.h"

namespace gesk {

// Defines emit(...): one debug line of its arguments, numbers written in
// full.
inline constexpr const char* kEmitPrelude =
    "local function text(v)\n"
    "  if type(v) == 'number' then return string.format('%.17g', v) end\n"
    "  return tostring(v)\n"
    "end\n"
    "function emit(...)\n"
    "  local t = {}\n"
    "  for i = 1, select('#', ...) do t[i] = text((select(i, ...))) end\n"
    "  bs_debug(table.concat(t, ' '))\n"
    "end\n";

class ScriptTest : public ::testing::Test {
 protected:
  static constexpr int kSide = 64;

  ScriptTest() {
    layer.Resize(kSide, kSide);
    renderer.SetTarget32(&layer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    brush.SetKindProgram();
    stroke.SetBrush(&brush);
    // The program's own limit: a shorter one made ordinary scripts fail on a
    // loaded machine under the sanitizers.
    SetScriptTimeLimitMs(kScriptTimeLimitMs);
  }
  ~ScriptTest() override { SetScriptTimeLimitMs(kScriptTimeLimitMs); }

  // Writes the script (after the emit prelude) and points the brush at it.
  void UseScript(const std::string& text, const std::string& name = "script.lua") {
    TempDir::Write(dir / name, std::string(kEmitPrelude) + text);
    brush.scriptFile = dir / name;
  }

  // Opens the script and runs main(x, y, pressure) once.
  bool OpenAndRun(double x = 0, double y = 0, double pressure = 1) {
    renderer.OpenScript(stroke);
    return renderer.RunScriptMain(x, y, pressure);
  }

  std::vector<std::string> DebugLines() const {
    const std::string text(reinterpret_cast<const char*>(renderer.debugText.GetData()),
                           renderer.debugText.GetLength());
    std::vector<std::string> lines;
    for (size_t at = 0; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }

  static std::vector<double> Numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double d; in >> d;) v.push_back(d);
    return v;
  }

  TempDir dir;
  CImageTile32 layer;
  CBrushInfo brush;
  CBrushStroke stroke;
  CMangaBrush renderer;
};

inline bool SameImage(const CImageTile32& a, const CImageTile32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
    }
  }
  return true;
}

}  // namespace gesk

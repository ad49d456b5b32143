#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptSandbox.h"
#include "brush/Stroke.h"

// One fuzz input as a brush script: the bytes become the script file of a
// script brush, which the designer's questions (every parameter, the base
// point) and a short stroke on a selected 32-bit layer then run. Time-outs
// are part of the game, so the time limit is short.
inline void FuzzBrushScript(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/kv_fuzz_script_" + std::to_string(getpid()) + ".lua";
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (size > 0) fwrite(data, 1, size, f);
  fclose(f);
  const uint32_t savedLimit = gesk::GetScriptTimeLimitMs();
  gesk::SetScriptTimeLimitMs(50);
  gesk::CBrushInfo brush;
  brush.SetKindProgram();
  brush.scriptFile = path;
  gesk::CMangaBrush::RefreshScriptParams(brush, true);
  gesk::CImageTile32 layer;
  layer.Resize(48, 48);
  gesk::CImageTile8 selection;
  selection.Resize(48, 48);
  for (int y = 8; y < 40; ++y) {
    for (int x = 8; x < 40; ++x) selection.SetPixel(x, y, uint8_t(x * 8));
  }
  gesk::CBrushStroke stroke;
  stroke.SetBrush(&brush);
  gesk::CMangaBrush renderer;
  renderer.SetTarget32(&layer, nullptr, nullptr, nullptr, nullptr, &selection, nullptr);
  renderer.OpenScript(stroke);
  for (int i = 0; i < 3; ++i) renderer.RunScriptMain(10 + 9 * i, 20 + 5 * i, 0.25 * i);
  renderer.CloseScript();
  unlink(path.c_str());
  gesk::SetScriptTimeLimitMs(savedLimit);
}

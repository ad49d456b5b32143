// The text editor's canvas preview: rebuilding the image of a text object of
// 20 lines of Japanese at 10.5 pt and 600 dpi, plain (1 bit) and with
// anti-aliasing and an edge (32 bits). Goal: under 50 ms, so that typing
// never waits for it.
#include <benchmark/benchmark.h>

#include <string>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"

namespace gesk {
namespace {

void BM_TextPreview(benchmark::State& state) {
  CMangaSystem system;
  CMangaEngine engine(nullptr, &system);
  engine.NewCanvas(4000, 6000, kLayer32);
  engine.SetDpi(600);
  int32_t index = 0;
  CMangaLayer* layer = engine.InsertVectorLayer(index);
  CMangaVector* object = engine.InsertVectorObject(layer, 0);
  CTextBalloon& balloon = object->GetTextBalloon();
  balloon.SetFont("IPAGothic", 128);
  balloon.SetSize(10.5);
  // "日本語のテキストです" in Shift_JIS, twenty times.
  const std::string line =
      "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xc5\x82\xb7";
  for (int i = 0; i < 20; ++i) balloon.AddLine(line);
  object->SetText(line);
  if (state.range(0) != 0) {
    object->SetAntiAlias(1);
    balloon.SetEdgeWidth(3);
  }
  for (auto _ : state) {
    object->BuildTextImage(object->GetTextBalloon());
    benchmark::DoNotOptimize(object->GetRect().width);
  }
}
BENCHMARK(BM_TextPreview)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk

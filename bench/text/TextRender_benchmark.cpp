// Labels as the rulers and panels draw them, against FreeType loading and
// rendering the same glyphs each time (what drawing costs without the
// renderer's glyph cache).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <string>

#include "base/Babel.h"
#include "base/TextConvert.h"
#include "image/Image32.h"
#include "text/FontMatch.h"
#include "text/TextRender.h"

namespace gesk {
namespace {

// 0: a ruler number, 1: a bold layer name, 2: a Japanese object name.
struct TLabel {
  std::string text;
  int height;
  bool bold;
};
TLabel LabelOf(int kind) {
  switch (kind) {
    case 0:
      return {"120", 12, false};
    case 1:
      return {"Layer 12", 12, true};
    default:
      return {Utf8ToSjis("吹き出し 3"), 14, false};
  }
}

void BM_DrawLabel(benchmark::State& state) {
  const TLabel label = LabelOf(static_cast<int>(state.range(0)));
  const bool draw = state.range(1) != 0;
  CImage32 image(200, 40);
  image.Fill(0xFFFFFFFF);
  CTextTarget dc(image);
  CTextRender r;
  r.SetHeight(label.height);
  r.SetBold(label.bold);
  NRECT rect;
  r.DrawString(dc, label.text, 4, 4, rect, draw);  // loads the face and its glyphs
  for (auto _ : state) {
    r.DrawString(dc, label.text, 4, 4, rect, draw);
    benchmark::DoNotOptimize(rect);
  }
  state.SetItemsProcessed(state.iterations());
}

// Reference: every glyph of the label looked up, loaded and rendered by
// FreeType on the face the renderer uses.
void BM_FreeTypeGlyphs(benchmark::State& state) {
  const TLabel label = LabelOf(static_cast<int>(state.range(0)));
  const std::u16string text = babel::convert_sjis_to_unicode(label.text);
  const TFaceMatch match = MatchFace(kDefaultFaceName, kDefaultCharset, label.bold, false);
  FT_Face face = match.face;
  FT_Size size = nullptr;
  if (!face || FT_New_Size(face, &size) != 0) {
    state.SkipWithError("no face");
    return;
  }
  FT_Activate_Size(size);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(label.height));
  for (auto _ : state) {
    for (const char16_t c : text) {
      FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_TARGET_MONO);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
      benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
  }
  FT_Done_Size(size);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DrawLabel)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"label", "draw"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FreeTypeGlyphs)->DenseRange(0, 2)->ArgName("label")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gesk

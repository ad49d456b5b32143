// Draws sheets of the canvas view's pictures for review by eye: compositing
// cases, grids and snap guides, rulers, brush outlines and the layer
// preview, captioned in Latin and Japanese. They are written to
// $KV_SHEET_DIR/view_*.png when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "base/TextConvert.h"
#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/TileBlit.h"
#include "support/DebugPng.h"
#include "support/RandomDocument.h"
#include "support/ViewDocument.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"
#include "view/RenderScales.h"

namespace gesk {
namespace {

// Room above each picture for two caption lines. The second line starts 15 pixels below the first,
// so text 12 pixels high ends near row 27 and about 9 rows stay free above the picture.
constexpr int kCaption = 36;

// Pictures side by side in rows, each under a Latin and a Japanese caption.
class CSheet {
 public:
  // The column count must be above zero, as Write divides by it. The cell size only sets the
  // spacing: a larger picture is not scaled down and would run into its neighbours.
  CSheet(int columns, int cellW, int cellH) : columns_(columns), cellW_(cellW), cellH_(cellH) {}

  // The Japanese caption is converted from the source's UTF-8 to Shift-JIS; the Latin one is plain
  // ASCII, which needs no conversion. The cell keeps a CImage32 of its own because callers draw
  // into the same image again, as the halftone case below does.
  void Add(const std::string& latin, const std::string& japanese, const CImage32& picture) {
    cells_.push_back({latin, Utf8ToSjis(japanese), CImage32(picture)});
  }

  void Write(const std::string& name) {
    // Rounds up so that a part-filled last row still gets its height: 13 cells in 4 columns give
    // 16 / 4 = 4 rows.
    const int rows = int(cells_.size() + columns_ - 1) / columns_;
    // Each cell carries a 12-pixel gap on its right and below, and the last 12 closes the left and
    // top margin. Four columns of 200 x 150 cells in 4 rows make 4 * 212 + 12 = 860 by 4 * 198 +
    // 12 = 804 pixels.
    CImage32 sheet(columns_ * (cellW_ + 12) + 12, rows * (cellH_ + kCaption + 12) + 12);
    sheet.Fill(0xFFD8D8D8);
    CTextTarget dc(sheet);
    CTextRender text;
    text.SetHeight(12);
    text.SetColors(0xFF202020, 0xFFD8D8D8);
    for (size_t i = 0; i < cells_.size(); ++i) {
      // Cells fill row by row in the order they were added: cell 5 of a four-column sheet of 200 x
      // 150 cells is column 1, row 1, at (12 + 212, 12 + 198) = (224, 210).
      const int x = 12 + int(i % columns_) * (cellW_ + 12);
      const int y = 12 + int(i / columns_) * (cellH_ + kCaption + 12);
      NRECT cell;
      text.DrawString(dc, cells_[i].latin, x, y, cell, true);
      text.DrawString(dc, cells_[i].japanese, x, y + 15, cell, true);
      sheet.CopyImage(x, y + kCaption, cells_[i].picture);
    }
    // Without the variable the sheet is still drawn, so the drawing code runs in every test run;
    // only the file is left out. The write is the one thing checked here, the pictures being
    // judged by eye.
    if (const char* dir = std::getenv("KV_SHEET_DIR")) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/" + name, sheet));
    }
  }

 private:
  struct TCell {
    std::string latin, japanese;
    CImage32 picture;
  };
  int columns_, cellW_, cellH_;
  std::vector<TCell> cells_;
};

// Filled disc with its rim included, 2r + 1 pixels across. It does not clip to the tiles, so
// callers keep the disc inside them.
void Disc(CImageTile32& tiles, int cx, int cy, int r, uint32_t colour) {
  for (int y = cy - r; y <= cy + r; ++y)
    for (int x = cx - r; x <= cx + r; ++x)
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) tiles.SetPixel(x, y, colour);
}

// A 200 x 150 page: a half-transparent blue disc, an orange square clipped
// to it, an 8-bit grey ramp and a 1-bit diagonal band.
struct TSamplePage : TViewDocument {
  // The layer order matters to the tests: 0 is the ramp, 1 the disc, 2 the square clipped to it
  // and 3 the band. Compositing hides the clip base by index 1.
  TSamplePage() : TViewDocument(200, 150, 200, 150) {
    CMangaLayer& ramp = *engine.GetCurrentLayer();
    // The document's first layer is turned into an 8-bit one by hand: its 8-bit tiles are sized to
    // the page and set as the mipmap's source before pixels go in.
    ramp.SetKind(kLayer8);
    ramp.GetTile8().Resize(200, 150);
    ramp.GetMipmap8().SetSource(&ramp.GetTile8());
    // The grey runs from 10 * 255 / 190 = 13 at the left to 253 at the right, so the ramp holds
    // neither pure 0 nor 255.
    for (int y = 100; y < 140; ++y)
      for (int x = 10; x < 190; ++x) ramp.GetTile8().SetPixel(x, y, uint8_t(x * 255 / 190));
    ramp.SetColor(0xFF203060);
    CMangaLayer& disc = AddCanvasLayer(engine, kLayer32);
    Disc(disc.GetTile32(), 80, 60, 45, 0x804060E0);
    CMangaLayer& clipped = AddCanvasLayer(engine, kLayer32);
    // The square spans x 70 to 159 while the disc ends at x 125, so clipping has a visible part to
    // cut away.
    FillRect(clipped.GetTile32(), 70, 20, 90, 60, 0xFFFF9020);
    clipped.GetProperties().clipping = 1;
    CMangaLayer& band = AddCanvasLayer(engine, kLayer1);
    // The band is 11 pixels wide in each row, centred on x = y + 40: x 35 to 45 in the top row,
    // 184 to 194 in the bottom one.
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x)
        if (std::abs(x - y - 40) < 6) band.GetTile1().SetPixel(x, y, 1);
    band.SetColor(0xFF108040);
    // The pixels were written straight into the tiles, so the layers are refreshed only after the
    // last of them is in place.
    for (int i = 0; i < engine.GetLayerCount(); ++i) engine.GetLayer(i)->RefreshAll();
  }
  // Level n halves the size n times, and the target shrinks with it, while the rectangle passed on
  // stays in canvas pixels. Level 1 gives 100 x 75; level 2 would give 50 x 37, the half row
  // dropped.
  CImage32 Compose(bool floating = false, int level = 0) {
    const double s = 1.0 / (1 << level);
    CImage32 target(int(200 * s), int(150 * s));
    view.ComposeCanvas(target, floating, NRECT(0, 0, 200, 150), level, s, false);
    return target;
  }
};

// Each block builds its own document, so settings such as the checker or the selection display do
// not carry over into the next group of pictures.
TEST(ViewSheets, Compositing) {
  CSheet sheet(4, 200, 150);
  {
    TSamplePage page;
    page.system.SetCheckerBackground(false);
    sheet.Add("checker off: white under", "チェッカー無し：白地", page.Compose());
    page.system.SetCheckerBackground(true);
    sheet.Add("checker on (16-pixel squares)", "チェッカー背景", page.Compose());
    CImage32 scrolled(200, 150);
    // The rectangle reaches to (237, 171), past the page's right and bottom edges, so the picture
    // also shows what is drawn beyond the canvas.
    page.view.ComposeCanvas(scrolled, false, NRECT(37, 21, 200, 150), 0, 1.0, false);
    sheet.Add("from (37, 21): checker stays", "スクロール：模様は固定", scrolled);
    page.engine.GetLayer(1)->GetProperties().visible = 0;
    sheet.Add("clip base hidden: clip gone", "クリップ元を非表示", page.Compose());
    page.engine.GetLayer(1)->GetProperties().visible = 1;
    CImage32 half = page.Compose(false, 1);
    // The half-size result is set into a full cell filled with the sheet's own background grey, so
    // the unused part blends in.
    CImage32 big(200, 150);
    big.Fill(0xFFD8D8D8);
    big.CopyImage(0, 0, half);
    sheet.Add("level 1 (half size)", "縮小レベル１", big);
  }
  {
    TViewDocument doc(200, 150, 200, 150, kLayer8);
    doc.system.SetCheckerBackground(false);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 200; ++x) layer.GetTile8().SetPixel(x, y, uint8_t(x * 255 / 199));
    layer.SetHalftone(1, 60, true);
    layer.RefreshAll();
    CImage32 target(200, 150);
    doc.view.ComposeCanvas(target, false, NRECT(0, 0, 200, 150), 0, 1.0, false);
    sheet.Add("halftone layer: its screen", "網点レイヤー：スクリーン", target);
    // The same layer is composed again into the same target, so the two pictures differ only by
    // the preview state. EndPreview closes it before the view goes.
    doc.view.BeginPreview();
    doc.view.ComposeCanvas(target, false, NRECT(0, 0, 200, 150), 0, 1.0, false);
    sheet.Add("during a filter preview: plain", "フィルタープレビュー中", target);
    doc.view.EndPreview();
  }
  {
    TSamplePage page;
    page.system.SetCheckerBackground(false);
    FillRect(page.engine.GetCurrentSelection()->GetMask(), 40, 30, 100, 70, 255);
    // The mask was filled directly, so its mipmap is built by hand before composing.
    page.engine.GetCurrentSelection()->GetMipmap().BuildAll();
    page.system.SetSelectionDisplay(3);
    sheet.Add("selection tint: outside", "選択範囲の外を着色", page.Compose());
    page.system.SetQuickMask(true);
    sheet.Add("quick mask: inside", "クイックマスク：内側", page.Compose());
    page.system.SetQuickMask(false);
  }
  {
    // A notched red square on a layer of its own, lifted and transformed.
    TSamplePage page;
    page.system.SetCheckerBackground(false);
    CMangaLayer& top = AddCanvasLayer(page.engine, kLayer32);
    FillRect(top.GetTile32(), 120, 40, 40, 40, 0xFFD02030);
    // The cleared top right corner makes a quarter turn visible, which a plain square would hide.
    FillRect(top.GetTile32(), 150, 40, 10, 10, 0);
    top.RefreshAll();
    // The square's box (120, 40, 40, 40) is grown by 1 and aligned outward to even edges, giving
    // (118, 38) to (162, 82). Compose(true) then draws the lifted piece through the transform.
    page.view.BeginTransform();
    sheet.Add("free transform: as lifted", "自由変形：そのまま", page.Compose(true));
    page.view.SetTransformScaleX(2);
    page.view.SetTransformScaleY(1);
    page.view.SetTransformAngle(std::numbers::pi / 2);
    sheet.Add("scale (2, 1), quarter turn", "拡大(2,1)・90度回転", page.Compose(true));
    // The setters replace the earlier values and do not add to them: the angle is now 30 degrees,
    // not 120.
    page.view.SetTransformScaleX(0.7);
    page.view.SetTransformScaleY(0.7);
    page.view.SetTransformAngle(std::numbers::pi / 6);
    page.view.SetTransformOffsetX(-60);
    sheet.Add("0.7, 30 degrees, moved left", "0.7倍・30度・左へ移動", page.Compose(true));
  }
  {
    // The fixed seed repeats the same stack on each run. Documents smaller than 150 x 100 are
    // thrown away, and the next try goes on from the generator's current state, so it differs.
    randomdoc::Rand rnd(7);
    CMangaSystem system;
    system.SetCheckerBackground(true);
    CMangaEngine doc(nullptr, &system);
    do {
      randomdoc::MakeRandomDocument(rnd, doc, 200, 150);
    } while (doc.GetWidth() < 150 || doc.GetHeight() < 100);
    // Built by hand, as the random document has no TViewDocument around it. System, document and
    // view are declared in this order because each points to the one before and must be destroyed
    // first. The vector layers are rendered before the stack is composed.
    CMangaView view;
    view.SetEngine(&doc);
    view.Resize(240, 190);
    view.GetWorkImage().Resize(240, 190);
    view.RenderVectorLayers(false, -1);
    CImage32 target(doc.GetWidth(), doc.GetHeight());
    view.ComposeCanvas(target, false, NRECT(0, 0, doc.GetWidth(), doc.GetHeight()), 0, 1, false);
    sheet.Add("a random stack", "ランダムなレイヤー", target);
  }
  sheet.Write("view_compositing.png");
}

// The canvas drawn white at render scale with its grid or guides, as the
// render draws it into the work image before turning and reducing it.
TEST(ViewSheets, GridsAndSnapGuides) {
  CSheet sheet(3, 300, 200);
  // The caller's function runs after the defaults are set, so it can override them, such as
  // turning the hidden grid back on.
  const auto picture = [&](double zoom, int w, int h,
                           const std::function<void(TViewDocument&)>& set, bool grid) {
    TViewDocument doc(w, h, 300, 200);
    doc.Info().SetZoom(zoom);
    const TRenderScales t = RenderScalesFor(zoom);
    doc.view.SetRenderScales(t.g, t.l);
    // Must match the corner of the white rectangle filled below, or the lines would lie beside the
    // page.
    doc.view.SetCanvasOrigin(4, 4);
    doc.system.GetGridSettings().SetShow(false);
    set(doc);
    CImage32 image(300, 200);
    image.Fill(0xFF707070);
    image.FillRect(4, 4, int(w * t.g), int(h * t.g), 0xFFFFFFFF);
    if (grid) {
      doc.view.DrawGrid(image, NRECT(0, 0, 300, 200));
    } else {
      // Both guide routines run for each guide picture, so the snap mode set by the caller decides
      // what shows.
      doc.view.DrawSnapGuides(image, NRECT(0, 0, 300, 200), false);
      doc.view.DrawCurveGuides(image, NRECT(0, 0, 300, 200), false);
    }
    return image;
  };
  sheet.Add("pixel grid, zoom 6, period 8", "ピクセルグリッド（6倍）",
            picture(
                6, 40, 30, [](TViewDocument&) {}, true));
  // SetZoom on the grid settings takes the period of the emphasised lines, not a view zoom.
  sheet.Add("pixel grid, period 0 (no emphasis)", "強調なし",
            picture(
                6, 40, 30, [](TViewDocument& d) { d.system.GetGridSettings().SetZoom(0); }, true));
  sheet.Add("grid every 20 pixels", "20ピクセルグリッド",
            picture(
                1, 290, 190,
                [](TViewDocument& d) {
                  d.system.GetGridSettings().SetPixelSpacing(20, 20);
                  d.system.GetGridSettings().SetShow(true);
                },
                true));
  sheet.Add("1 cm grid at zoom 0.5: millimetres", "1cmグリッド・mm線",
            picture(
                0.5, 580, 380,
                [](TViewDocument& d) {
                  d.system.GetGridSettings().SetCmSpacing(1, 1);
                  d.system.GetGridSettings().SetShow(true);
                },
                true));
  // Same spacing and page as the picture before; only the zoom drops from 0.5 to 0.4, which
  // crosses the point where millimetre lines give way to centimetres.
  sheet.Add("1 cm grid at zoom 0.4: centimetres", "1cmグリッド",
            picture(
                0.4, 580, 380,
                [](TViewDocument& d) {
                  d.system.GetGridSettings().SetCmSpacing(1, 1);
                  d.system.GetGridSettings().SetShow(true);
                },
                true));
  // Indexed by snap mode, which starts at 1 here, so entry 0 is a blank filler.
  const char* names[][2] = {{"", ""},
                            {"parallel (edited)", "平行線（編集中）"},
                            {"vertical and horizontal", "縦横線"},
                            {"3D perspective: nothing here", "3Dパース：描かない"},
                            {"radial", "放射線"},
                            {"concentric", "同心円"},
                            {"curve", "曲線"}};
  // The settings for all the guides are filled in each time, so only the mode, and editing for
  // mode 1, tells the pictures apart. Mode 3 should leave the page blank.
  for (int mode = 1; mode <= 6; ++mode) {
    sheet.Add(names[mode][0], names[mode][1],
              picture(
                  1, 290, 190,
                  [mode](TViewDocument& d) {
                    d.align.SetSnapMode(mode);
                    d.align.editing = mode == 1;
                    d.align.parallelAngle = 0.5;
                    d.align.parallelCentreX = 140;
                    d.align.parallelCentreY = 90;
                    d.align.centreX = 150;
                    d.align.centreY = 100;
                    d.align.curvePoints = {{40, 150}, {100, 90}, {170, 120}, {240, 60}};
                  },
                  false));
  }
  sheet.Add("radial: placing the vanishing point", "消失点の指定",
            picture(
                1, 290, 190,
                [](TViewDocument& d) {
                  d.align.SetSnapMode(CMangaAlign::kSnapRadial);
                  d.align.perspectiveReady = 1;
                  d.align.vanishCount = 4;
                  // The line through points 0 and 1 falls by 0.4 per pixel and the one through 2
                  // and 3 rises by as much. They meet at (187.5, 107), inside the page.
                  d.align.vanishPoints[0] = {20, 40};
                  d.align.vanishPoints[1] = {120, 80};
                  d.align.vanishPoints[2] = {30, 170};
                  d.align.vanishPoints[3] = {130, 130};
                },
                false));
  sheet.Add("script base point", "スクリプトの基点",
            picture(
                1, 290, 190,
                [](TViewDocument& d) {
                  d.view.SetBasePointCursor(true);
                  d.align.basePoint = {150, 100};
                },
                false));
  sheet.Write("view_grids.png");
}

TEST(ViewSheets, RulersOutlinesAndPreview) {
  CSheet sheet(2, 560, 140);
  const auto rulers = [&](double zoom, bool mirrored) {
    TViewDocument doc(1000, 600, 560, 120);
    doc.Info().SetZoom(zoom);
    if (mirrored) doc.view.ToggleMirror(nullptr);
    doc.view.SetMousePosition(300, 70);
    doc.view.GetCanvasImage().Fill(0xFF707070);
    doc.view.PresentWithRulers(nullptr);
    // Returned as an image of its own, since the document and its canvas image end with this call.
    return CImage32(doc.view.GetCanvasImage());
  };
  sheet.Add("rulers, zoom 1, 1000 pixels at 600 dpi", "ルーラー（等倍）", rulers(1, false));
  sheet.Add("rulers, zoom 0.2: centimetres only", "ルーラー（0.2倍）", rulers(0.2, false));
  sheet.Add("mirrored: white on black, counting left", "左右反転", rulers(0.5, true));
  // At 600 dpi a centimetre is about 236 canvas pixels, here only 7 on screen, so labelling each
  // one would break the 20-pixel spacing.
  sheet.Add("zoom 0.03: labels kept 20 pixels apart", "ルーラー（縮小）", rulers(0.03, false));

  // Outlines of diameters 2 .. 120, four times enlarged for the small ones.
  CImage32 outlines(560, 140);
  outlines.Fill(0xFFB0B0B0);
  TViewDocument doc(100, 100, 100, 100);
  int x = 4;
  for (int d : {2, 3, 4, 5, 8, 9, 12}) {
    doc.view.SetBrushCursorSize(d);
    // This refers to the view's own image, so it is enlarged and drawn before the next
    // SetBrushCursorSize.
    const CImage32& o = doc.view.GetBrushOutlineImage();
    CImage32 big(o.Width() * 4, o.Height() * 4);
    big.StretchImage(o);
    TBltParam32 over;
    over.kind = 6;
    outlines.BlitImage(over, x, 4, big);
    x += big.Width() + 6;
  }
  // Drawn at true size: from row 4 even the 120-pixel outline ends near row 124, within the
  // 140-row strip.
  for (int d : {40, 120}) {
    doc.view.SetBrushCursorSize(d);
    TBltParam32 over;
    over.kind = 6;
    outlines.BlitImage(over, x, 4, doc.view.GetBrushOutlineImage());
    x += d + 8;
  }
  sheet.Add("brush outlines 2, 3, 4, 5, 8, 9, 12 (x4), 40, 120", "ブラシサイズの輪郭", outlines);

  // Sized to need a deep reduction: at 1/16 the page would be 200 x 150, too tall for the 140
  // rows, while level 5, 1/32, gives 100 x 75 and fits.
  TViewDocument page(3200, 2400, 560, 140);
  CMangaLayer& layer = *page.engine.GetCurrentLayer();
  Disc(layer.GetTile32(), 1600, 1200, 1000, 0xFF3060C0);
  FillRect(layer.GetTile32(), 200, 200, 800, 500, 0xFFE04020);
  layer.RefreshAll();
  page.view.GetCanvasImage().Fill(0xFF707070);
  CFakeWindowSurface window(560, 140);
  // The result is read from the view's back image, not from the window or the canvas image filled
  // above.
  page.view.ShowLayerPreview(&window, 0);
  sheet.Add("layer preview, centred (level 5)", "レイヤープレビュー（中央）",
            page.view.GetBackImage());
  sheet.Write("view_rulers.png");
}

}  // namespace
}  // namespace gesk

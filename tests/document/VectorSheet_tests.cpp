// Draws every kind of vector object, image objects of each depth, text
// balloons, comic guides and thumbnails on one sheet for review by eye; it
// is written to $KV_SHEET_DIR/vector_objects.png when that is set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>

#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaVector.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "support/DebugPng.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {
namespace {

// Draws vector objects into a contact sheet made of square cells, kCell pixels to a side. DrawCell
// renders one object into an image of its own, copies that onto the sheet and labels it through
// Caption. The test builds all objects on one shared document and fills the rows from top to
// bottom by kind, bitmap depth, balloon style and comic guide. The last rows show thumbnails of
// the same objects, so these have to stay alive until the end.
constexpr int kCell = 200;

void Caption(CImage32& sheet, int x, int y, const std::string& text) {
  CTextRender r;
  r.SetFont("DejaVu Sans", 0);
  r.SetHeight(12);
  r.SetAntiAlias(true);
  CTextTarget target(sheet);
  // DrawString needs a rectangle argument, but its contents are not used here.
  NRECT box;
  r.DrawString(target, text, x, y, box, true);
}

// One cell: a light frame, the object drawn at the scale with its handles
// (small squares, as the view marks a selected object) and a caption.
void DrawCell(CImage32& sheet, int col, int row, const std::string& caption,
              const CMangaVector& object, double scale, bool output = false, double offsetX = 8,
              double offsetY = 8, uint32_t background = 0xFFFFFFFF) {
  // The top 20 pixels of each cell are kept for the caption, which is placed 16 pixels above the
  // picture.
  const int x0 = col * kCell, y0 = row * kCell + 20;
  // An image of its own clips the object, so a large or shifted one cannot run into the
  // neighbouring cells. The smaller size leaves a gap between cells.
  CImage32 cell(kCell - 4, kCell - 24);
  cell.Fill(background);
  TVectorDrawParam param;
  param.scaleX = param.scaleY = scale;
  param.offsetX = offsetX;
  param.offsetY = offsetY;
  param.withHandles = output ? 0 : 1;
  param.panelGuides = output ? 0 : 1;
  // The margin shrinks with the object: 20 at scale 1, 5 at scale 0.25.
  param.marginX = param.marginY = int(20 * scale);
  param.markedVertex = 1;
  param.output = output ? 1 : 0;
  object.Render(cell, param);
  if (!output)
    for (const auto& h : object.GetHandles()) {
      // Handles are in object coordinates, so they take the same scale and offset as the drawing:
      // 150 at scale 0.25 lands at 37.5 + 8 = 45.5, cut to 45.
      const int hx = int(h.x * scale + offsetX), hy = int(h.y * scale + offsetY);
      cell.DrawRectFrame(hx - 2, hy - 2, 5, 5, 0xFF0080FF, 255);
    }
  // Drawn after the object so that the cell border stays visible where the object reaches the
  // edge.
  cell.DrawRectFrame(0, 0, cell.Width(), cell.Height(), 0xFFC0C0C0, 255);
  sheet.CopyImage(x0 + 2, y0, cell);
  Caption(sheet, x0 + 4, y0 - 16, caption);
}

TEST(VectorSheet, EveryKindBalloonsGuidesAndThumbnails) {
  CMangaEngine doc(nullptr, nullptr);
  doc.SetCanvasSize(1200, 900);
  doc.SetDpi(150);
  CImage32 sheet(kCell * 8, kCell * 8 + 60);
  sheet.Fill(0xFFF4F4F4);

  // Row 0 and 1: every kind at scale 1 and 0.25.
  std::vector<std::unique_ptr<CMangaVector>> kinds;
  // The document is attached before make runs, so the setters already find it.
  const auto add = [&](const std::function<void(CMangaVector&)>& make) {
    kinds.push_back(std::make_unique<CMangaVector>());
    kinds.back()->SetDocument(&doc);
    make(*kinds.back());
  };
  add([](CMangaVector& v) { v.SetRect(10, 10, 150, 100), v.SetColor(0xFF3060C0); });
  add([](CMangaVector& v) {
    v.SetRect(20, 30, 130, 80);
    v.GetProp().round = 1;
    v.GetProp().roundRate = 0.3;
    v.SetRotation(0.3);
    v.SetColor(0xFF20A040);
    v.SetAntiAlias(1);
  });
  add([](CMangaVector& v) {
    v.SetEllipse(10, 20, 150, 110);
    v.SetColor(0xFFC03030);
    v.SetAlpha(160);
    v.SetAntiAlias(1);
  });
  add([](CMangaVector& v) {
    // The sides cross each other, so the areas enclosed more than once show how the fill rule
    // treats them.
    v.SetPolygon({{10, 10}, {150, 40}, {40, 140}, {160, 140}, {80, 20}}, false, 1.0);
    v.SetColor(0xFF8040C0);
    v.SetAntiAlias(1);
  });
  add([](CMangaVector& v) { v.SetFramePath({{30, 20}, {160, 40}, {140, 140}, {20, 120}}, 4); });
  add([](CMangaVector& v) { v.SetFrameRect(30, 30, 120, 100, 5); });
  add([](CMangaVector& v) {
    v.SetLine({{10, 140}, {60, 20}, {110, 120}, {160, 30}}, false, 1.0, 6);
    v.SetAntiAlias(1);
  });
  add([](CMangaVector& v) {
    std::vector<CStrokePoint> s;
    // Pressure follows half a sine wave, from 0 at the start through 1 at i = 10 and back to about
    // 0, so the stroke should swell in the middle and taper at both ends.
    for (int i = 0; i <= 20; ++i)
      s.push_back({10.0 + 7.5 * i, 80 + 50 * std::sin(i * 0.4), std::sin(i * 3.14159 / 20)});
    v.SetStroke(s, 14, 0.1, true);
    v.SetAntiAlias(1);
  });
  // Matched to kinds by index, so the names must stay in the order of the add calls. Eight entries
  // also fill the eight columns of the sheet.
  const char* names[] = {"rect",  "round rect 0.3 rad", "ellipse 160", "polygon non-zero",
                         "frame", "frame rect",         "line",        "stroke (pressure)"};
  for (size_t i = 0; i < kinds.size(); ++i) {
    DrawCell(sheet, int(i), 0, std::string(names[i]) + " x1", *kinds[i], 1.0);
    DrawCell(sheet, int(i), 1, std::string(names[i]) + " x0.25", *kinds[i], 0.25);
  }

  // Row 2: image objects of 1, 8, 32 bits at zoom 1, 0.5, 0.3 (each object
  // 2 x 1 copies), a text object, a 3D scene.
  CImage32 pic(120, 80);
  CImage8 grey(120, 80);
  CImage1 bits;
  bits.Resize(120, 80);
  bits.Fill(0);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      // The factors keep each channel within a byte: 119 * 2 = 238 and 79 * 3 = 237, so no channel
      // spills into the next.
      pic.SetPixel(x, y, 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 3) << 8 | 0x80u);
      grey.SetPixel(x, y, uint8_t((x + y) * 255 / 200));
      // Sets every other 8 x 8 square; the rest stay 0 from the Fill above.
      if ((x / 8 + y / 8) % 2) bits.SetBit(x, y, 1);
    }
  CMangaVector im32, im8, im1;
  for (CMangaVector* v : {&im32, &im8, &im1}) v->SetDocument(&doc);
  im32.SetImage(pic, 11);
  im8.SetImage8(grey, 11);
  im1.SetImage1(bits, 11);
  for (CMangaVector* v : {&im32, &im8, &im1}) {
    // The same dpi as the document, so one bitmap pixel is one canvas pixel and zoom alone sets
    // the size.
    v->GetProp().dpi = 150;
    v->GetProp().repeatx = 2;
    // The 8-bit and 1-bit bitmaps hold coverage only and take this colour when drawn.
    v->SetColor(0xFF104080);
  }
  // Kept outside the loop because the 3D cell goes on from the next free column.
  int col = 0;
  for (const double zoom : {1.0, 0.5, 0.3}) {
    // Several objects share this cell, so it is put together here instead of by DrawCell.
    CImage32 cell(kCell - 4, kCell - 24);
    cell.Fill(0xFFFFFFFF);
    int y = 4;
    for (CMangaVector* v : {&im32, &im8, &im1}) {
      TVectorDrawParam p;
      p.scaleX = p.scaleY = zoom;
      p.offsetX = 4;
      p.offsetY = y;
      v->Render(cell, p);
      // Each object starts below the scaled height of the one before plus 6 pixels: at zoom 0.5
      // the tops are 4, 50 and 96.
      y += int(80 * zoom) + 6;
    }
    sheet.CopyImage(col * kCell + 2, 2 * kCell + 20, cell);
    Caption(sheet, col * kCell + 4, 2 * kCell + 4, "32/8/1-bit x" + std::to_string(zoom));
    ++col;
  }
  CMangaVector scene;
  scene.SetDocument(&doc);
  scene.Set3DScene("scene");
  scene.GetRect() = NRECT(-40, 20, 140, 100);
  // The tinted background makes the white area of the scene stand out. With the offset of 8 its
  // left edge is at -32, outside the cell.
  DrawCell(sheet, col++, 2, "3D (half off left)", scene, 1.0, false, 8, 8, 0xFFB0C8E0);

  // Rows 3 and 4: balloons.
  const std::string japanese = Utf8ToSjis("日本語の吹き出し");
  struct TBalloonCase {
    const char* caption;
    // Receives both objects because the settings are split: font, alignment and edge belong to the
    // balloon, anti-aliasing to the vector object.
    std::function<void(CTextBalloon&, CMangaVector&)> setup;
  };
  const TBalloonCase balloons[] = {
      {"plain 1-bit", [](CTextBalloon&, CMangaVector&) {}},
      {"anti-aliased", [](CTextBalloon&, CMangaVector& v) { v.SetAntiAlias(1); }},
      {"centred", [](CTextBalloon& b, CMangaVector& v) { b.SetAlign(1), v.SetAntiAlias(1); }},
      {"columns", [](CTextBalloon& b, CMangaVector& v) { b.SetColumn(true), v.SetAntiAlias(1); }},
      {"edge 3",
       [](CTextBalloon& b, CMangaVector& v) {
         b.SetEdgeWidth(3), b.SetEdgeColor(0xFFFFD000), v.SetAntiAlias(1);
       }},
      {"edge 3 no AA",
       [](CTextBalloon& b, CMangaVector&) { b.SetEdgeWidth(3), b.SetEdgeColor(0xFFFFD000); }},
      {"rotated 30",
       [](CTextBalloon& b, CMangaVector& v) {
         // The angle is in radians; pi / 6 is 30 degrees.
         b.SetRotation(std::numbers::pi / 6), v.SetAntiAlias(1);
       }},
      {"rotated no AA",
       [](CTextBalloon& b, CMangaVector&) { b.SetRotation(std::numbers::pi / 6); }},
      {"bold", [](CTextBalloon& b, CMangaVector& v) { b.SetBold(true), v.SetAntiAlias(1); }},
      {"italic", [](CTextBalloon& b, CMangaVector& v) { b.SetItalic(true), v.SetAntiAlias(1); }},
      {"underline",
       [](CTextBalloon& b, CMangaVector& v) { b.SetUnderline(true), v.SetAntiAlias(1); }},
      {"strike-out",
       [](CTextBalloon& b, CMangaVector& v) { b.SetStrike(true), v.SetAntiAlias(1); }},
      {"Japanese",
       [&](CTextBalloon& b, CMangaVector& v) {
         // The default lines are already in the balloon when setup runs, so they are cleared
         // before the Japanese text goes in.
         b.SetFont("IPAGothic", 128), b.ClearLines(), b.AddLine(japanese), v.SetAntiAlias(1);
       }},
      {"Japanese columns",
       [&](CTextBalloon& b, CMangaVector& v) {
         b.SetFont("IPAGothic", 128), b.ClearLines(), b.AddLine(japanese),
             b.AddLine(Utf8ToSjis("縦書き")), b.SetColumn(true), v.SetAntiAlias(1);
       }},
  };
  int i = 0;
  std::vector<std::unique_ptr<CMangaVector>> texts;
  for (const auto& c : balloons) {
    texts.push_back(std::make_unique<CMangaVector>());
    CMangaVector& v = *texts.back();
    v.SetDocument(&doc);
    v.SetColor(0xFF202020);
    CTextBalloon b;
    b.SetFont("DejaVu Sans", 0);
    b.SetUnit(1);
    b.SetSize(22);
    b.AddLine("Balloon");
    b.AddLine("two");
    b.AddLine("lines+");
    // Runs after the defaults so that a case can override any of them, and before Assign so that
    // its changes reach the object.
    c.setup(b, v);
    v.GetTextBalloon().Assign(b);
    v.SetText("text");
    // Eight cells to a row: i = 7 ends row 3, and i = 8 starts row 4 at column 0.
    DrawCell(sheet, i % 8, 3 + i / 8, c.caption, v, 1.0);
    ++i;
  }

  // Row 5: comic guides with and without output, page and spread, and the
  // thumbnails enlarged four times.
  CMangaVector page, spread;
  for (CMangaVector* v : {&page, &spread}) v->SetDocument(&doc);
  page.SetComicGuide("page");
  // Set before SetComicGuide, so the guide is a spread from the start.
  spread.GetProp().comic.open = 1;
  spread.GetProp().comic.openOffset = 0.5;
  spread.SetComicGuide("spread");
  // Centred in the cell: the guide centres on the canvas centre.
  const auto centred = [&](int c, const char* caption, const CMangaVector& v, double s, bool out) {
    // The offset is the cell centre less the scaled canvas centre of (600, 450). At scale 0.055
    // that is 98 - 33 = 65 across and 88 - 24.75 = 63.25 down.
    DrawCell(sheet, c, 5, caption, v, s, out, (kCell - 4) / 2.0 - 600 * s,
             (kCell - 24) / 2.0 - 450 * s);
  };
  centred(0, "page, screen", page, 0.055, false);
  centred(1, "page, output", page, 0.055, true);
  centred(2, "spread, screen", spread, 0.032, false);
  centred(3, "spread, output", spread, 0.032, true);

  // Row 6: thumbnails x4.
  std::vector<const CMangaVector*> thumbs;
  for (auto& k : kinds) thumbs.push_back(k.get());
  for (const CMangaVector* v : {&im32, &im8, &im1, &page, &spread, &scene}) thumbs.push_back(v);
  for (size_t t = 0; t < 8 && t < texts.size(); ++t) thumbs.push_back(texts[t].get());
  int tx = 4, ty = 6 * kCell + 24;
  Caption(sheet, 4, 6 * kCell + 4, "thumbnails x4 (checker shows transparency)");
  for (const CMangaVector* v : thumbs) {
    // The cast is allowed because the objects themselves are not const; only this list holds them
    // as const pointers.
    CMangaVector& m = const_cast<CMangaVector&>(*v);
    // Drops the present thumbnail so that the update makes one from the object's final settings.
    m.ResetThumbnail();
    m.UpdateThumbnail();
    const int w = m.GetThumbnail32().Width(), h = m.GetThumbnail32().Height();
    CImage32 big(w * 4, h * 4);
    big.FillChecker(0xFFFFFFFF, 0xFFDDDDDD, 8);
    for (int y = 0; y < h * 4; ++y)
      for (int x = 0; x < w * 4; ++x) {
        // An 8-bit thumbnail holds coverage, so black is blended with that strength. Dividing x
        // and y by 4 repeats each thumbnail pixel as a 4 x 4 block.
        if (m.GetThumbnailDepth() == 8) {
          const uint8_t g = m.GetThumbnail8().GetPixel(x / 4, y / 4);
          big.BlendPixel(x, y, 0xFF000000, g);
        } else {
          const uint32_t p = m.GetThumbnail32().GetPixel(x / 4, y / 4);
          // The colour is made opaque and its own alpha passed as the opacity instead; leaving the
          // alpha in both places would apply it twice.
          big.BlendPixel(x, y, p | 0xFF000000, int(p >> 24));
        }
      }
    // A thumbnail side of 40 becomes 160 pixels, and 8 more make the step of 168. Nine fit across
    // the 1600 pixel sheet before the next line starts.
    if (tx + 164 > sheet.Width()) {
      tx = 4;
      ty += 168;
    }
    sheet.CopyImage(tx, ty, big);
    tx += 168;
  }
  // The sheet is for the eye; the check here is only that it was drawn.
  EXPECT_FALSE(sheet.IsAll(0xFFF4F4F4));
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    // Creates missing parent folders too, and accepts a folder that is already there.
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/vector_objects.png", sheet));
  }
}

}  // namespace
}  // namespace gesk

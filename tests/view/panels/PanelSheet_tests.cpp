// Draws a sheet of the panel lists for review by eye: the layer list, the
// brush control, the brush grid and list, the palette, the pattern list in
// its three modes with the tiled preview, and sliders; each with hover,
// selection or a drag under way. Written to $KV_SHEET_DIR/panel_lists.png
// when that is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaLayer.h"
#include "document/MangaVector.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "filters/MultiTrackBar.h"
#include "platform/Platform.h"
#include "platform/ScrollBar.h"
#include "support/DebugPng.h"
#include "support/ViewDocument.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/panels/MangaBrushControlView.h"
#include "view/panels/MangaBrushListView.h"
#include "view/panels/MangaPaletteView.h"
#include "view/panels/MangaTextureView.h"
#include "view/panels/MangaViewLayer.h"
#include "view/panels/MangaViewList3D.h"
#include "view/panels/MangaViewObject.h"

namespace gesk {
namespace {

// Pictures left to right under captions, wrapping at the sheet width.
class CPanelSheet {
 public:
  // The cell keeps its own copy of the picture, since the views whose images are passed in are
  // locals of the Add functions and are gone by the time Compose runs.
  void Add(const std::string& caption, const CImage32& picture) {
    cells_.push_back({caption, CImage32(picture)});
  }
  // Works in two passes: the first only finds a place for each cell, because the sheet's height is
  // not known until the last row is laid out; the second draws captions and pictures at the stored
  // places, so at[i] must stay in step with cells_[i].
  CImage32 Compose() const {
    constexpr int kWidth = 1100, kGap = 12, kCaption = 18;
    int x = kGap, y = kGap, rowH = 0;
    std::vector<std::pair<int, int>> at;
    for (const auto& c : cells_) {
      // The x > kGap test keeps a picture wider than the sheet from wrapping when it is already
      // first in its row, which would leave an empty row above it. y must take the old row's
      // height before rowH is cleared.
      if (x + c.picture.Width() + kGap > kWidth && x > kGap) x = kGap, y += rowH + kGap, rowH = 0;
      at.emplace_back(x, y);
      // A narrow picture still takes 160 pixels so that its caption has room: a slot for one 28
      // wide advances x by 172, not 40.
      x += std::max(c.picture.Width(), 160) + kGap;
      rowH = std::max(rowH, c.picture.Height() + kCaption);
    }
    // The last row is never closed by a wrap, so its height is added here. With no cells the
    // height is 12 + 0 + 12 = 24.
    CImage32 sheet(kWidth, y + rowH + kGap);
    sheet.Fill(0xFFD8D8D8);
    CTextTarget dc(sheet);
    CTextRender text;
    text.SetHeight(12);
    // The second colour equals the sheet's fill, so any background drawn behind the caption does
    // not show.
    text.SetColors(0xFF202020, 0xFFD8D8D8);
    for (size_t i = 0; i < cells_.size(); ++i) {
      NRECT rect;
      text.DrawString(dc, cells_[i].caption, at[i].first, at[i].second, rect, true);
      sheet.CopyImage(at[i].first, at[i].second + kCaption, cells_[i].picture);
    }
    return sheet;
  }

 private:
  struct TCell {
    std::string caption;
    CImage32 picture;
  };
  std::vector<TCell> cells_;
};

// The inner rectangle leaves a border of two blue pixels on every side: a 12 by 6 icon gets an 8
// by 2 block of its colour. Sizes must be above 4 both ways for the colour to show at all.
CImage32 Icon(int w, int h, uint32_t colour) {
  CImage32 icon(w, h);
  icon.Fill(0xFF0000FF);  // keyed out where keys apply
  icon.FillRect(2, 2, w - 4, h - 4, colour);
  return icon;
}

// The platform and its scope come first so that they are destroyed last, after the document and
// the lists that are used under them.
void AddLayerLists(CPanelSheet& sheet) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  TViewDocument doc(300, 200, 100, 100);
  CMangaEngine& e = doc.engine;
  e.GetLayer(0)->SetName("Paper");
  const int kinds[] = {kLayer8, kLayer1, kLayer32, kLayerVector, kLayer8, kLayer32};
  const char* names[] = {"Tone", "Ink", "Colour", "Balloons", "Shade", "Top"};
  for (int i = 0; i < 6; ++i) {
    CMangaLayer& l = AddCanvasLayer(e, kinds[i]);
    l.SetName(names[i]);
    l.ResizeThumbnails();
    // For i = 5 the product is 0x120C060, which runs past 24 bits; the extra bit falls on alpha,
    // already 0xFF, so the colour is 0xFF20C060 and stays opaque.
    l.GetThumbnail32().Fill(0xFF000000u | uint32_t(0x302010 * (i + 1)));
    l.GetThumbnail8().Fill(uint8_t(40 * i + 40));
  }
  e.GetLayer(1)->GetProperties().halftoneType = 1;
  e.GetLayer(1)->GetProperties().halftoneLine = 60;
  e.GetLayer(1)->SetColor(0xFF2060C0);
  e.GetLayer(2)->GetProperties().draft = 1;
  e.GetLayer(3)->GetProperties().locked = 1;
  e.GetLayer(5)->GetProperties().clipping = 1;
  e.GetLayer(4)->GetProperties().visible = 0;
  // The current layer set below is 6, so the group needs a second member, and layer 2 puts it
  // several rows away instead of next to it.
  e.GetLayer(6)->SetGroup(1);
  e.GetLayer(2)->SetGroup(1);
  CImage32 link0 = Icon(20, 40, 0xFF60A060), link1 = Icon(20, 40, 0xFFE0E0E0);
  CImage32 draft = Icon(12, 12, 0xFFFFC000), lock = Icon(14, 14, 0xFF404040);
  CImage32 clip = Icon(12, 6, 0xFF000000);
  // Gives both lists the same setup. They are handed the addresses of the icons, so the icons
  // belong to the enclosing function and not to this lambda, where they would die when it returns.
  auto make = [&](CMangaViewLayer& list, CHeadlessScrollBar& bar) {
    list.Attach(&bar, 0);
    list.SetLinkIcon(&link0, 0);
    list.SetLinkIcon(&link1, 1);
    list.SetDraftIcon(&draft);
    list.SetLockIcon(&lock);
    list.SetClipIcon(&clip);
    list.Resize(nullptr, &doc.view, 260, 290);
  };
  CHeadlessScrollBar bar1, bar2;
  CMangaViewLayer hover, drag;
  make(hover, bar1);
  e.SetCurrentLayer(6);
  hover.MouseMove(&doc.view, 150, 130);  // over "Colour"
  hover.Render(&doc.view);
  sheet.Add("layers: hover, current in a link group", hover.Image());
  make(drag, bar2);
  TLayerAction out;
  // There is no MouseUp after this press: the list is rendered while the drag is still under way,
  // 125 pixels below where it began.
  drag.MouseDown(nullptr, &doc.view, 150, 50, false, out);  // "Shade"
  drag.MouseMove(&doc.view, 170, 175);
  drag.Render(&doc.view);
  sheet.Add("layers: dragging Shade down", drag.Image());
}

void AddBrushViews(CPanelSheet& sheet) {
  std::vector<CBrushInfo> brushes(9);
  const int kinds[] = {0, 1, 8, 9, 4, 5, 13, 14, 15};
  for (int i = 0; i < 9; ++i) {
    brushes[size_t(i)].kind = kinds[i];
    // Width and R start equal and grow from 4.0 to 56.0 over the nine brushes; the lines after the
    // loop then change some of them.
    brushes[size_t(i)].width = brushes[size_t(i)].R = 4.0 + i * 6.5;
    brushes[size_t(i)].minR = 0.3;
    brushes[size_t(i)].name = "Brush " + std::to_string(i);
  }
  brushes[7].scriptFile = "ink.lua";
  brushes[8].bitmapFile = "leaf.png";
  // Only the width changes here, so this brush keeps R at 4.0 + 3 * 6.5 = 23.5 and the two values
  // differ; brush 5 below changes both together.
  brushes[3].width = 12.34;
  brushes[5].width = brushes[5].R = 123.45;
  CHeadlessScrollBar bar1, bar2, bar3;
  CMangaBrushListView grid, dragging, list;
  for (auto* v : {&grid, &dragging, &list}) v->SetPreviewEnabled(false);
  grid.Attach(&bar1, 0, &brushes);
  grid.Resize(170, 160, 100, 60);
  // The preview is turned on again for this view alone, before Select, because its Preview picture
  // also goes on the sheet.
  grid.SetPreviewEnabled(true);
  grid.Select(2);
  grid.MouseMove(50, 60, 0);
  grid.Render(false);
  sheet.Add("brush grid: hover, selection", grid.Surface());
  sheet.Add("selected brush preview", grid.Preview());
  dragging.Attach(&bar2, 0, &brushes);
  dragging.Resize(170, 160, 100, 60);
  // The button value 1 is passed to both the press and the move, where the hovering views pass 0.
  // The drag is left unfinished so that Render catches it.
  dragging.MouseDown(5, 5, 1);
  dragging.MouseMove(90, 60, 1);
  dragging.Render(false);
  sheet.Add("brush grid: right drag", dragging.Surface());
  list.Attach(&bar3, 0, &brushes);
  list.SetMode(1);
  list.Resize(240, 190, 100, 60);
  list.Select(7);
  list.MouseMove(10, 65, 0);
  list.Render(false);
  sheet.Add("brush list: script brush selected", list.Surface());

  CMangaControl control;
  CBrushInfo brush;
  brush.width = 40;
  brush.R = 30;
  brush.minR = 0.4;
  brush.alpha = 0.8;
  // The count must match the length of the four lists below, which are read by position:
  // "Density", for example, runs from 0 to 100 and stands at 65.
  brush.property.count = 3;
  brush.property.names = {"Switch", "Density", "Spread"};
  brush.property.mins = {0, 0, 5};
  brush.property.maxs = {1, 100, 80};
  brush.property.values = {1, 65, 30};
  control.GetStroke().SetBrush(&brush);
  CImage32 off = Icon(28, 14, 0xFF909090), on = Icon(28, 14, 0xFF30C030);
  CImage32 c1 = Icon(14, 15, 0xFFC0C0FF), c2 = Icon(14, 15, 0xFFC0FFC0),
           c3 = Icon(14, 15, 0xFFFFC0C0);
  CMangaBrushControlView control1;
  control1.Setup(&c1, &c2, &c3, &off, &on, &control);
  control1.Resize(220, 120);
  control1.MouseMove(20, 20, 0);
  control1.Render(1.0);
  sheet.Add("brush control: hover, width changed (*)", control1.Surface());
}

void AddPaletteAndPatterns(CPanelSheet& sheet) {
  std::vector<CMangaPalette> palette;
  // Each channel is taken modulo 256 so that it cannot spill into the next: i = 7 gives 3, 125 and
  // 115, or 0xFF037D73. The odd multipliers make all thirty colours differ.
  for (int i = 0; i < 30; ++i)
    palette.push_back(
        {0xFF000000u | uint32_t((i * 37 % 256) << 16 | (i * 91 % 256) << 8 | (i * 53 % 256)), ""});
  CHeadlessScrollBar bar1, bar2;
  CMangaPaletteView plain, dragging;
  plain.Setup(&bar1, 0, &palette);
  plain.Resize(100, 60);
  plain.Select(3);
  plain.MouseMove(20, 20);
  plain.Render();
  sheet.Add("palette: hover, selection", plain.Image());
  dragging.Setup(&bar2, 0, &palette);
  dragging.Resize(100, 60);
  dragging.MouseDown(3, 3, true);
  dragging.MouseMove(60, 30);
  dragging.Render();
  sheet.Add("palette: right drag", dragging.Image());

  std::vector<CTextureInfo> textures(5);
  for (int i = 0; i < 5; ++i) {
    CTextureInfo& t = textures[size_t(i)];
    t.name = "pattern" + std::to_string(i) + ".png";
    // The width grows with i but the stripes drawn below are always 40 wide, so the last
    // thumbnail, 48 wide, keeps 8 clear columns at its right.
    t.thumbnail.Resize(40 + i * 2, 40);
    t.thumbnail.Fill(0);
    t.loopImage.Resize(256, 128);  // the pattern repeated, as the brush panel loads it
    t.loopImage.Fill(0xFFFFFFFF);
    // Draws slanted lines two pixels wide, repeating every 5 + i pixels along a row, inside
    // alternate squares of a 16 pixel checkerboard. Red is 0x40 * i, so i = 3 gives 0xC0; for i =
    // 4 it is 0x100, whose bit is lost in the full alpha, and the lines are black again.
    for (int y = 0; y < t.loopImage.Height(); ++y)
      for (int x = 0; x < t.loopImage.Width(); ++x)
        if ((x + y * (i + 1)) % (5 + i) < 2 && (y / 16 + x / 16) % 2 == 0)
          t.loopImage.SetPixel(x, y, 0xFF000000u | uint32_t(0x40 * i) << 16);
    for (int y = 0; y < 40; y += 2)
      t.thumbnail.FillRect(0, y, 40, 1, 0xC0000000u | uint32_t(0x305070 * (i + 1)));
    // Runs last, when both the thumbnail and the loop image have their pixels.
    MakeTextureThumbnails(t);
  }
  // Each mode gets a fresh view and scroll bar, so no selection or hover carries over. The preview
  // is added for mode 0 only.
  for (int mode = 0; mode < 3; ++mode) {
    CHeadlessScrollBar bar;
    CMangaTextureView view;
    view.Setup(&bar, 0, &textures);
    view.SetMode(mode);
    view.Resize(170, 130, 120, 60);
    view.Select(1);
    view.DrawPreview();
    view.MouseMove(mode == 1 ? 10 : 5, mode == 1 ? 60 : 55);
    view.Render();
    sheet.Add("patterns, mode " + std::to_string(mode), view.Image());
    if (mode == 0) sheet.Add("pattern preview (tiled)", view.Preview());
  }

  CMultiTrackBar one, three;
  one.SetBounds(0, 0, 160, 14);
  one.AddValue(35);
  one.Render();
  sheet.Add("slider: one knob", one.Surface());
  three.SetBounds(0, 0, 160, 14);
  three.AddValue(10);
  three.AddValue(50);
  three.AddValue(90);
  three.Render();
  sheet.Add("slider: three knobs", three.Surface());
}

void AddObjectLists(CPanelSheet& sheet) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  TViewDocument doc(300, 200, 100, 100);
  int index;
  CMangaLayer* tone = doc.engine.InsertLayer8(index);
  tone->SetHalftone(1, 60, true);
  tone->GetProperties().halftoneType = 1;
  tone->GetProperties().halftoneLine = 60;
  // The sum reaches 498, so the diagonal ramp wraps once and every grey from 0 to 255 occurs in
  // the layer.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) tone->GetTile8().SetPixel(x, y, uint8_t((x + y) % 256));
  // Must follow the pixel loop, or the histograms would not reflect the ramp.
  tone->UpdateHistograms();
  CMangaLayer* layer = doc.engine.InsertVectorLayer(index);
  const int kinds[] = {1, 2, 3, 12, 21};
  const char* names[] = {"Panel", "Star", "Balloon", "Caption", "Speed line"};
  for (int i = 0; i < 5; ++i) {
    CMangaVector& o = *layer->GetVectorList().Add();
    o.GetProp().kind = kinds[i];
    o.GetProp().name = names[i];
    o.GetProp().color = 0xFF000000u | uint32_t(0x2040A0 * (i + 1));
    o.GetProp().aa = uint8_t(i % 2);
    o.GetPoints().resize(size_t(3 + i));
    // Cleared to transparent first, so a margin of 5 pixels stays around the 20 by 20 square. The
    // square uses the object's colour, which is why that is set earlier.
    o.GetThumbnail32().Resize(30, 30);
    o.GetThumbnail32().Fill(0);
    o.GetThumbnail32().FillRect(5, 5, 20, 20, o.GetColor());
  }
  layer->GetVectorList().GetItem(1)->SetVisible(false);
  CHeadlessScrollBar bar1, bar2, bar3;
  CMangaViewObject objects, dragging, info;
  objects.SetScrollBar(&bar1);
  objects.Resize(nullptr, &doc.view, 240, 200);
  // Press and release at one spot make a finished click that selects; the move that follows puts
  // the hover on another row.
  objects.MouseDown(nullptr, &doc.view, 100, 45);
  objects.MouseUp(nullptr, &doc.view, nullptr);
  objects.MouseMove(nullptr, &doc.view, 100, 125);
  objects.Render(&doc.view);
  sheet.Add("objects: hover, selection", objects.Image());
  dragging.SetScrollBar(&bar2);
  dragging.Resize(nullptr, &doc.view, 240, 200);
  dragging.MouseDown(nullptr, &doc.view, 100, 5);
  dragging.MouseMove(nullptr, &doc.view, 110, 110);
  dragging.Render(&doc.view);
  sheet.Add("objects: dragging the top one", dragging.Image());
  // Switches from the vector layer only after the two object lists have been rendered and copied
  // to the sheet.
  doc.engine.SetCurrentLayer(1);
  info.SetScrollBar(&bar3);
  info.Resize(nullptr, &doc.view, 240, 150);
  info.MouseMove(nullptr, &doc.view, 50, 90);
  info.Render(&doc.view);
  sheet.Add("objects panel on an 8-bit layer", info.Image());

  CObjects3DList objects3D;
  const int types[] = {CObject3D::kCamera, CObject3D::kBox, CObject3D::kPlane, CObject3D::kMesh};
  // Every object gets box, plane, mesh and camera data whatever its type, so the loop needs no
  // branches; only the default camera flag depends on the type.
  for (int t : types) {
    CObject3D& o = *objects3D.Add();
    o.type = t;
    o.name = "object " + std::to_string(t);
    o.box = {120, 80, 45.5};
    o.plane.x = o.plane.z = 500;
    for (int i = 0; i < 2048; ++i) o.vertices.AddVertex(i, 0, 0);
    o.camera.angle = 60;
    o.camera.defaultCamera = t == CObject3D::kCamera;
  }
  // Index 1 is the box, second in the types above.
  objects3D.SetCurrent(1);
  CScene3D scene;
  CHeadlessScrollBar bar4;
  CMangaViewList3D list3D;
  list3D.Setup(&bar4, 0);
  list3D.SetObjects(&objects3D);
  list3D.SetScene(&scene);
  list3D.Resize(nullptr, 240, 170);
  list3D.MouseMove(100, 45);
  list3D.Render();
  sheet.Add("3D objects: hover, box current", list3D.Image());
}

// The order of these calls is the order of the pictures on the sheet. Everything is rendered and
// composed even when no file is to be written, so the panels' drawing code runs in each test run.
TEST(PanelSheet, WritesEveryPanelList) {
  CPanelSheet sheet;
  AddLayerLists(sheet);
  AddBrushViews(sheet);
  AddPaletteAndPatterns(sheet);
  AddObjectLists(sheet);
  const CImage32 picture = sheet.Compose();
  EXPECT_GT(picture.Height(), 300);
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    // Makes missing parent directories too, and accepts a directory that already exists.
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/panel_lists.png", picture));
  }
}

}  // namespace
}  // namespace gesk

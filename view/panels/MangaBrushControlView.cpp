// The brush-control panel's preview, sliders and parameter rows.
#include "view/panels/MangaBrushControlView.h"

#include <algorithm>

#include "base/TextHelpers.h"
#include "document/MangaControl.h"
#include "image/Dab.h"
#include "image/WindowSurface.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/panels/MangaBrushListView.h"
#include "view/panels/PanelDrawing.h"

namespace gesk {

namespace {

// The right and bottom edges are outside, so a rect of zero width or height contains no point.
bool Contains(const NRECT& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// A tip of radius r at the opacity: the whole preview once it outgrows it.
void DrawTip(CImage32& preview, double r, uint32_t colour, int opacity) {
  // The corners of the 64 by 64 preview lie about 45 pixels from its centre at (32, 32), so a tip
  // this large covers all of it and a flat blend does the same job.
  if (r > 64) {
    preview.BlendRect(0, 0, preview.Width(), preview.Height(), colour, opacity);
    return;
  }
  TDabParam dab;
  dab.color = colour;
  dab.opacity = uint8_t(opacity);
  DrawDab32(preview, 32, 32, r, dab);
}

}  // namespace

CMangaBrushControlView::CMangaBrushControlView() = default;

void CMangaBrushControlView::Setup(CImage32* widthCaption, CImage32* minRCaption,
                                   CImage32* alphaCaption, CImage32* offImage, CImage32* onImage,
                                   CMangaControl* control) {
  widthCaption_ = widthCaption;
  minRCaption_ = minRCaption;
  alphaCaption_ = alphaCaption;
  offImage_ = offImage;
  onImage_ = onImage;
  control_ = control;
  widthBar_.SetBounds(83, 4, 120, 15);
  widthBar_.SetRange(0, 100);
  widthBar_.SetClampToMaximum(false);  // wider brushes keep their width
  minRBar_.SetBounds(83, 24, 120, 15);
  minRBar_.SetRange(0, 1);
  alphaBar_.SetBounds(83, 44, 120, 15);
  alphaBar_.SetRange(0, 1);
  // Without a brush at this moment the bars are given no value here.
  if (const CBrushInfo* b = Brush()) {
    widthBar_.AddValue(b->width);
    minRBar_.AddValue(b->minR);
    alphaBar_.AddValue(b->alpha);
  }
}

// Looked up at each use and not kept, so the view follows the control when the stroke's brush
// changes. Null without a control or a brush, which callers must check.
CBrushInfo* CMangaBrushControlView::Brush() const {
  return control_ ? control_->GetStroke().GetBrush() : nullptr;
}

// A parameter counts as a switch purely by its range being 0 to 1. The slot is checked first
// because i indexes fixed-size arrays.
bool CMangaBrushControlView::IsSwitchParam(const CBrushInfo& brush, int i) {
  if (i < 0 || i >= CBrushProperty::kSlots) return false;
  return brush.property.mins[size_t(i)] == 0 && brush.property.maxs[size_t(i)] == 1;
}

// Takes its size from the off image in both states. Without that image the rect is empty, so the
// switch cannot be clicked.
NRECT CMangaBrushControlView::SwitchRect(int i) const {
  return NRECT(77, 16 * i + 65, offImage_ ? offImage_->Width() : 0,
               offImage_ ? offImage_->Height() : 0);
}

void CMangaBrushControlView::Render(double zoom) {
  surface_.Fill(0xFF808080);
  preview_.Fill(0xFFFFFFFF);
  const CBrushInfo* b = Brush();
  if (b) {
    // Radii in preview pixels: width 20 at zoom 2 with minR 0.5 gives 20 at full pressure and 10
    // at none.
    const double r1 = b->width * zoom * 0.5, r0 = r1 * b->minR;
    const int opacity = BrushOpacity(b->alpha);
    DrawTip(preview_, r1, 0xFF808080, opacity);
    // The smaller tip goes second, or the grey one would cover it.
    DrawTip(preview_, r0, 0xFF000000, opacity);
    if (b->width != b->R) DrawPanelText(preview_, "*", 3, 2, 12, false, 0xFF404040);
  }
  preview_.DrawRectFrame(0, 0, 64, 64, 0xFF000000, 128);
  if (hoverX_ >= 0 && hoverX_ < 64 && hoverY_ < 64) {
    preview_.DrawRectFrame(0, 0, 64, 64, 0xFFFF0000, 96);
    preview_.DrawRectFrame(1, 1, 62, 62, 0xFFFF0000, 96);
  }
  surface_.CopyImage(0, 0, preview_);
  if (widthCaption_) surface_.CopyImage(66, 4, *widthCaption_);
  if (minRCaption_) surface_.CopyImage(66, 24, *minRCaption_);
  if (alphaCaption_) surface_.CopyImage(66, 44, *alphaCaption_);
  widthBar_.PaintToImage(surface_);
  minRBar_.PaintToImage(surface_);
  alphaBar_.PaintToImage(surface_);
  if (!b) return;
  const CBrushProperty& p = b->property;
  CImage32 label(74, 14);
  // The count is capped at kSlots because it indexes the property's arrays; MouseDown uses the
  // same cap.
  for (int i = 0; i < std::min(p.count, CBrushProperty::kSlots); ++i) {
    // The same row positions as in ParamBarRect and SwitchRect (row 3 is at 113); change them
    // together, or clicks miss what is drawn.
    const int y = 16 * i + 65;
    label.Fill(0xFFF0F0F0);
    DrawPanelText(label, p.names[size_t(i)], 3, 1, 12, false, 0xFF000000);
    surface_.CopyImage(1, y, label);
    const int v = p.values[size_t(i)];
    if (IsSwitchParam(*b, i)) {
      if (const CImage32* image = v == 1 ? onImage_ : offImage_) surface_.CopyImage(77, y, *image);
      continue;
    }
    // Script brushes may give any int range; drawing is clipped, so a value
    // far off the bar is held where the sums below stay in range.
    const int bar = std::clamp(v, -100000, 100000);
    // One pixel stands for one unit: value 40 tints columns 77 to 116 and puts the end mark at 116
    // and 117. The number beside it prints the unheld value.
    surface_.FillRect(77, y, 100, 14, 0xFFFFFFFF);
    surface_.BlendRect(77, y, bar, 14, 0xFFFF0000, 64);
    surface_.BlendRect(76 + bar, y, 2, 14, 0xFFFF0000, 192);
    surface_.DrawRectFrame(76, y - 1, 102, 16, 0xFF000000, 196);
    DrawPanelText(surface_, IntToString(v), 181, y + 2, 12, false, 0xFFFFFFFF);
  }
}

void CMangaBrushControlView::Draw(CWindowSurface& window, double zoom) {
  Render(zoom);
  surface_.DrawToWindowAt(window, 0, 0);
}

void CMangaBrushControlView::MouseDown(int x, int y, int button) {
  pressed_ = true;
  widthBar_.MouseDown(x, y);
  minRBar_.MouseDown(x, y);
  alphaBar_.MouseDown(x, y);
  CBrushInfo* b = Brush();
  if (!b) return;
  // Only the slider being dragged writes to the brush, so a press elsewhere leaves these three
  // fields alone.
  if (widthBar_.IsDragging()) b->width = widthBar_.GetValue(0);
  if (minRBar_.IsDragging()) b->minR = minRBar_.GetValue(0);
  if (alphaBar_.IsDragging()) b->alpha = alphaBar_.GetValue(0);
  CBrushProperty& p = b->property;
  for (int i = 0; i < std::min(p.count, CBrushProperty::kSlots); ++i) {
    if (IsSwitchParam(*b, i)) {
      // Flipped here and not in MouseMove, so holding the button does not toggle it again. Any
      // value other than 1 becomes 1.
      if (Contains(SwitchRect(i), x, y)) p.values[size_t(i)] = p.values[size_t(i)] == 1 ? 0 : 1;
    } else if (Contains(ParamBarRect(i), x, y)) {
      dragParam_ = i;
      draggingParam_ = true;
    }
  }
  // Runs the drag code once, so a press on a bar sets its value without waiting for a movement.
  MouseMove(x, y, button);
}

void CMangaBrushControlView::MouseMove(int x, int y, int) {
  widthBar_.MouseMove(x, y);
  minRBar_.MouseMove(x, y);
  alphaBar_.MouseMove(x, y);
  // Stored before the brush check, since Render draws the preview's hover frame even without a
  // brush.
  hoverX_ = x;
  hoverY_ = y;
  CBrushInfo* b = Brush();
  if (!b) return;
  if (widthBar_.IsDragging()) b->SetWidth(widthBar_.GetValue(0));
  if (minRBar_.IsDragging()) b->minR = minRBar_.GetValue(0);
  if (alphaBar_.IsDragging()) b->alpha = alphaBar_.GetValue(0);
  if (draggingParam_) {
    // The inverse of the bar's drawing: x 117 gives 40, and x 70, left of the bar, gives -7 before
    // ClampValues runs. dragParam_ was below kSlots when the drag began, so the index stays inside
    // the array even if the brush changes meanwhile.
    b->property.values[size_t(dragParam_)] = int(x - 77);
    b->property.ClampValues();
  }
}

void CMangaBrushControlView::MouseUp(int, int) {
  widthBar_.MouseUp();
  minRBar_.MouseUp();
  alphaBar_.MouseUp();
  pressed_ = false;
  // dragParam_ keeps its old value; it is read only while this flag is set.
  draggingParam_ = false;
}

}  // namespace gesk

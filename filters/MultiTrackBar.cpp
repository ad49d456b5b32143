// The multi-knob slider: values, clamps, dragging and its picture.
#include "filters/MultiTrackBar.h"

#include <algorithm>
#include <cmath>

#include "image/BltParam.h"
#include "image/WindowSurface.h"

namespace gesk {

CMultiTrackBar::CMultiTrackBar() {
  surface_.Resize(bounds_.width, bounds_.height);
  background_.Resize(bounds_.width, bounds_.height);
  background_.Fill(0xFFFFFFFF);
}

void CMultiTrackBar::SetBounds(int x, int y, int w, int h) {
  bounds_.Set(x, y, w, h);
  surface_.Resize(w, h);
  // Refilling discards anything drawn into the image handed out by GetBackground, so a custom
  // background has to be drawn after this call.
  background_.Resize(w, h);
  background_.Fill(0xFFFFFFFF);
}

void CMultiTrackBar::SetRange(double minimum, double maximum) {
  // An empty range would make PixelOf divide by zero. Because both limits are reset below,
  // SetLowerLimit has to follow this call to have effect.
  if (minimum == maximum) return;
  minimum_ = lowerLimit_ = minimum;
  maximum_ = upperLimit_ = maximum;
}

// The tighter of range and limit wins on each side. The lower side is applied last, so it prevails
// if the two sides conflict.
double CMultiTrackBar::Clamp(double value) const {
  if (clampMax_) {
    if (value > maximum_) value = maximum_;
    if (value > upperLimit_) value = upperLimit_;
  }
  if (clampMin_) {
    if (value < minimum_) value = minimum_;
    if (value < lowerLimit_) value = lowerLimit_;
  }
  return value;
}

void CMultiTrackBar::AddValue(double value) { values_.push_back(Clamp(value)); }

double CMultiTrackBar::GetValue(int index) const {
  if (index < 0 || index >= Count()) return 0.0;
  return values_[size_t(index)];
}

void CMultiTrackBar::SetValue(int index, double value) {
  if (index < 0 || index >= Count()) return;
  if (keepOrder_) {
    // The gap applies only when the value meets or passes a neighbour: beside a left knob at 50
    // with gap 1, 50 becomes 51 but 50.5 stays.
    if (index > 0 && values_[size_t(index) - 1] >= value) value = values_[size_t(index) - 1] + gap_;
    if (index + 1 < Count() && values_[size_t(index) + 1] <= value)
      value = values_[size_t(index) + 1] - gap_;
  }
  // Clamping comes after ordering, so the range outranks the gap: pushed to 101 by a neighbour at
  // 100, a knob ends at 100 too.
  values_[size_t(index)] = Clamp(value);
}

void CMultiTrackBar::SetValueUnordered(int index, double value) {
  if (index < 0 || index >= Count()) return;
  values_[size_t(index)] = Clamp(value);
}

void CMultiTrackBar::CentreKnob(int index) {
  if (index < 1 || index + 1 >= Count()) return;
  SetValue(index, (values_[size_t(index) - 1] + values_[size_t(index) + 1]) / 2.0);
}

void CMultiTrackBar::AddKnobImage(const CImage32& image, int y) {
  // Both lists grow together, since Render reads them with the same index.
  knobImages_.emplace_back(image);
  knobOffsets_.push_back(y);
}

double CMultiTrackBar::ValueAt(double px) const {
  // With a range of 0..100 over 200 pixels, pixel 50 gives 25; PixelOf turns 25 back into 50.
  return minimum_ + (maximum_ - minimum_) / bounds_.width * px;
}

double CMultiTrackBar::PixelOf(double value) const {
  return (value - minimum_) * (bounds_.width / (maximum_ - minimum_));
}

int CMultiTrackBar::NearestKnob(double px) const {
  if (values_.empty()) return -1;
  const double v = ValueAt(px);
  int best = 0;
  double bestDistance = std::fabs(v - values_[0]);
  for (int i = 1; i < Count(); ++i) {
    const double d = std::fabs(v - values_[size_t(i)]);
    if (d < bestDistance) best = i, bestDistance = d;
  }
  return best;
}

void CMultiTrackBar::MouseDown(int x, int y) {
  if (values_.empty()) return;
  if (x < bounds_.x || x >= bounds_.x + bounds_.width || y < bounds_.y ||
      y >= bounds_.y + bounds_.height)
    return;
  // Both fields must be set before MouseMove, which returns early without them; that call makes a
  // plain click move the knob.
  dragging_ = true;
  grabbed_ = NearestKnob(x - bounds_.x);
  MouseMove(x, y);
}

// No bounds test here, so a drag goes on outside the bar, with SetValue holding the result.
void CMultiTrackBar::MouseMove(int x, int) {
  if (values_.empty() || !dragging_ || grabbed_ < 0) return;
  SetValue(grabbed_, ValueAt(x - bounds_.x));
}

void CMultiTrackBar::Render() {
  const int w = surface_.Width(), h = surface_.Height();
  // Copying the background first wipes the knobs of the previous picture.
  surface_.CopyImage(0, 0, background_);
  constexpr uint32_t kRed = 0xFFFF0000;
  for (int i = 0; i < Count(); ++i) {
    // Unclamped values may lie far off the bar; drawing is clipped, so hold
    // the position where int takes it.
    double px = PixelOf(values_[size_t(i)]);
    // std::clamp would let a NaN through to the int casts below, so it is replaced first.
    px = std::isnan(px) ? 0.0 : std::clamp(px, -1e6, 1e6);
    if (size_t(i) < knobImages_.size()) {
      const CImage32& knob = knobImages_[size_t(i)];
      TBltParam32 key;
      key.kind = 20;
      key.key = 0xFF0000FF;
      surface_.BlitImage(key, int(px - knob.Width() / 2), knobOffsets_[size_t(i)], knob);
    } else if (Count() == 1) {
      // A lone knob without a picture is drawn as a level: a faint fill from the left edge up to a
      // solid two-pixel line.
      surface_.BlendRect(0, 0, int(px), h, kRed, 64);
      surface_.BlendRect(int(px), 0, 2, h, kRed, 255);
    } else {
      // Several knobs each get a solid line with a faint pixel on either side.
      surface_.BlendRect(int(px - 1), 0, 3, h, kRed, 64);
      surface_.BlendRect(int(px), 0, 1, h, kRed, 255);
    }
  }
  surface_.DrawRectFrame(0, 0, w, h, 0xFF000000, 196);
}

void CMultiTrackBar::PaintToWindow(CWindowSurface& window) {
  // Setters never redraw, so each paint renders first; Surface() shows the state of the last
  // Render.
  Render();
  surface_.DrawToWindowAt(window, bounds_.x, bounds_.y);
}

void CMultiTrackBar::PaintToImage(CImage32& image) {
  Render();
  image.CopyImage(bounds_.x, bounds_.y, surface_);
}

}  // namespace gesk

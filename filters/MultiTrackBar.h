#pragma once

// The program's own slider: any number of knobs on one value axis, kept in
// order with a minimum gap, held inside a range and limits, drawn into its
// own image and driven by the host's mouse events.

#include <vector>

#include "image/ImageView.h"
#include "image/NRect.h"

namespace gesk {

class CWindowSurface;

class CMultiTrackBar {
 public:
  CMultiTrackBar();

  // Position and size in the host's client coordinates; the background
  // becomes white.
  void SetBounds(int x, int y, int w, int h);
  // Ignored when both ends are equal; resets both limits to the range.
  void SetRange(double minimum, double maximum);
  void SetLowerLimit(double value) { lowerLimit_ = value; }
  // With the clamp off, values above the maximum (and the upper limit) stay.
  void SetClampToMaximum(bool on) { clampMax_ = on; }
  void SetClampToMinimum(bool on) { clampMin_ = on; }
  void SetKeepOrder(bool on) { keepOrder_ = on; }
  void SetGap(double gap) { gap_ = gap; }

  // Appends a knob at the clamped value, without an order check.
  void AddValue(double value);
  int Count() const { return int(values_.size()); }
  // 0.0 for an index out of range.
  double GetValue(int index) const;
  // Ordered (when keep order is on) and clamped; ignored out of range.
  void SetValue(int index, double value);
  void SetValueUnordered(int index, double value);
  // Moves the knob to the mean of its neighbours, when it has both.
  void CentreKnob(int index);
  // The i-th call gives knob i a picture, drawn at that y; pure blue
  // (0xFF0000FF) pixels of it are transparent.
  void AddKnobImage(const CImage32& image, int y);

  // Host coordinates. A press inside the bounds grabs the nearest knob and
  // moves it to the pointer; moves drag it until the release.
  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp() { dragging_ = false; }
  bool IsDragging() const { return dragging_; }
  int GetGrabbed() const { return grabbed_; }

  CImage32& GetBackground() { return background_; }
  const CImageView& Surface() const { return surface_; }
  const NRECT& Bounds() const { return bounds_; }

  // Background, knobs and outline into the surface.
  void Render();
  void PaintToWindow(CWindowSurface& window);
  void PaintToImage(CImage32& image);

  // The value at pixel px from the left edge of the bounds, and back.
  double ValueAt(double px) const;
  double PixelOf(double value) const;
  // The knob whose value is nearest to that at px (the lower index on a
  // tie); -1 without knobs.
  int NearestKnob(double px) const;

 private:
  double Clamp(double value) const;

  CImageView surface_;
  CImage32 background_;
  NRECT bounds_{0, 0, 100, 10};
  double minimum_ = 0.0, maximum_ = 100.0;
  double lowerLimit_ = 0.0, upperLimit_ = 100.0;
  std::vector<double> values_;
  std::vector<CImage32> knobImages_;
  std::vector<int> knobOffsets_;
  bool dragging_ = false;
  int grabbed_ = -1;
  bool clampMax_ = true;
  bool clampMin_ = true;
  bool keepOrder_ = true;
  double gap_ = 1.0;
};

}  // namespace gesk

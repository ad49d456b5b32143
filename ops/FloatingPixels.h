#pragma once

// What the move and transform commits need of the canvas view's floating
// pixels: the lifted box and images, the move offset and the transform, and
// the calls that put the source back and end the drag. The controller hands
// out an adapter over its view; tests wrap a view of their own the same way.

#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

class CFloatingPixels {
 public:
  virtual ~CFloatingPixels() = default;
  // The lifted box, canvas pixels.
  virtual NRECT FloatingRect() const = 0;
  virtual CImageTile1& FloatingImage1() = 0;
  virtual CImageTile8& FloatingImage8() = 0;
  virtual CImageTile32& FloatingImage32() = 0;
  // The layer's pixels of the box as they were before the drag.
  virtual void RestoreSource() = 0;

  // A move: its offset (Shift keeps the dominant axis), whether it cuts the
  // source (else it copies), the layer rect it changes (source and
  // destination, 2 pixels wider), and writing it at the rounded offset.
  virtual double MoveOffsetX() const = 0;
  virtual double MoveOffsetY() const = 0;
  virtual bool IsCutMove() const = 0;
  virtual NRECT MoveChangedRect() const = 0;
  virtual void EndMove() = 0;

  // A free transform: offset, angle (radians), scales; ending it frees the
  // floating pixels.
  virtual bool HasTransform() const = 0;
  virtual double TransformOffsetX() const = 0;
  virtual double TransformOffsetY() const = 0;
  virtual double TransformAngle() const = 0;
  virtual double TransformScaleX() const = 0;
  virtual double TransformScaleY() const = 0;
  virtual void EndTransform() = 0;
};

// The adapter over any view with the canvas view's floating members.
template <class TView>
class TFloatingPixelsOf : public CFloatingPixels {
 public:
  explicit TFloatingPixelsOf(TView* view = nullptr) : view_(view) {}
  void Bind(TView* view) { view_ = view; }

  NRECT FloatingRect() const override { return view_->GetFloatingBox(); }
  CImageTile1& FloatingImage1() override { return view_->GetFloating1(); }
  CImageTile8& FloatingImage8() override { return view_->GetFloating8(); }
  CImageTile32& FloatingImage32() override { return view_->GetFloating32(); }
  void RestoreSource() override { view_->RestoreFloatingSource(); }
  double MoveOffsetX() const override { return view_->GetMoveOffsetX(); }
  double MoveOffsetY() const override { return view_->GetMoveOffsetY(); }
  bool IsCutMove() const override { return view_->IsCutMove(); }
  NRECT MoveChangedRect() const override { return view_->GetMoveChangedRect(); }
  void EndMove() override { view_->EndMove(); }
  bool HasTransform() const override { return view_->HasTransform(); }
  double TransformOffsetX() const override { return view_->GetTransformOffsetX(); }
  double TransformOffsetY() const override { return view_->GetTransformOffsetY(); }
  double TransformAngle() const override { return view_->GetTransformAngle(); }
  double TransformScaleX() const override { return view_->GetTransformScaleX(); }
  double TransformScaleY() const override { return view_->GetTransformScaleY(); }
  void EndTransform() override { view_->EndTransform(); }

 private:
  TView* view_;
};

}  // namespace gesk

#pragma once

// The colour picker shared by the colour panel and the property dialogs: a
// hue strip beside a saturation/value square, each drawn into an image the
// host shows, driven by the host's mouse events in its client coordinates.

#include <cstdint>

#include "image/Image32.h"
#include "image/NRect.h"

namespace gesk {

class CColorPalette {
 public:
  // Pixels of the marker equal to this are not drawn.
  static constexpr uint32_t kMarkerKey = 0xFF0000FF;

  CColorPalette();

  // Sizes the images, builds the marker and the hue strip, then Reset.
  void Init(int size, int stripWidth, const NRECT& squareRect, const NRECT& stripRect);
  // Hue row 0, the bottom-left corner (black); the square rebuilt.
  void Reset();
  // Fills the image with the square of the hue colour: white at the top left,
  // the hue at the top right, darker toward the bottom row, which is black.
  static void BuildSquare(uint32_t hue, CImage32& image);
  // Rebuilds the square when asked or while the strip is dragged, then
  // redraws both display images.
  void Refresh(bool rebuild);

  void MouseDown(int x, int y);
  void MouseMove(int x, int y);
  void MouseUp() { squareDrag_ = stripDrag_ = false; }
  bool IsDragging() const { return squareDrag_ || stripDrag_; }

  // The colour under the pick, opaque.
  uint32_t GetColor() const;
  // Places the pick on the nearest colour found in five hue rows around the
  // colour's own hue.
  void SetColor(uint32_t color);

  int GetSize() const { return size_; }
  int GetHueRow() const { return hueRow_; }
  int GetPickX() const { return pickX_; }
  int GetPickY() const { return pickY_; }
  const NRECT& GetSquareRect() const { return squareRect_; }
  const NRECT& GetStripRect() const { return stripRect_; }

  const CImage32& GetSquareDisplay() const { return squareDisplay_; }
  const CImage32& GetStripDisplay() const { return stripDisplay_; }
  const CImage32& GetSquare() const { return square_; }
  // The host may replace these two (a picture of its own).
  CImage32& GetStrip() { return strip_; }
  CImage32& GetMarker() { return marker_; }

 private:
  int size_ = 128;
  int stripWidth_ = 16;
  CImage32 marker_;
  CImage32 strip_;
  CImage32 stripDisplay_;
  CImage32 square_;
  CImage32 squareDisplay_;
  CImage32 search_;  // SetColor's scratch square
  NRECT squareRect_;
  NRECT stripRect_;
  int hueRow_ = 0;
  int pickX_ = 0;
  int pickY_ = 0;
  bool squareDrag_ = false;
  bool stripDrag_ = false;
};

}  // namespace gesk

#pragma once

// The pattern list of the brush panel: a large grid, a list or a small grid
// of the patterns, hover and selection marks, clicks, and a tiled preview of
// the selected pattern.

#include <vector>

#include "brush/TextureInfo.h"
#include "image/ImageView.h"
#include "view/panels/PanelDrawing.h"

namespace gesk {

class CScrollBar;
class CWindowSurface;

// Builds the two 25 x 25 icons of a pattern: its thumbnail reduced, and the
// top-left 100 x 100 of its loop image reduced (empty where the loop image
// is smaller).
void MakeTextureThumbnails(CTextureInfo& entry);

// What a press or release asks of the brush panel: action 0 nothing, 1 an
// entry was chosen or moved (index), 2 a click on the entry already selected.
struct TTextureResult {
  int action = 0;
  int index = 0;
};

class CMangaTextureView {
 public:
  CMangaTextureView() = default;

  void Setup(CScrollBar* bar, int offsetY, std::vector<CTextureInfo>* textures);
  int GetScrollPos() const;
  // 0 large grid (50-pixel cells), 1 list (25-pixel rows), 2 small grid
  // (25-pixel cells); other values keep the mode.
  void SetMode(int mode);
  int GetMode() const { return mode_; }
  void Select(int index);
  void SetHover(int index);
  int GetSelectedIndex() const { return selectedIndex_; }
  int GetHoverIndex() const { return hoverIndex_; }

  void Draw(CWindowSurface& window);
  void UpdateScrollBar();
  void DrawPreview();
  void Resize(int w, int h, int previewW, int previewH);
  // Index under (x, y) of the form's window; -1 for none.
  int HitTest(int x, int y) const;
  TTextureResult MouseDown(int x, int y, bool skip);
  void MouseMove(int x, int y);
  TTextureResult MouseUp();

  // Draws the list into the image without presenting it.
  void Render();
  const CImageView& Image() const { return image_; }
  const CImageView& Preview() const { return preview_; }
  int Columns() const { return grid_.columns; }
  int Rows() const { return grid_.rows; }

 private:
  int Count() const { return textures_ ? int(textures_->size()) : 0; }
  int Cell() const { return mode_ == 0 ? 50 : 25; }
  void Layout();
  void RenderGrid();
  void RenderList();

  CScrollBar* scrollBar_ = nullptr;
  int mode_ = 0;
  int offsetY_ = 0;
  std::vector<CTextureInfo>* textures_ = nullptr;
  CImageView image_;
  CImageView preview_;
  int mouseX_ = 0, mouseY_ = 0;
  bool dragging_ = false;
  int dragSource_ = -1;
  int hoverIndex_ = -1;
  int selectedIndex_ = -1;
  TGridLayout grid_;
};

}  // namespace gesk

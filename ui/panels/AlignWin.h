#pragma once

// The snap panel: chooses the guide snap of freehand tools (off, parallel,
// vertical/horizontal, 3D perspective, radial, concentric, curve) and the
// grid snap of shape tools (off, grid, 1 cm and 1 mm rulers), and owns the
// program's one snap state, which every document points to. The face
// follows the current tool; the caption names the current snap.

#include <QToolButton>

#include <array>

#include "document/MangaAlign.h"
#include "image/ImageView.h"
#include "ui/panels/PanelForm.h"

namespace gesk {

class CPanelSurface;

class TFormAlign : public TPanelForm {
 public:
  TFormAlign();
  ~TFormAlign() override;

  CMangaAlign& GetAlign() { return align_; }

  // Re-evaluates the set button and the caption and redraws the icons: a
  // guide that cannot be placed (off, vertical/horizontal) ends its edit; a
  // curve guide of fewer than 2 points is being placed.
  void RefreshPanel();
  // Guide face for freehand tools, grid face for shape tools; other tools
  // keep the face.
  void UpdateForTool();
  void DrawIcons();
  // Starts placing the guide of the current snap mode on the canvas.
  void BeginGuideEdit();
  void SetDefaultPlacement();
  void SaveSettings();

  // Handlers; x in the paint box.
  void PaintBoxBrushOffMouseDown();
  void PaintBoxBrushMouseDown(int x);
  void SpeedButtonBrushClick() { BeginGuideEdit(); }

  int Face() const { return face_; }
  const CImageView& OffImage() const { return offImage_; }
  const CImageView& RowImage() const { return rowImage_; }

  CPanelSurface* PaintBoxBrushOff;
  CPanelSurface* PaintBoxBrush;
  QToolButton* SpeedButtonBrush;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void Refresh();

  CMangaAlign align_;
  std::array<CImage32, 7> guideIcons_;
  std::array<CImage32, 4> gridIcons_;
  CImageView offImage_{18, 18};
  CImageView rowImage_{108, 18};
  int face_ = 0;
};

extern TFormAlign* FormAlign;

}  // namespace gesk

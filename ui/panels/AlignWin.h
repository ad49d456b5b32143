#pragma once

// The snap panel: chooses the guide snap of freehand tools and the grid snap
// of shape tools, and owns the program's one snap state, which every
// document points to. Its icons and buttons come with the panel itself.

#include "document/MangaAlign.h"
#include "ui/panels/PanelForm.h"

namespace gesk {

class TFormAlign : public TPanelForm {
 public:
  TFormAlign();

  CMangaAlign& GetAlign() { return align_; }

  // Re-evaluates the snap state: a guide that cannot be placed (off,
  // vertical/horizontal) ends its edit; a curve guide of fewer than 2 points
  // is being placed.
  void RefreshPanel();
  void DrawIcons() { Record("DrawIcons"); }
  void BeginGuideEdit() { Record("BeginGuideEdit"); }
  void SetDefaultPlacement() { ShowAtDefault("SetDefaultPlacement"); }

 private:
  CMangaAlign align_;
};

extern TFormAlign* FormAlign;

}  // namespace gesk

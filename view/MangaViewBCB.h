#pragma once

// The canvas view of a document window, bound to the window's two scroll
// bars.

#include "platform/ScrollBar.h"
#include "view/MangaView.h"

namespace gesk {

// A bar's position is the view size minus the view coordinate of the
// canvas's left (top) edge; the range lets the canvas be scrolled until it
// just leaves the view on either side. Setting the range shows and enables
// the bars. Positions are held in the int range however far the canvas is
// scrolled. Nothing happens until both bars are set; the window owns them.
class CMangaViewBCB : public CMangaView {
 public:
  void SetScrollBars(CScrollBar* horizontal, CScrollBar* vertical);

  void UpdateScrollRange() override;
  void UpdateScrollPosition() override;
  void ScrollFromBars() override;

 private:
  CScrollBar* horizontal_ = nullptr;
  CScrollBar* vertical_ = nullptr;
};

}  // namespace gesk

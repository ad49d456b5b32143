#pragma once

// The engine's scroll bar on a QScrollBar.

#include "platform/ScrollBar.h"

class QScrollBar;

namespace gesk {

// The bar runs from 0 to max(0, maximum - page) with the page as its page
// step, so the thumb shows the visible part. Qt has one step for the thumb
// size and for a click beside the thumb: such a click moves by a page. The
// large change is kept and reported but not applied.
class CQtScrollBar : public CScrollBar {
 public:
  // Takes the bar's range and page step as they are.
  explicit CQtScrollBar(QScrollBar& bar);

  int Maximum() const override { return maximum_; }
  void SetMaximum(int maximum) override;
  int Page() const override { return page_; }
  void SetPage(int page) override;
  int SmallChange() const override;
  void SetSmallChange(int step) override;
  int LargeChange() const override { return largeChange_; }
  void SetLargeChange(int step) override { largeChange_ = step; }
  int Position() const override;
  void SetPosition(int position) override;
  bool Enabled() const override;
  void SetEnabled(bool enabled) override;
  bool Visible() const override;
  void SetVisible(bool visible) override;

 private:
  void ApplyRange();

  QScrollBar& bar_;
  int maximum_;
  int page_;
  int largeChange_ = 1;
};

}  // namespace gesk

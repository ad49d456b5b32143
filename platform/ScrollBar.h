#pragma once

// The scroll bar the panel lists and the canvas view drive, as the engine sees
// it, with a headless bar for tests.

namespace gesk {

// A scroll bar whose positions run from 0 to maximum - page. The page is the
// visible part of the range; small and large change are the steps of the
// arrows and of a click beside the thumb.
class CScrollBar {
 public:
  virtual ~CScrollBar() = default;

  virtual int Maximum() const = 0;
  virtual void SetMaximum(int maximum) = 0;
  virtual int Page() const = 0;
  virtual void SetPage(int page) = 0;
  virtual int SmallChange() const = 0;
  virtual void SetSmallChange(int step) = 0;
  virtual int LargeChange() const = 0;
  virtual void SetLargeChange(int step) = 0;
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

// Keeps the values. Like a real bar it holds the position within
// 0 .. max(0, maximum - page) whenever one of the three changes.
class CHeadlessScrollBar : public CScrollBar {
 public:
  int Maximum() const override { return maximum_; }
  void SetMaximum(int maximum) override;
  int Page() const override { return page_; }
  void SetPage(int page) override;
  int SmallChange() const override { return smallChange_; }
  void SetSmallChange(int step) override { smallChange_ = step; }
  int LargeChange() const override { return largeChange_; }
  void SetLargeChange(int step) override { largeChange_ = step; }
  int Position() const override { return position_; }
  void SetPosition(int position) override;
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }

 private:
  void HoldPosition();

  int maximum_ = 100;
  int page_ = 0;
  int smallChange_ = 1;
  int largeChange_ = 1;
  int position_ = 0;
  bool enabled_ = true;
};

}  // namespace gesk

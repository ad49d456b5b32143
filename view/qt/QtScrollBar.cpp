/*
 * Translates between a maximum that includes the page and Qt's range, which ends at the last
 * position; the other settings pass straight to the bar.
 */
#include "view/qt/QtScrollBar.h"

#include <QScrollBar>

#include <algorithm>
#include <cstdint>

#include "image/NumericHelpers.h"

namespace gesk {

// Adds the page back: a bar ending at 90 with page step 10 gives maximum 100.
CQtScrollBar::CQtScrollBar(QScrollBar& bar)
    : bar_(bar),
      maximum_(SaturateToInt32(int64_t(bar.maximum()) + bar.pageStep())),
      page_(bar.pageStep()) {}

void CQtScrollBar::ApplyRange() {
  // Maximum 100 and page 10 end at 90; a page larger than the maximum leaves only position 0.
  const int64_t last = std::max<int64_t>(0, int64_t(maximum_) - page_);
  bar_.setPageStep(page_);
  bar_.setRange(0, int(last));
}

void CQtScrollBar::SetMaximum(int maximum) {
  maximum_ = std::max(maximum, 0);
  ApplyRange();
}

void CQtScrollBar::SetPage(int page) {
  page_ = std::max(page, 0);
  ApplyRange();
}

int CQtScrollBar::SmallChange() const { return bar_.singleStep(); }

void CQtScrollBar::SetSmallChange(int step) { bar_.setSingleStep(step); }

int CQtScrollBar::Position() const { return bar_.value(); }

void CQtScrollBar::SetPosition(int position) { bar_.setValue(position); }

bool CQtScrollBar::Enabled() const { return bar_.isEnabled(); }

void CQtScrollBar::SetEnabled(bool enabled) { bar_.setEnabled(enabled); }

bool CQtScrollBar::Visible() const { return !bar_.isHidden(); }

void CQtScrollBar::SetVisible(bool visible) { bar_.setVisible(visible); }

}  // namespace gesk

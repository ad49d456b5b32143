#pragma once

#include <cstdint>

namespace gesk {

// An opaque cursor as handed out by BeginWaitCursor; only RestoreCursor of the
// same control understands it.
using TCursorHandle = std::intptr_t;

// The busy cursor around long work. BeginWaitCursor shows the wait cursor and
// returns the cursor it replaced; RestoreCursor puts that one back. Pairs nest.
class CCursorControl {
 public:
  virtual ~CCursorControl() = default;
  virtual TCursorHandle BeginWaitCursor() = 0;
  virtual void RestoreCursor(TCursorHandle cursor) = 0;
};

// Keeps the current cursor as a number: kArrowCursor until told otherwise.
class CHeadlessCursorControl : public CCursorControl {
 public:
  static constexpr TCursorHandle kArrowCursor = 0;
  static constexpr TCursorHandle kWaitCursor = 1;

  TCursorHandle BeginWaitCursor() override;
  void RestoreCursor(TCursorHandle cursor) override { current_ = cursor; }

  TCursorHandle Current() const { return current_; }
  void SetCurrent(TCursorHandle cursor) { current_ = cursor; }

 private:
  TCursorHandle current_ = kArrowCursor;
};

}  // namespace gesk

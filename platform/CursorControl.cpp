/*
 * Saves the replaced cursor before overwriting it, so nested pairs can unwind.
 */
#include "platform/CursorControl.h"

namespace gesk {

TCursorHandle CHeadlessCursorControl::BeginWaitCursor() {
  const TCursorHandle previous = current_;
  current_ = kWaitCursor;
  return previous;
}

}  // namespace gesk

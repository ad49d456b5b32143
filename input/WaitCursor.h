#pragma once

// The wait cursor for the lifetime of a scope.

#include "base/SysHelpers.h"

namespace gesk {

class CWaitCursorScope {
 public:
  CWaitCursorScope() : previous_(BeginWaitCursor()) {}
  ~CWaitCursorScope() { RestoreCursor(previous_); }
  CWaitCursorScope(const CWaitCursorScope&) = delete;
  CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

 private:
  TCursorHandle previous_;
};

}  // namespace gesk

#pragma once

// The wait cursor for the lifetime of a scope.

#include <utility>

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

// f() run under the wait cursor, which is put back however f ends.
template <class F>
decltype(auto) WithWaitCursor(F&& f) {
  CWaitCursorScope wait;
  return std::forward<F>(f)();
}

}  // namespace gesk

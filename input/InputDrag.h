#pragma once

// A drag of the canvas controller, from the press that starts it to its
// release: it keeps only its own fields, and the controller hands it the
// press, the moves and the release where its handling of each event reaches
// it.

#include <cstdint>
#include <string>

#include "document/RefreshFlags.h"

namespace gesk {

class CMangaEvent;
class CWindowSurface;

class CInputDrag {
 public:
  virtual ~CInputDrag() = default;

  virtual bool IsActive() const { return active_; }
  // button 0 left, 1 right, 2 middle; (x, y) view pixels and (dx, dy) the
  // pointer's change since the last move. Each returns what to refresh.
  virtual TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                              int32_t y) = 0;
  virtual TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                             double dy) = 0;
  virtual TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                                int32_t y) = 0;
  // The cursor kind while the drag runs; -1 leaves the tool's.
  virtual int32_t Cursor(const CMangaEvent& /*ev*/) const { return -1; }
  // The tool hint while the drag runs; false leaves the tool's.
  virtual bool Status(std::string& /*hint*/) const { return false; }
  // Back to idle without finishing.
  virtual void Cancel() { active_ = false; }

 protected:
  bool active_ = false;
};

}  // namespace gesk

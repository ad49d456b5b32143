#pragma once

// The monitors of the desktop, as the window system reports them.

#include <cstdint>
#include <vector>

namespace gesk {

// One monitor's area in desktop coordinates.
struct TMonitorRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class CDisplayMonitors {
 public:
  virtual ~CDisplayMonitors() = default;
  // Fills the list in the system's order; false when the system could not
  // be asked.
  virtual bool EnumerateMonitors(std::vector<TMonitorRect>& monitors) = 0;
};

// A list that tests set; empty until then.
class CHeadlessDisplayMonitors : public CDisplayMonitors {
 public:
  bool EnumerateMonitors(std::vector<TMonitorRect>& out) override {
    out = monitors;
    return true;
  }

  std::vector<TMonitorRect> monitors;
};

}  // namespace gesk

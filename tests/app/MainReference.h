// Plain, slow restatement of the progress callback, the refresh dispatcher
// order and the main-window settings load rules, used to check the real code.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace mainref {

// Models three behaviours as plain functions whose results a test can compare: progress reporting,
// the order of panel refresh calls, and the loading of grid and selection settings. Progress is
// the shared state that Begin prepares and that Percent, Busy and Pair then update, taking clock
// readings as arguments instead of reading a clock. Once cancelled is set, those three return 0
// and leave the state alone; otherwise they return 1. Refresh, LoadGrid and SelectMode keep
// nothing between calls.
struct Progress {
  double last = 0.0;
  unsigned start = 0;
  bool cancelled = false;
  bool visible = false;
  bool fast = false;
  int bar = 0;
  std::string text;  // UTF-8
};

// Leaves last as it was, so a first percentage below the one left over restarts the clock in
// Percent.
inline void Begin(Progress& s, bool cancellable, bool fast, unsigned now) {
  s.fast = fast;
  s.start = now;
  s.cancelled = false;
  if (!cancellable && !fast) s.visible = true;
}

inline std::string Remaining(unsigned seconds) { return "残り " + std::to_string(seconds) + " 秒"; }
inline std::string Elapsed(unsigned seconds) { return std::to_string(seconds) + " 秒経過"; }

// kind 0 report; now1 and now2 are the two readings of the clock
inline int Percent(Progress& s, double p, unsigned now1, unsigned now2) {
  if (s.cancelled) return 0;
  // Exactly 1000 is not yet enough. This test must come before the restart below, which would set
  // the waiting time back to zero. Unsigned subtraction stays right when the clock wraps.
  if (!s.visible && now1 - s.start > 1000u && !s.fast) s.visible = true;
  if (p < s.last) s.start = now1;
  s.last = p;
  s.bar = (int)p;
  std::string text;
  // Zero would divide by zero below, so it leaves the text empty.
  if (p != 0) {
    unsigned elapsed = now1 - s.start;
    // At 25 percent after 10000 ms the total is 40000, which leaves 30000 or 30 seconds when both
    // clock readings agree.
    double total = elapsed * (100.0 / p);
    double rem = total - (double)(now2 - s.start);
    long long r = (long long)rem;  // toward zero
    // A later second reading can pass the estimate: at 100 percent after 5000 ms, a reading 5 ms
    // later gives -5.
    if (r < 0) r = 0;
    unsigned secs = (unsigned)r / 1000u;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", p);
    text = std::string(buf) + " % (" + Remaining(secs) + " )";
  }
  s.text = text;
  return 1;
}
inline int Busy(Progress& s, int n, unsigned now) {
  if (s.cancelled) return 0;
  if (!s.visible && now - s.start > 1000u && !s.fast) s.visible = true;
  // Without a known total the bar goes round: 250 shows as 50.
  s.bar = n % 100;
  s.text = Elapsed((now - s.start) / 1000u);
  return 1;
}
inline int Pair(Progress& s, int c, int k, unsigned now) {
  if (s.cancelled) return 0;
  if (!s.visible && now - s.start > 1000u && !s.fast) s.visible = true;
  // Avoids a division by zero and also shows in the text: 7 of 0 reads "7/1" and puts the bar at
  // 700.
  int kk = k == 0 ? 1 : k;
  s.bar = (int)((double)c / kk * 100.0);
  s.text = std::to_string(c) + "/" + std::to_string(kk) + " : " + Elapsed((now - s.start) / 1000u);
  return 1;
}

// The dispatcher's calls for one flag set, in order.
inline std::vector<std::string> Refresh(uint32_t f, bool doc, bool rangeVisible) {
  std::vector<std::string> out;
  if (f == 0) return out;
  if (f & 0x400) {
    out.push_back("Brush.FormResize");
    out.push_back("Brush.RedrawLists");
  }
  if (f & 0x4) {
    out.push_back("BrushControl.SetWidth");
    out.push_back("BrushControl.FormResize");
    out.push_back("BrushControl.UpdateLabels0");
  }
  if (doc) {
    if (f & 0x100) out.push_back("Child.RedrawView");
    if (f & 0x200) {
      // The document window's new layout asks the navigator to redraw.
      out.push_back("Child.FormResize");
      out.push_back("Navi.Redraw");
    }
    if (f & 0x200000) {
      out.push_back("View.UpdateScrollRange");
      out.push_back("View.UpdateScrollPosition");
    }
    if (f & 0x400000) out.push_back("View.ShowLayerPreview");
    if (f & 0x100000) {
      out.push_back("Layer.ScrollToCurrent");
      out.push_back("Layer.RefreshControls");
    }
    if (f & 0x800000) out.push_back("Child.RefreshScrollCache(force)");
  }
  if (f & 0x8) out.push_back("Color.RedrawColors");
  if (f & 0x1000) out.push_back("Color.UpdateFromToolState");
  if (f & 0x1) {
    out.push_back("Layer.RedrawList");
    out.push_back("Layer.RefreshControls");
  }
  if (f & 0x800) {
    out.push_back("Layer.FormResize");
    out.push_back("Layer.RefreshControls");
  }
  if (f & 0x2) out.push_back("Object.RefreshList");
  if (f & 0x80) out.push_back("Object.FormResize");
  if (f & 0x10) out.push_back("Navi.Redraw");
  if (f & 0x20) out.push_back("Navi.FormResize");
  if (f & 0x40) out.push_back("Align.RefreshControls");
  if (f & 0x80000) out.push_back("Control.RefreshOptions");
  if (f & 0x10000) {
    out.push_back("Toolbar.Redraw");
    out.push_back("Control.RefreshOptions");
  }
  if (f & 0x20000) {
    out.push_back("Toolbar.ReselectCurrentTool");
    out.push_back("Brush.UpdateBrushEraserPage");
  }
  if (f & 0x40000) {
    // The input reset belongs to the moment of showing, so a range window already visible skips
    // both calls.
    if (!rangeVisible) {
      out.push_back("SelectRange.Show");
      if (doc) out.push_back("Event.Reset(true)");
    }
    out.push_back("SelectRange.SetupPreview");
    out.push_back("SelectRange.BuildPreview");
  }
  return out;
}

// Settings load rules for the grid and the selection display.
struct Grid {
  int px = 100, py = 100;
  double cx = 1.0, cy = 1.0;
  int unit = 1;
};
inline int ClampI(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
inline double ClampD(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }
struct GridKeys {
  const int* px = nullptr;
  const int* py = nullptr;
  const double* cx = nullptr;
  const double* cy = nullptr;
  const int* unit = nullptr;
};
// Each key present clamps both values of its pair and picks the unit, so centimetre keys win over
// pixel keys.
inline Grid LoadGrid(const GridKeys& k) {
  Grid g;
  if (k.px) {
    g.px = ClampI(*k.px, 5, 1000);
    g.py = ClampI(g.py, 5, 1000);
    g.unit = 0;
  }
  if (k.py) {
    g.px = ClampI(g.px, 5, 1000);
    g.py = ClampI(*k.py, 5, 1000);
    g.unit = 0;
  }
  if (k.cx) {
    g.cx = ClampD(*k.cx, 0.1, 100.0);
    g.cy = ClampD(g.cy, 0.1, 100.0);
    g.unit = 1;
  }
  if (k.cy) {
    g.cx = ClampD(g.cx, 0.1, 100.0);
    g.cy = ClampD(*k.cy, 0.1, 100.0);
    g.unit = 1;
  }
  // An explicit unit overrides the one implied by the spacings and is taken without a range check.
  if (k.unit) g.unit = *k.unit;
  return g;
}
inline int SelectMode(int before, bool ants, bool color) {
  if (ants && color) return 3;
  if (ants) return 1;
  if (color) return 2;
  return before;
}

}  // namespace mainref

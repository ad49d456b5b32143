/*
 * Drives whole pen and mouse strokes into the event handler on headless services, then judges the
 * result by what is left in the document: layer pixels, selection mask and undo entries. A bench
 * holds one document with its tools, and a stroke is a list of samples sent as interleaved tablet
 * packets and mouse events, or as mouse events alone. A hook called between samples lets a test
 * change the tool or the quick mask mid-stroke. Two tests compare the outcome with an undisturbed
 * stroke on a second bench; the last compares two ways of delivering the same packets.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "support/ControllerRig.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

constexpr int kW = 160, kH = 120;

struct TPen {
  double x, y;  // view pixels
  // Zero stands for the lift: the sample lists built here end with such a sample and hold none
  // earlier.
  int32_t pressure;
  int32_t altitude = 900;
  uint32_t azimuth = 0, twist = 0;
};

// One document with a pen, driven as the document window and the
// application's hook drive it.
struct TBench : THeadlessServices, TControllerRig {
  bool brought = false;  // the packet handed along with its message

  // The tablet is marked present before it is opened, and Attach comes last, once zoom, layer and
  // brush are set.
  explicit TBench(double zoom = 1.0) : TControllerRig(kW, kH) {
    ResetShortcuts();
    doc.Info().SetZoom(zoom);
    doc.Info().SetScroll(0, 0);
    doc.engine.GetCurrentLayer()->SetName("Layer1");
    doc.engine.SetCurrentLayer(0);
    control.GetCurrentBrush()->width = 7;
    headless.tablet.present = true;
    tablet.Open(nullptr, 0);
    Attach();
    headless.tick.Set(5000);
  }

  // A template so that the requires test depends on E: an overload that E lacks then makes the
  // condition false instead of failing to compile. In that case brought has no effect and the
  // packet goes through the queue.
  template <class E>
  static TRefreshFlags Deliver(E& ev, CWindowSurface* wnd, CTablet& tablet, CPenPacketQueue& queue,
                               const TPenPacket& p, double x, double y, bool brought) {
    bool handled = false;
    if constexpr (requires(const TPenPacket* q) {
                    ev.TabletMessage(wnd, 0u, 0u, 0, 0.0, 0.0, handled, q);
                  }) {
      // Nothing is pushed on the queue here; the packet travels only as the pointer.
      if (brought)
        return ev.TabletMessage(wnd, kTabletPacketMessage, p.serial, tablet.GetContext(), x, y,
                                handled, &p);
    }
    // The serial returned by the queue goes into the message and ties it to the packet just
    // pushed.
    const uint32_t serial = queue.Push(p);
    return ev.TabletMessage(wnd, kTabletPacketMessage, serial, tablet.GetContext(), x, y, handled);
  }

  // The packet's position is cut to whole pixels while the message keeps the fraction: a sample at
  // x 23.5 gives 23 in the packet and 23.5 in the message.
  void Pen(const TPen& s) {
    headless.tick.Advance(8);
    TPenPacket p;
    p.x = int32_t(s.x);
    p.y = int32_t(s.y);
    p.pressure = s.pressure;
    p.altitude = s.altitude;
    p.azimuth = s.azimuth;
    p.twist = s.twist;
    Deliver(ev, &wnd, tablet, headless.tablet.queue, p, s.x, s.y, brought);
  }

  // A pen stroke: the press, the moves and, unless told otherwise, the lift;
  // before(i) runs before packet i (the lift is packet n - 1).
  void PenStroke(const std::vector<TPen>& s, const std::function<void(size_t)>& before = {}) {
    // Needs at least one sample. With exactly one, the stroke is a press and a release at the same
    // place and before is never called.
    ev.MouseMove(&wnd, 0, int32_t(s[0].x), int32_t(s[0].y));
    Pen(s[0]);
    ev.MouseDown(&wnd, 0, int32_t(s[0].x), int32_t(s[0].y));
    for (size_t i = 1; i < s.size(); ++i) {
      if (before) before(i);
      Pen(s[i]);
      // The last sample gets no move of its own; the MouseUp after the loop carries its position.
      if (i + 1 < s.size()) ev.MouseMove(&wnd, 0, int32_t(s[i].x), int32_t(s[i].y));
    }
    ev.MouseUp(&wnd, 0, int32_t(s.back().x), int32_t(s.back().y));
  }

  // Takes the same samples as PenStroke but uses only their positions, and before gets the same
  // indices, so one hook serves both.
  void MouseStroke(const std::vector<TPen>& s, const std::function<void(size_t)>& before = {}) {
    ev.MouseMove(&wnd, 0, int32_t(s[0].x), int32_t(s[0].y));
    ev.MouseDown(&wnd, 0, int32_t(s[0].x), int32_t(s[0].y));
    for (size_t i = 1; i < s.size(); ++i) {
      headless.tick.Advance(8);
      if (before) before(i);
      if (i + 1 < s.size()) ev.MouseMove(&wnd, 0, int32_t(s[i].x), int32_t(s[i].y));
    }
    ev.MouseUp(&wnd, 0, int32_t(s.back().x), int32_t(s.back().y));
  }

  std::vector<uint32_t> Layer() {
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        out.push_back(doc.engine.GetCurrentLayer()->GetTile32().GetPixel(x, y));
    return out;
  }
  // Empty when there is no selection, so a missing selection and a blank mask compare as
  // different.
  std::vector<uint8_t> Mask() {
    std::vector<uint8_t> out;
    CMangaSelect* s = doc.engine.GetCurrentSelection();
    if (s == nullptr) return out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out.push_back(s->GetMask().GetPixel(x, y));
    return out;
  }
};

// A curved stroke that a pen lifts off at its end.
std::vector<TPen> Curve() {
  std::vector<TPen> s;
  for (int i = 0; i <= 30; ++i)
    s.push_back({20.0 + i * 3.5, 30.0 + i * 1.7 + (i % 7) * 0.9, 2000 + 180 * i});
  // The lift repeats the last position with no pressure, making 32 samples: 0 to 30 draw, with
  // pressure rising from 2000 to 7400, and 31 lifts.
  s.push_back(s.back());
  s.back().pressure = 0;
  return s;
}

// Order matters as well as value, so the same pixels in other places give another hash; the
// unsigned product simply wraps.
uint64_t Hash(const std::vector<uint32_t>& v) {
  uint64_t h = 1469598103934665603ull;
  for (uint32_t x : v) h = (h ^ x) * 1099511628211ull;
  return h;
}

TEST(PenStrokeEnd, ToolChangedBeforeTheLiftEndsAsWithoutIt) {
  struct Case {
    const char* name;
    void (*change)(TToolState&);
  } cases[] = {
      {"view", [](TToolState& t) { t.kind = TToolState::kViewKind; }},
      {"eraser", [](TToolState& t) { t.brushTool = 3; }},
      {"dot pen", [](TToolState& t) { t.brushTool = 1; }},
      {"stamp", [](TToolState& t) { t.brushTool = 2; }},
  };
  const std::vector<TPen> s = Curve();
  for (bool pen : {true, false}) {
    TBench ref;
    const std::vector<uint32_t> before = ref.Layer();
    pen ? ref.PenStroke(s) : ref.MouseStroke(s);
    ASSERT_EQ(ref.undo.GetCount(), 1);
    const std::vector<uint32_t> want = ref.Layer();
    // Without this, a stroke that drew nothing would let the comparisons below pass.
    ASSERT_NE(want, before);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (pen ? " pen" : " mouse"));
      TBench b;
      auto change = [&](size_t i) {
        // Index 31 of 32: every drawing sample has been sent, and only the lift is still to come.
        if (i == s.size() - 1) c.change(b.tools);
      };
      pen ? b.PenStroke(s, change) : b.MouseStroke(s, change);
      EXPECT_FALSE(b.ev.IsStrokeActive());
      ASSERT_EQ(b.undo.GetCount(), 1);
      EXPECT_TRUE(b.Layer() == want);
      EXPECT_EQ(b.undo.PeekUndo()->label, ref.undo.PeekUndo()->label);
      b.undo.UndoRedo(0, b.doc.engine, nullptr);
      EXPECT_TRUE(b.Layer() == before);
    }
  }
}

TEST(PenStrokeEnd, QuickMaskToggledMidStrokeKeepsTheStrokesTarget) {
  const std::vector<TPen> s = Curve();
  for (bool startOnMask : {false, true}) {
    for (bool pen : {true, false}) {
      SCOPED_TRACE(std::string(startOnMask ? "mask" : "layer") + (pen ? " pen" : " mouse"));
      TBench ref;
      ref.doc.system.SetQuickMask(startOnMask);
      // Taken after the quick mask is set, so that any effect of setting it belongs to the
      // baseline and not to the stroke. The second bench starts the same way and is held to these
      // snapshots too.
      const std::vector<uint32_t> layer0 = ref.Layer();
      const std::vector<uint8_t> mask0 = ref.Mask();
      pen ? ref.PenStroke(s) : ref.MouseStroke(s);
      ASSERT_EQ(ref.undo.GetCount(), 1);
      ASSERT_TRUE(startOnMask ? ref.Mask() != mask0 : ref.Layer() != layer0);

      TBench b;
      b.doc.system.SetQuickMask(startOnMask);
      auto toggle = [&](size_t i) {
        // With 32 samples the toggle falls before sample 16, well after the press.
        if (i == s.size() / 2) b.doc.system.SetQuickMask(!startOnMask);
      };
      pen ? b.PenStroke(s, toggle) : b.MouseStroke(s, toggle);
      EXPECT_FALSE(b.ev.IsStrokeActive());
      ASSERT_EQ(b.undo.GetCount(), 1);
      EXPECT_EQ(b.undo.PeekUndo()->label, ref.undo.PeekUndo()->label);
      // Only the part drawn before the toggle is certain to match; the
      // target must be the one the stroke began on, and undo gives the
      // document back.
      if (startOnMask) {
        EXPECT_TRUE(b.Layer() == layer0);
        EXPECT_TRUE(b.Mask() != mask0);
      } else {
        EXPECT_TRUE(b.Mask() == mask0);
        EXPECT_TRUE(b.Layer() != layer0);
      }
      b.undo.UndoRedo(0, b.doc.engine, nullptr);
      EXPECT_TRUE(b.Layer() == layer0);
      EXPECT_TRUE(b.Mask() == mask0);
      // The next stroke, with the quick mask as it is now, goes to it.
      const std::vector<uint32_t> l1 = b.Layer();
      const std::vector<uint8_t> m1 = b.Mask();
      pen ? b.PenStroke(s) : b.MouseStroke(s);
      if (startOnMask)
        EXPECT_TRUE(b.Layer() != l1 && b.Mask() == m1);
      else
        EXPECT_TRUE(b.Mask() != m1 && b.Layer() == l1);
    }
  }
}

// Random pen strokes, every axis moving, at several zooms: the packet handed
// along with its message and the packet read back from the queue give the
// same document.
TEST(PenStrokeEnd, RandomStrokesSameWhicheverWayThePacketComes) {
  for (double zoom : {1.0, 1.5, 2.0}) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      std::vector<uint64_t> hashes;
      for (bool brought : {false, true}) {
        // Seeded afresh for each way of delivery, so both runs draw identical strokes.
        std::mt19937 rng(seed);
        auto uni = [&](double a, double b) { return std::uniform_real_distribution<>(a, b)(rng); };
        auto ri = [&](int a, int b) { return std::uniform_int_distribution<>(a, b)(rng); };
        TBench b(zoom);
        b.brought = brought;
        for (int stroke = 0; stroke < 3; ++stroke) {
          std::vector<TPen> s;
          double x = uni(5, kW - 5), y = uni(5, kH - 5);
          const int n = ri(1, 40);
          // About one stroke in six has a negative altitude. The size is at least 100 and the
          // jitter below at most 50, so the sign holds for the whole stroke.
          const int alt = ri(0, 5) == 0 ? -ri(100, 900) : ri(100, 900);
          for (int i = 0; i < n; ++i) {
            x += uni(-6, 6);
            y += uni(-6, 6);
            // Braces evaluate their items left to right, which fixes the order of the random
            // draws. Pressure is at least 1, so no sample lifts the pen early; about one in ten is
            // forced down to 1 to 3.
            s.push_back({x, y, ri(0, 9) == 0 ? ri(1, 3) : ri(1, 8192), alt + ri(-50, 50),
                         uint32_t(ri(0, 3599)), uint32_t(ri(0, 3599))});
          }
          s.push_back({x + uni(-2, 2), y + uni(-2, 2), 0, alt, 0, 0});
          b.PenStroke(s);
        }
        std::vector<uint32_t> layer = b.Layer();
        // Hashed with the pixels, so a differing number of undo entries shows up even when the
        // layers agree.
        layer.push_back(uint32_t(b.undo.GetCount()));
        hashes.push_back(Hash(layer));
      }
      EXPECT_EQ(hashes[0], hashes[1]) << "zoom " << zoom << " seed " << seed;
    }
  }
}

}  // namespace
}  // namespace gesk

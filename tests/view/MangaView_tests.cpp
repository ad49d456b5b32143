#include "view/MangaView.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <iterator>
#include <new>
#include <type_traits>
#include <vector>

#include "base/Parallel.h"
#include "filters/GaussBlur.h"
#include "filters/TableFilters.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "platform/Platform.h"
#include "platform/ScrollBar.h"
#include "platform/VirtualKeys.h"
#include "support/RandomDocument.h"
#include "support/ReferenceRandom.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/FilterPreview.h"

namespace gesk {
namespace {

// A copy of rect r of a pyramid level (of either tile size) into an empty
// image of the preview's tiles, as a blit makes it: the pixels under r, and a
// tile only where one of them is not 0.
template <class TTile, class TLevel>
void CopyLevelRect(TTile& out, const TLevel& level, const NRECT& r) {
  out.Resize(level.Width(), level.Height());
  const int64_t y1 = std::min<int64_t>(int64_t(r.y) + r.height, level.Height());
  const int64_t x1 = std::min<int64_t>(int64_t(r.x) + r.width, level.Width());
  for (int y = std::max(r.y, 0); y < y1; ++y)
    for (int x = std::max(r.x, 0); x < x1; ++x)
      if (const auto v = level.GetPixel(x, y)) out.SetPixel(x, y, v);
}

TEST(CMangaView, ResizeMakesEvenSizesForEveryImage) {
  TViewDocument doc(100, 100, 601, 399);
  CMangaView& v = doc.view;
  EXPECT_EQ(v.GetViewWidth(), 602);
  EXPECT_EQ(v.GetViewHeight(), 400);
  for (auto [image, w, h] : {std::tuple{&v.GetCanvasImage(), 602, 400},
                             {&v.GetBackImage(), 602, 400},
                             {&v.GetScrollImage(), 1114, 912},
                             {&v.GetHorizontalRulerImage(), 602, 20},
                             {&v.GetVerticalRulerImage(), 20, 400}}) {
    EXPECT_EQ(image->Width(), w);
    EXPECT_EQ(image->Height(), h);
  }
  EXPECT_EQ(v.GetScrollImageOriginX(), -10000000);
  v.Resize(-5, 0);
  EXPECT_EQ(v.GetViewWidth(), 0);
  EXPECT_EQ(v.GetCanvasImage().Width(), 1);
}

TEST(CMangaView, MemoryCountsImagesAndPreviewTiles) {
  TViewDocument doc(1000, 800, 600, 400);
  // View and back, the scroll image (512 wider and higher), the rulers and
  // the ants' copy at 8 x 8; brush outline and the seven reused pictures at
  // 1 x 1.
  const int64_t images = 2 * 600 * 400 * 4 + 1112 * 912 * 4 + (600 * 20 + 20 * 400) * 4 +
                         8 * 8 * 4 + 8 * 4;
  EXPECT_EQ(doc.view.GetMemoryUse(), images);
  FillRect(doc.engine.GetCurrentLayer()->GetTile32(), 0, 0, 1000, 800, 0xFF336699);
  doc.engine.GetCurrentLayer()->RefreshAll();
  doc.view.BeginPreview();
  // The tiles the preview copied of the visible part, plus the selection's
  // mask, which has none.
  const int64_t tiles = doc.view.GetPreviewTile32().CountTiles();
  EXPECT_GT(tiles, 0);
  EXPECT_EQ(doc.view.GetMemoryUse(), images + tiles * 65536);
}

TEST(CMangaView, MemoryCountPassesTwoGigabytes) {
  TViewDocument doc(100, 100, 2, 2);
  // Pages never touched cost no memory.
  if (!doc.view.GetWorkImage().Resize(32768, 16385)) GTEST_SKIP() << "no room for 2 GiB";
  // The work picture's buffer is whole 2 MiB pages: 1,025 of them.
  // Besides it view and back, the scroll image, the rulers, the ants' copy,
  // the brush outline and six reused pictures.
  EXPECT_EQ(doc.view.GetMemoryUse(), 2 * 2 * 2 * 4 + 514 * 514 * 4 + 2 * 2 * 20 * 4 + 8 * 8 * 4 +
                                         (int64_t(1025) << 21) + 7 * 4);
}

// A random document with a vector layer on top, as the memory tests below
// draw it.
struct TCountedPage {
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  explicit TCountedPage(uint32_t seed) {
    randomdoc::Rand rnd(seed);
    system.SetRulerShow(false);
    randomdoc::MakeRandomDocument(rnd, doc, 900, 700);
    AddCanvasLayer(doc, kLayerVector);
  }
};

// The view's pictures and the vector layers' caches keep their buffers at
// every size once they have them (the view reserves its largest at the
// first draw): the memory line counts those buffers, so it never falls
// while the view zooms about and comes back to 100 %, where its pictures
// are their smallest.
TEST(CMangaView, MemoryCountHoldsWhatTheBuffersKeepAtEveryZoom) {
  TCountedPage page(41);
  CMangaView view;
  view.SetEngine(&page.doc);
  view.Resize(320, 240);
  CFakeWindowSurface window(320, 240);
  int64_t last = view.GetMemoryUse() + page.doc.GetMemoryUse();
  for (const double zoom : {1.0, 0.665, 0.5, 0.25, 1.0 / 64, 2.0, 1.0, 0.665}) {
    view.GetViewInfo().SetZoom(zoom);
    view.Redraw(&window);
    const int64_t now = view.GetMemoryUse() + page.doc.GetMemoryUse();
    EXPECT_GE(now, last) << "zoom " << zoom;
    last = now;
  }
}

// The first draw reserves every buffer a whole render takes at any zoom of
// the table, each composing thread's band group among them: a walk through
// the whole table and back, at one thread and at three, grows none of them.
TEST(CMangaView, AZoomWalkGrowsNoBufferAfterTheFirstDraw) {
  TCountedPage page(44);
  // The vector layer clips to the one below: the bands take group pictures.
  page.doc.GetLayer(page.doc.GetLayerCount() - 1)->GetProperties().clipping = 1;
  const std::vector<double>& zooms = page.system.GetZoomTable();
  for (const int threads : {1, 3}) {
    SetThreadCap(threads);
    CMangaView view;
    view.SetEngine(&page.doc);
    view.Resize(320, 240);
    CFakeWindowSurface window(320, 240);
    view.GetViewInfo().SetZoom(zooms.front());
    view.Redraw(&window);
    const int64_t first = view.GetMemoryUse();
    for (const bool in : {true, false})
      for (size_t i = 1; i < zooms.size(); ++i) {
        in ? view.ZoomInCentred(&window) : view.ZoomOutCentred(&window);
        EXPECT_EQ(view.GetMemoryUse(), first)
            << "threads " << threads << " zoom " << view.GetViewInfo().GetScale();
      }
  }
  SetThreadCap(0);
}

// The first draw reserves the view's largest pictures; refused (as every
// buffer of it may be in turn), it leaves a view that, given memory again,
// shows what a view that never ran short shows at every zoom.
TEST(CMangaView, FirstDrawShortOfMemoryLeavesAViewThatDrawsRight) {
  TCountedPage page(42);
  const double zooms[] = {1.0, 0.665, 0.25, 1.0};
  const auto draw = [&](CMangaView& view, CFakeWindowSurface& window, double zoom) {
    view.GetViewInfo().SetZoom(zoom);
    view.Redraw(&window);
    const CImage32& p = view.GetCanvasImage();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < p.Height(); ++y) pixels.insert(pixels.end(), p.RowAddress(y), p.RowAddress(y) + p.Width());
    return pixels;
  };
  CMangaView fresh;
  fresh.SetEngine(&page.doc);
  fresh.Resize(320, 240);
  CFakeWindowSurface freshWindow(320, 240);
  std::vector<std::vector<uint32_t>> want;
  for (const double zoom : zooms) want.push_back(draw(fresh, freshWindow, zoom));
  for (int64_t allowed = 0; allowed < 40; ++allowed) {
    CMangaView view;
    view.SetEngine(&page.doc);
    view.Resize(320, 240);
    CFakeWindowSurface window(320, 240);
    try {
      CImageAllocationLimit limit(allowed);
      view.Redraw(&window);
    } catch (const std::bad_alloc&) {
    }
    // With nothing allowed the reserve was refused too.
    if (allowed == 0) {
      EXPECT_LT(view.GetMemoryUse(), fresh.GetMemoryUse());
    }
    for (size_t i = 0; i < std::size(zooms); ++i)
      ASSERT_TRUE(draw(view, window, zooms[i]) == want[i])
          << "allowed " << allowed << " zoom " << zooms[i];
  }
}

// A draw refused part way (any buffer of it, the reused pictures' too: the
// work image, the composites, the vector caches, the band groups), at any
// zoom, turned or mirrored, after a zoom or a resize of the view, leaves a
// view whose later draws show what a view that never ran short shows.
TEST(CMangaView, DrawShortOfMemoryLeavesAViewThatDrawsRight) {
  TCountedPage page(43);
  struct TStep {
    double zoom, angle;
    bool mirrored;
    int w, h;
  };
  const TStep steps[] = {{1.0, 0, false, 200, 150},    {0.665, 0, false, 200, 150},
                         {2.0, 0.5, false, 200, 150},  {0.25, 1.5708, true, 200, 150},
                         {0.5, 0, false, 160, 120},    {1.0, 0, false, 160, 120}};
  struct TShown {
    CMangaView view;
    CFakeWindowSurface window{200, 150};
    explicit TShown(CMangaEngine& doc) {
      view.SetEngine(&doc);
      view.Resize(200, 150);
    }
    void Draw(const TStep& s) {
      if (view.GetViewWidth() != s.w || view.GetViewHeight() != s.h) {
        view.SetSize(s.w, s.h);
        window.SetClientSize(s.w, s.h);
      }
      CMangaViewInfo& info = view.GetViewInfo();
      info.SetZoom(s.zoom);
      info.SetAngle(s.angle);
      if (info.IsMirrored() != s.mirrored) info.FlipMirror();
      view.Redraw(&window);
    }
    std::vector<uint32_t> Pixels() {
      const CImage32& p = view.GetCanvasImage();
      std::vector<uint32_t> pixels;
      for (int y = 0; y < p.Height(); ++y)
        pixels.insert(pixels.end(), p.RowAddress(y), p.RowAddress(y) + p.Width());
      return pixels;
    }
  };
  TShown fresh(page.doc);
  std::vector<std::vector<uint32_t>> want;
  for (const TStep& s : steps) {
    fresh.Draw(s);
    want.push_back(fresh.Pixels());
  }
  const size_t n = std::size(steps);
  for (size_t refused = 0; refused < n; ++refused) {
    for (int64_t allowed = 0; allowed < 24; ++allowed) {
      TShown shown(page.doc);
      for (size_t i = 0; i < refused; ++i) shown.Draw(steps[i]);
      try {
        CImageAllocationLimit limit(allowed);
        shown.Draw(steps[refused]);
      } catch (const std::bad_alloc&) {
      }
      for (size_t i = refused; i < n; ++i) {
        shown.Draw(steps[i]);
        ASSERT_TRUE(shown.Pixels() == want[i])
            << "refused at step " << refused << " with " << allowed << " buffers; step " << i;
      }
    }
  }
}

// A hand-tool paint (drawn through the scroll image) refused at any buffer
// leaves no scroll image taken for made: the next paint of the drag, a few
// pixels on, shows what a view that never ran short shows.
TEST(CMangaView, ScrollPaintShortOfMemoryLeavesNoUnmadeScrollImage) {
  TCountedPage page(44);
  const auto handPaint = [](CMangaView& view, CFakeWindowSurface& window, double dx, double dy) {
    view.GetViewInfo().ScrollByScreenDelta(dx, dy);
    TPaintFlags flags;
    flags.cached = 1;
    view.Paint(&window, flags);
    const CImage32& p = view.GetCanvasImage();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < p.Height(); ++y) pixels.insert(pixels.end(), p.RowAddress(y), p.RowAddress(y) + p.Width());
    return pixels;
  };
  // Whole screen pixels at zooms where reusing the scroll image is exact.
  for (const double zoom : {1.0, 0.5, 2.0}) {
    const auto start = [&](CMangaView& view, CFakeWindowSurface& window) {
      view.SetEngine(&page.doc);
      view.Resize(200, 150);
      view.GetViewInfo().SetZoom(zoom);
      view.Redraw(&window);
    };
    CMangaView fresh;
    CFakeWindowSurface freshWindow(200, 150);
    start(fresh, freshWindow);
    handPaint(fresh, freshWindow, 5, 3);
    const std::vector<uint32_t> want = handPaint(fresh, freshWindow, 4, -2);
    for (int64_t allowed = 0; allowed < 24; ++allowed) {
      CMangaView view;
      CFakeWindowSurface window(200, 150);
      start(view, window);
      try {
        CImageAllocationLimit limit(allowed);
        handPaint(view, window, 5, 3);
      } catch (const std::bad_alloc&) {
      }
      ASSERT_TRUE(handPaint(view, window, 4, -2) == want)
          << "zoom " << zoom << " allowed " << allowed;
    }
  }
}

// The layer's pixels of the current depth, row by row; a transparent 32-bit
// pixel reads 0 whatever colour bits erasing left in it.
std::vector<uint32_t> Snapshot(CMangaLayer& layer) {
  std::vector<uint32_t> out;
  for (int y = 0; y < layer.GetHeight(); ++y)
    for (int x = 0; x < layer.GetWidth(); ++x) {
      switch (layer.GetType()) {
        case kLayer32: {
          const uint32_t p = layer.GetTile32().GetPixel(x, y);
          out.push_back(p >> 24 ? p : 0);
          break;
        }
        case kLayer8:
          out.push_back(layer.GetTile8().GetPixel(x, y));
          break;
        default:
          out.push_back(layer.GetTile1().GetPixel(x, y));
          break;
      }
    }
  return out;
}

void FillLayer(CMangaLayer& layer, const NRECT& r, uint32_t value) {
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (layer.GetType() == kLayer32) layer.GetTile32().SetPixel(x, y, value);
      if (layer.GetType() == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(value));
      if (layer.GetType() == kLayer1) layer.GetTile1().SetPixel(x, y, value & 1);
    }
}

// The same tiles present and the same pixels.
template <class TTile>
bool SameBits(const TTile& a, const TTile& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int row = 0; row < a.TileRows(); ++row)
    for (int col = 0; col < a.TileCols(); ++col)
      if ((a.GetTile(col, row) == nullptr) != (b.GetTile(col, row) == nullptr)) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

void Select(CMangaEngine& engine, const NRECT& r) {
  FillRect(engine.GetCurrentSelection()->GetMask(), r.x, r.y, r.width, r.height, 255);
}

// A move as the move tool makes it: lift, drag, put the source back for the
// undo step, write. Checks that the changed rect covers every change.
void Move(TViewDocument& doc, bool cut, double dx, double dy) {
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  const std::vector<uint32_t> before = Snapshot(layer);
  doc.view.BeginMove(cut);
  doc.view.MoveBy(dx, dy);
  const NRECT changed = doc.view.GetMoveChangedRect();
  doc.view.RestoreFloatingSource();
  doc.view.EndMove();
  const std::vector<uint32_t> after = Snapshot(layer);
  for (int i = 0; i < int(after.size()); ++i) {
    if (after[i] == before[i]) continue;
    ASSERT_TRUE(changed.Contains(i % layer.GetWidth(), i / layer.GetWidth()))
        << "changed pixel " << i % layer.GetWidth() << "," << i / layer.GetWidth();
  }
  EXPECT_FALSE(doc.view.IsMoving());
  EXPECT_EQ(doc.view.GetFloating32().CountTiles(), 0);
}

TEST(CMangaView, ShiftKeepsAMoveOnItsDominantAxis) {
  struct Case {
    bool shift, cut;
    double dx, dy;
    int landX, landY;
  } cases[] = {
      {true, true, 10, -3, 10, 0},  {true, true, 3, 3, 3, 3},     {false, true, 10, -3, 10, -3},
      {true, false, 10, -3, 10, 0}, {true, false, -4, 40, 0, 40}, {false, true, 2.5, -2.5, 3, -2},
  };
  for (const Case& c : cases) {
    CHeadlessPlatform platform;
    CPlatformScope scope(platform.Services());
    platform.keys.SetKeyDown(VK_SHIFT, c.shift);
    TViewDocument doc(100, 80, 100, 80);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    FillLayer(layer, NRECT(40, 30, 5, 4), 0xFF112233);
    layer.GetTile32().SetPixel(44, 33, 0xFFFFFFFF);
    const std::vector<uint32_t> before = Snapshot(layer);
    Move(doc, c.cut, c.dx, c.dy);
    const std::vector<uint32_t> after = Snapshot(layer);
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) {
        const int sx = x - c.landX, sy = y - c.landY;
        uint32_t expected = sx >= 0 && sx < 100 && sy >= 0 && sy < 80 ? before[sy * 100 + sx] : 0;
        if (!c.cut && expected == 0) expected = before[y * 100 + x];
        ASSERT_EQ(after[y * 100 + x], expected)
            << x << "," << y << " move " << c.dx << "," << c.dy << (c.shift ? " shift" : "");
      }
  }
}

TEST(CMangaView, MoveRoundedToNothingWritesNothing) {
  TViewDocument doc(100, 80, 100, 80);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  FillLayer(layer, NRECT(40, 30, 5, 4), 0xFF112233);
  Select(doc.engine, NRECT(38, 28, 4, 4));
  const std::vector<uint32_t> before = Snapshot(layer);
  Move(doc, true, 0.4, -0.49);
  EXPECT_EQ(Snapshot(layer), before);
}

// A cut move of a selection on each depth: the selected pixels go, the
// others stay.
TEST(CMangaView, CutMoveOfASelectionOnEveryDepth) {
  struct Case {
    int kind;
    uint32_t value;
  } cases[] = {{kLayer32, 0xFF00FF00}, {kLayer8, 200}, {kLayer1, 1}};
  for (const Case& c : cases) {
    TViewDocument doc(200, 64, 200, 64, c.kind);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    FillLayer(layer, NRECT(20, 20, 10, 10), c.value);
    Select(doc.engine, NRECT(20, 18, 5, 20));  // the left half
    Move(doc, true, 130, 0);
    const std::vector<uint32_t> after = Snapshot(layer);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 200; ++x) {
        const bool kept = x >= 25 && x < 30 && y >= 20 && y < 30;
        const bool moved = x >= 150 && x < 155 && y >= 20 && y < 30;
        ASSERT_EQ(after[y * 200 + x], kept || moved ? c.value : 0)
            << "kind " << c.kind << " at " << x << "," << y;
      }
  }
}

TEST(CMangaView, MoveWithoutSelectionLiftsTheLayerContent) {
  TViewDocument doc(100, 80, 100, 80);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  layer.SetOffset(5, 7);
  FillLayer(layer, NRECT(20, 30, 3, 2), 0xFF445566);
  doc.view.BeginMove(false);
  EXPECT_EQ(doc.view.GetFloatingBox(), NRECT(25, 37, 3, 2));
  EXPECT_EQ(doc.view.GetBoxOriginX(), 20);
  EXPECT_EQ(doc.view.GetBoxOriginY(), 30);
  EXPECT_EQ(doc.view.GetFloating32().GetPixel(2, 1), 0xFF445566u);
  EXPECT_EQ(layer.GetTile32().GetPixel(20, 30), 0xFF445566u);  // copied, not cut
}

TEST(CMangaView, TransformLiftsTheSelectionInAGrownEvenBox) {
  TViewDocument doc(64, 64, 64, 64);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  FillLayer(layer, NRECT(0, 0, 40, 40), 0xFF808080);
  Select(doc.engine, NRECT(10, 10, 10, 9));
  const std::vector<uint32_t> before = Snapshot(layer);
  doc.view.BeginTransform();
  EXPECT_TRUE(doc.view.IsTransforming());
  EXPECT_FALSE(doc.view.HasTransform());
  EXPECT_EQ(doc.view.GetFloatingBox(), NRECT(8, 8, 14, 12));
  CImageTile32& floating = doc.view.GetFloating32();
  EXPECT_EQ(floating.Width(), 14);
  EXPECT_EQ(floating.GetPixel(1, 1) >> 24, 0u);     // canvas (9, 9): not selected
  EXPECT_EQ(floating.GetPixel(2, 2), 0xFF808080u);  // canvas (10, 10)
  EXPECT_EQ(layer.GetTile32().GetPixel(10, 10) >> 24, 0u);
  EXPECT_EQ(layer.GetTile32().GetPixel(9, 9), 0xFF808080u);
  EXPECT_NE(doc.view.GetFloatingMipmap32().GetLevelTiles(1)->GetPixel(1, 1), 0u);
  doc.view.SetTransformScaleX(2);
  EXPECT_TRUE(doc.view.HasTransform());
  doc.view.RestoreFloatingSource();
  EXPECT_EQ(Snapshot(layer), before);
  doc.view.EndTransform();
  EXPECT_FALSE(doc.view.IsTransforming());
  EXPECT_EQ(floating.CountTiles(), 0);
}

TEST(CMangaView, FloatingWithoutLayerOrContentLiftsNothing) {
  TViewDocument doc(64, 64, 64, 64);
  doc.view.BeginMove(true);
  EXPECT_TRUE(doc.view.GetFloatingBox().IsEmpty());
  doc.view.MoveBy(5, 5);
  doc.view.EndMove();
  CMangaView unbound;
  unbound.BeginTransform();
  unbound.RestoreFloatingSource();
  unbound.EndTransform();
  EXPECT_TRUE(unbound.GetFloatingBox().IsEmpty());
}

TEST(CMangaView, VisibleCanvasRectIsHeldOnTheCanvas) {
  // A 1000 x 800 canvas in a 600 x 400 view.
  struct Case {
    double zoom, sx, sy;
    NRECT expected;
  } cases[] = {
      {1, 0, 0, {200, 200, 600, 400}},
      {1, 400, 0, {0, 200, 400, 400}},  // the left edge is inside the view
      {0.5, 0, 0, {0, 0, 1000, 800}},
      {1, -600, -350, {800, 550, 600, 400}},   // sizes limited to the canvas size only
      {1, 1e12, -1e12, {0, INT_MAX, 0, 400}},  // scrolled far off
      {64, 0, 0, {495, 396, 9, 6}},
  };
  for (const Case& c : cases) {
    TViewDocument doc(1000, 800, 600, 400);
    doc.Info().SetZoom(c.zoom);
    doc.Info().SetScroll(c.sx, c.sy);
    EXPECT_EQ(doc.view.GetVisibleCanvasRect(), c.expected) << c.zoom << " " << c.sx;
  }
}

// Successive previews (a live drag) reuse the preview's tiles: whatever the
// last step drew and wherever the view moved, each start holds exactly the
// level inside the widened preview rect and nothing outside it.
TEST(CMangaView, RepeatedPreviewsLeaveNothingOfTheLastStep) {
  TViewDocument doc(1000, 800, 600, 400);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  for (int i = 0; i < 12; ++i)
    FillLayer(layer, NRECT(i * 83 % 900, i * 61 % 700, 40 + i * 13, 30 + i * 17),
              0xFF000000u | uint32_t(i * 0x151B2D));
  // An erased band: tiles that are there but hold only zeros.
  FillLayer(layer, NRECT(0, 0, 1000, 140), 0xFF336699);
  FillLayer(layer, NRECT(0, 0, 1000, 140), 0);
  layer.RefreshAll();
  struct Step {
    double zoom, sx, sy;
  };
  for (const Step& step :
       {Step{1, 0, 0}, Step{1, -300, -200}, Step{1, 250, 130}, Step{0.5, 0, 0}, Step{0.5, -120, 90},
        Step{0.25, 0, 0}, Step{1, 1e12, -1e12}, Step{1, 0, 0}}) {
    doc.Info().SetZoom(step.zoom);
    doc.Info().SetScroll(step.sx, step.sy);
    doc.view.BeginPreview();
    NRECT r = doc.view.GetPreviewRect();
    r.Inflate(32, 32);
    const int index = int(std::lround(-std::log2(doc.view.GetPreviewScale())));
    CImageTile32& preview = doc.view.GetPreviewTile32();
    ASSERT_TRUE(layer.GetMipmap32().VisitLevel(index, [&](const auto& level) {
      ASSERT_EQ(preview.Width(), level.Width());
      for (int y = 0; y < level.Height(); ++y)
        for (int x = 0; x < level.Width(); ++x) {
          const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
          ASSERT_EQ(preview.GetPixel(x, y), inside ? level.GetPixel(x, y) : 0u)
              << step.zoom << " " << step.sx << " at " << x << "," << y;
        }
      // The same tiles as a blit into an empty image: table filters skip a
      // missing tile but map the zeros of a present one.
      CImageTile32 blit;
      CopyLevelRect(blit, level, r);
      for (int row = 0; row < preview.TileRows(); ++row)
        for (int col = 0; col < preview.TileCols(); ++col)
          ASSERT_EQ(preview.GetTile(col, row) != nullptr, blit.GetTile(col, row) != nullptr)
              << step.zoom << " " << step.sx << " tile " << col << "," << row;
    }));
    preview.FillAll(0x12345678u);  // what a preview step draws
  }
  doc.view.EndPreview();
}

// Filter previews over a drag that moves and zooms the view: each step on
// the reused preview gives the bits of the same step on a view that never
// previewed before, for a table filter (which maps the zeros of present
// tiles) and the blur (which reads missing tiles as zeros).
TEST(CMangaView, FilterPreviewsOverAMovingViewMatchAFreshStart) {
  refrandom::Rng rng(6401);
  for (const int kind : {kLayer32, kLayer8}) {
    TViewDocument doc(900, 700, 500, 300, kind);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    for (int i = 0; i < 10; ++i) {
      const int x = rng.Int(-50, 880);
      const int y = rng.Int(-50, 680);
      const int w = rng.Int(1, 260);
      const int h = rng.Int(1, 200);
      const NRECT r(x, y, w, h);
      FillLayer(layer, r, rng.Chance(0.3) ? 0u : 0xFF000000u | uint32_t(rng.Int(1, 0xFFFFFF)));
    }
    layer.RefreshAll();
    TLookupTable invert;
    for (int v = 0; v < 256; ++v) invert[v] = uint8_t(255 - v);
    TPreviewFilter table;
    table.run32 = [&](const TFilterArea& a, CImageTile32& t, double) {
      ApplyTables32(&a, t, invert, invert, invert);
    };
    table.run8 = [&](const TFilterArea& a, CImageTile8& t, double) { ApplyTable8(&a, t, invert); };
    TPreviewFilter blur;
    blur.selectionRect = true;
    blur.run32 = [](const TFilterArea& a, CImageTile32& t, double s) {
      GaussBlurTiles32(&a, t, 6 * s);
    };
    blur.run8 = [](const TFilterArea& a, CImageTile8& t, double s) {
      GaussBlurTiles8(&a, t, 6 * s);
    };
    for (int step = 0; step < refrandom::Cases(12); ++step) {
      doc.Info().SetZoom(std::ldexp(1.0, rng.Int(-3, 1)));
      const int x = rng.Int(-900, 900);
      const int y = rng.Int(-700, 700);
      doc.Info().SetScroll(x, y);
      const TPreviewFilter& filter = rng.Chance(0.5) ? table : blur;
      // Unfiltered, the preview is the blit of the level into an empty image.
      doc.view.BeginPreview();
      NRECT r = doc.view.GetPreviewRect();
      r.Inflate(32, 32);
      const int level = int(std::lround(-std::log2(doc.view.GetPreviewScale())));
      bool matches = false;
      const auto matchesBlit = [&](auto& preview) {
        return [&](const auto& source) {
          std::remove_cvref_t<decltype(preview)> blit;
          CopyLevelRect(blit, source, r);
          matches = SameBits(preview, blit);
        };
      };
      if (kind == kLayer32) {
        layer.GetMipmap32().VisitLevel(level, matchesBlit(doc.view.GetPreviewTile32()));
      } else {
        layer.GetMipmap8().VisitLevel(level, matchesBlit(doc.view.GetPreviewTile8()));
      }
      ASSERT_TRUE(matches) << "kind " << kind << " step " << step;
      ASSERT_TRUE(PreviewLayerFilter(doc.view, filter));
      CImageTile32 got32;
      CImageTile8 got8;
      got32.Assign(doc.view.GetPreviewTile32());
      got8.Assign(doc.view.GetPreviewTile8());
      doc.view.EndPreview();  // what a view that never previewed holds
      ASSERT_TRUE(PreviewLayerFilter(doc.view, filter));
      const bool same = kind == kLayer32 ? SameBits(got32, doc.view.GetPreviewTile32())
                                         : SameBits(got8, doc.view.GetPreviewTile8());
      ASSERT_TRUE(same) << "kind " << kind << " step " << step;
    }
    doc.view.EndPreview();
  }
}

TEST(CMangaView, PreviewCopiesTheLayerAtTheViewLevel) {
  TViewDocument doc(1000, 800, 600, 400);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  FillLayer(layer, NRECT(100, 100, 300, 200), 0xFF2050A0);
  layer.RefreshAll();
  doc.Info().SetZoom(0.5);
  EXPECT_EQ(doc.view.GetPreviewRect(), NRECT(0, 0, 564, 464));
  EXPECT_EQ(doc.view.GetPreviewScale(), 0.5);
  EXPECT_EQ(doc.view.GetSelectionMaskForPreview(),
            doc.engine.GetCurrentSelection()->GetMipmap().GetLevel(1));
  doc.view.BeginPreview();
  EXPECT_TRUE(doc.view.IsPreviewing());
  CImageTile32& preview = doc.view.GetPreviewTile32();
  const CLevelTile32& level = *layer.GetMipmap32().GetLevelTiles(1);
  EXPECT_EQ(preview.Width(), level.Width());
  for (auto [x, y] : {std::pair{60, 60}, {120, 90}, {199, 149}, {10, 10}})
    EXPECT_EQ(preview.GetPixel(x, y), level.GetPixel(x, y)) << x << "," << y;
  EXPECT_EQ(preview.GetPixel(60, 60), 0xFF2050A0u);
  doc.view.EndPreview();
  EXPECT_FALSE(doc.view.IsPreviewing());
  EXPECT_EQ(doc.view.GetSelectionMaskForPreview(), nullptr);
  EXPECT_EQ(preview.CountTiles(), 0);
  EXPECT_EQ(preview.Width(), level.Width());  // the grid stays
}

TEST(CMangaView, PreviewSelectionRectKeepsToTheSelectedTiles) {
  TViewDocument doc(1000, 800, 600, 400);
  doc.engine.GetCurrentLayer()->SetOffset(-100, 0);
  Select(doc.engine, NRECT(300, 300, 10, 10));  // one tile: 256..384 inclusive
  // The visible (200, 200, 600, 400) meets the tile's (256, 256, 129, 129);
  // on a layer moved 100 left and widened by a tile.
  EXPECT_EQ(doc.view.GetPreviewSelectionRect(), NRECT(356, 256, 257, 257));
  int ox, oy;
  doc.Info().SetZoom(0.25);
  doc.view.GetLayerOffsetAtViewLevel(ox, oy);
  EXPECT_EQ(ox, -25);
  EXPECT_EQ(oy, 0);
}

TEST(CMangaView, RepaintsPresentTheViewPicture) {
  TViewDocument doc(100, 100, 40, 30);
  CFakeWindowSurface window(40, 30);
  doc.view.Redraw(&window);
  doc.view.GetCanvasImage().Fill(0xFF123456);
  doc.view.Present(&window);
  EXPECT_EQ(window.PixelAt(39, 29), 0xFF123456u);
  doc.view.GetCanvasImage().Fill(0xFF654321);
  doc.view.PresentRect(&window, doc.view.GetCanvasImage(), 10, 5, 4, 3);
  EXPECT_EQ(window.LastPresent(), NRECT(10, 5, 4, 3));
  EXPECT_EQ(window.PixelAt(10, 5), 0xFF654321u);
  EXPECT_EQ(window.PixelAt(9, 5), 0xFF123456u);
  // Turning between two angles repaints fast, which also presents.
  doc.view.SetRotation(&window, 0.5, false);
  doc.view.RotateBy(&window, 0.25);
  EXPECT_EQ(window.PresentCount(), 5);
  CMangaView unbound;
  unbound.Redraw(&window);  // nothing without a document
  EXPECT_EQ(window.PresentCount(), 5);
}

// Centring, zooming, placing the view and a scroll-bar step draw each
// vector layer's cache once per repaint: the full render draws them for the
// new place.
TEST(CMangaView, RepositioningRepaintsDrawVectorLayersOnce) {
  TViewDocument doc(800, 600, 200, 150);
  int index = 0;
  doc.engine.InsertVectorLayer(index);
  CFakeWindowSurface window(200, 150);
  CHeadlessScrollBar horizontal, vertical;
  doc.view.SetScrollBars(&horizontal, &vertical);
  doc.view.UpdateScrollRange();
  // As the document window takes a bar's step: the view follows the bar
  // and redraws.
  const auto barStep = [&](CScrollBar& bar, int by) {
    bar.SetPosition(bar.Position() + by);
    doc.view.ScrollFromBars();
    doc.view.Redraw(&window);
  };
  const struct {
    const char* name;
    std::function<void()> repaint;
  } repaints[] = {
      {"centre", [&] { doc.view.CenterOnAndRedraw(&window, 300, 200, true); }},
      {"centre, fast", [&] { doc.view.CenterOnAndRedraw(&window, 320, 210, false); }},
      {"zoom at the pointer", [&] { doc.view.ZoomInAt(&window, 50, 40); }},
      {"zoom about the centre", [&] { doc.view.ZoomOutCentred(&window); }},
      {"zoom set", [&] { doc.view.SetZoomCentred(&window, 0.5); }},
      {"scroll-bar line", [&] { barStep(vertical, vertical.SmallChange()); }},
      {"scroll-bar page", [&] { barStep(horizontal, -horizontal.Page()); }},
  };
  for (const auto& r : repaints) {
    const int64_t before = doc.view.GetVectorRenderCount();
    r.repaint();
    EXPECT_EQ(doc.view.GetVectorRenderCount() - before, 1) << r.name;
  }
}

}  // namespace
}  // namespace gesk

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

#include "base/Parallel.h"
#include "document/LayerStack.h"
#include "document/MangaSystem.h"
#include "image/TileBlit.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/RandomDocument.h"
#include "support/ViewDocument.h"
#include "view/FloatingTransform.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;

// The whole canvas at level 0.
CImage32 Compose(TViewDocument& doc, bool floating = false) {
  CImage32 target(doc.engine.GetWidth(), doc.engine.GetHeight());
  doc.view.ComposeCanvas(target, floating,
                         NRECT(0, 0, doc.engine.GetWidth(), doc.engine.GetHeight()), 0, 1.0, false);
  return target;
}

// Where pixels of the colour lie (empty when none do).
NRECT BoundsOf(const CImage32& image, uint32_t colour) {
  NRECT r;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (image.GetPixel(x, y) == colour) r.UnionPoint(x, y);
  return r;
}

TEST(CMangaViewCompose, BackgroundIsWhiteOrACheckerFixedToTheCanvas) {
  TViewDocument doc(64, 64, 64, 64);
  doc.system.SetCheckerBackground(false);
  EXPECT_EQ(BoundsOf(Compose(doc), kWhite), NRECT(0, 0, 64, 64));

  doc.system.SetCheckerBackground(true);
  const uint32_t light = 0xFFF8F8F8, dark = 0xFFE8E8E8;
  // 16-pixel squares, dark where exactly one of the square's column and row
  // is odd; a target showing the canvas from (5, 3) shows the same squares.
  struct Case {
    int rx, ry, x, y;
    uint32_t want;
  } cases[] = {
      {0, 0, 0, 0, light},   {0, 0, 15, 15, light}, {0, 0, 16, 0, dark},  {0, 0, 0, 16, dark},
      {0, 0, 16, 16, light}, {5, 3, 0, 0, light},   {5, 3, 10, 0, light}, {5, 3, 11, 0, dark},
      {5, 3, 11, 13, light}, {5, 3, 10, 13, dark},
  };
  for (const Case& c : cases) {
    CImage32 target(32, 32);
    doc.view.ComposeCanvas(target, false, NRECT(c.rx, c.ry, 32, 32), 0, 1.0, false);
    EXPECT_EQ(target.GetPixel(c.x, c.y), c.want)
        << c.rx << "," << c.ry << " at " << c.x << "," << c.y;
  }
}

TEST(CMangaViewCompose, ClippingLayerOverAHiddenBaseShowsNothing) {
  TViewDocument doc(32, 32, 32, 32);
  doc.system.SetCheckerBackground(false);
  CMangaLayer& base = *doc.engine.GetCurrentLayer();
  FillRect(base.GetTile32(), 0, 0, 32, 32, kRed);
  base.GetProperties().visible = 0;
  CMangaLayer& clipped = AddCanvasLayer(doc.engine, kLayer32);
  FillRect(clipped.GetTile32(), 0, 0, 32, 32, 0xFF0000FF);
  clipped.GetProperties().clipping = 1;
  EXPECT_EQ(BoundsOf(Compose(doc), kWhite), NRECT(0, 0, 32, 32));
  base.GetProperties().visible = 1;
  EXPECT_EQ(BoundsOf(Compose(doc), 0xFF0000FF), NRECT(0, 0, 32, 32));
}

TEST(CMangaViewCompose, HalftoneLayerShowsItsScreenExceptDuringAFilterPreview) {
  TViewDocument doc(64, 64, 64, 64, kLayer8);
  doc.system.SetCheckerBackground(false);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  layer.SetColor(0xFF000000);
  FillRect(layer.GetTile8(), 0, 0, 64, 64, 128);
  layer.SetHalftone(1, 60, true);
  layer.RefreshAll();
  const auto count = [](const CImage32& image) {
    int ink = 0, paper = 0, grey = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const uint32_t p = image.GetPixel(x, y);
        (p == 0xFF000000 ? ink : p == kWhite ? paper : grey)++;
      }
    return std::vector<int>{ink, paper, grey};
  };
  const std::vector<int> screen = count(Compose(doc));
  EXPECT_GT(screen[0], 0);
  EXPECT_GT(screen[1], 0);
  EXPECT_EQ(screen[2], 0);
  doc.view.BeginPreview();
  EXPECT_EQ(count(Compose(doc)), (std::vector<int>{0, 0, 64 * 64}));
  doc.view.EndPreview();
  EXPECT_EQ(count(Compose(doc)), screen);
}

TEST(CMangaViewCompose, SelectionTintsOutsideQuickMaskPaintsInsideNeitherWhileTransforming) {
  TViewDocument doc(40, 40, 40, 40);
  doc.system.SetCheckerBackground(false);
  FillRect(doc.engine.GetCurrentLayer()->GetTile32(), 0, 0, 4, 4, kRed);
  CMangaSelect& selection = *doc.engine.GetCurrentSelection();
  FillRect(selection.GetMask(), 10, 10, 10, 10, 255);
  selection.GetMipmap().BuildAll();
  struct Case {
    int display;
    bool quickMask, transforming, outsideTinted, insidePainted;
  } cases[] = {
      {2, false, false, true, false},  {3, false, false, true, false},
      {1, false, false, false, false}, {1, true, false, false, true},
      {3, true, false, false, true},   {3, false, true, false, false},
      {3, true, true, false, false},
  };
  for (const Case& c : cases) {
    doc.system.SetSelectionDisplay(c.display);
    doc.system.SetQuickMask(c.quickMask);
    if (c.transforming) doc.view.BeginTransform();
    const CImage32 image = Compose(doc);
    if (c.transforming) {
      doc.view.RestoreFloatingSource();
      doc.view.EndTransform();
    }
    SCOPED_TRACE(testing::Message() << "display " << c.display << " quick mask " << c.quickMask
                                    << " transforming " << c.transforming);
    EXPECT_EQ(image.GetPixel(30, 30) != kWhite, c.outsideTinted);
    EXPECT_EQ(image.GetPixel(15, 15) != kWhite, c.insidePainted);
    if (c.outsideTinted) {
      EXPECT_GT(image.GetPixel(30, 30) & 0xFF, (image.GetPixel(30, 30) >> 16) & 0xFF);
    }
    if (c.insidePainted) {
      EXPECT_GT((image.GetPixel(15, 15) >> 16) & 0xFF, image.GetPixel(15, 15) & 0xFF);
    }
  }
}

// A 100 x 100 page with a red 20 x 20 square at (40, 40).
struct TSquarePage : TViewDocument {
  TSquarePage() : TViewDocument(100, 100, 100, 100) {
    system.SetCheckerBackground(false);
    CMangaLayer& layer = *engine.GetCurrentLayer();
    FillRect(layer.GetTile32(), 40, 40, 20, 20, kRed);
    layer.RefreshAll();
  }
};

TEST(CMangaViewCompose, FloatingPixelsFollowTheMoveAndTheTransform) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  // A move shows the lifted square at the rounded offset, with Shift only
  // along the dominant axis; the cut leaves the source empty meanwhile.
  struct Move {
    bool shift;
    double dx, dy;
    NRECT want;
  } moves[] = {
      {false, 10.4, -3.6, {50, 36, 20, 20}},
      {true, 10.4, -3.6, {50, 40, 20, 20}},
      {true, -2, 7, {40, 47, 20, 20}},
  };
  for (const Move& m : moves) {
    TSquarePage doc;
    platform.keys.SetKeyDown(VK_SHIFT, m.shift);
    doc.view.BeginMove(true);
    doc.view.MoveBy(m.dx, m.dy);
    EXPECT_EQ(BoundsOf(Compose(doc, true), kRed), m.want) << m.dx << "," << m.dy;
    EXPECT_EQ(BoundsOf(Compose(doc, false), kRed), NRECT());
  }
  platform.keys.SetKeyDown(VK_SHIFT, false);

  // Scaled (2, 1) and turned a quarter: twice as tall as wide about the
  // same centre.
  TSquarePage doc;
  doc.view.BeginTransform();
  doc.view.SetTransformScaleX(2);
  doc.view.SetTransformScaleY(1);
  doc.view.SetTransformAngle(std::numbers::pi / 2);
  EXPECT_EQ(BoundsOf(Compose(doc, true), kRed), NRECT(40, 30, 20, 40));
  doc.view.SetTransformOffsetX(5.5);
  EXPECT_EQ(BoundsOf(Compose(doc, true), kRed), NRECT(46, 30, 20, 40));
}

TEST(CMangaViewCompose, LayersComeFromTheirMipLevelAtTheScaledOffset) {
  TViewDocument doc(64, 64, 64, 64);
  doc.system.SetCheckerBackground(false);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  FillRect(layer.GetTile32(), 0, 0, 16, 16, kRed);
  layer.SetOffset(6, 2);
  layer.RefreshAll();
  // Level 1 of the canvas from (4, 0): the layer lands at (floor(0.5 x 2),
  // floor(0.5 x 2)).
  CImage32 half(16, 16);
  doc.view.ComposeCanvas(half, false, NRECT(4, 0, 32, 32), 1, 0.5, false);
  EXPECT_EQ(BoundsOf(half, kRed), NRECT(1, 1, 8, 8));
  CImage32 quarter(8, 8);
  doc.view.ComposeCanvas(quarter, false, NRECT(0, 0, 32, 32), 2, 0.25, false);
  EXPECT_EQ(BoundsOf(quarter, kRed), NRECT(1, 0, 4, 4));
}

// At level 0 with the checker off the view shows what the document's own
// flatten gives on white once draft layers are included: the view shows
// drafts, the flatten leaves them out unless asked.
TEST(CMangaViewCompose, RandomStacksMatchTheDocumentsFlattenAtLevelZero) {
  using namespace randomdoc;
  Rand rnd(24001);
  for (int round = 0; round < 40; ++round) {
    CMangaSystem system;
    system.SetCheckerBackground(false);
    CMangaEngine doc(nullptr, &system);
    MakeRandomDocument(rnd, doc, 160, 160);
    const int w = doc.GetWidth(), h = doc.GetHeight();
    CMangaView view;
    view.SetEngine(&doc);
    view.Resize(w + 40, h + 40);
    view.GetWorkImage().Resize(w + 40, h + 40);  // as a full render at zoom 1 sizes it
    view.RenderVectorLayers(false, -1);

    CImage32 shown(w, h);
    view.ComposeCanvas(shown, true, NRECT(0, 0, w, h), 0, 1.0, false);
    TComposeOptions options;
    options.includeDraft = 1;
    CImage32 flat(w, h);
    ASSERT_EQ(doc.FlattenToImage32(flat, options, nullptr), 1);
    int bad = 0;
    for (int y = 0; y < h && bad < 3; ++y)
      for (int x = 0; x < w && bad < 3; ++x)
        if (shown.GetPixel(x, y) != flat.GetPixel(x, y)) {
          ++bad;
          ADD_FAILURE() << "round " << round << " at " << x << "," << y << std::hex << " view "
                        << shown.GetPixel(x, y) << " flatten " << flat.GetPixel(x, y) << std::dec
                        << "\n"
                        << Describe(doc, options);
        }
    if (bad) return;
  }
}

// A random document of about w x h and a view over it (the work image of
// the view's size, the vector layers' caches made), to compose parts of.
struct TRandomView {
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  CMangaView view;

  TRandomView(randomdoc::Rand& rnd, bool checker, int w, int h) {
    system.SetCheckerBackground(checker);
    randomdoc::MakeRandomDocument(rnd, doc, w, h);
    view.SetEngine(&doc);
    view.Resize(doc.GetWidth() + 40, doc.GetHeight() + 40);
    view.GetWorkImage().Resize(doc.GetWidth() + 40, doc.GetHeight() + 40);
    view.RenderVectorLayers(false, -1);
  }
};

// The canvas composed on one thread and on several is the same, checker
// and all, at level 0 and at a reduced level.
TEST(CMangaViewCompose, TheThreadCountChangesNothing) {
  using namespace randomdoc;
  Rand rnd(5150);
  for (int round = 0; round < 6; ++round) {
    TRandomView random(rnd, round % 2 == 0, 700, 520);
    CMangaEngine& doc = random.doc;
    CMangaView& view = random.view;
    const int w = doc.GetWidth(), h = doc.GetHeight();
    const int level = round % 3 == 2 ? 1 : 0;
    const double s = level ? 0.5 : 1.0;
    auto compose = [&](int threads) {
      SetThreadCap(threads);
      CImage32 shown(int(w * s) - 3, int(h * s) - 5);
      view.ComposeCanvas(shown, true, NRECT(3, 5, w - 3, h - 5), level, s, false);
      SetThreadCap(0);
      return shown;
    };
    const CImage32 one = compose(1), many = compose(4);
    int bad = 0;
    for (int y = 0; y < one.Height() && bad < 3; ++y)
      for (int x = 0; x < one.Width() && bad < 3; ++x)
        if (one.GetPixel(x, y) != many.GetPixel(x, y)) {
          ++bad;
          ADD_FAILURE() << "round " << round << " at " << x << "," << y;
        }
  }
}

// A random view's stack split at a group break near its middle: the
// parts below and above the split, composed over (3, 5) on at the level.
struct TSplitView : TRandomView {
  int level = 0;
  double s = 1;
  NRECT rect;
  int pw = 0, ph = 0;
  CMangaView::TComposePart below, above;

  TSplitView(randomdoc::Rand& rnd, bool checker, int w, int h, int mipLevel)
      : TRandomView(rnd, checker, w, h), level(mipLevel), s(mipLevel ? 0.5 : 1.0) {
    const int count = doc.GetLayerCount();
    int split = count / 2;
    while (split > 0 && !IsGroupBreak(*doc.GetLayer(split))) --split;
    rect = NRECT(3, 5, doc.GetWidth() - 3, doc.GetHeight() - 5);
    pw = int(rect.width * s), ph = int(rect.height * s);
    below.end = split;
    below.finish = false;
    above.first = split;
    above.end = count;
    above.background = false;
  }
};

// The first pixel where two pictures of one size differ, "x,y"; empty when
// none does.
std::string WhereComposedDiffer(const CImage32& a, const CImage32& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return std::string();
}

// The layers above a group break composed over a picture of those below
// it, which each band copies in (`under`), give what they give over a copy
// of that picture made first, for whole pictures and odd clips, at one
// thread and at four; outside the clip the target keeps its pixels.
TEST(CMangaViewCompose, LayersOverAPictureUnderThemAsOverACopyOfIt) {
  randomdoc::Rand rnd(8303);
  for (int round = 0; round < 6; ++round) {
    TSplitView v(rnd, round % 2 == 1, 640, 480, round % 3 == 2 ? 1 : 0);
    const int pw = v.pw, ph = v.ph;
    CImage32 under(pw, ph);
    v.view.ComposePart(under, v.below, v.rect, v.level, v.s, NRECT(0, 0, pw, ph));
    CMangaView::TComposePart& above = v.above;
    const NRECT clips[] = {NRECT(0, 0, pw, ph), NRECT(7, 3, pw / 2 + 1, ph - 20),
                           NRECT(pw / 3, ph / 2, pw, ph)};
    for (const NRECT& clip : clips) {
      for (const int threads : {1, 4}) {
        SetThreadCap(threads);
        CImage32 copied(pw, ph), over(pw, ph);
        copied.Fill(0xFF123456u);
        over.Fill(0xFF123456u);
        copied.CopyRect(clip.x, clip.y, under, clip.x, clip.y, clip.width, clip.height);
        v.view.ComposePart(copied, above, v.rect, v.level, v.s, clip);
        above.under = &under;
        v.view.ComposePart(over, above, v.rect, v.level, v.s, clip);
        above.under = nullptr;
        SetThreadCap(0);
        EXPECT_EQ(WhereComposedDiffer(over, copied), "")
            << "round " << round << " clip " << clip.x << "," << clip.y << " threads " << threads;
      }
    }
  }
}

// Two parts composed band by band in one pass, the second over the first
// (the kept and the finished composites of a full render), give the pixels
// of the two calls one after the other at one thread: both pictures, whole
// and under odd clips (nothing written outside them), at one to four
// threads. The split lies at any group break, the stack's ends too, and the
// first part is sometimes finished (checker, tint, overlays) itself.
TEST(CMangaViewCompose, TwoPartsInOnePassAsOneAfterTheOther) {
  randomdoc::Rand rnd(6170);
  for (int round = 0; round < 8; ++round) {
    TSplitView v(rnd, round % 2 == 0, 600, 460, round % 2);
    CMangaView& view = v.view;
    if (round >= 4) {
      const int count = v.doc.GetLayerCount();
      int split = rnd.Int(0, count);
      while (split > 0 && split < count && !IsGroupBreak(*v.doc.GetLayer(split))) --split;
      v.below.end = v.above.first = split;
      v.below.finish = rnd.Chance(30);
    }
    const NRECT clips[] = {NRECT(0, 0, v.pw, v.ph), NRECT(5, 9, v.pw / 2 + 3, v.ph - 30)};
    for (const NRECT& clip : clips) {
      const auto blank = [&] {
        CImage32 image(v.pw, v.ph);
        image.Fill(0xFF654321u);
        return image;
      };
      CImage32 wantBelow = blank(), wantAbove = blank();
      SetThreadCap(1);
      view.ComposePart(wantBelow, v.below, v.rect, v.level, v.s, clip);
      v.above.under = &wantBelow;
      view.ComposePart(wantAbove, v.above, v.rect, v.level, v.s, clip);
      for (const int threads : {1, 2, 3, 4}) {
        SetThreadCap(threads);
        CImage32 gotBelow = blank(), gotAbove = blank();
        v.above.under = &gotBelow;
        view.ComposeParts(gotBelow, v.below, &gotAbove, v.above, v.rect, v.level, v.s, clip);
        const std::string where = " round " + std::to_string(round) + " clip " +
                                  std::to_string(clip.x) + " threads " + std::to_string(threads);
        EXPECT_EQ(WhereComposedDiffer(gotBelow, wantBelow), "") << "below," << where;
        EXPECT_EQ(WhereComposedDiffer(gotAbove, wantAbove), "") << "above," << where;
      }
      SetThreadCap(0);
    }
  }
}

TEST(CMangaViewCompose, VectorCachesHoldTheVisiblePartAtMipScale) {
  TViewDocument doc(400, 300, 100, 80);
  doc.system.SetCheckerBackground(false);
  CMangaLayer& layer = AddCanvasLayer(doc.engine, kLayerVector);
  CMangaVector& box = *doc.engine.InsertVectorObject(&layer, 0);
  box.GetProp().kind = 1;
  box.GetProp().color = kRed;
  box.GetRect() = NRECT(180, 140, 40, 20);
  doc.view.GetWorkImage().Resize(100, 80);

  // Zoom 1, centred: the cache holds the canvas under the view plus a
  // pixel's margin, and the object's handles are collected.
  doc.view.RenderVectorLayers(false, -1);
  EXPECT_EQ(doc.view.GetVectorCacheOriginX(), 150);
  EXPECT_EQ(doc.view.GetVectorCacheOriginY(), 110);
  EXPECT_EQ(layer.GetViewCache().Width(), 102);
  EXPECT_EQ(layer.GetViewCache().Height(), 82);
  EXPECT_EQ(box.GetHandles().size(), 9u);  // eight handles, the first again
  CImage32 target(100, 80);
  doc.view.ComposeCanvas(target, false, NRECT(150, 110, 100, 80), 0, 1.0, false);
  EXPECT_EQ(BoundsOf(target, kRed), NRECT(30, 30, 40, 20));
  doc.view.ComposeCanvas(target, false, NRECT(150, 110, 100, 80), 0, 1.0, true);
  EXPECT_EQ(BoundsOf(target, kRed), NRECT());

  // Zoom 1/4 (level 2): the whole canvas at quarter scale, whole mip pixels.
  doc.Info().SetZoom(0.25);
  doc.view.GetWorkImage().Resize(404, 324);
  doc.view.RenderVectorLayers(false, -1);
  EXPECT_EQ(doc.view.GetVectorCacheOriginX(), 0);
  EXPECT_EQ(layer.GetViewCache().Width(), 100);
  EXPECT_EQ(layer.GetViewCache().Height(), 75);
  CImage32 small(100, 75);
  doc.view.ComposeCanvas(small, false, NRECT(0, 0, 400, 300), 2, 0.25, false);
  EXPECT_EQ(BoundsOf(small, kRed), NRECT(45, 35, 10, 5));

  // A hidden layer only loses its handles.
  layer.GetProperties().visible = 0;
  doc.view.RenderVectorLayer(1, false);
  EXPECT_TRUE(box.GetHandles().empty());
}

// A vector layer of a few rectangles, overlapping and past the canvas's
// edges, in any mode and opacity, as a plain layer, a clipping layer or a
// mask.
void AddRectangleLayer(randomdoc::Rand& rnd, CMangaEngine& doc) {
  CMangaLayer& layer = *doc.GetLayers().Add();
  layer.SetDocument(&doc);
  layer.SetKind(kLayerVector);
  layer.SetSize(doc.GetWidth(), doc.GetHeight());
  TMangaLayerProp& p = layer.GetProperties();
  p.mode = rnd.Int(0, 5);
  p.alpha = uint8_t(rnd.Byte());
  p.color = rnd.Colour();
  const int role = rnd.Int(0, 3);
  p.clipping = role == 1;
  p.masking = role == 2;
  p.maskingType = rnd.Int(0, 1);
  const int w = doc.GetWidth(), h = doc.GetHeight();
  for (int k = rnd.Int(1, 8); k > 0; --k) {
    CMangaVector* v = doc.InsertVectorObject(&layer, 0);
    ASSERT_NE(v, nullptr);
    v->GetProp().kind = 1;
    v->GetProp().visible = rnd.Chance(90);
    v->GetProp().color = rnd.Colour();
    v->GetProp().alpha = uint8_t(rnd.Byte());
    const int x = rnd.Int(-40, w);
    const int y = rnd.Int(-40, h);
    const int rectW = rnd.Int(1, w);
    const int rectH = rnd.Int(1, h);
    v->GetRect() = NRECT(x, y, rectW, rectH);
  }
}

// The whole stack of a random view composed at the level (0 or 1), whole
// and over an odd clip, at one thread and three, with a switch of the view
// on and off: the pictures must be the same. Returns how much the view's
// count of the switched path grew while it was on.
template <class Switch, class Count>
int64_t ExpectTheSameEitherWay(TRandomView& random, int round, int level, Switch set, Count count) {
  CMangaEngine& doc = random.doc;
  CMangaView& view = random.view;
  const int w = doc.GetWidth(), h = doc.GetHeight();
  const double s = level ? 0.5 : 1.0;
  const int pw = std::max(1, int(w * s)), ph = std::max(1, int(h * s));
  const NRECT clips[] = {NRECT(0, 0, pw, ph), NRECT(pw / 3, ph / 4, pw / 2 + 1, ph / 2 + 1)};
  int64_t taken = 0;
  for (const NRECT& clip : clips) {
    for (const int threads : {1, 3}) {
      SetThreadCap(threads);
      const auto compose = [&](bool on) {
        CImage32 picture(pw, ph);
        picture.Fill(0xFF654321u);
        CMangaView::TComposePart part;
        part.end = doc.GetLayerCount();
        set(view, on);
        view.ComposePart(picture, part, NRECT(0, 0, w, h), level, s, clip);
        return picture;
      };
      const int64_t before = count(view);
      const CImage32 got = compose(true);
      taken += count(view) - before;
      const CImage32 want = compose(false);
      SetThreadCap(0);
      EXPECT_EQ(WhereComposedDiffer(got, want), "")
          << "round " << round << " clip " << clip.x << " threads " << threads;
    }
  }
  set(view, true);
  return taken;
}

// Vector layers of rectangles drawn into each band straight from their
// fills give what blitting their caches gives: every mode, opacities 0 to
// 255, clip groups and masks, the canvas's edges, at levels 0 and 1, whole
// pictures and odd clips, one thread and three.
TEST(CMangaViewCompose, FlatVectorLayersFromTheirFillsAsFromTheirCaches) {
  randomdoc::Rand rnd(7411);
  int64_t straight = 0;
  for (int round = 0; round < 16; ++round) {
    TRandomView random(rnd, round % 3 == 0, 300, 260);
    CMangaEngine& doc = random.doc;
    CMangaView& view = random.view;
    for (int k = rnd.Int(1, 3); k > 0; --k) AddRectangleLayer(rnd, doc);
    if (rnd.Chance(50)) randomdoc::AddRandomLayer(rnd, doc, doc.GetLayerCount());
    view.RenderVectorLayers(false, -1);  // the layers added too
    straight += ExpectTheSameEitherWay(
        random, round, round % 4 == 3 ? 1 : 0,
        [](CMangaView& v, bool on) { v.SetFillsComposedStraight(on); },
        [](const CMangaView& v) { return v.GetFillComposeCount(); });
  }
  EXPECT_GT(straight, 0);
}

// Clip groups whose layers are drawn, and which are flushed, only under
// their bases' present tiles give what drawing and flushing them over the
// whole band gives: bases of every depth (halftones too) with missing tiles
// and offsets, clipping layers of every mode and both kinds of mask over
// them, vector layers in the groups, the checker, levels 0 and 1, whole
// pictures and odd clips, one thread and three.
TEST(CMangaViewCompose, ClipGroupsWithinTheirBasesTilesAsOverTheWholeBand) {
  randomdoc::Rand rnd(9127);
  int64_t within = 0;
  for (int round = 0; round < 24; ++round) {
    TRandomView random(rnd, round % 3 == 0, 420, 380);
    CMangaEngine& doc = random.doc;
    CMangaView& view = random.view;
    // More groups on top: a raster base, then clipping and masking layers.
    for (int group = rnd.Int(1, 3); group > 0; --group) {
      randomdoc::AddRandomLayer(rnd, doc, doc.GetLayerCount());
      TMangaLayerProp& base = doc.GetLayer(doc.GetLayerCount() - 1)->GetProperties();
      base.clipping = base.masking = 0;
      base.visible = 1;
      for (int k = rnd.Int(1, 3); k > 0; --k) {
        randomdoc::AddRandomLayer(rnd, doc, doc.GetLayerCount());
        TMangaLayerProp& p = doc.GetLayer(doc.GetLayerCount() - 1)->GetProperties();
        p.clipping = rnd.Chance(60);
        p.masking = !p.clipping || rnd.Chance(10);
        p.mode = rnd.Int(0, 5);
      }
    }
    if (rnd.Chance(40)) AddRectangleLayer(rnd, doc);
    view.RenderVectorLayers(false, -1);  // the layers added too
    // The pyramids built: level 1 draws, and finds the bases' tiles, there.
    randomdoc::BuildPyramids(doc);
    within += ExpectTheSameEitherWay(
        random, round, round % 4 == 3 ? 1 : 0,
        [](CMangaView& v, bool on) { v.SetGroupsWithinBaseTiles(on); },
        [](const CMangaView& v) { return v.GetGroupWithinBaseCount(); });
  }
  EXPECT_GT(within, 0);
}

// A filter preview of a clip group's base shows its pixels from the preview
// tiles, which may lie where the layer has no tiles of its own: the clipped
// layer shows over them as it does when the group is drawn over the whole
// band. Bases of every depth with no tiles, at levels 0 and 1.
TEST(CMangaViewCompose, ClipGroupOverAPreviewedBaseWithoutTilesOfItsOwn) {
  constexpr uint32_t kClipped = 0xFF2080C0u;
  struct Case {
    int kind, level;
  } cases[] = {{kLayer32, 0}, {kLayer8, 0}, {kLayer1, 0},
               {kLayer32, 1}, {kLayer8, 1}, {kLayer1, 1}};
  for (const Case& c : cases) {
    TViewDocument doc(300, 260, 300, 260, c.kind);
    doc.system.SetCheckerBackground(false);
    CMangaLayer& base = *doc.engine.GetCurrentLayer();
    base.SetColor(0xFF0000FFu);
    CMangaLayer& clipped = AddCanvasLayer(doc.engine, kLayer32);
    FillRect(clipped.GetTile32(), 0, 0, 300, 260, kClipped);
    clipped.GetProperties().clipping = 1;
    clipped.RefreshAll();
    doc.engine.SetCurrentLayer(0);
    const double s = c.level ? 0.5 : 1.0;
    doc.Info().SetZoom(s);
    doc.view.BeginPreview();
    // The preview's pixels over (130, 130) to (170, 170) of the canvas.
    const NRECT r(int(130 * s), int(130 * s), int(40 * s), int(40 * s));
    if (c.kind == kLayer32)
      FillRect(doc.view.GetPreviewTile32(), r.x, r.y, r.width, r.height, 0xFFFF0000u);
    else if (c.kind == kLayer8 || c.level > 0)
      FillRect(doc.view.GetPreviewTile8(), r.x, r.y, r.width, r.height, uint8_t(255));
    else
      FillRectValue(doc.view.GetPreviewTile1(), r.x, r.y, r.width, r.height, 1);
    const auto compose = [&](bool withinBase) {
      CImage32 picture(int(300 * s), int(260 * s));
      doc.view.SetGroupsWithinBaseTiles(withinBase);
      doc.view.ComposeCanvas(picture, true, NRECT(0, 0, 300, 260), c.level, s, false);
      return picture;
    };
    const CImage32 got = compose(true), whole = compose(false);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
    EXPECT_EQ(BoundsOf(got, kClipped), r);
    EXPECT_EQ(WhereComposedDiffer(got, whole), "");
    doc.view.EndPreview();
  }
}

TEST(FloatingTransform, PositionsPastThirtyTwoThousandPixelsAreExact) {
  CImageTile32 source;
  source.Resize(40000, 2);
  source.SetPixel(39990, 1, kRed);
  CImage32 target(20, 4);
  target.Fill(0);
  TQuadPlot plot;
  // Source pixel 39990 under target pixel 5.
  DrawFloatingTransformed32(target, 5 + 20000 - 39990, 1, 0, 1, 1, source, plot);
  EXPECT_EQ(BoundsOf(target, kRed), NRECT(5, 1, 1, 1));
}

}  // namespace
}  // namespace gesk

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/MangaLayer.h"
#include "support/RandomDocument.h"
#include "view/KeptComposite.h"

namespace gesk {
namespace {

using randomdoc::Rand;
using TComposePart = CKeptComposite::TComposePart;

// A stack of layers as the kept composite sees it: each draws a value
// standing for its pixels inside its rect (canvas pixels) and nothing
// outside it. A layer from `end` on is a vector layer: its pixels change
// without its record, the view telling where.
struct TFakeStack {
  struct TLayer {
    NRECT rect;
    uint32_t version = 1;
    bool clipping = false;
  };
  std::vector<TLayer> layers;
  int end = 0;
  uint64_t setting = 1;  // a setting every composite reads
  uint64_t topSetting = 1;

  TComposeStamp Stamp(double s) const {
    TComposeStamp st;
    st.words = {setting, uint64_t(end)};
    st.top = {topSetting};
    st.layers.resize(layers.size());
    for (size_t i = 0; i < layers.size(); ++i) {
      TLayerStamp& l = st.layers[i];
      const bool vector = int(i) >= end;
      l.type = vector ? kLayerVector : kLayer32;
      l.id = int32_t(i);
      l.prop.clipping = layers[i].clipping;
      // A raster layer's change shows in its record; a vector layer's in
      // the view's list of changes.
      if (!vector) l.prop.color = layers[i].version;
      l.bounds = vector ? NRECT(-(1 << 28), -(1 << 28), 1 << 29, 1 << 29)
                        : CKeptComposite::MipRectOf(layers[i].rect, s);
    }
    return st;
  }
};

uint32_t Mix(uint32_t v, uint32_t w) { return (v ^ w) * 0x9E3779B1u + (v >> 13); }

// Composites the fake stack: a pixel depends on the level, its mip place
// and every layer of the part whose rect covers it. Notes what it drew.
class CFakeComposer final : public IKeptComposer {
 public:
  explicit CFakeComposer(const TFakeStack& stack) : stack_(stack) {}
  struct TDrawn {
    const CImage32* target;
    NRECT clip;
    int first, end;
  };
  std::vector<TDrawn> drawn;
  int64_t Area() const {
    int64_t a = 0;
    for (const TDrawn& d : drawn) a += int64_t(d.clip.width) * d.clip.height;
    return a;
  }
  int64_t AreaOfLayers(int first) const {
    int64_t a = 0;
    for (const TDrawn& d : drawn)
      if (d.first == first) a += int64_t(d.clip.width) * d.clip.height;
    return a;
  }

  void ComposePart(CImage32& target, const TComposePart& part, const NRECT& rect, int level,
                   double s, const NRECT& clip) override {
    drawn.push_back({&target, clip, part.first, part.end});
    const int mx = int(rect.x * s), my = int(rect.y * s);
    for (int y = clip.y; y < clip.y + clip.height; ++y) {
      uint32_t* row = target.RowAddress(y);
      const uint32_t* under = part.under ? part.under->RowAddress(y) : nullptr;
      for (int x = clip.x; x < clip.x + clip.width; ++x) {
        // The background differs from place to place, so that a pixel
        // taken from the wrong place shows.
        uint32_t v = under ? under[x]
                     : part.background
                         ? Mix(0x1000u + uint32_t(level), uint32_t(x + mx) * 7919u + uint32_t(y + my))
                         : row[x];
        for (int i = part.first; i < part.end; ++i) {
          const TFakeStack::TLayer& l = stack_.layers[size_t(i)];
          const NRECT m = CKeptComposite::MipRectOf(l.rect, s);
          // The layer inside its rect, shrunk back by the one pixel MipRectOf
          // grows it by.
          if (x + mx > m.x && y + my > m.y && x + mx < m.x + m.width - 1 &&
              y + my < m.y + m.height - 1)
            v = Mix(v, l.version * 31 + uint32_t(i));
        }
        if (part.finish) v = Mix(v, uint32_t(stack_.topSetting));
        row[x] = v;
      }
    }
  }
  void ComposeParts(CImage32& target, const TComposePart& part, CImage32* next,
                    const TComposePart& nextPart, const NRECT& rect, int level, double s,
                    const NRECT& clip, const TBandDone* done) override {
    ComposePart(target, part, rect, level, s, clip);
    if (next) ComposePart(*next, nextPart, rect, level, s, clip);
    if (done) (*done)(next ? *next : target, clip.y, clip.y + clip.height);
  }

 private:
  const TFakeStack& stack_;
};

// Canvas 640 x 480 with three raster layers and, in `withTop`, two vector
// layers over them.
TFakeStack MakeStack(bool withTop) {
  TFakeStack st;
  st.layers = {{NRECT(0, 0, 640, 480)}, {NRECT(40, 32, 200, 120)}, {NRECT(300, 200, 160, 160)}};
  st.end = 3;
  if (withTop) {
    st.layers.push_back({NRECT(100, 100, 300, 60)});
    st.layers.push_back({NRECT(20, 300, 120, 120)});
  }
  return st;
}

struct TAsk {
  TAsk(const NRECT& r, int l) : rect(r), level(l) {}
  NRECT rect;
  int level = 0;
  bool topChangedAll = false;
  std::vector<NRECT> vectorChanges;
  bool withDone = false;
};

// One update of `kept` and of a fresh object for the same ask.
struct TUpdate {
  CImage32* picture = nullptr;
  CKeptComposite::TResult result;
  std::vector<NRECT> pieces;
  int64_t area = 0;
  CFakeComposer composer;
  CImage32 fresh;

  TUpdate(CKeptComposite& kept, const TFakeStack& stack, const TAsk& ask) : composer(stack) {
    const double s = 1.0 / (1 << ask.level);
    const TComposeStamp now = stack.Stamp(s);
    int bands = 0;
    const CKeptComposite::TBandDone done = [&](const CImage32&, int, int) { ++bands; };
    CKeptComposite::TRequest r;
    r.rect = ask.rect;
    r.level = ask.level;
    r.s = s;
    r.end = stack.end;
    r.count = int(stack.layers.size());
    r.now = &now;
    r.topChangedAll = ask.topChangedAll;
    r.vectorChanges = &ask.vectorChanges;
    r.done = ask.withDone ? &done : nullptr;
    picture = kept.Update(composer, r, pieces, result);
    area = composer.Area();
    EXPECT_EQ(result.bandsDone, bands > 0);
    CKeptComposite other;
    CFakeComposer fakeOther(stack);
    std::vector<NRECT> otherPieces;
    CKeptComposite::TResult otherResult;
    const CImage32* whole = other.Update(fakeOther, r, otherPieces, otherResult);
    if (whole) {
      EXPECT_TRUE(fresh.CopyFrom(*whole));
    }
  }
  int64_t Whole() const { return int64_t(picture->Width()) * picture->Height(); }
};

bool SamePixels(const CImage32& a, const CImage32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (!std::equal(a.RowAddress(y), a.RowAddress(y) + a.Width(), b.RowAddress(y))) return false;
  return true;
}

// Pixels outside `changed` are those of the last picture.
bool SameOutside(const CImage32& now, const CImage32& was, const NRECT& changed) {
  if (now.Width() != was.Width() || now.Height() != was.Height()) return false;
  for (int y = 0; y < now.Height(); ++y)
    for (int x = 0; x < now.Width(); ++x)
      if (!changed.Contains(x, y) && now.RowAddress(y)[x] != was.RowAddress(y)[x]) return false;
  return true;
}

TEST(KeptComposite, NothingChangedComposesNothing) {
  for (const bool withTop : {false, true}) {
    SCOPED_TRACE(withTop);
    TFakeStack stack = MakeStack(withTop);
    CKeptComposite kept;
    const TAsk ask{NRECT(64, 48, 320, 240), 0};
    TUpdate first(kept, stack, ask);
    ASSERT_TRUE(first.picture);
    EXPECT_TRUE(first.result.all);
    EXPECT_EQ(first.area, first.Whole() * (withTop ? 2 : 1));
    EXPECT_TRUE(kept.IsKept());
    TUpdate again(kept, stack, ask);
    ASSERT_TRUE(again.picture);
    EXPECT_FALSE(again.result.all);
    EXPECT_EQ(again.area, 0);
    EXPECT_EQ(again.result.changed.width * again.result.changed.height, 0);
    EXPECT_TRUE(SamePixels(*again.picture, again.fresh));
  }
}

// What drops the kept composite: it is made whole again, as a fresh one.
TEST(KeptComposite, ALevelSettingOrForgetComposesAll) {
  struct TCase {
    const char* name;
    void (*change)(TFakeStack&, TAsk&, CKeptComposite&);
  };
  const TCase cases[] = {
      {"level", [](TFakeStack&, TAsk& a, CKeptComposite&) { a.level = 1; }},
      {"setting", [](TFakeStack& st, TAsk&, CKeptComposite&) { ++st.setting; }},
      {"top setting", [](TFakeStack& st, TAsk&, CKeptComposite&) { ++st.topSetting; }},
      {"forget", [](TFakeStack&, TAsk&, CKeptComposite& k) { k.Forget(); }},
      {"layer gone", [](TFakeStack& st, TAsk&, CKeptComposite&) {
         st.layers.pop_back();
         --st.end;
       }},
  };
  for (const TCase& c : cases) {
    for (const bool withTop : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << " top " << withTop);
      TFakeStack stack = MakeStack(withTop);
      CKeptComposite kept;
      TAsk ask{NRECT(64, 48, 320, 240), 0};
      TUpdate before(kept, stack, ask);
      c.change(stack, ask, kept);
      TUpdate next(kept, stack, ask);
      ASSERT_TRUE(next.picture);
      EXPECT_TRUE(next.result.all);
      EXPECT_TRUE(SamePixels(*next.picture, next.fresh));
      // The composite handed out made whole; with layers drawn anew, a
      // change of what goes over the layers leaves the kept ones alone.
      EXPECT_EQ(next.composer.AreaOfLayers(stack.end == int(stack.layers.size()) ? 0 : stack.end),
                next.Whole());
    }
  }
}

TEST(KeptComposite, AScrollKeepsWhatStaysInView) {
  struct TCase {
    int dx, dy;
    int level;
    bool slides;  // most of it stays: moved within its own buffer
    bool change;  // a kept layer changed under what stays, in the same render
  };
  const TCase cases[] = {{16, 8, 0, true, false},    {-32, 0, 0, true, false},
                         {0, -24, 1, true, false},   {200, 100, 0, false, false},
                         {-8, 180, 0, false, false}, {16, 8, 0, true, true},
                         {150, 60, 0, false, true}};
  for (const TCase& c : cases) {
    for (const bool withTop : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " top " << withTop << " change "
                                      << c.change);
      TFakeStack stack = MakeStack(withTop);
      CKeptComposite kept;
      TAsk ask{NRECT(96, 80, 320, 240), c.level};
      TUpdate before(kept, stack, ask);
      ask.rect.x += c.dx * (1 << c.level);
      ask.rect.y += c.dy * (1 << c.level);
      if (c.change) ++stack.layers[2].version;
      TUpdate next(kept, stack, ask);
      ASSERT_TRUE(next.picture);
      EXPECT_TRUE(SamePixels(*next.picture, next.fresh));
      // Only the strips scrolled in (and the layer's change), for each
      // composite.
      const int64_t w = next.picture->Width(), h = next.picture->Height();
      const int64_t stays = (w - std::abs(c.dx)) * (h - std::abs(c.dy));
      if (!c.change) {
        EXPECT_EQ(next.area, (w * h - stays) * (withTop ? 2 : 1));
      }
      EXPECT_EQ(kept.SlidCount(), c.slides ? (withTop ? 2 : 1) : 0);
      EXPECT_TRUE(next.result.all);
    }
  }
}

TEST(KeptComposite, ARecordChangeRedrawsWhereTheLayerMayDraw) {
  // Layer 2 moved: where it was and where it is now; in a clip group with
  // layer 1, that layer's rect too.
  for (const bool grouped : {false, true}) {
    SCOPED_TRACE(grouped);
    TFakeStack stack = MakeStack(false);
    stack.layers[2].clipping = grouped;
    CKeptComposite kept;
    const TAsk ask{NRECT(0, 0, 640, 480), 0};
    TUpdate first(kept, stack, ask);
    CImage32 was(*first.picture);
    const NRECT before = stack.layers[2].rect;
    stack.layers[2].rect.x += 40;
    ++stack.layers[2].version;
    TUpdate next(kept, stack, ask);
    ASSERT_TRUE(next.picture);
    EXPECT_TRUE(SamePixels(*next.picture, next.fresh));
    EXPECT_FALSE(next.result.all);
    NRECT expect = CKeptComposite::MipRectOf(before, 1);
    expect.Union(CKeptComposite::MipRectOf(stack.layers[2].rect, 1));
    if (grouped) expect.Union(CKeptComposite::MipRectOf(stack.layers[1].rect, 1));
    expect.Intersect(expect, NRECT(0, 0, 640, 480));
    EXPECT_EQ(next.result.changed, expect);
    for (const CFakeComposer::TDrawn& d : next.composer.drawn)
      EXPECT_TRUE(expect.ContainsRect(d.clip));
    EXPECT_TRUE(SameOutside(*next.picture, was, next.result.changed));
  }
}

// The layers drawn anew each render go over a copy of the kept ones: a
// change there leaves the kept composite alone.
TEST(KeptComposite, TheFinishedCompositeFollowsTheLayersOverTheKept) {
  TFakeStack stack = MakeStack(true);
  CKeptComposite kept;
  TAsk ask{NRECT(0, 0, 640, 480), 0};
  TUpdate first(kept, stack, ask);
  CImage32 was(*first.picture);
  // A vector layer redrawn where the view says.
  ++stack.layers[3].version;
  ask.vectorChanges = {stack.layers[3].rect};
  TUpdate changed(kept, stack, ask);
  ASSERT_TRUE(changed.picture);
  EXPECT_TRUE(SamePixels(*changed.picture, changed.fresh));
  EXPECT_EQ(changed.composer.AreaOfLayers(0), 0);
  EXPECT_FALSE(changed.result.all);
  EXPECT_EQ(changed.result.changed, CKeptComposite::MipRectOf(stack.layers[3].rect, 1));
  EXPECT_TRUE(SameOutside(*changed.picture, was, changed.result.changed));
  // Anywhere: the layers drawn anew over the whole picture, the kept ones
  // left alone.
  ++stack.layers[4].version;
  ask.vectorChanges.clear();
  ask.topChangedAll = true;
  TUpdate all(kept, stack, ask);
  ASSERT_TRUE(all.picture);
  EXPECT_TRUE(SamePixels(*all.picture, all.fresh));
  EXPECT_EQ(all.composer.AreaOfLayers(0), 0);
  EXPECT_EQ(all.composer.AreaOfLayers(stack.end), all.Whole());
  EXPECT_TRUE(all.result.all);
}

// A step back to where the view was takes the held composite: nothing is
// composited for it.
TEST(KeptComposite, AStepBackTakesTheHeldComposite) {
  TFakeStack stack = MakeStack(false);
  CKeptComposite kept;
  const NRECT here(0, 0, 320, 240), there(320, 240, 320, 240);
  TUpdate atHere(kept, stack, TAsk{here, 0});
  TUpdate atThere(kept, stack, TAsk{there, 0});
  EXPECT_EQ(kept.HeldUseCount(), 0);
  TUpdate back(kept, stack, TAsk{here, 0});
  ASSERT_TRUE(back.picture);
  EXPECT_EQ(kept.HeldUseCount(), 1);
  EXPECT_EQ(back.area, 0);
  EXPECT_TRUE(back.result.all);
  EXPECT_TRUE(SamePixels(*back.picture, back.fresh));
  // A change made while away is brought in.
  ++stack.layers[1].version;
  TUpdate againThere(kept, stack, TAsk{there, 0});
  TUpdate changed(kept, stack, TAsk{here, 0});
  EXPECT_EQ(kept.HeldUseCount(), 3);
  EXPECT_TRUE(SamePixels(*changed.picture, changed.fresh));
  EXPECT_LT(changed.area, changed.Whole());
  // A change made in the same render as a move away: the composite held
  // shows the document before it, and is brought up to date on the way back.
  ++stack.layers[2].version;
  TUpdate away(kept, stack, TAsk{NRECT(0, 240, 320, 240), 0});
  TUpdate home(kept, stack, TAsk{here, 0});
  EXPECT_EQ(kept.HeldUseCount(), 4);
  EXPECT_TRUE(SamePixels(*home.picture, home.fresh));
}

// A layer's record changed over most of the view makes the composite of
// the layers under its group too; the next such change over it composites
// only the layers from there on, and a change under it refreshes it where
// that layer changed.
TEST(KeptComposite, RepeatedChangesComposeOverTheLowerComposite) {
  TFakeStack stack = MakeStack(false);
  stack.layers[2].rect = NRECT(0, 0, 600, 400);
  CKeptComposite kept;
  const TAsk ask{NRECT(0, 0, 640, 480), 0};
  TUpdate first(kept, stack, ask);
  struct TStep {
    int layer;
    bool lowerComposed;  // the layers under the lower composite's end drawn
  };
  const TStep steps[] = {{2, true}, {2, false}, {1, true}, {2, false}, {2, false}};
  for (const TStep& step : steps) {
    ++stack.layers[size_t(step.layer)].version;
    TUpdate u(kept, stack, ask);
    SCOPED_TRACE(testing::Message() << "layer " << step.layer);
    ASSERT_TRUE(u.picture);
    EXPECT_TRUE(SamePixels(*u.picture, u.fresh));
    EXPECT_EQ(u.composer.AreaOfLayers(0) > 0, step.lowerComposed);
  }
}

// Random scrolls, zooms, changes and forgets: every picture is the one a
// fresh composite makes, and differs from the last one only where it says.
TEST(KeptComposite, RandomStepsMatchAFreshComposite) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    Rand rnd(seed);
    TFakeStack stack = MakeStack(rnd.Chance(50));
    CKeptComposite kept;
    TAsk ask{NRECT(64, 64, 256, 192), 0};
    CImage32 last;
    NRECT lastRect;
    int lastLevel = -1;
    for (int step = 0; step < 40; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      ask.vectorChanges.clear();
      ask.topChangedAll = false;
      ask.withDone = rnd.Chance(30);
      const int what = rnd.Int(0, 9);
      const int unit = 1 << ask.level;
      // A vector layer redrawn, anywhere or where the view says.
      const auto changeVector = [&] {
        if (int(stack.layers.size()) == stack.end) return;
        const int i = rnd.Int(stack.end, int(stack.layers.size()) - 1);
        TFakeStack::TLayer& l = stack.layers[size_t(i)];
        ++l.version;
        if (rnd.Chance(25))
          ask.topChangedAll = true;
        else
          ask.vectorChanges.push_back(l.rect);
      };
      if (what <= 2) {
        const int dx = rnd.Int(-48, 48);
        const int dy = rnd.Int(-48, 48);
        ask.rect.x = std::clamp(ask.rect.x + dx * unit, 0, 640 - ask.rect.width) / unit * unit;
        ask.rect.y = std::clamp(ask.rect.y + dy * unit, 0, 480 - ask.rect.height) / unit * unit;
        if (rnd.Chance(30)) changeVector();
      } else if (what == 3) {
        ask.level = rnd.Int(0, 2);
        const int u = 1 << ask.level;
        ask.rect.x = ask.rect.x / u * u, ask.rect.y = ask.rect.y / u * u;
      } else if (what <= 5) {
        TFakeStack::TLayer& l = stack.layers[size_t(rnd.Int(1, stack.end - 1))];
        ++l.version;
        if (rnd.Chance(30)) l.rect.x += rnd.Int(-30, 30);
        if (rnd.Chance(20)) l.clipping = !l.clipping;
      } else if (what == 6) {
        changeVector();
      } else if (what == 7 && rnd.Chance(30)) {
        ++stack.setting;
      } else if (what == 8 && rnd.Chance(30)) {
        kept.Forget();
      }
      TUpdate u(kept, stack, ask);
      ASSERT_TRUE(u.picture);
      ASSERT_TRUE(SamePixels(*u.picture, u.fresh));
      if (!u.result.all) {
        ASSERT_EQ(lastRect, ask.rect);
        ASSERT_EQ(lastLevel, ask.level);
        ASSERT_TRUE(SameOutside(*u.picture, last, u.result.changed));
        for (const NRECT& p : u.pieces) ASSERT_TRUE(u.result.changed.ContainsRect(p));
      }
      ASSERT_TRUE(last.CopyFrom(*u.picture));
      lastRect = ask.rect;
      lastLevel = ask.level;
    }
  }
}

}  // namespace
}  // namespace gesk

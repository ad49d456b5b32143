#include "view/ScrollParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace gesk {
namespace {

constexpr int kViewW = 40, kViewH = 30;
constexpr uint32_t kPoison = 0xFF00FF00;

// What a work pixel holds: the canvas placed there, or what lies around it.
uint32_t CanvasAt(int x, int y) { return 0xFF000000u | uint32_t(x * 7919 + y * 131); }
uint32_t AroundAt(int x, int y) { return 0xFF800000u | uint32_t((x * 31 + y * 977) & 0x7FFF); }

bool Inside(const NRECT& r, int x, int y) {
  return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// The view's steps as the scroll image sees them: a work image of the
// image's size (or `workW` x `workH`) that holds stale pixels each time it
// is asked for, a canvas of cw x ch placed from the origin the part gives,
// refusals on demand, and the rects drawn noted.
struct TFakeCanvas final : CScrollParts::ICanvas {
  CImage32 work;
  int workW = 0, workH = 0;
  bool canvasShown = true;
  int cw = 0, ch = 0;
  // The next part asked for refused: its work image, or its placement.
  bool refuseWork = false;
  TPlaced placing = TPlaced::kDone;
  std::vector<NRECT> drawn;
  NRECT canvasInWork;

  CImage32* WorkImage() override {
    if (refuseWork) return nullptr;
    work.Resize(workW, workH);
    work.Fill(kPoison);
    return &work;
  }
  NRECT WholeRect(double originX, double originY) override {
    canvasInWork = NRECT(int(std::floor(originX)), int(std::floor(originY)), cw, ch);
    return canvasShown ? NRECT(0, 0, cw, ch) : NRECT();
  }
  TPlaced PlaceCanvas(const NRECT& I, double, double, NRECT& placed) override {
    if (placing == TPlaced::kRefused) return placing;
    placed = NRECT(I.x + canvasInWork.x, I.y + canvasInWork.y, I.width, I.height);
    for (int y = placed.y; y < placed.y + placed.height; ++y)
      for (int x = placed.x; x < placed.x + placed.width; ++x)
        if (Inside(NRECT(0, 0, work.Width(), work.Height()), x, y))
          work.RowAddress(y)[x] = CanvasAt(x, y);
    return placing;
  }
  void FillAround(const NRECT& r, const NRECT&) override {
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x) work.RowAddress(y)[x] = AroundAt(x, y);
  }
  void DrawOver(const NRECT& V) override { drawn.push_back(V); }
};

// An image for a kViewW x kViewH view, all poison, made at scroll 0, shown
// upright at scale 1 with a canvas of 300 x 200.
struct TPage {
  CScrollParts image;
  TFakeCanvas canvas;
  CScrollParts::TView view;

  TPage() {
    EXPECT_TRUE(image.Resize(kViewW, kViewH));
    image.Image().Fill(kPoison);
    image.MakeAt(0, 0);
    canvas.workW = image.Image().Width(), canvas.workH = image.Image().Height();
    canvas.cw = view.cw = 300;
    canvas.ch = view.ch = 200;
  }
  bool Draw(int shiftX, int shiftY) {
    canvas.drawn.clear();
    return image.DrawWindow(shiftX, shiftY, kViewW, kViewH, view, canvas);
  }
  // The first pixel of the image that is not what the whole drawing puts
  // there inside the made part (the canvas where it lies, else what lies
  // around it), or poison outside.
  std::string FirstWrong() const {
    const CImage32& im = image.Image();
    const NRECT made = image.Made();
    const int ox = im.Width() / 2 - view.cw / 2, oy = im.Height() / 2 - view.ch / 2;
    for (int y = 0; y < im.Height(); ++y)
      for (int x = 0; x < im.Width(); ++x) {
        uint32_t want = kPoison;
        if (Inside(made, x, y))
          want = Inside(NRECT(ox, oy, view.cw, view.ch), x, y) ? CanvasAt(x, y) : AroundAt(x, y);
        if (im.GetPixel(x, y) != want) return std::to_string(x) + "," + std::to_string(y);
      }
    return "";
  }
};

int64_t Area(const NRECT& r) { return int64_t(r.width) * r.height; }

bool Overlap(const NRECT& a, const NRECT& b) {
  NRECT in;
  in.Intersect(a, b);
  return in.width > 0 && in.height > 0;
}

// Over a drag every way, then back over what was shown: the made part is
// the bounds of every window shown since the image was made, each draw
// draws only what it lacked (parts apart from each other and from the
// part made before, that fill the bounds with it), and the image holds
// the whole drawing's pixels there and nothing elsewhere.
TEST(CScrollParts, TheMadePartStaysOneRectOverADrag) {
  const struct {
    int x, y;
  } drag[] = {{0, 0}, {12, 0}, {12, 9},   {-30, 9}, {-30, -40}, {100, 120},
              {0, 0}, {5, -5}, {-255, 0}, {0, 255}, {255, -255}};
  TPage page;
  NRECT bounds;
  for (const auto& s : drag) {
    const NRECT before = page.image.Made();
    const NRECT window = page.image.Window(s.x, s.y, kViewW, kViewH);
    bounds.Union(window);
    ASSERT_TRUE(page.Draw(s.x, s.y));
    const NRECT made = page.image.Made();
    EXPECT_EQ(made, bounds) << "shift " << s.x << "," << s.y;
    int64_t area = Area(before);
    for (size_t i = 0; i < page.canvas.drawn.size(); ++i) {
      const NRECT& part = page.canvas.drawn[i];
      EXPECT_TRUE(made.ContainsRect(part));
      EXPECT_FALSE(Overlap(part, before)) << "drew the made part again";
      for (size_t j = 0; j < i; ++j) EXPECT_FALSE(Overlap(part, page.canvas.drawn[j]));
      area += Area(part);
    }
    EXPECT_EQ(area, Area(made)) << "shift " << s.x << "," << s.y;
    EXPECT_EQ(page.FirstWrong(), "") << "shift " << s.x << "," << s.y;
  }
}

// A draw with a part refused (its work image, its placement, a part of
// the canvas missing) keeps the made part as it was; the next draw of the
// same window draws the same parts again and makes them.
TEST(CScrollParts, ARefusedPartIsLeftForTheNextDraw) {
  using TPlaced = CScrollParts::ICanvas::TPlaced;
  const struct {
    bool work;
    TPlaced placing;
  } refusals[] = {{true, TPlaced::kDone}, {false, TPlaced::kRefused}, {false, TPlaced::kMissing}};
  for (const auto& c : refusals) {
    TPage page;
    ASSERT_TRUE(page.Draw(0, 0));
    const NRECT made = page.image.Made();
    // A window right of and below the made one: the strips right of it and
    // below both.
    const CScrollParts::TWindowParts asked = page.image.PartsFor(40, 30, kViewW, kViewH);
    ASSERT_EQ(asked.count, 2);
    page.canvas.refuseWork = c.work;
    page.canvas.placing = c.placing;
    EXPECT_FALSE(page.Draw(40, 30));
    EXPECT_EQ(page.image.Made(), made);
    page.canvas.refuseWork = false;
    page.canvas.placing = TPlaced::kDone;
    EXPECT_TRUE(page.Draw(40, 30));
    EXPECT_EQ(page.canvas.drawn,
              std::vector<NRECT>(asked.parts.begin(), asked.parts.begin() + asked.count));
    EXPECT_TRUE(page.image.Made().ContainsRect(page.image.Window(40, 30, kViewW, kViewH)));
    EXPECT_EQ(page.FirstWrong(), "");
  }
}

// Made anew (another scroll), forgotten, or drawn in parts turned on or
// off, the image has nothing made, and the next draw draws the whole
// window as one part; drawn whole, all of it counts as made.
TEST(CScrollParts, MadeAnewForgottenOrSwitchedItDrawsTheWindowAgain) {
  const struct {
    const char* what;
    void (*stale)(CScrollParts&);
    bool inParts;
  } cases[] = {
      {"made anew", [](CScrollParts& s) { s.MakeAt(70.5, -20); }, true},
      {"forgotten", [](CScrollParts& s) { s.Forget(); }, true},
      {"parts on", [](CScrollParts& s) { s.SetInParts(true); }, true},
      {"parts off", [](CScrollParts& s) { s.SetInParts(false); }, false},
  };
  for (const auto& c : cases) {
    TPage page;
    ASSERT_TRUE(page.Draw(0, 0));
    ASSERT_TRUE(page.Draw(20, 20));
    c.stale(page.image);
    EXPECT_EQ(page.image.Made(), NRECT()) << c.what;
    const CImageView& im = page.image.Image();
    EXPECT_EQ(page.image.MadeOrAll(), c.inParts ? NRECT() : NRECT(0, 0, im.Width(), im.Height()))
        << c.what;
    ASSERT_TRUE(page.Draw(20, 20));
    ASSERT_EQ(page.canvas.drawn.size(), 1u) << c.what;
    EXPECT_EQ(page.canvas.drawn[0], page.image.Window(20, 20, kViewW, kViewH)) << c.what;
  }
}

// However the image shows the work image (scaled down smoothly or not,
// turned, mirrored), a part reads no work pixel outside the rect it makes
// (the work image holds stale pixels there): drawn in nine parts, the image
// is the image drawn as one.
TEST(CScrollParts, APartReadsNoWorkPixelOutsideItsRect) {
  const double pi = std::numbers::pi;
  const struct {
    double angle, mx, my, l;
    bool smooth;
  } views[] = {
      {0, 1, 1, 1, false},       {0, 1, 1, 0.5, true},     {0, -1, 1, 1, false},
      {0.3, 1, 1, 1, false},     {0.3, -1, 1, 0.75, true}, {pi / 2, 1, -1, 0.6, true},
      {-1.1, -1, -1, 0.9, true}, {pi, 1, 1, 0.55, true},
  };
  for (const auto& v : views) {
    TPage page;
    page.view.angle = v.angle, page.view.mx = v.mx, page.view.my = v.my;
    page.view.t.l = v.l, page.view.t.r = v.l;
    page.view.smooth = v.smooth;
    const CImageView& im = page.image.Image();
    page.canvas.workW = int(std::ceil(std::hypot(im.Width(), im.Height()) / v.l)) & ~1;
    page.canvas.workH = page.canvas.workW - 6;
    page.canvas.canvasShown = false;
    const NRECT all(0, 0, im.Width(), im.Height());
    ASSERT_TRUE(page.image.DrawPart(all, page.view, page.canvas));
    const CImage32 whole = im;
    page.image.Image().Fill(kPoison);
    const int xs[] = {0, 97, 301, im.Width()}, ys[] = {0, 210, 211, im.Height()};
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(page.image.DrawPart(NRECT(xs[k], ys[j], xs[k + 1] - xs[k], ys[j + 1] - ys[j]),
                                        page.view, page.canvas));
    int wrong = 0;
    for (int y = 0; y < im.Height(); ++y)
      for (int x = 0; x < im.Width(); ++x) wrong += im.GetPixel(x, y) != whole.GetPixel(x, y);
    EXPECT_EQ(wrong, 0) << "turned " << v.angle << " mirror " << v.mx << "," << v.my << " scale "
                        << v.l;
  }
}

}  // namespace
}  // namespace gesk

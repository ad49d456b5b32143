// Plain, slow restatements of the object panel's numeric adds and of the
// readings of its property dialogs, compared with the program on seeded
// random inputs: where a box lands, the star outline, the polygon dialog's
// shape, the 3D placement, the opacity labels, the comic guide fields and
// presets, and what each property dialog loads from and stores to an
// object. Random live edits followed by Cancel, or by OK and Undo, must
// give every field of the object back.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/TextConvert.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "image/Shape.h"
#include "ops/EditHost.h"
#include "ops/ObjectAddOps.h"
#include "platform/Platform.h"
#include "support/DocumentFixture.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectAddPolygonWin.h"
#include "ui/dialogs/ObjectAddWin.h"
#include "ui/dialogs/ObjectComicWin.h"
#include "ui/dialogs/ObjectImgWin.h"
#include "ui/dialogs/ObjectPropertyWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PanelForms.h"

namespace gesk {
namespace {

using refrandom::Cases;
using refrandom::Rng;

// ---- the reference ---------------------------------------------------------

int32_t Div(int32_t a, int32_t b) { return a / b; }  // toward zero, as C++ does
// Drops the fraction toward zero, so 300.7 gives 300 and -39.5 gives -39. The value has to fit in
// 32 bits, since a cast from a double outside that range is undefined.
int32_t Trunc(double v) { return static_cast<int32_t>(std::trunc(v)); }
// Rounds to the nearest whole number with halves going away from zero: 2.5 gives 3, and -2.5 gives
// -floor(3.0), which is -3. A plain floor(v + 0.5) would turn -2.5 into -2.
int32_t RoundAway(double v) {
  return static_cast<int32_t>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// Placement 1 centres the box on the view point, 2 centres it on the canvas, and any other value
// keeps the typed corner. The size is truncated first in each case, so the halves below are taken
// from whole pixels.
NRECT RefPlace(int placement, double x, double y, double w, double h, double vx, double vy, int cw,
               int ch) {
  int32_t ix = Trunc(x), iy = Trunc(y);
  const int32_t iw = Trunc(w), ih = Trunc(h);
  if (placement == 1) {
    // The whole-pixel half comes off the fractional view centre before truncation. A width of 101
    // at 300.7 gives 300.7 - 50 = 250.7, so 250. Left of zero the order matters: 10.5 - 50 = -39.5
    // gives -39, while truncating 10.5 first would give -40.
    ix = Trunc(vx - Div(iw, 2));
    iy = Trunc(vy - Div(ih, 2));
  } else if (placement == 2) {
    // Canvas and box are halved separately, which is not the same as halving their difference: a
    // canvas of 4 and a box of 3 give 2 - 1 = 1, whereas (4 - 3) / 2 would give 0.
    ix = Div(cw, 2) - Div(iw, 2);
    iy = Div(ch, 2) - Div(ih, 2);
  }
  return NRECT(ix, iy, iw, ih);
}

// Builds 2n points that alternate between a tip at radius r and a notch at radius r * q. The
// quarter turn taken off each angle puts the first tip at (cx, cy - r).
std::vector<Vector2d> RefStar(double cx, double cy, double r, double q, int n) {
  std::vector<Vector2d> out;
  const double step = 2 * M_PI / n;
  for (int i = 0; i < 2 * n; ++i) {
    // The integer division gives a tip and the notch after it the same base angle, and the notch
    // then adds half a step. With n = 4 the tips lie 90 degrees apart and the notches 45 degrees
    // past them.
    double angle = (i / 2) * step, radius = r;
    if (i % 2) {
      angle += step / 2;
      radius = r * q;
    }
    out.push_back(
        {cx + radius * std::cos(angle - M_PI / 2), cy + radius * std::sin(angle - M_PI / 2)});
  }
  return out;
}

// A number the dialogs accept: optional sign, digits, optional fraction.
bool RefNumber(const std::string& s, double& v) {
  // Each refusal returns before v is written, so a caller that stops on false keeps its old value.
  // Spaces and exponents are refused too, because the loop accepts only digits and a single dot
  // after the sign.
  if (s.empty()) return false;
  size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
  bool digits = false, dot = false;
  for (; i < s.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(s[i])))
      digits = true;
    else if (s[i] == '.' && !dot)
      dot = true;
    else
      return false;
  }
  // A lone sign or dot passes the loop but holds no digit, so it is refused here. Both "5." and
  // ".5" count as numbers, while "1.2.3" has already failed at its second dot.
  if (!digits) return false;
  v = std::strtod(s.c_str(), nullptr);
  return true;
}

// Writes two decimals even for whole values, so 18 becomes "18.00". This is the form the comic
// dialog is expected to show after loading a record.
std::string Fixed2(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.2f", v);
  return b;
}

// Every field of the record, the cut mark included.
void ExpectSameProp(const TMangaVectorProp& a, const TMangaVectorProp& b,
                    const std::string& where) {
  // Doubles are compared exactly, so a stored value has to come from the same arithmetic as the
  // expected one, such as rate * 0.01. The checks do not stop at the first failure, so one run
  // reports every field that differs.
  EXPECT_EQ(a.kind, b.kind) << where;
  EXPECT_EQ(a.visible, b.visible) << where;
  EXPECT_EQ(a.name, b.name) << where;
  EXPECT_EQ(a.color, b.color) << where;
  EXPECT_EQ(a.alpha, b.alpha) << where;
  EXPECT_EQ(a.aa, b.aa) << where;
  EXPECT_EQ(a.oddEven, b.oddEven) << where;
  EXPECT_EQ(a.width, b.width) << where;
  EXPECT_EQ(a.round, b.round) << where;
  EXPECT_EQ(a.roundRate, b.roundRate) << where;
  EXPECT_EQ(a.minRatio, b.minRatio) << where;
  EXPECT_EQ(a.pressWidth, b.pressWidth) << where;
  EXPECT_EQ(a.dpi, b.dpi) << where;
  EXPECT_EQ(a.zoomx, b.zoomx) << where;
  EXPECT_EQ(a.zoomy, b.zoomy) << where;
  EXPECT_EQ(a.repeatx, b.repeatx) << where;
  EXPECT_EQ(a.repeaty, b.repeaty) << where;
  EXPECT_EQ(a.comic.innerWidth, b.comic.innerWidth) << where;
  EXPECT_EQ(a.comic.innerHeight, b.comic.innerHeight) << where;
  EXPECT_EQ(a.comic.outerWidth, b.comic.outerWidth) << where;
  EXPECT_EQ(a.comic.outerHeight, b.comic.outerHeight) << where;
  EXPECT_EQ(a.comic.cutSize, b.comic.cutSize) << where;
  EXPECT_EQ(a.comic.open, b.comic.open) << where;
  EXPECT_EQ(a.comic.openOffset, b.comic.openOffset) << where;
  EXPECT_EQ(a.cutMark, b.cutMark) << where;
}

// A record with every field drawn at random (for the given kind).
TMangaVectorProp RandomProp(Rng& rng, int kind) {
  // The cut mark is not drawn here and keeps the value the record is constructed with.
  TMangaVectorProp p;
  p.kind = kind;
  p.visible = uint8_t(rng.Int(0, 1));
  p.name = "obj" + std::to_string(rng.Int(0, 999));
  // The draw covers only the lower 31 bits, as the range is given in signed ints, and the top bit
  // is then set by hand.
  p.color = uint32_t(rng.Int(0, 0x7FFFFFFF)) | 0x80000000u;
  p.alpha = uint8_t(rng.Int(0, 255));
  p.aa = uint8_t(rng.Int(0, 1));
  p.oddEven = uint8_t(rng.Int(0, 1));
  p.width = rng.Int(1, 300);
  p.round = uint8_t(rng.Int(0, 1));
  const double roundRate = rng.Int(0, 100) * 0.01;
  // Some rates fall halfway between two whole percents, such as 0.375, so that loading them into a
  // spinner of whole percents depends on the rounding rule.
  p.roundRate = roundRate + (rng.Chance(0.3) ? 0.005 : 0.0);
  p.minRatio = rng.Real(0, 1);
  p.pressWidth = uint8_t(rng.Int(0, 1));
  p.dpi = rng.Int(50, 1200);
  const double zoom = rng.Int(1, 10000) * 0.01;
  // The extra stays just under half a percent, so it must vanish in rounding: 0.50499 loads as 50.
  // It also keeps the largest zoom, 100.00499, rounding to 10000, the spinner's upper limit.
  p.zoomx = zoom + (rng.Chance(0.3) ? 0.00499 : 0.0);
  // The vertical zoom is drawn apart from the horizontal one, so a dialog that loaded the wrong
  // axis would show a different number.
  p.zoomy = rng.Real(0.1, 5);
  p.repeatx = rng.Int(1, 1024);
  p.repeaty = rng.Int(1, 1024);
  p.comic.innerWidth = rng.Int(100, 4000) * 0.01;
  p.comic.innerHeight = rng.Int(100, 4000) * 0.01;
  p.comic.outerWidth = rng.Int(100, 4000) * 0.01;
  p.comic.outerHeight = rng.Int(100, 4000) * 0.01;
  p.comic.cutSize = rng.Int(1, 100) * 0.1;
  p.comic.open = uint8_t(rng.Int(0, 1));
  p.comic.openOffset = rng.Int(-100, 100) * 0.1;
  return p;
}

// ---- pure computations -----------------------------------------------------

TEST(ObjectAddReference, PlacedBoxesMatchOnRandomInputs) {
  Rng rng(6301);
  for (int n = 0; n < Cases(4000); ++n) {
    const int placement = rng.Int(0, 2);
    const double x = rng.Real(-3000, 3000), y = rng.Real(-3000, 3000);
    // One draw in ten is a tiny whole size, where the lost half pixel of an odd width is large
    // compared with the box itself.
    const double w = rng.Chance(0.1) ? rng.Int(1, 9) : rng.Real(0, 3000);
    const double h = rng.Chance(0.1) ? rng.Int(1, 9) : rng.Real(0, 3000);
    const double vx = rng.Real(-2000, 4000), vy = rng.Real(-2000, 4000);
    const int cw = rng.Int(1, 5000), ch = rng.Int(1, 5000);
    EXPECT_EQ(PlaceAddedBox(placement, x, y, w, h, vx, vy, cw, ch),
              RefPlace(placement, x, y, w, h, vx, vy, cw, ch))
        << placement << " " << x << " " << y << " " << w << " " << h << " " << vx << " " << vy;
  }
  // The edge cases named for the dialog.
  EXPECT_EQ(PlaceAddedBox(1, 0, 0, 101, 51, 300.7, 200.2, 1000, 700), NRECT(250, 175, 101, 51));
  // Half the canvas less half the box: 500 - 50 = 450 across and 350 - 50 = 300 down.
  EXPECT_EQ(PlaceAddedBox(2, 0, 0, 100, 100, 0, 0, 1000, 700), NRECT(450, 300, 100, 100));
}

TEST(ObjectAddReference, CentresAreTruncatedAndHeldToTheCanvas) {
  Rng rng(6302);
  for (int n = 0; n < Cases(2000); ++n) {
    const int w = rng.Int(1, 4000), h = rng.Int(1, 4000);
    const double x = rng.Real(-500, 4500), y = rng.Real(-500, 4500);
    // Neither start value can be a valid result, since results lie between 0 and the canvas size.
    // An output the call forgot to write would therefore show up.
    int32_t cx = -7, cy = -7;
    ClampCentreToCanvas(x, y, w, h, cx, cy);
    // Truncation comes before the limits, and the upper limit is the width itself rather than the
    // last pixel. With a width of 4000, 4000.9 gives 4000 and -0.5 gives 0.
    EXPECT_EQ(cx, std::clamp(Trunc(x), 0, w)) << x << " " << w;
    EXPECT_EQ(cy, std::clamp(Trunc(y), 0, h)) << y << " " << h;
  }
}

TEST(ObjectAddReference, StarOutlinesMatchThePointTable) {
  Rng rng(6303);
  // One shape serves all rounds, so SetStar has to replace the earlier points; if it appended
  // them, the size check below would fail on the second round.
  CShape s;
  for (int n = 0; n < Cases(500); ++n) {
    // Low counts are drawn more often because their steps are the widest. The broad range starts
    // at 1, so one-tip and two-tip stars are covered here even though the polygon dialog refuses
    // them.
    const int count = rng.Chance(0.2) ? rng.Int(3, 6) : rng.Int(1, 200);
    const double cx = rng.Real(-100, 2000), cy = rng.Real(-100, 2000);
    const double r = rng.Real(0, 1000), q = rng.Int(1, 100) * 0.01;
    s.SetStar(cx, cy, r, q, count);
    const std::vector<Vector2d> want = RefStar(cx, cy, r, q, count);
    ASSERT_EQ(s.points.size(), want.size()) << count;
    for (size_t i = 0; i < want.size(); ++i) {
      // The angles may be summed in a different order in the program, so the points are compared
      // with a tiny tolerance instead of exactly.
      EXPECT_NEAR(s.points[i].x, want[i].x, 1e-9) << count << " " << i;
      EXPECT_NEAR(s.points[i].y, want[i].y, 1e-9) << count << " " << i;
    }
  }
}

TEST(ObjectAddReference, ThreeDPlacementTakesTheSelectionElseSixFortyByFourEighty) {
  Rng rng(6304);
  for (int n = 0; n < Cases(60); ++n) {
    testing_doc::Doc d;
    const int cw = rng.Int(50, 400), ch = rng.Int(50, 400);
    d.engine.NewCanvas(cw, ch, kLayer32);
    const int cx = rng.Int(0, cw), cy = rng.Int(0, ch);
    CMangaSelect* sel = d.engine.GetCurrentSelection();
    ASSERT_NE(sel, nullptr);
    if (rng.Chance(0.4)) {
      // With nothing selected the box is centred on the given point by half of 640 and half of
      // 480. It is not held to the canvas, which is at most 400 pixels wide here, so negative
      // corners are expected.
      EXPECT_EQ(Placement3D(d.engine, cx, cy), NRECT(cx - 320, cy - 240, 640, 480));
      continue;
    }
    // The bounds start inside out, with the minimum at the far edge and the maximum at -1, so the
    // first pixel sets all four of them.
    int x0 = cw, y0 = ch, x1 = -1, y1 = -1;
    for (int k = rng.Int(1, 6); k > 0; --k) {
      const int px = rng.Int(0, cw - 1), py = rng.Int(0, ch - 1);
      // Mask values start at 1, so even the faintest selected pixel has to count toward the
      // bounds.
      sel->GetMask().SetPixel(px, py, uint8_t(rng.Int(1, 255)));
      x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
    }
    // The maxima name the last selected pixel, hence the + 1: a single pixel gives a box of 1 by
    // 1.
    EXPECT_EQ(Placement3D(d.engine, cx, cy), NRECT(x0, y0, x1 - x0 + 1, y1 - y0 + 1));
  }
}

TEST(ObjectAddReference, OpacityPercents) {
  for (int a = 0; a <= 255; ++a) {
    // The two readings also differ in the order of arithmetic: the rounded one multiplies by 100
    // first, the truncated one divides by 255 first. Near a whole percent that order can decide
    // the result, so the reference keeps it.
    EXPECT_EQ(AlphaPercentRounded(a), RoundAway(a * 100.0 / 255)) << a;
    EXPECT_EQ(AlphaPercentTruncated(a), Trunc(a / 255.0 * 100)) << a;
  }
  Rng rng(6305);
  for (int n = 0; n < Cases(1000); ++n) {
    const double a = rng.Real(0, 255);
    EXPECT_EQ(AlphaPercentRounded(a), RoundAway(a * 100 / 255)) << a;
    EXPECT_EQ(AlphaPercentTruncated(a), Trunc(a / 255 * 100)) << a;
  }
  // 128 is 50.2 percent and reads 50 when rounded. 129 is 50.59 percent, so the rounded label says
  // 51 while the truncated one stays at 50.
  EXPECT_EQ(AlphaPercentRounded(128), 50);
  EXPECT_EQ(AlphaPercentRounded(129), 51);
  EXPECT_EQ(AlphaPercentTruncated(129), 50);
  EXPECT_EQ(AlphaPercentRounded(255), 100);
}

TEST(ObjectAddReference, ComicPresetsFollowTheTable) {
  // The expected presets in index order. The last two rows repeat the sizes of the first two and
  // differ only in the name and the open flag.
  struct Row {
    const char* name;
    double iw, ih, ow, oh;
    int open;
  } const rows[] = {{"投稿用", 18.0, 27.0, 22.0, 31.0, 0},
                    {"同人誌用", 15.0, 22.0, 18.2, 25.7, 0},
                    {"投稿用 (見開き)", 18.0, 27.0, 22.0, 31.0, 1},
                    {"同人誌用 (見開き)", 15.0, 22.0, 18.2, 25.7, 1}};
  for (int i = 0; i < 4; ++i) {
    std::string name;
    TComicTemplate g;
    // Start values that no preset uses, so the checks below prove that the preset writes the cut
    // size and the offset itself instead of leaving them alone.
    g.cutSize = 9;
    g.openOffset = 4;
    ASSERT_TRUE(ComicPreset(i, name, g)) << i;
    // The preset name comes back in Shift-JIS, while the literals in the table are compared as
    // UTF-8, so it is converted first.
    EXPECT_EQ(SjisToUtf8(name), rows[i].name) << i;
    EXPECT_DOUBLE_EQ(g.innerWidth, rows[i].iw);
    EXPECT_DOUBLE_EQ(g.innerHeight, rows[i].ih);
    EXPECT_DOUBLE_EQ(g.outerWidth, rows[i].ow);
    EXPECT_DOUBLE_EQ(g.outerHeight, rows[i].oh);
    EXPECT_DOUBLE_EQ(g.cutSize, 0.3);
    EXPECT_DOUBLE_EQ(g.openOffset, 0.0);
    EXPECT_EQ(g.open, rows[i].open);
  }
  std::string name;
  TComicTemplate g;
  // The indexes just outside the table, on either side of 0 to 3, must be refused.
  EXPECT_FALSE(ComicPreset(-1, name, g));
  EXPECT_FALSE(ComicPreset(4, name, g));
}

TEST(ObjectAddReference, ComicFieldsReadInOrderUntilTheFirstBadSize) {
  Rng rng(6306);
  // Three draws in ten give text that is no number: letters, an empty field or a second dot. The
  // rest give sizes from 0.01 to 50.00.
  auto field = [&](std::string& text) {
    const int pick = rng.Int(0, 9);
    if (pick == 0)
      text = "abc";
    else if (pick == 1)
      text = "";
    else if (pick == 2)
      text = "1.2.3";
    else
      text = Fixed2(rng.Int(1, 5000) * 0.01);
  };
  for (int n = 0; n < Cases(2000); ++n) {
    TComicFields f;
    field(f.innerWidth), field(f.innerHeight), field(f.outerWidth), field(f.outerHeight);
    f.open = rng.Chance(0.5);
    f.cutMm = rng.Int(1, 100);
    f.openMm = rng.Int(-100, 100);
    // The old record is random as well, so a field that should stay untouched can be told from one
    // that was reset to a default.
    TComicTemplate old;
    old.innerWidth = rng.Real(1, 40), old.innerHeight = rng.Real(1, 40);
    old.outerWidth = rng.Real(1, 40), old.outerHeight = rng.Real(1, 40);
    old.cutSize = rng.Real(0, 5), old.open = uint8_t(rng.Int(0, 1)),
    old.openOffset = rng.Real(-5, 5);

    // Sizes are taken in order, and those before the first bad one are kept. With "12.00" and then
    // "abc", the inner width becomes 12, while the other sizes, the open flag, the cut size and
    // the offset keep their old values and the result is false.
    TComicTemplate want = old;
    bool ok = true;
    double* dst[4] = {&want.innerWidth, &want.innerHeight, &want.outerWidth, &want.outerHeight};
    const std::string* src[4] = {&f.innerWidth, &f.innerHeight, &f.outerWidth, &f.outerHeight};
    for (int i = 0; i < 4 && ok; ++i) {
      double v;
      if (RefNumber(*src[i], v))
        *dst[i] = v;
      else
        ok = false;
    }
    if (ok) {
      want.open = f.open ? 1 : 0;
      // The spinners count millimetres and the record holds centimetres, so a cut of 3 is stored
      // as 0.3. These fields are written only once all four sizes have been read.
      want.cutSize = f.cutMm * 0.1;
      want.openOffset = f.openMm * 0.1;
    }
    TComicTemplate got = old;
    EXPECT_EQ(ReadComicFields(f, got), ok);
    EXPECT_DOUBLE_EQ(got.innerWidth, want.innerWidth) << f.innerWidth;
    EXPECT_DOUBLE_EQ(got.innerHeight, want.innerHeight) << f.innerHeight;
    EXPECT_DOUBLE_EQ(got.outerWidth, want.outerWidth) << f.outerWidth;
    EXPECT_DOUBLE_EQ(got.outerHeight, want.outerHeight) << f.outerHeight;
    EXPECT_EQ(got.open, want.open);
    EXPECT_DOUBLE_EQ(got.cutSize, want.cutSize);
    EXPECT_DOUBLE_EQ(got.openOffset, want.openOffset);
  }
}

// ---- the dialogs -----------------------------------------------------------

class CRefHost : public CFakePanelHost {
 public:
  // The edit host handed to the program. It keeps only a pointer back to its owner and reads the
  // document, undo history and control through it on each call, so replacing the owner's document
  // needs no update here.
  struct Edit : CEditHost {
    // Points at the object that holds this member, so it stays valid for as long as the member
    // does. A copied owner would carry a pointer to the first one.
    CRefHost* host;
    explicit Edit(CRefHost* h) : host(h) {}
    CMangaEngine* EditDocument() override { return host->doc ? &host->doc->engine : nullptr; }
    CMangaUndo* EditUndo() override { return &host->undo; }
    CMangaControl* EditControl() override { return &host->control; }
    double EditViewAngle() override { return 0; }
    CMangaBrush* EditBrush() override { return nullptr; }
    TToolState* EditToolState() override { return nullptr; }
    bool SetupBrushForTool(double, double) override { return false; }
    void RedrawEditView(IWindow*) override {}
    void UpdateVectorLayers(int32_t) override {}
  } edit{this};
  // Without a document there is no edit host at all, in line with EditDocument, which returns null
  // in the same case.
  CEditHost* ActiveEditHost() override { return doc ? &edit : nullptr; }
  void ResizeActiveWindow() override {}
};

// Common ground for the dialog tests: an 800 by 600 document with a vector layer, a fake panel
// host, and the real panel and dialog forms. The tests set the widgets and mostly call the form's
// handlers themselves, so each step happens at a known point.
class ObjectDialogsReference : public ::testing::Test {
 protected:
  ObjectDialogsReference() {
    host.folder = dir.Path().string() + "/";
    ClearModalScripts();
    host.doc = std::make_unique<TViewDocument>(800, 600, 400, 300, kLayer32);
    // This layer is the one Layer() looks up at index 1 and the one the tests pass to Bind, so
    // another layer added before it would break both.
    AddCanvasLayer(Doc(), kLayerVector);
    SetPanelHost(&host);
    CreatePanelForms();
    CreateFormInstance(FormObjectAdd);
    CreateFormInstance(FormObjectAddPolygon);
    CreateFormInstance(FormObjectProperty);
    CreateFormInstance(FormObjectImg);
    CreateFormInstance(FormObjectComic);
    CreateFormInstance(FormObject3D);
  }
  // Takes things down in the reverse order of the constructor. The panel host is cleared last, so
  // it is still set while the forms are being destroyed.
  ~ObjectDialogsReference() override {
    ClearModalScripts();
    DestroyFormInstance(FormObject3D);
    DestroyFormInstance(FormObjectComic);
    DestroyFormInstance(FormObjectImg);
    DestroyFormInstance(FormObjectProperty);
    DestroyFormInstance(FormObjectAddPolygon);
    DestroyFormInstance(FormObjectAdd);
    DestroyPanelForms();
    SetPanelHost(nullptr);
  }
  CMangaEngine& Doc() { return host.doc->engine; }
  CMangaLayer* Layer() { return Doc().GetLayer(1); }
  CVectorList& Objects() { return Layer()->GetVectorList(); }
  // Appends an object, so its index is the count less one. The rectangle is set before the record
  // is assigned. The list may be emptied first, so pointers and indexes from earlier calls must
  // not be relied on after another call.
  CMangaVector* Add(const TMangaVectorProp& prop) {
    if (Objects().GetCount() >= 1000)  // longer runs by hand stay under the layer's limit
      while (Objects().GetCount() > 0) Objects().Delete(0);
    CMangaVector* o = Doc().InsertVectorObject(Layer(), Objects().GetCount());
    o->SetRect(10, 10, 40, 30);
    o->AssignProperties(prop);
    return o;
  }

  // Members are built in this order and destroyed in reverse. The platform scope and the Qt
  // application therefore exist before the host and its document, and outlive them.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CRefHost host;
};

TEST_F(ObjectDialogsReference, PolygonDialogShapeAndUnits) {
  TFormObjectAddPolygon& f = *FormObjectAddPolygon;
  Rng rng(6307);
  for (int n = 0; n < Cases(300); ++n) {
    const int dpi = rng.Int(72, 1200);
    f.SetResolution(dpi);
    const int unit = rng.Int(0, 2);
    // Changing the index only moves the combo box; the handler called next stands for the user's
    // choice and lets the form switch units.
    f.ComboBox->setCurrentIndex(unit);
    f.ComboBoxSelect();
    const double value = unit == 0 ? rng.Int(1, 3000) : rng.Int(1, 3000) * 0.01;
    f.EditR->setText(QString::number(value, 'f', unit == 0 ? 0 : 2));
    f.EditRKeyUp();
    // Unit 0 is pixels, 1 is centimetres and 2 is inches. At 300 dpi, 2.54 cm and 1 inch both come
    // to 300 pixels.
    const double px = unit == 0 ? value : unit == 1 ? value / 2.54 * dpi : value * dpi;
    const int pos = rng.Int(1, 100);
    f.TrackBar->setValue(pos);
    // The range runs past both ends of the accepted 3 to 200, so refusals are drawn as well as
    // valid counts.
    const int count = rng.Int(-5, 260);
    f.EditNum->setText(QString::number(count));
    f.EditNumKeyUp();
    double radius = -1, ratio = -1;
    int32_t got = -1;
    const bool ok = f.GetShape(radius, ratio, got);
    EXPECT_EQ(ok, count >= 3 && count <= 200) << count;
    if (ok) {
      EXPECT_EQ(got, count);
      // The box holds the full width across the shape, so the radius is half of it: an entry of 80
      // pixels gives 40. The tolerance grows with the size, as the conversion may round
      // differently.
      EXPECT_NEAR(radius, px * 0.5, 1e-9 * px) << unit << " " << value << " " << dpi;
      EXPECT_DOUBLE_EQ(ratio, pos * 0.01);
      EXPECT_EQ(f.LabelPer->text().toStdString(), std::to_string(pos) + "%");
    }
  }
  f.EditNum->setText("abc");
  f.EditNumKeyUp();
  double r, q;
  int32_t c;
  EXPECT_FALSE(f.GetShape(r, q, c));
  // 100 pixels at 600 dpi shown in cm.
  f.ComboBox->setCurrentIndex(0);
  f.ComboBoxSelect();
  // The resolution is set while the unit is pixels, and the size is typed afterwards. Switching to
  // centimetres then shows 100 / 600 * 2.54 = 0.4233, cut to two decimals.
  f.SetResolution(600);
  f.EditR->setText("100");
  f.EditRKeyUp();
  f.ComboBox->setCurrentIndex(1);
  f.ComboBoxSelect();
  EXPECT_EQ(f.EditR->text().toStdString(), "0.42");
}

TEST_F(ObjectDialogsReference, AddDialogEntriesInPixels) {
  TFormObjectAdd& f = *FormObjectAdd;
  Rng rng(6308);
  QLineEdit* edits[4] = {f.EditX, f.EditY, f.EditW, f.EditH};
  QComboBox* units[4] = {f.ComboBoxX, f.ComboBoxY, f.ComboBoxW, f.ComboBoxH};
  // Starts from what the dialog itself holds, because an entry that cannot be read in the first
  // round must leave that value in place.
  double want[4] = {f.X(), f.Y(), f.W(), f.H()};
  for (int n = 0; n < Cases(300); ++n) {
    const int dpi = rng.Int(72, 1200);
    f.SetResolution(dpi);
    const int k = rng.Int(0, 3);
    const int unit = rng.Int(0, 2);
    units[k]->setCurrentIndex(unit);
    (k == 0   ? f.ComboBoxXSelect()
     : k == 1 ? f.ComboBoxYSelect()
     : k == 2 ? f.ComboBoxWSelect()
              : f.ComboBoxHSelect());
    const bool bad = rng.Chance(0.15);
    const double value = unit == 0 ? rng.Int(0, 3000) : rng.Int(0, 3000) * 0.01;
    edits[k]->setText(bad ? QString("x1") : QString::number(value, 'f', unit == 0 ? 0 : 2));
    (k == 0 ? f.EditXKeyUp() : k == 1 ? f.EditYKeyUp() : k == 2 ? f.EditWKeyUp() : f.EditHKeyUp());
    // After unreadable text the old pixel value stands, even though the resolution and the unit
    // have just changed. This checks that neither change alters the size in pixels.
    if (!bad) want[k] = unit == 0 ? value : unit == 1 ? value / 2.54 * dpi : value * dpi;
    const double got[4] = {f.X(), f.Y(), f.W(), f.H()};
    EXPECT_NEAR(got[k], want[k], 1e-6 * (1 + want[k])) << k << " " << unit << " " << value;
    // The next round compares against the values as the dialog now reports them, so small
    // differences within the tolerance do not add up over the rounds.
    want[0] = f.X(), want[1] = f.Y(), want[2] = f.W(), want[3] = f.H();
  }
  for (int item = 0; item < 3; ++item) {
    f.ComboBoxPos->setCurrentIndex(item);
    f.ComboBoxPosSelect();
    // Only item 0 uses a typed corner, so the other two items must disable both position fields
    // and their units. The casts give edits and combo boxes one common type for the list.
    for (QWidget* w : {static_cast<QWidget*>(f.EditX), static_cast<QWidget*>(f.EditY),
                       static_cast<QWidget*>(f.ComboBoxX), static_cast<QWidget*>(f.ComboBoxY)})
      EXPECT_EQ(w->isEnabled(), item == 0) << item;
  }
}

TEST_F(ObjectDialogsReference, ShapeDialogLoadsAndStoresByKind) {
  TFormObjectProperty& f = *FormObjectProperty;
  Rng rng(6309);
  const int kinds[] = {1, 2, 3, 5, 6, 20, 21};
  for (int n = 0; n < Cases(200); ++n) {
    const int kind = kinds[rng.Int(0, 6)];
    const TMangaVectorProp before = RandomProp(rng, kind);
    CMangaVector* o = Add(before);
    const int32_t index = Objects().GetCount() - 1;
    f.Bind(&Doc(), 1, index);
    f.LoadFrom(*o);

    // Kinds 1 and 2 can have rounded corners, and 5, 6, 20 and 21 have a line width. Kind 3 has
    // neither, so both groups of controls have to be disabled for it.
    const bool canRound = kind == 1 || kind == 2;
    const bool hasWidth = kind == 5 || kind == 6 || kind == 20 || kind == 21;
    const bool roundOn = canRound && before.round;
    EXPECT_EQ(f.EditName->text().toStdString(), before.name);
    EXPECT_EQ(f.Slider().GetValue(0), before.alpha);
    EXPECT_EQ(f.Color(), before.color);
    EXPECT_EQ(f.CheckBoxAA->isChecked(), before.aa != 0) << kind;
    // Kind 1 offers antialiasing only while its corners are rounded; for the other kinds the box
    // is always enabled. The tick itself follows the record even when the box is disabled.
    EXPECT_EQ(f.CheckBoxAA->isEnabled(), kind != 1 || roundOn) << kind;
    EXPECT_EQ(f.EditLineWidth->isEnabled(), hasWidth) << kind;
    EXPECT_EQ(f.ComboBoxWidth->isEnabled(), hasWidth) << kind;
    EXPECT_EQ(f.UpDownLineWidth->isEnabled(), hasWidth) << kind;
    EXPECT_EQ(f.ComboBoxWidth->currentIndex(), 0);
    EXPECT_EQ(f.EditLineWidth->text().toStdString(), std::to_string(before.width));
    EXPECT_EQ(f.CheckBoxRound->isEnabled(), canRound) << kind;
    EXPECT_EQ(f.CheckBoxRound->isChecked(), roundOn) << kind;
    EXPECT_EQ(f.ComboBoxFillRound->isEnabled(), canRound) << kind;
    EXPECT_EQ(f.UpDownFillRound->isEnabled(), canRound) << kind;
    if (canRound) {
      EXPECT_EQ(f.UpDownFillRound->value(), RoundAway(before.roundRate * 100)) << before.roundRate;
    }

    // A dialog state drawn at random, stored into a copy of the record.
    const double knob = rng.Real(0, 255);
    f.Slider().SetValue(0, knob);
    const bool aa = rng.Chance(0.5);
    // With signals blocked, the tick changes without running any handler, so StoreTo is tested on
    // exactly the state set here. The round box and the rate below are treated the same way.
    f.CheckBoxAA->blockSignals(true);
    f.CheckBoxAA->setChecked(aa);
    f.CheckBoxAA->blockSignals(false);
    const uint32_t colour = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
    f.SetColor(colour);
    // Quarter pixels give widths that need rounding when stored: 10 * 0.25 is 2.5 and becomes 3,
    // while 2.25 becomes 2.
    const double widthPx = rng.Int(1, 5000) * 0.25;
    f.EditLineWidth->setText(QString::number(widthPx, 'f', 2));
    f.EditLineWidthKeyUp();
    const bool round = rng.Chance(0.5);
    f.CheckBoxRound->blockSignals(true);
    f.CheckBoxRound->setChecked(round);
    f.CheckBoxRound->blockSignals(false);
    const int rate = rng.Int(0, 20) * 5;
    f.UpDownFillRound->blockSignals(true);
    f.UpDownFillRound->setValue(rate);
    f.UpDownFillRound->blockSignals(false);

    // Both copies start from a fresh random record unrelated to the one loaded. A field the dialog
    // does not own must come through StoreTo unchanged, and one it does own must be overwritten.
    TMangaVectorProp want = RandomProp(rng, kind), got = want;
    want.alpha = uint8_t(Trunc(knob));
    want.aa = aa ? 1 : 0;
    want.color = colour;
    // For kinds without a line width, the typed width must not reach the record, even though the
    // disabled field still holds text.
    if (hasWidth) want.width = RoundAway(widthPx);
    if (canRound) {
      want.round = round ? 1 : 0;
      want.roundRate = rate * 0.01;
    }
    f.StoreTo(got);
    ExpectSameProp(got, want, "kind " + std::to_string(kind));
    o->AssignProperties(before);  // the key-up above applied live
  }
}

// Rates and zooms from a file can be any finite number; the spinners hold
// them to their ranges.
TEST_F(ObjectDialogsReference, HugeRatesAndZoomsLoadAtTheSpinnerLimits) {
  // The value 3e7 is there for the conversion: times 100 it is 3e9, above the 32-bit limit of
  // 2147483647, so it has to be limited before it becomes an int. The two 1e300 cases reach the
  // upper and lower ends.
  struct Case {
    double value;
    int rate, zoom;
  } const cases[] = {{1e300, 100, 10000}, {-1e300, 0, 1}, {3e7, 100, 10000}};
  for (const Case& c : cases) {
    TMangaVectorProp p;
    p.kind = 2;
    p.roundRate = c.value;
    FormObjectProperty->LoadFrom(*Add(p));
    EXPECT_EQ(FormObjectProperty->UpDownFillRound->value(), c.rate) << c.value;
    p.kind = 11;
    p.zoomx = c.value;
    FormObjectImg->LoadFrom(*Add(p));
    EXPECT_EQ(FormObjectImg->UpDownZoom->value(), c.zoom) << c.value;
  }
}

TEST_F(ObjectDialogsReference, ImageDialogLoadsAndStores) {
  TFormObjectImg& f = *FormObjectImg;
  Rng rng(6310);
  for (int n = 0; n < Cases(200); ++n) {
    TMangaVectorProp before = RandomProp(rng, 11);
    CMangaVector* o = Add(before);
    f.Bind(&Doc(), 1, Objects().GetCount() - 1);
    f.LoadFrom(*o);
    EXPECT_EQ(f.EditName->text().toStdString(), before.name);
    EXPECT_EQ(f.Slider().GetValue(0), before.alpha);
    EXPECT_EQ(f.ComboBoxDpi->currentText().toStdString(), std::to_string(before.dpi));
    // Only the horizontal zoom is shown, because the dialog has a single zoom field.
    EXPECT_EQ(f.UpDownZoom->value(), RoundAway(before.zoomx * 100)) << before.zoomx;
    EXPECT_EQ(f.UpDownRepeatX->value(), before.repeatx);
    EXPECT_EQ(f.UpDownRepeatY->value(), before.repeaty);

    const double knob = rng.Real(0, 255);
    f.Slider().SetValue(0, knob);
    const int zoom = rng.Int(1, 10000), rx = rng.Int(1, 1024), ry = rng.Int(1, 1024);
    f.UpDownZoom->setValue(zoom);
    f.UpDownRepeatX->setValue(rx);
    f.UpDownRepeatY->setValue(ry);
    const int pick = rng.Int(0, 3);
    const int dpiValue = rng.Int(1, 2400);
    // Half of the draws give text that is no number, letters or nothing, and the other half a
    // whole number from 1 to 2400.
    const std::string dpiText = pick == 0 ? "abc" : pick == 1 ? "" : std::to_string(dpiValue);
    f.ComboBoxDpi->setEditText(QString::fromStdString(dpiText));

    TMangaVectorProp want = RandomProp(rng, 11), got = want;
    want.alpha = uint8_t(Trunc(knob));
    // The one zoom field writes both axes, so a record whose axes differed has equal zooms after
    // StoreTo.
    want.zoomx = want.zoomy = zoom * 0.01;
    want.repeatx = rx;
    want.repeaty = ry;
    // Unreadable resolution text leaves the record's own value, while the other fields are still
    // stored. This differs from the comic dialog, where a bad size stops the reading.
    if (pick >= 2) want.dpi = dpiValue;
    f.StoreTo(got);
    ExpectSameProp(got, want, "image " + dpiText);
  }
}

TEST_F(ObjectDialogsReference, ComicDialogLoadsAndStores) {
  TFormObjectComic& f = *FormObjectComic;
  Rng rng(6311);
  for (int n = 0; n < Cases(200); ++n) {
    TMangaVectorProp before = RandomProp(rng, 30);
    CMangaVector* o = Add(before);
    // A preset is chosen before loading, so the -1 expected below shows that LoadFrom clears the
    // choice rather than that it was empty from the start.
    f.ComboBoxTemplate->setCurrentIndex(rng.Int(0, 3));
    f.LoadFrom(*o);
    EXPECT_EQ(f.ComboBoxTemplate->currentIndex(), -1);
    EXPECT_EQ(f.EditInnerWidth->text().toStdString(), Fixed2(before.comic.innerWidth));
    EXPECT_EQ(f.EditInnerHeight->text().toStdString(), Fixed2(before.comic.innerHeight));
    EXPECT_EQ(f.EditOuterWidth->text().toStdString(), Fixed2(before.comic.outerWidth));
    EXPECT_EQ(f.EditOuterHeight->text().toStdString(), Fixed2(before.comic.outerHeight));
    EXPECT_EQ(f.CheckBoxOpen->isChecked(), before.comic.open != 0);
    EXPECT_EQ(f.UpDownCut->value(), RoundAway(before.comic.cutSize * 10)) << before.comic.cutSize;
    EXPECT_EQ(f.UpDownOpen->value(), RoundAway(before.comic.openOffset * 10));
    EXPECT_EQ(f.UpDownOpen->isEnabled(), before.comic.open != 0);
    // Fields drawn at random, stored into a copy of the record.
    TComicFields fields;
    // Puts the same text into the widget and into the expected fields. One draw in four is not a
    // number.
    auto text = [&](QLineEdit* e, std::string& keep) {
      const int pick = rng.Int(0, 7);
      keep = pick == 0 ? "abc" : pick == 1 ? "" : Fixed2(rng.Int(1, 5000) * 0.01);
      e->setText(QString::fromStdString(keep));
    };
    text(f.EditInnerWidth, fields.innerWidth);
    text(f.EditInnerHeight, fields.innerHeight);
    text(f.EditOuterWidth, fields.outerWidth);
    text(f.EditOuterHeight, fields.outerHeight);
    fields.open = rng.Chance(0.5);
    f.CheckBoxOpen->setChecked(fields.open);
    // The open box governs the offset spinner: this handler enables the spinner when the box is
    // ticked and disables it otherwise.
    f.CheckBoxOpenClick();
    EXPECT_EQ(f.UpDownOpen->isEnabled(), fields.open);
    fields.cutMm = rng.Int(1, 100);
    fields.openMm = rng.Int(-100, 100);
    f.UpDownCut->setValue(fields.cutMm);
    f.UpDownOpen->setValue(fields.openMm);

    TMangaVectorProp want = RandomProp(rng, 30), got = want;
    double* dst[4] = {&want.comic.innerWidth, &want.comic.innerHeight, &want.comic.outerWidth,
                      &want.comic.outerHeight};
    const std::string* src[4] = {&fields.innerWidth, &fields.innerHeight, &fields.outerWidth,
                                 &fields.outerHeight};
    // Follows the reading order of ReadComicFields: sizes up to the first bad one are stored, and
    // everything after it keeps the record's value.
    bool ok = true;
    for (int i = 0; i < 4 && ok; ++i) {
      double v;
      if (RefNumber(*src[i], v))
        *dst[i] = v;
      else
        ok = false;
    }
    if (ok) {
      want.comic.open = fields.open ? 1 : 0;
      want.comic.cutSize = fields.cutMm * 0.1;
      want.comic.openOffset = fields.openMm * 0.1;
    }
    f.StoreTo(got);
    ExpectSameProp(got, want, "comic");
  }
  // A bleed of 0.3 cm loads as 3; a preset enables the offset; a size key clears it.
  TMangaVectorProp p;
  p.kind = 30;
  p.comic.cutSize = 0.3;
  p.comic.open = 0;
  f.LoadFrom(*Add(p));
  EXPECT_EQ(f.UpDownCut->value(), 3);
  EXPECT_FALSE(f.UpDownOpen->isEnabled());
  f.ComboBoxTemplate->setCurrentIndex(3);
  f.ComboBoxTemplateSelect();
  EXPECT_TRUE(f.UpDownOpen->isEnabled());
  // A preset writes its sizes without padding, so 18.2 shows as "18.2", while loading a record
  // with that size would show "18.20".
  EXPECT_EQ(f.EditOuterWidth->text().toStdString(), "18.2");
  EXPECT_EQ(f.EditName->text().toStdString(), "同人誌用 (見開き)");
  f.SizeKeyUp();
  EXPECT_EQ(f.ComboBoxTemplate->currentIndex(), -1);
}

// On a turned and mirrored view the box add centres on the view's centre as
// the canvas shows it, while the polygon takes the window centre converted
// without the turn and mirror (here both turn about the same middle).
TEST_F(ObjectDialogsReference, TurnedViewPlacements) {
  CMangaView& view = host.doc->view;
  // The centre has fractions on both axes, so an early or late truncation can move the placed box
  // by a pixel.
  view.CenterOn(300.4, 250.8);
  view.GetViewInfo().SetAngle(0.6);
  view.GetViewInfo().FlipMirror();
  double vx = 0, vy = 0, wx = 0, wy = 0;
  view.GetViewCenter(vx, vy);
  // Converts the middle of the window through ScreenToCanvas, which gives the point the polygon is
  // expected to use, while GetViewCenter above gives the one for the box.
  view.GetViewInfo().ScreenToCanvas(view.GetViewWidth() / 2, view.GetViewHeight() / 2, wx, wy);

  // The script has to be in place before the menu item is triggered, as the item opens the dialog
  // and the script fills and accepts it.
  ScriptModalOk("FormObjectAdd", [](QDialog&) {
    FormObjectAdd->ComboBoxPos->setCurrentIndex(1);
    FormObjectAdd->ComboBoxPosSelect();
    FormObjectAdd->ComboBoxW->setCurrentIndex(0);
    FormObjectAdd->ComboBoxWSelect();
    FormObjectAdd->ComboBoxH->setCurrentIndex(0);
    FormObjectAdd->ComboBoxHSelect();
    FormObjectAdd->EditW->setText("101");
    FormObjectAdd->EditWKeyUp();
    FormObjectAdd->EditH->setText("51");
    FormObjectAdd->EditHKeyUp();
  });
  FormObject->ObjectAddRectItem->trigger();
  ASSERT_EQ(Objects().GetCount(), 1);
  EXPECT_EQ(Objects().GetItem(0)->GetRect(), RefPlace(1, 0, 0, 101, 51, vx, vy, 800, 600));

  ScriptModalOk("FormObjectAddPolygon", [](QDialog&) {
    FormObjectAddPolygon->ComboBox->setCurrentIndex(0);
    FormObjectAddPolygon->ComboBoxSelect();
    // 80 pixels across gives the radius of 40 expected below, and the slider at 50 gives the ratio
    // 0.5.
    FormObjectAddPolygon->EditR->setText("80");
    FormObjectAddPolygon->EditNum->setText("4");
    FormObjectAddPolygon->TrackBar->setValue(50);
  });
  FormObject->ObjectAddPolygonItem->trigger();
  ASSERT_EQ(Objects().GetCount(), 2);
  const std::vector<Vector2d> want =
      RefStar(std::clamp(Trunc(wx), 0, 800), std::clamp(Trunc(wy), 0, 600), 40, 0.5, 4);
  const auto& got = Objects().GetCurrent()->GetPoints();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << i;
  }
}

// Each add records exactly one step, with its label, and adds one object;
// Cancel adds and records nothing.
TEST_F(ObjectDialogsReference, EachAddIsOneStep) {
  // One row per menu item: the dialog it opens, the undo label and the kind of the object it adds.
  // The first four items share one dialog, so only the label and kind tell them apart.
  struct Case {
    const char* form;
    QAction* item;
    const char* label;
    int kind;
  } const cases[] = {
      {"FormObjectAdd", FormObject->ObjectAddRectItem, "Add (Rect)", 1},
      {"FormObjectAdd", FormObject->ObjectAddEllipseItem, "Add (Ellipse)", 3},
      {"FormObjectAdd", FormObject->ObjectAddRectFrameItem, "Add (RectFrame)", 6},
      {"FormObjectAdd", FormObject->ObjectAddFrameItem, "Add (Frame)", 5},
      {"FormObjectAddPolygon", FormObject->ObjectAddPolygonItem, "Add (Polygon)", 2},
      {"FormObject3D", FormObject->ObjectAdd3DItem, "Vector (3D)", 31},
      {"FormObjectComic", FormObject->ObjectAddComicItem, "Vector (Add Template)", 30},
  };
  for (const Case& c : cases) {
    const int32_t objects = Objects().GetCount();
    // Starts each row with an empty history, so the count of 1 below belongs to this add alone.
    host.undo.Clear();
    ScriptModal(c.form, {}, mrCancel);
    c.item->trigger();
    EXPECT_EQ(Objects().GetCount(), objects) << c.label;
    EXPECT_FALSE(host.undo.CanUndo()) << c.label;
    // Accepts the dialog without touching a field, so the values it opens with must already be
    // enough for a valid add.
    ScriptModalOk(c.form);
    c.item->trigger();
    ASSERT_EQ(Objects().GetCount(), objects + 1) << c.label;
    EXPECT_EQ(host.undo.GetCount(), 1) << c.label;
    ASSERT_NE(host.undo.PeekUndo(), nullptr);
    EXPECT_EQ(host.undo.PeekUndo()->label, c.label);
    EXPECT_EQ(Objects().GetCurrent()->GetType(), c.kind) << c.label;
    // The record and rectangle are copied here because the undo below takes the object out of the
    // list; the copies are what the redone object is compared with.
    const TMangaVectorProp added = Objects().GetCurrent()->GetProp();
    const NRECT rect = Objects().GetCurrent()->GetRect();
    // A first argument of 0 undoes a step and 1 redoes it.
    host.undo.UndoRedo(0, Doc(), nullptr);
    EXPECT_EQ(Objects().GetCount(), objects) << c.label << " undone";
    host.undo.UndoRedo(1, Doc(), nullptr);
    EXPECT_EQ(Objects().GetCount(), objects + 1) << c.label << " redone";
    ExpectSameProp(Objects().GetCurrent()->GetProp(), added, std::string(c.label) + " redone");
    EXPECT_EQ(Objects().GetCurrent()->GetRect(), rect) << c.label << " redone";
  }
}

// Geometry and properties of every object on the layer.
struct TSnapshot {
  // The three lists run in parallel, with one entry per object in layer order. They hold copies,
  // so later live edits do not change a snapshot already taken.
  std::vector<TMangaVectorProp> props;
  std::vector<NRECT> rects;
  std::vector<std::vector<CVector2<double>>> points;
};

// Adds what the live tests share: filling the layer, taking snapshots of it, and one routine that
// opens a dialog through the object panel, edits, closes it and checks the result.
class ObjectDialogsLive : public ObjectDialogsReference {
 protected:
  TSnapshot Snap() {
    TSnapshot s;
    for (int32_t i = 0; i < Objects().GetCount(); ++i) {
      s.props.push_back(Objects().GetItem(i)->GetProp());
      s.rects.push_back(Objects().GetItem(i)->GetRect());
      s.points.push_back(Objects().GetItem(i)->GetPoints());
    }
    return s;
  }
  void ExpectSame(const TSnapshot& a, const TSnapshot& b, const std::string& where) {
    // The sizes must agree before the loop, which uses one index for both snapshots. A failure
    // here leaves only this helper, and the test carries on.
    ASSERT_EQ(a.props.size(), b.props.size()) << where;
    for (size_t i = 0; i < a.props.size(); ++i) {
      ExpectSameProp(a.props[i], b.props[i], where + " object " + std::to_string(i));
      EXPECT_EQ(a.rects[i], b.rects[i]) << where << " object " << i;
      EXPECT_EQ(a.points[i].size(), b.points[i].size()) << where << " object " << i;
    }
  }
  // Three objects of the kinds, the current one other than the one edited.
  int32_t Fill(Rng& rng, const std::vector<int>& kinds) {
    while (Objects().GetCount() > 0) Objects().Delete(0);
    for (int k = 0; k < 3; ++k) {
      CMangaVector* o = Add(RandomProp(rng, kinds[rng.Int(0, int(kinds.size()) - 1)]));
      // Kinds drawn as a path of points get a triangle, because a rectangle alone would leave them
      // without an outline.
      if (o->GetProp().IsPointPath()) o->GetPoints() = {{10, 10}, {50, 10}, {30, 40}};
      // Clears the mark on every object, so each one starts from a known value of the field that
      // ExpectSameProp also compares.
      o->GetProp().cutMark = 0;
    }
    const int32_t edited = rng.Int(0, 2);
    // Selects the next object, wrapping from 2 to 0. A dialog that edited the current object
    // instead of the index it was given would change the wrong one and be caught.
    Objects().SelectOnly((edited + 1) % 3);
    return edited;
  }
  void Undo() { host.undo.UndoRedo(0, Doc(), nullptr); }
  std::string Label() {
    // With nothing to undo the pointer is null, and the empty text then fails the label comparison
    // instead of crashing the test.
    const TUndoData* u = host.undo.PeekUndo();
    return u ? u->label : "";
  }
  // Opens object `edited` in the dialog, runs `edit` in it (after which only
  // that object may have changed), types a new name and closes the dialog
  // with OK or Cancel. Cancel leaves every object as it was and records
  // nothing; OK records one step with the label, which undo takes back whole
  // and redo brings again.
  void EditThenCloseAndUndo(const char* form, int32_t edited, bool ok, const char* label,
                            const TSnapshot& before, QLineEdit* name,
                            const std::function<void()>& edit) {
    host.undo.Clear();
    ScriptModal(
        form,
        [&](QDialog&) {
          edit();
          // Taken while the dialog is still open, when the live edits have already reached the
          // document but neither OK nor Cancel has been handled.
          const TSnapshot live = Snap();
          for (int32_t i = 0; i < int32_t(live.props.size()); ++i)
            if (i != edited) ExpectSameProp(live.props[i], before.props[i], "live, other object");
          // The name is typed after the live check. Generated names start with "obj", so OK has a
          // change to record even when the random edits cancel each other out.
          name->setText("renamed");
        },
        ok ? mrOk : mrCancel);
    // Opens the dialog and returns once the script above has closed it, so everything below sees
    // the document after OK or Cancel.
    FormObject->EditObjectProperties(edited);
    if (!ok) {
      EXPECT_EQ(host.undo.GetCount(), 0);
      ExpectSame(Snap(), before, "cancel");
      return;
    }
    EXPECT_EQ(host.undo.GetCount(), 1);
    EXPECT_EQ(Label(), label);
    EXPECT_EQ(Objects().GetItem(edited)->GetName(), "renamed");
    // Holds the state after OK, so the redo at the end is compared with the real result and not
    // with values worked out by the test.
    const TSnapshot after = Snap();
    Undo();
    ExpectSame(Snap(), before, "ok then undo");
    host.undo.UndoRedo(1, Doc(), nullptr);
    ExpectSame(Snap(), after, "ok, undo, redo");
  }
};

// An object placed near the end of the coordinate range (as a file may
// hold it) still opens; its centre is found without overflowing.
TEST_F(ObjectDialogsLive, FarObjectOpens) {
  TMangaVectorProp p;
  p.kind = 1;
  CMangaVector* o = Add(p);
  // The left edge is 2147483637, so adding the width of 100, or even half of it, passes the 32-bit
  // limit. The rectangle is written directly into the object after it has been added.
  o->GetRect() = NRECT(INT32_MAX - 10, INT32_MAX - 10, 100, 100);
  // Set only inside the script, so it stays false if the dialog never opens.
  bool shown = false;
  ScriptModal(
      "FormObjectProperty", [&](QDialog&) { shown = true; }, mrCancel);
  FormObject->EditObjectProperties(Objects().GetCount() - 1);
  EXPECT_TRUE(shown);
}

TEST_F(ObjectDialogsLive, ShapeDialogCancelAndOkUndoGiveEveryFieldBack) {
  TFormObjectProperty& f = *FormObjectProperty;
  Rng rng(6312);
  for (int n = 0; n < Cases(40); ++n) {
    const int32_t edited = Fill(rng, {1, 2, 3, 5, 6, 20, 21});
    const TSnapshot before = Snap();
    const bool ok = rng.Chance(0.5);
    EditThenCloseAndUndo(
        "FormObjectProperty", edited, ok, "Vector Property", before, f.EditName, [&] {
          // Between 1 and 12 edits are mixed at random, so Cancel and Undo must cope with any
          // order and with the same control being changed several times.
          for (int e = rng.Int(1, 12); e > 0; --e) {
            switch (rng.Int(0, 8)) {
              case 0: {
                const int x = rng.Int(0, 144);
                // A drag along the opacity slider. It starts at 0 to 144, but the move and the
                // release may land beyond either end, which tests that the value is held to its
                // range.
                f.FormMouseDown(x, 10);
                f.FormMouseMove(rng.Int(-20, 170), 10);
                f.FormMouseUp(rng.Int(-20, 170), 10);
                break;
              }
              case 1:
                f.CheckBoxAA->click();
                break;
              case 2:
                // One entry in five is not a number, so the live update also has to deal with a
                // width it cannot read.
                f.EditLineWidth->setText(rng.Chance(0.2) ? QString("w")
                                                         : QString::number(rng.Int(1, 80)));
                f.EditLineWidthKeyUp();
                break;
              case 3:
                f.UpDownLineWidthClick(rng.Chance(0.5));
                break;
              case 4:
                f.CheckBoxRound->click();
                break;
              case 5:
                f.ComboBoxFillRound->setCurrentIndex(rng.Int(0, 4));
                f.ComboBoxFillRoundSelect();
                break;
              case 6:
                f.SetColor(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
                // Setting the colour from code is followed by an explicit live update, so that the
                // new colour reaches the object while the dialog is open.
                f.ApplyLive();
                break;
              case 7:
                f.UpDownFillRound->setValue(rng.Int(0, 20) * 5);
                f.UpDownFillRoundMouseDown();
                break;
              case 8:
                f.ComboBoxWidth->setCurrentIndex(rng.Int(0, 2));
                f.ComboBoxWidthSelect();
                break;
            }
          }
        });
  }
}

TEST_F(ObjectDialogsLive, ImageDialogCancelAndOkUndoGiveEveryFieldBack) {
  TFormObjectImg& f = *FormObjectImg;
  Rng rng(6313);
  for (int n = 0; n < Cases(30); ++n) {
    const int32_t edited = Fill(rng, {11});
    for (int32_t i = 0; i < 3; ++i) {
      const int width = rng.Int(1, 60);
      const int height = rng.Int(1, 60);
      CImage32 picture(width, height);
      picture.Fill(0xFF336699);
      // The random record is saved and assigned again after the picture is set, so the object
      // keeps its drawn zoom, resolution and repeats whatever SetImage writes to them.
      const TMangaVectorProp keep = Objects().GetItem(i)->GetProp();
      Objects().GetItem(i)->SetImage(picture, 11);
      Objects().GetItem(i)->AssignProperties(keep);
    }
    const TSnapshot before = Snap();
    const bool ok = rng.Chance(0.5);
    EditThenCloseAndUndo("FormObjectImg", edited, ok, "Vector Property", before, f.EditName, [&] {
      for (int e = rng.Int(1, 6); e > 0; --e) {
        // Zoom and repeats are drawn over the whole spinner ranges, on pictures of at most 60 by
        // 60 pixels.
        f.UpDownZoom->setValue(rng.Int(1, 10000));
        f.UpDownRepeatX->setValue(rng.Int(1, 1024));
        f.UpDownRepeatY->setValue(rng.Int(1, 1024));
        f.ComboBoxDpi->setEditText(rng.Chance(0.3) ? QString("dpi")
                                                   : QString::number(rng.Int(50, 1200)));
        f.FormMouseDown(rng.Int(0, 144), 10);
        f.FormMouseMove(rng.Int(-20, 170), 10);
        f.FormMouseUp(rng.Int(-20, 170), 10);
      }
    });
  }
}

TEST_F(ObjectDialogsLive, ComicDialogOkUndoAndCancel) {
  TFormObjectComic& f = *FormObjectComic;
  Rng rng(6314);
  for (int n = 0; n < Cases(30); ++n) {
    const int32_t edited = Fill(rng, {30});
    const TSnapshot before = Snap();
    const bool ok = rng.Chance(0.5);
    EditThenCloseAndUndo("FormObjectComic", edited, ok, "Comic Template", before, f.EditName, [&] {
      // Checked before a preset is chosen, as choosing one puts the preset's name in this field.
      // It shows that the dialog opened on the edited object and not on the current one.
      EXPECT_EQ(f.EditName->text().toStdString(), before.props[edited].name);
      f.ComboBoxTemplate->setCurrentIndex(rng.Int(0, 3));
      f.ComboBoxTemplateSelect();
      // Half of the time the outer width is unreadable, so storing stops after the inner sizes.
      // Undo and Cancel must restore the object after such a partial change too.
      f.EditOuterWidth->setText(rng.Chance(0.5) ? "abc" : "30.5");
      f.UpDownCut->setValue(rng.Int(1, 50));
    });
  }
}

}  // namespace
}  // namespace gesk

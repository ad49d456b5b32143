// Painting concentration, speed and flash lines onto a layer: one undo step,
// the selection, the preview of the same opening, and the halftone screen of
// 1-bit layers.

#include "ops/EffectLineApply.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "document/MangaUndo.h"
#include "image/TileBlit.h"
#include "support/DocumentFixture.h"
#include "support/DocumentState.h"
#include "support/ViewDocument.h"
#include "view/EffectLinePreview.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::StateOf;

constexpr int kW = 300, kH = 200;
constexpr uint32_t kSeed = 4242;

struct Page {
  Doc d;
  CMangaEngine& e = d.engine;
  CMangaUndo undo;
  explicit Page(int kind) { e.NewCanvas(kW, kH, kind); }
  CMangaLayer& Layer() { return *e.GetCurrentLayer(); }
  CImageTile8& Mask() { return e.GetCurrentSelection()->GetMask(); }
};

bool Ink(CMangaLayer& layer, int x, int y) {
  switch (layer.GetType()) {
    case kLayer32:
      return (layer.GetTile32().GetPixel(x, y) >> 24) != 0;
    case kLayer8:
      return layer.GetTile8().GetPixel(x, y) != 0;
    default:
      return layer.GetTile1().GetPixel(x, y) != 0;
  }
}

// The three applies behind one signature.
struct Apply {
  const char* name;
  const char* label;
  std::function<EEffectApply(Page&, const TEffectApply&)> run;
};

const Apply kApplies[] = {
    {"concent", "Filter (Line)",
     [](Page& p, const TEffectApply& how) {
       return ApplyConcentLines(p.e, p.undo, CConcentLine(), kW / 2, kH / 2, how);
     }},
    {"ryusen", "Filter (Line)",
     [](Page& p, const TEffectApply& how) {
       CRyusenLine line;
       line.length = 0.9;
       return ApplyRyusenLines(p.e, p.undo, line, how);
     }},
    {"uni", "Filter (Uni)",
     [](Page& p, const TEffectApply& how) {
       return ApplyUniLines(p.e, p.undo, CUniLine(), kW / 2, kH / 2, how);
     }},
};

TEST(EffectLineApply, OneStepUndoneExactlyOnEveryDepth) {
  for (const Apply& a : kApplies)
    for (int kind : {kLayer32, kLayer8, kLayer1}) {
      Page p(kind);
      FillRect(p.Layer().GetTile8(), 0, 0, 40, 40, 90);
      FillRect(p.Layer().GetTile32(), 0, 0, 40, 40, 0xFF336699);
      const std::string before = StateOf(p.e);
      TEffectApply how;
      how.seed = kSeed;
      how.colour = 0xFF000000;
      ASSERT_EQ(a.run(p, how), EEffectApply::kPainted) << a.name;
      ASSERT_EQ(p.undo.GetCount(), 1) << a.name;
      EXPECT_EQ(p.undo.PeekUndo()->label, a.label);
      EXPECT_NE(StateOf(p.e), before) << a.name << " " << kind;
      p.undo.UndoRedo(0, p.e, nullptr);
      EXPECT_EQ(StateOf(p.e), before) << a.name << " " << kind;
    }
}

TEST(EffectLineApply, VectorLayerRecordsNothing) {
  for (const Apply& a : kApplies) {
    Page p(kLayer32);
    int32_t index = -1;
    p.e.InsertVectorLayer(index);
    const std::string before = StateOf(p.e);
    TEffectApply how;
    how.seed = kSeed;
    EXPECT_EQ(a.run(p, how), EEffectApply::kNothing);
    EXPECT_EQ(p.undo.GetCount(), 0);
    EXPECT_EQ(StateOf(p.e), before);
  }
}

// Nothing lands outside the selection, and the lines fill its inside.
TEST(EffectLineApply, ClippedToTheSelection) {
  for (const Apply& a : kApplies) {
    Page p(kLayer8);
    FillRect(p.Mask(), 60, 40, 150, 100, 255);
    TEffectApply how;
    how.seed = kSeed;
    how.colour = 0xFF000000;
    ASSERT_EQ(a.run(p, how), EEffectApply::kPainted);
    int inside = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool selected = x >= 60 && x < 210 && y >= 40 && y < 140;
        if (!selected) {
          ASSERT_FALSE(Ink(p.Layer(), x, y)) << a.name << " " << x << "," << y;
        }
        inside += selected && Ink(p.Layer(), x, y);
      }
    EXPECT_GT(inside, 500) << a.name;
  }
}

// The apply draws the lines of the zoom-1 preview of the same opening: on an
// empty 32-bit layer the preview's alpha and the layer's alpha after the
// apply agree within 1 (flash spikes that do not touch).
TEST(EffectLineApply, DrawsTheLinesOfThePreview) {
  TViewDocument doc(kW, kH, kW, kH, kLayer32);
  doc.Info().SetZoom(1.0);
  CMangaControl control;
  control.SetForeColor(0xFF000000);
  CUniLine line;
  line.length = 0.4;
  line.density = 0.3;
  ASSERT_TRUE(PreviewEffectLines(doc.view, doc.engine, control, line, kSeed, false, double(kW / 2),
                                 double(kH / 2)));
  CImageTile32 preview;
  preview.Assign(doc.view.GetPreviewTile32());
  doc.view.EndPreview();

  CMangaUndo undo;
  TEffectApply how;
  how.seed = kSeed;
  how.colour = 0xFF000000;
  ASSERT_EQ(ApplyUniLines(doc.engine, undo, line, kW / 2, kH / 2, how), EEffectApply::kPainted);
  const CImageTile32& layer = doc.engine.GetCurrentLayer()->GetTile32();
  int inked = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int p = int(preview.GetPixel(x, y) >> 24), q = int(layer.GetPixel(x, y) >> 24);
      ASSERT_LE(std::abs(p - q), 1) << x << "," << y;
      inked += q != 0;
    }
  EXPECT_GT(inked, 1000);
}

// Halftone on a 1-bit layer: where the anti-aliased coverage is partial the
// dots of the screen decide; the plain apply thresholds at 128. The screen
// is used even when the record's anti-aliasing is off.
TEST(EffectLineApply, HalftoneScreensTheEdgesOfOneBitLines) {
  CRyusenLine line;
  line.length = 0.9;
  line.antiAlias = false;
  TEffectApply how;
  how.seed = kSeed;
  how.colour = 0xFF000000;
  Page plain(kLayer1), screened(kLayer1);
  CRyusenLine smooth = line;
  smooth.antiAlias = true;
  ASSERT_EQ(ApplyRyusenLines(plain.e, plain.undo, smooth, how), EEffectApply::kPainted);
  how.halftone = true;
  ASSERT_EQ(ApplyRyusenLines(screened.e, screened.undo, line, how), EEffectApply::kPainted);
  EXPECT_EQ(screened.undo.PeekUndo()->label, "Filter (Line)");

  // The coverage the applies painted.
  CImageTile8 coverage;
  coverage.Resize(kW, kH);
  CRyusenLine again = smooth;
  NRECT area(0, 0, kW, kH);
  ReseedRandom(kSeed);
  again.Draw8(&coverage, &area, 1.0, 255);
  int dotsBelowHalf = 0, gapsAboveHalf = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int c = coverage.GetPixel(x, y);
      const bool s = Ink(screened.Layer(), x, y);
      if (c == 0) {
        ASSERT_FALSE(s) << x << "," << y;
      }
      if (c == 255) {
        ASSERT_TRUE(s) << x << "," << y;
      }
      ASSERT_EQ(Ink(plain.Layer(), x, y), c >= 128) << x << "," << y;
      dotsBelowHalf += c > 0 && c < 128 && s;
      gapsAboveHalf += c >= 128 && c < 255 && !s;
    }
  EXPECT_GT(dotsBelowHalf, 0);
  EXPECT_GT(gapsAboveHalf, 0);

  // Halftone asks nothing of 32- and 8-bit layers.
  Page grey(kLayer8), greyHalftone(kLayer8);
  how.halftone = false;
  ApplyRyusenLines(grey.e, grey.undo, smooth, how);
  how.halftone = true;
  ApplyRyusenLines(greyHalftone.e, greyHalftone.undo, smooth, how);
  EXPECT_EQ(StateOf(grey.e), StateOf(greyHalftone.e));
}

// With a selection every generator walks the bounds of the selection's
// content (its centre for the speed lines), skips lines by those bounds, and
// the coverage lands through the selection at the layer's offset: on an
// empty 32-bit layer the alpha inside the selection is the coverage the
// generator draws for that record, and nothing lands outside.
TEST(EffectLineApply, SelectionBoundsAreTheAreaAndTheClip) {
  constexpr int kOfsX = 13, kOfsY = -7;
  const NRECT sel(70, 30, 120, 90);
  struct Case {
    const char* name;
    std::function<EEffectApply(Page&, const TEffectApply&)> apply;
    std::function<void(CImageTile8&, CImageTile8&)> expect;  // coverage, mask
  };
  CConcentLine concent;
  concent.aspect = 0.4;
  CRyusenLine ryusen;
  ryusen.angle = 0.6;
  ryusen.taper = false;
  CUniLine uni;
  uni.length = 0.7;
  uni.offsetRandom = 0.3;
  const double cx = sel.x + sel.width / 2, cy = sel.y + sel.height / 2;
  auto prepared = [&](CEffectLine& l, CImageTile8& mask) {
    l.SetMask(&mask, 0, 0);
    l.clipRect = mask.GetContentRect();
    ReseedRandom(kSeed);
  };
  const Case cases[] = {
      {"concent",
       [&](Page& p, const TEffectApply& how) {
         double x, y;
         EffectLineCentre(p.e, x, y);
         EXPECT_EQ(x, cx);
         EXPECT_EQ(y, cy);
         return ApplyConcentLines(p.e, p.undo, concent, x, y, how);
       },
       [&](CImageTile8& cov, CImageTile8& mask) {
         CConcentLine l = concent;
         prepared(l, mask);
         NRECT area(0, 0, kW, kH);
         l.Draw8(&cov, &area, 1.0, cx, cy, 255);
       }},
      {"ryusen",
       [&](Page& p, const TEffectApply& how) { return ApplyRyusenLines(p.e, p.undo, ryusen, how); },
       [&](CImageTile8& cov, CImageTile8& mask) {
         CRyusenLine l = ryusen;
         prepared(l, mask);
         NRECT area(0, 0, kW, kH);
         l.Draw8(&cov, &area, 1.0, 255);
       }},
      {"uni",
       [&](Page& p, const TEffectApply& how) {
         return ApplyUniLines(p.e, p.undo, uni, cx, cy, how);
       },
       [&](CImageTile8& cov, CImageTile8& mask) {
         CUniLine l = uni;
         prepared(l, mask);
         NRECT area(0, 0, kW, kH);
         l.Draw8(&cov, &area, 1.0, cx, cy, 255);
       }},
  };
  for (const Case& c : cases) {
    Page p(kLayer32);
    p.Layer().SetOffset(kOfsX, kOfsY);
    FillRect(p.Mask(), sel.x, sel.y, sel.width, sel.height, 255);
    TEffectApply how;
    how.seed = kSeed;
    how.colour = 0xFF000000;
    ASSERT_EQ(c.apply(p, how), EEffectApply::kPainted) << c.name;
    ASSERT_EQ(p.undo.GetCount(), 1) << c.name;
    CImageTile8 cov;
    cov.Resize(kW, kH);
    c.expect(cov, p.Mask());
    int inked = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool selected =
            x >= sel.x && x < sel.x + sel.width && y >= sel.y && y < sel.y + sel.height;
        const int want = selected ? cov.GetPixel(x, y) : 0;
        const int got = int(p.Layer().GetTile32().GetPixel(x - kOfsX, y - kOfsY) >> 24);
        ASSERT_LE(std::abs(got - want), 1) << c.name << " " << x << "," << y;
        inked += got != 0;
      }
    EXPECT_GT(inked, 500) << c.name;
  }
}

}  // namespace
}  // namespace gesk

// A plain restatement of the rulers (border, millimetre ticks both ways from
// the canvas origin, centimetre labels kept apart, the pointer marker),
// compared with the view's on random zooms, scrolls, resolutions, canvas
// sizes, turns and mirrors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "image/Units.h"
#include "support/ViewDocument.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {
namespace {

// One ruler along its length: `along` says whether it runs across x.
void RefScale(CImage32& image, bool along, uint32_t ink, int n, double p, double origin,
              bool mirrored) {
  const int length = along ? image.Width() : image.Height();
  // Counted in millimetres: labels fall on every centimetre, on every 10 cm once n reaches 1000
  // mm, and on every metre times ten hundred mm steps from 10000 mm. With n = 999, n / 10 is 99
  // and the step stays 10.
  int step = 10;
  if (n / 10 >= 100) step = 100;
  if (n / 10 >= 1000) step = 1000;
  CTextRender text;
  text.SetHeight(12);
  text.SetColors(ink, ink);
  CTextTarget target(image);
  // Each pass walks outward from the origin, one to either side, so labels count up both ways.
  // Mirroring swaps which side goes first, and i = 0 is drawn in both passes.
  for (int pass = 0; pass < 2; ++pass) {
    double sign = pass == 0 ? 1 : -1;
    if (mirrored) sign = -sign;
    // Far below any coordinate, so the first comparison of each pass always succeeds and neither
    // side inherits spacing from the other.
    double lastTick = -1e18, lastLabel = -1e18;
    for (int i = 0; i <= n; ++i) {
      int len = 5;
      if (i % 5 == 0) len = 10;
      if (i % 10 == 0) len = 15;
      const int v = int(std::floor(sign * i * p * 0.1 + origin));
      // The gap is measured from the last label taken: with p = 8 and origin 0, centimetres lie at
      // 0, 8, 16 and 24, so 3 is the next label after 0.
      const bool labelDue = i % step == 0 && (i == 0 || std::abs(v - lastLabel) > 20);
      // Ticks on a label step ignore the 4-pixel gap.
      bool tick = std::abs(v - lastTick) > 4 || i % step == 0;
      // Below 50 pixels per centimetre only the centimetre ticks remain.
      if (p < 50 && len != 15) tick = false;
      if (i == 0) tick = true;
      if (tick) {
        // Every tenth label step, zero included, gets a tick two pixels thick.
        for (int d = 0; d < (i % (10 * step) == 0 ? 2 : 1); ++d) {
          if (along)
            image.DrawLine(v + d, 19 - len, v + d, 19, ink, 255);
          else
            image.DrawLine(19 - len, v + d, 19, v + d, ink, 255);
        }
        lastTick = v;
      }
      if (labelDue) {
        // Recorded even when the label lies outside the image, so scrolling does not change which
        // labels are kept.
        lastLabel = v;
        // The margin keeps a label whose start is cut off by the edge but whose text may still
        // reach into the image.
        if (v >= -20 && v <= length + 20) {
          text.SetBold(i == 0);
          NRECT cell;
          if (along)
            text.DrawString(target, std::to_string(i / 10), v + 4, 1, cell, true);
          else
            text.DrawString(target, std::to_string(i / 10), 1, v + 4, cell, true);
        }
      }
    }
  }
}

TEST(RulerReference, RandomViewsMatchTheTickWalk) {
  std::mt19937 rng(109);
  std::uniform_real_distribution<double> unit(0, 1);
  int differing = 0;
  for (int k = 0; k < 25 && differing < 3; ++k) {
    const int cw = 50 + int(rng() % 4000), ch = 50 + int(rng() % 4000);
    // The 600 dpi cases come every third round and the turns every fourth, so twelve rounds pair
    // them all.
    const int dpi = k % 3 == 0 ? 600 : 30 + int(rng() % 1200);
    const int vw = 100 + int(rng() % 500), vh = 100 + int(rng() % 400);
    TViewDocument doc(cw, ch, vw, vh);
    doc.engine.SetDpi(dpi);
    const double zooms[] = {0.03, 0.1, 0.25, 0.5, 1, 2, 4, 8};
    doc.Info().SetZoom(zooms[rng() % 8]);
    const double scrollX = unit(rng) * 400 - 200;
    const double scrollY = unit(rng) * 400 - 200;
    doc.Info().SetScroll(scrollX, scrollY);
    if (k % 4 == 1) doc.Info().FlipMirror();
    if (k % 4 == 2) doc.Info().SetAngle(0.5);
    const int mx = int(rng() % vw), my = int(rng() % vh);
    doc.view.SetMousePosition(mx, my);
    doc.view.DrawRulers();

    const CMangaViewInfo& info = doc.Info();
    const bool mirrored = info.IsMirrored();
    double ox, oy;
    // The origin comes from the view's own mapping; what is compared here is the layout built on
    // it.
    doc.view.CanvasToScreen(0, 0, ox, oy);
    // Screen pixels per centimetre: at 254 dpi and zoom 0.5, 100 canvas pixels become 50.
    const double p = CmToPixel(1, dpi) * info.GetScale();
    auto mm = [&](int side) {
      // Ten times the side in centimetres is the side in millimetres: 1000 pixels at 254 dpi give
      // 100, or 150 when turned or mirrored.
      const int n = int(PixelToCm(side * 10.0, dpi));
      return info.IsRotatedOrMirrored() ? int(n * 1.5) : n;
    };
    const CImage32& gotH = doc.view.GetHorizontalRulerImage();
    const CImage32& gotV = doc.view.GetVerticalRulerImage();
    CImage32 h(gotH.Width(), gotH.Height()), v(gotV.Width(), gotV.Height());
    // Only the horizontal ruler inverts its colours and direction under mirroring.
    const uint32_t hInk = mirrored ? 0xFFFFFFFF : 0xFF000000;
    h.Fill(mirrored ? 0xFF000000 : 0xFFFFFFFF);
    v.Fill(0xFFFFFFFF);
    h.DrawLine(0, 19, h.Width() - 1, 19, hInk, 255);
    h.DrawLine(0, 18, h.Width() - 1, 18, hInk, 255);
    v.DrawLine(19, 0, 19, v.Height() - 1, 0xFF000000, 255);
    v.DrawLine(18, 0, 18, v.Height() - 1, 0xFF000000, 255);
    RefScale(h, true, hInk, mm(cw), p, ox, mirrored);
    RefScale(v, false, 0xFF000000, mm(ch), p, oy, false);
    // The pointer marker is half transparent, so it must go on last to blend with the ticks and
    // labels beneath.
    h.DrawLine(mx, 0, mx, 20, mirrored ? 0xFFFFFFFF : 0xFFFF0000, 128);
    v.DrawLine(0, my, 20, my, 0xFFFF0000, 128);

    for (const auto& [got, want, name] :
         {std::tuple<const CImage32&, const CImage32&, const char*>{gotH, h, "horizontal"},
          {gotV, v, "vertical"}}) {
      ASSERT_EQ(got.Width(), want.Width());
      ASSERT_EQ(got.Height(), want.Height());
      // Stops at the first differing pixel, without ending the test, so the other ruler is still
      // compared.
      bool same = true;
      for (int y = 0; y < got.Height() && same; ++y)
        for (int x = 0; x < got.Width() && same; ++x)
          if (got.GetPixel(x, y) != want.GetPixel(x, y)) {
            same = false;
            ADD_FAILURE() << name << " case " << k << ": canvas " << cw << "x" << ch << " dpi "
                          << dpi << " zoom " << info.GetScale() << " origin " << ox << "," << oy
                          << " mirrored " << mirrored << ": pixel " << x << "," << y << std::hex
                          << " got " << got.GetPixel(x, y) << " want " << want.GetPixel(x, y);
          }
      differing += !same;
    }
  }
}

}  // namespace
}  // namespace gesk

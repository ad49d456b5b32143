/*
 * Recomputes scaled copies by a slow area average and demands exact equality with the thumbnails,
 * scaled layers and resampled masks the program produces. StepsFor turns the two sizes into
 * fixed-point steps, Span and Weight say how much of each source pixel a target pixel covers, and
 * Average8 and Average32 add them up through a Sample callback. The integer divisions and their
 * order are part of the expected result, so changing the rounding here makes the comparisons fail.
 * The random generators have fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaSystem.h"

// Scaled region copies (the layer thumbnail's region refresh, layer Scale,
// selection Resample) checked against an area average worked out here pixel
// by pixel over the whole source.
namespace gesk::region_copy_reference {

using Sample = std::function<uint32_t(int, int)>;

// u and v are the source distance covered by one target pixel, in 1/65536 of a source pixel.
struct Steps {
  int64_t u, v;
  bool nearest;
};

Steps StepsFor(int sw, int sh, int tw, int th) {
  const double rx = double(sw) / tw, ry = double(sh) / th;
  // The fraction is cut off, not rounded. Going from 300 to 200 gives 1.5 * 65536 = 98304.
  // Enlarging by two or more along either axis switches both axes to nearest.
  return {int64_t(rx * 65536), int64_t(ry * 65536), rx <= 0.5 || ry <= 0.5};
}

// Weights of the source columns (or rows) target index j covers.
void Span(int64_t u, int j, int& a, int& b, int& ws, int& we) {
  // For u = 98304 and j = 1 the span runs from 1.5 to 3.0, giving a = 1, b = 3, ws = 127 and we =
  // 0. When a span ends on a pixel edge, b names the next pixel with weight 0, which can lie one
  // past the end of the source.
  const int64_t s = u * j, e = u * j + u;
  a = int(s >> 16), b = int(e >> 16);
  const int fs = int((s >> 8) & 255), fe = int((e >> 8) & 255);
  ws = 255 - fs, we = fe;
}

int Weight(int k, int a, int b, int ws, int we) {
  // The span starts and ends in the same source pixel, so its weight is the end fraction minus the
  // start fraction. A step of 0.75 at j = 0 gives 192 - (255 - 255) = 192.
  if (a == b) return we - (255 - ws);
  if (k == a) return ws;
  if (k == b) return we;
  return 255;
}

uint8_t Average8(const Sample& src, const Steps& st, int j, int i) {
  if (st.nearest) return uint8_t(src(int((st.u * j) >> 16), int((st.v * i) >> 16)));
  int x0, x1, xs, xe, y0, y1, ys, ye;
  Span(st.u, j, x0, x1, xs, xe);
  Span(st.v, i, y0, y1, ys, ye);
  int64_t sum = 0, total = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Both weights run from 0 to 255, and dividing by 255 brings the product back to that range.
      // It is cut off for each pixel, so total must add up these same cut values.
      const int g = Weight(x, x0, x1, xs, xe) * Weight(y, y0, y1, ys, ye) / 255;
      total += g;
      sum += int64_t(src(x, y)) * g / 255;
    }
  // Each term of sum was already divided by 255, hence the factor here. The test for 0 also guards
  // the division, because a sum above 0 means that total is above 0.
  return sum == 0 ? 0 : uint8_t(sum * 255 / total);
}

uint32_t Average32(const Sample& src, const Steps& st, int j, int i) {
  if (st.nearest) return src(int((st.u * j) >> 16), int((st.v * i) >> 16));
  int x0, x1, xs, xe, y0, y1, ys, ye;
  Span(st.u, j, x0, x1, xs, xe);
  Span(st.v, i, y0, y1, ys, ye);
  int64_t total = 0, c = 0, ch[3] = {0, 0, 0};
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const int g = Weight(x, x0, x1, xs, xe) * Weight(y, y0, y1, ys, ye) / 255;
      const uint32_t p = src(x, y);
      // Colour is weighted by coverage times alpha, so transparent pixels do not tint the result.
      // An opaque and a fully transparent pixel of equal weight give alpha 255 * 255 / 510 = 127
      // and keep the opaque pixel's colour.
      const int64_t in = int64_t(g) * (p >> 24) / 255;
      total += g;
      c += in;
      for (int k = 0; k < 3; ++k) ch[k] += int64_t((p >> (8 * k)) & 255) * in;
    }
  // Without any alpha there is no colour to divide out, and c may be 0 while total is not.
  if (c == 0) return 0;
  uint32_t out = uint32_t(c * 255 / total) << 24;
  for (int k = 0; k < 3; ++k) out |= uint32_t(ch[k] / c) << (8 * k);
  return out;
}

struct Doc {
  // Must stay ahead of engine, which is given its address: members are built in this order and
  // destroyed in reverse.
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
};

// The document's one layer, of the given kind and size.
CMangaLayer& NewLayer(Doc& doc, int kind, int w, int h) {
  doc.engine.NewCanvas(w, h, kind);
  return *doc.engine.GetLayer(0);
}

uint32_t RandomPixel(std::mt19937& rng, int kind) {
  const uint32_t r = rng();
  // About a quarter of the wide pixels are forced to 0, so that empty and painted pixels meet
  // inside one average.
  if (kind == kLayer1) return r & 1;
  if (kind == kLayer8) return (r & 3) == 0 ? 0 : (r >> 8) & 255;
  return (r & 3) == 0 ? 0 : r;
}

void Paint(CMangaLayer& layer, int kind, std::mt19937& rng, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      const uint32_t p = RandomPixel(rng, kind);
      if (kind == kLayer32) layer.GetTile32().SetPixel(i, j, p);
      if (kind == kLayer8) layer.GetTile8().SetPixel(i, j, uint8_t(p));
      if (kind == kLayer1) layer.GetTile1().SetPixel(i, j, p);
    }
}

// A rect [x, xe) x [y, ye) that starts inside the store and mostly ends on
// a tile edge short of the store's far edge.
void ContentRect(std::mt19937& rng, int w, int h, int& x, int& y, int& xe, int& ye) {
  // For w = 300 the factor is 1 to 3, so xe is 128, 256 or 384 cut to 300. The start then lies
  // between 1 and xe - 1, so the rect is not empty and does not touch column 0. Both sizes must be
  // at least 2.
  xe = std::min(w, 128 * (1 + int(rng() % (w / 128 + 1))));
  ye = std::min(h, 128 * (1 + int(rng() % (h / 128 + 1))));
  x = 1 + int(rng() % (xe - 1)), y = 1 + int(rng() % (ye - 1));
}

// Compares the layer's thumbnail of its kind with the reference over the
// whole layer; returns the first differing pixel's description, or "".
std::string Compare(CMangaLayer& layer, int kind) {
  const int w = layer.GetWidth(), h = layer.GetHeight();
  const bool wide = kind == kLayer32;
  const int tw = wide ? layer.GetThumbnail32().Width() : layer.GetThumbnail8().Width();
  const int th = wide ? layer.GetThumbnail32().Height() : layer.GetThumbnail8().Height();
  Sample src;
  int sw = w, sh = h;
  CLevelTile32* l32 = layer.GetMipmap32().GetLevelTiles(2);
  CLevelTile8* l8 =
      kind == kLayer8 ? layer.GetMipmap8().GetLevelTiles(2) : layer.GetMipmap1().GetLevelTiles(2);
  const int lw = wide ? l32->Width() : l8->Width();
  // A thumbnail narrower than mipmap level 2 is expected to be averaged from that level, and any
  // other from the layer's own pixels. The level's pixels are taken as they are, so this checks
  // the copy into the thumbnail and not how the level was made.
  if (tw < lw) {
    sw = lw, sh = wide ? l32->Height() : l8->Height();
    if (wide)
      src = [l32](int x, int y) { return uint32_t(l32->GetPixel(x, y)); };
    else
      src = [l8](int x, int y) { return uint32_t(l8->GetPixel(x, y)); };
  } else if (kind == kLayer32) {
    src = [&layer](int x, int y) { return uint32_t(layer.GetTile32().GetPixel(x, y)); };
  } else if (kind == kLayer8) {
    src = [&layer](int x, int y) { return uint32_t(layer.GetTile8().GetPixel(x, y)); };
  } else {
    // One-bit layers have an 8-bit thumbnail, so a set pixel counts as 255.
    src = [&layer](int x, int y) { return layer.GetTile1().GetPixel(x, y) ? 255u : 0u; };
  }
  const Steps st = StepsFor(sw, sh, tw, th);
  for (int i = 0; i < th; ++i)
    for (int j = 0; j < tw; ++j) {
      const uint32_t want = wide ? Average32(src, st, j, i) : Average8(src, st, j, i);
      const uint32_t got =
          wide ? layer.GetThumbnail32().GetPixel(j, i) : layer.GetThumbnail8().GetPixel(j, i);
      if (want != got)
        return "pixel (" + std::to_string(j) + "," + std::to_string(i) + ") of " +
               std::to_string(tw) + "x" + std::to_string(th) + " from " + std::to_string(sw) + "x" +
               std::to_string(sh) + ": got " + std::to_string(got) + " want " +
               std::to_string(want);
    }
  return "";
}

TEST(RegionCopyReference, RegionRefreshEqualsTheWholeLayerAverage) {
  std::mt19937 rng(20261215);
  const int kinds[] = {kLayer1, kLayer8, kLayer32};
  for (int round = 0; round < 60; ++round) {
    const int kind = kinds[round % 3];
    const int w = 1 + int(rng() % 420), h = 1 + int(rng() % 420);
    Doc doc;
    // Sizes from 4 to 143 against layers of 1 to 420 pixels let the thumbnail come from either
    // source Compare knows.
    doc.system.SetThumbnailSize(4 + int(rng() % 140));
    CMangaLayer& layer = NewLayer(doc, kind, w, h);
    const int offsetX = int(rng() % 300) - 150;
    const int offsetY = int(rng() % 300) - 150;
    layer.SetOffset(offsetX, offsetY);
    layer.ResizeThumbnails();
    Paint(layer, kind, rng, 0, 0, w, h);
    layer.RefreshAll();
    // A correct start is needed before the edits: after it, a difference comes from a partial
    // refresh.
    ASSERT_EQ(Compare(layer, kind), "") << "whole refresh, round " << round;
    for (int edit = 0; edit < 4; ++edit) {
      // Every other edit hugs the far corner, where a mapping that drops the
      // last target row or column shows.
      int x = int(rng() % w), y = int(rng() % h);
      // Keeps the edit at least one pixel in size and inside the layer.
      int ew = 1 + int(rng() % (w - x)), eh = 1 + int(rng() % (h - y));
      if (edit % 2) ew = w - x, eh = h - y;
      Paint(layer, kind, rng, x, y, ew, eh);
      if (edit == 3) {
        // The stroke path: the grid cells it touched and their bounds.
        const int cx = x / 128 * 128, cy = y / 128 * 128;
        // Both ends go out to the 128 grid: x = 200 with ew = 100 gives a cell from 128 to 384,
        // 256 wide. It may reach past the layer's edge.
        const NRECT cell{cx, cy, (x + ew + 127) / 128 * 128 - cx, (y + eh + 127) / 128 * 128 - cy};
        layer.RefreshCells({cell}, cell);
      } else {
        layer.RefreshRect(x, y, ew, eh);
      }
      // The whole thumbnail is compared, not just the edited part, so pixels wrongly changed or
      // left stale elsewhere show as well. Edits pile up on the same layer.
      ASSERT_EQ(Compare(layer, kind), "")
          << "round " << round << " kind " << kind << " layer " << w << "x" << h << " edit " << x
          << "," << y << " " << ew << "x" << eh << " box " << doc.system.GetThumbnailSize();
    }
  }
}

// A scaled layer equals the area average of its whole old store at every
// pixel, with content that starts well inside the store (the copy runs only
// over the window its tiles map onto).
TEST(RegionCopyReference, ScaledLayerEqualsTheWholeAverage) {
  std::mt19937 rng(1512);
  const int kinds[] = {kLayer1, kLayer8, kLayer32};
  for (int round = 0; round < 48; ++round) {
    const int kind = kinds[round % 3];
    const int w = 130 + int(rng() % 600), h = 130 + int(rng() % 600);
    Doc doc;
    CMangaLayer& layer = NewLayer(doc, kind, w, h);
    // Content away from the top left, up to a tile edge inside the store:
    // the copy's window then ends inside the target.
    int x, y, xe, ye;
    ContentRect(rng, w, h, x, y, xe, ye);
    Paint(layer, kind, rng, x, y, xe - x, ye - y);
    // The pixels are copied out first, because Scale replaces the store they come from.
    std::vector<uint32_t> old(size_t(w) * h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        old[size_t(j) * w + i] = kind == kLayer32  ? layer.GetTile32().GetPixel(i, j)
                                 : kind == kLayer8 ? layer.GetTile8().GetPixel(i, j)
                                                   : layer.GetTile1().GetPixel(i, j);
    // The factors run from 0.2 to about 1.63, short of the doubling at which StepsFor picks
    // nearest, so 8-bit and 32-bit layers are averaged here.
    const double sx = 0.2 + (rng() % 1000) / 700.0, sy = 0.2 + (rng() % 1000) / 700.0;
    layer.Scale(sx, sy, true, nullptr);
    const int tw = layer.GetWidth(), th = layer.GetHeight();
    ASSERT_EQ(tw, int(std::lround(w * sx)));
    ASSERT_EQ(th, int(std::lround(h * sy)));
    Steps st = StepsFor(w, h, tw, th);
    // One-bit layers are expected to take the nearest pixel at any scale, which also keeps
    // Average8 returning plain 0 or 1.
    if (kind == kLayer1) st.nearest = true;
    // The bounds test is needed because a span may name the pixel just past the last column or
    // row. Its weight is 0, but reading it from old would be out of range.
    const Sample src = [&](int i, int j) { return i < w && j < h ? old[size_t(j) * w + i] : 0u; };
    for (int i = 0; i < th; ++i)
      for (int j = 0; j < tw; ++j) {
        const uint32_t want = kind == kLayer32 ? Average32(src, st, j, i) : Average8(src, st, j, i);
        const uint32_t got = kind == kLayer32  ? layer.GetTile32().GetPixel(j, i)
                             : kind == kLayer8 ? layer.GetTile8().GetPixel(j, i)
                                               : layer.GetTile1().GetPixel(j, i);
        ASSERT_EQ(got, want) << "round " << round << " kind " << kind << " " << w << "x" << h
                             << " -> " << tw << "x" << th << " at " << j << "," << i;
      }
  }
}

// A resampled selection likewise, its mask marked well inside.
TEST(RegionCopyReference, ResampledSelectionEqualsTheWholeAverage) {
  std::mt19937 rng(1513);
  for (int round = 0; round < 12; ++round) {
    const int w = 130 + int(rng() % 600), h = 130 + int(rng() % 600);
    Doc doc;
    doc.engine.SetCanvasSize(w, h);
    CMangaSelect select;
    select.SetDocument(&doc.engine);
    select.GetMask().Resize(w, h);
    int x, y, xe, ye;
    ContentRect(rng, w, h, x, y, xe, ye);
    // Starts as zeros, matching the mask outside the painted rect.
    std::vector<uint32_t> old(size_t(w) * h, 0);
    for (int j = y; j < ye; ++j)
      for (int i = x; i < xe; ++i) {
        old[size_t(j) * w + i] = RandomPixel(rng, kLayer8);
        select.GetMask().SetPixel(i, j, uint8_t(old[size_t(j) * w + i]));
      }
    // Targets of 20 to 619 pixels against sources of 130 to 729 allow shrinking as well as
    // enlarging past double, so both the average and nearest can be reached.
    const int tw = 20 + int(rng() % 600), th = 20 + int(rng() % 600);
    select.Resample(tw, th, nullptr);
    const Steps st = StepsFor(w, h, tw, th);
    const Sample src = [&](int i, int j) { return i < w && j < h ? old[size_t(j) * w + i] : 0u; };
    for (int i = 0; i < th; ++i)
      for (int j = 0; j < tw; ++j)
        ASSERT_EQ(select.GetMask().GetPixel(j, i), Average8(src, st, j, i))
            << "round " << round << " " << w << "x" << h << " -> " << tw << "x" << th << " at " << j
            << "," << i;
  }
}
}  // namespace gesk::region_copy_reference

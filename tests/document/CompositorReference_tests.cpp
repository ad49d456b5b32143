// The compositor and the flatteners against a plain per-pixel model written
// from the blend rules: random documents of every depth, mode, opacity, clip
// group, masking type, halftone, draft and offset, compared bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "document/Compositor.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/ToolState.h"
#include "support/RandomDocument.h"

namespace gesk {
namespace {

using namespace randomdoc;

// ---------------------------------------------------------------------------
// Per-pixel model, written without any of the program's blend code.

int D(int t) { return (t + 1 + ((t + 1) >> 8)) >> 8; }
// D is t / 255 rounded down for products of two bytes: 254 gives 0, 255 gives 1. Mix weighs s by a
// and d by the rest: 100 and 200 at a = 128 give 38300 / 255 = 150.
int Mix(int d, int s, int a) { return D(s * a + d * (255 - a)); }

// Channels are ints so that products and negative differences do not wrap. Colour is not
// multiplied by alpha.
struct Px {
  int c[3];  // B, G, R
  int a;
};

Px Unpack(uint32_t p) {
  return Px{{int(p & 255), int((p >> 8) & 255), int((p >> 16) & 255)}, int(p >> 24)};
}
// Nothing is masked here, so each channel must already lie in 0 .. 255 or it would spill into its
// neighbour.
uint32_t Pack(const Px& p) {
  return uint32_t(p.c[0]) | uint32_t(p.c[1]) << 8 | uint32_t(p.c[2]) << 16 | uint32_t(p.a) << 24;
}
bool IsWhite(const Px& s) { return s.c[0] == 255 && s.c[1] == 255 && s.c[2] == 255; }

// Normal, alpha kept.
void OverOpaque(Px& d, const Px& s, int op) {
  if (op == 0 || s.a == 0) return;
  if (s.a == 255 && op == 255) {
    for (int i = 0; i < 3; ++i) d.c[i] = s.c[i];
    return;
  }
  const int a = op == 255 ? s.a : D(s.a * op);
  for (int i = 0; i < 3; ++i) d.c[i] = D(s.c[i] * a + d.c[i] * (255 - a));
}

// Normal source-over onto a translucent target.
void Over(Px& d, const Px& s, int op) {
  // T is the source alpha on a scale of 65025 and f the resulting alpha times 255. Half-strength
  // opaque ink (T 32640, a 128) over alpha 128 gives f = 48896 and a new alpha of 191.
  const int T = s.a * op;
  const int a = D(T);
  const int f = 255 * d.a + T - a * d.a;
  // f is 0 only when both pixels are transparent, and it is the divisor below.
  if (f == 0) return;
  // w and T add up to f exactly, so equal colours stay equal and no channel can pass 255.
  const int w = (255 - a) * d.a;
  for (int i = 0; i < 3; ++i)
    if (s.c[i] != d.c[i]) d.c[i] = (d.c[i] * w + s.c[i] * T) / f;
  d.a = D(f);
}

// The source is dimmed by its coverage and the sum stops at 255: 200 plus 100 at c = 128 is 200 +
// 50 = 250. Target alpha is kept.
void AddScaled(Px& d, const Px& s, int op) {
  const int c = D(op * s.a);
  if (c == 0) return;
  for (int i = 0; i < 3; ++i) d.c[i] = std::min(255, d.c[i] + D(s.c[i] * c));
}

// The source is faded towards white by its coverage before multiplying. Black at c = 128 gives the
// factor 127, which takes 200 down to 99.
void MultiplyOpaque(Px& d, const Px& s, int op) {
  const int c = D(op * s.a);
  if (IsWhite(s) || c == 0) return;
  for (int i = 0; i < 3; ++i) d.c[i] = D(d.c[i] * (255 - D((255 - s.c[i]) * c)));
}

// Dark targets multiply and light ones screen. The 511 makes the light half start exactly at the
// source: for d = 128 the factor is 255, so the result is s.
int OverlayOf(int d, int s) { return d < 128 ? D(2 * d * s) : 255 - D((511 - 2 * d) * (255 - s)); }
// Multiplication of the inverses: white on either side gives white, and a black source leaves d as
// it is.
int ScreenOf(int d, int s) { return 255 - D((255 - s) * (255 - d)); }

// The overlay is computed at full strength and then mixed in by coverage, instead of fading the
// source first as MultiplyOpaque does.
void OverlayOpaque(Px& d, const Px& s, int op) {
  const int b = D(s.a * op);
  if (b == 0) return;
  for (int i = 0; i < 3; ++i) {
    const int o = OverlayOf(d.c[i], s.c[i]);
    d.c[i] = b == 255 ? o : Mix(d.c[i], o, b);
  }
}

void ScreenOpaque(Px& d, const Px& s, int op) {
  const int b = D(s.a * op);
  if (b == 0) return;
  for (int i = 0; i < 3; ++i) {
    const int o = ScreenOf(d.c[i], s.c[i]);
    d.c[i] = b == 255 ? o : Mix(d.c[i], o, b);
  }
}

// Selectors for ModeOver alone. They are not layer modes, where 1 multiplies and 2 adds.
enum { kAdd, kMultiply, kOverlay, kScreen };

// The shared frame of the alpha-compositing add, multiply, overlay and
// screen.
void ModeOver(int mode, Px& d, const Px& s, int op) {
  const int T = op * s.a;
  const int a = D(T);
  const int f = 255 * d.a + T - a * d.a;
  if (f == 0) return;
  // A is the share of the mode's colour m against the plain source-over colour v, and it grows
  // with target alpha. For an opaque target (f + 510) >> 8 is 255 or 256, so m is taken whole; for
  // a transparent one A is 0 and the source colour comes through unblended.
  const int A = d.a == 255 ? (f + 510) >> 8 : D(((f + 510) >> 8) * d.a);
  for (int i = 0; i < 3; ++i) {
    const int dc = d.c[i], sc = s.c[i];
    int m = 0;
    switch (mode) {
      case kAdd:
        // Division by 256, not 255: white added to black at full coverage gives 254.
        m = std::min(255, dc + (sc * a) / 256);
        break;
      case kMultiply:
        // Here too the source fades to white first, so low coverage darkens little.
        m = D(D(sc * a + 255 * (255 - a)) * dc);
        break;
      case kOverlay: {
        const int o = OverlayOf(dc, sc);
        m = a < 255 ? Mix(dc, o, a) : o;
        break;
      }
      default: {
        const int o = ScreenOf(dc, sc);
        m = a < 255 ? Mix(dc, o, a) : o;
        break;
      }
    }
    // The weights d.a * (255 - a) and T add up to f, as in Over.
    const int v = (d.a * (255 - a) * dc + T * sc) / f;
    d.c[i] = A <= 254 ? D(m * A + v * (255 - A)) : m;
  }
  d.a = D(f);
}

// This blend uses truncating divisions by 255 step by step instead of D. Merging or reordering
// them would change low bits, and the comparison is bit for bit.
void InverseOver(Px& d, const Px& s, int op) {
  const int T = s.a * op;
  const int e = 255 * d.a + T - (T / 255) * d.a;
  if (e == 0) return;
  // G plays the part A has in ModeOver: the share of the inverted colour, growing with both
  // alphas.
  const int G = (e / 255) * d.a / 255;
  for (int i = 0; i < 3; ++i) {
    const int dc = d.c[i], sc = s.c[i];
    const int v = (d.a * ((65025 - T) / 255) * dc + T * sc) / e;
    // Dark sources invert the most: black at full opacity gives k = 255 and turns dc into 255 -
    // dc, while white gives k = 0 and changes nothing.
    const int k = (T / 255) * (255 - sc) / 255;
    // The product is negative for dc above 127, and division truncates towards zero: dc 200 with k
    // 128 gives -18560 / 255 = -72, so 128. A right shift would round the other way.
    const int inv = dc + k * (255 - 2 * dc) / 255;
    d.c[i] = (inv * G + v * (255 - G)) / 255;
  }
  d.a = e / 255;
}

// Only alpha drops; the colour stays in the pixel even at alpha 0 and counts in the comparison.
void Erase(Px& d, int e) { d.a = e == 255 ? 0 : std::max(0, d.a - e); }

// 32-bit source onto a 32-bit target.
void Kind32(int kind, Px& d, const Px& s, int op) {
  switch (kind) {
    case 6:
      if (s.a == 0) return;
      if (s.a == 255 && op == 255) {
        for (int i = 0; i < 3; ++i) d.c[i] = s.c[i];
        return;
      } else {
        const int h = D(op * s.a);
        for (int i = 0; i < 3; ++i) d.c[i] = D(d.c[i] * (255 - h) + s.c[i] * h);
      }
      return;
    case 7:
      if (Pack(s) != 0) AddScaled(d, s, op);
      return;
    case 8:
      if (s.a) MultiplyOpaque(d, s, op);
      return;
    case 9:
      if (s.a) OverlayOpaque(d, s, op);
      return;
    case 10:
      if (s.a) ScreenOpaque(d, s, op);
      return;
    case 11: {
      if (op == 0 || s.a == 0) return;
      for (int i = 0; i < 3; ++i) {
        int k;
        if (s.a == 255 && op == 255) {
          k = 255 - s.c[i];
        } else {
          // The added 1 puts the strength on a scale of 1 .. 256 to suit the shift by 8: opacity
          // 128 with opaque ink gives 129.
          const int h = ((op * (s.a + 1)) >> 8) + 1;
          k = ((255 - s.c[i]) * h) >> 8;
        }
        d.c[i] = d.c[i] + k * (255 - 2 * d.c[i]) / 255;
      }
      return;
    }
    case 17:
      if (s.a == 0) return;
      Erase(d, op == 255 ? s.a : D(s.a * op));
      return;
    case 18: {
      // The reverse of kind 17: an opaque source keeps the target and a transparent one erases it.
      if (s.a == 255) return;
      int e = 255 - s.a;
      if (op != 255) e = D(e * op);
      Erase(d, e);
      return;
    }
    case 22:
      if (s.a == 0) return;
      // A transparent target takes the source as it is, since colour left under alpha 0 must not
      // mix in. The other cases are full replacement, an opaque target that stays opaque, and the
      // general source-over.
      if (d.a == 0) {
        d = s;
        if (op != 255) d.a = D(s.a * op);
      } else if (s.a == 255 && op == 255) {
        d = s;
      } else if (d.a == 255) {
        const int h = D(s.a * op);
        for (int i = 0; i < 3; ++i) d.c[i] = D(d.c[i] * (255 - h) + s.c[i] * h);
      } else {
        Over(d, s, op);
      }
      return;
    case 23:
    case 24:
    case 25:
    case 26:
      if (s.a == 0) return;
      // With nothing below to multiply, add to or screen, the source is stored unblended and
      // opacity lowers only its alpha.
      if (d.a == 0) {
        d = s;
        if (op != 255) d.a = D(s.a * op);
        return;
      }
      ModeOver(kind == 23   ? kMultiply
               : kind == 24 ? kAdd
               : kind == 25 ? kOverlay
                            : kScreen,
               d, s, op);
      return;
    case 27:
      if (op == 0 || s.a == 0) return;
      InverseOver(d, s, op);
      return;
    default:
      return;
  }
}

// 8-bit coverage v in colour C onto a 32-bit target.
void Kind8(int kind, Px& d, int v, uint32_t colour, int op) {
  // Colour 0 stands for opaque black here; Kind1 has no such rule and takes it as transparent.
  const Px C = Unpack(colour == 0 ? 0xFF000000u : colour);
  // Kind 18 erases most where v is 0, so it has to come before the return for empty coverage.
  if (kind == 18) {
    if (v == 255) return;
    int b = 255 - v;
    if (op != 255) b = D(b * op);
    Erase(d, b);
    return;
  }
  if (v == 0) return;
  // With op 255 this is v itself, and 200 at op 127 gives 100. The kinds below 22 scale with D
  // instead, which can differ by one.
  const int scaled = (v * (op + 1)) >> 8;
  switch (kind) {
    case 6: {
      if (op == 0) return;
      const int a = op == 255 ? v : D(v * op);
      if (a == 255) {
        for (int i = 0; i < 3; ++i) d.c[i] = C.c[i];
      } else {
        OverOpaque(d, C, a);
      }
      return;
    }
    case 7:
    case 8:
    case 9:
    case 10: {
      if (kind == 7 && op == 0) return;
      const int a = op == 255 ? v : D(op * v);
      if (kind == 7) AddScaled(d, C, a);
      if (kind == 8) MultiplyOpaque(d, C, a);
      if (kind == 9) OverlayOpaque(d, C, a);
      if (kind == 10) ScreenOpaque(d, C, a);
      return;
    }
    case 11:
      for (int i = 0; i < 3; ++i) {
        const int k = op * (255 - C.c[i]) / 255;
        if (v == 255 && op == 255) {
          d.c[i] = d.c[i] + k * (255 - 2 * d.c[i]) / 255;
        } else {
          // Scale 1 .. 256 again, matching the shift by 8 on the next step.
          const int f = op * v / 255 + 1;
          d.c[i] = d.c[i] + ((f * k) >> 8) * (255 - 2 * d.c[i]) / 255;
        }
      }
      return;
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
      if (op == 0) return;
      if (d.a == 0) {
        // Coverage replaces the alpha of C rather than scaling it.
        d = C;
        d.a = op == 255 ? v : scaled;
        return;
      }
      if (kind == 22) {
        if (C.a == 255 && op == 255 && v == 255) {
          d = C;
        } else if (d.a == 255) {
          // The weights are out of 256, so black at scaled = 255 over 100 leaves 100 >> 8 = 0.
          for (int i = 0; i < 3; ++i) d.c[i] = (C.c[i] * scaled + d.c[i] * (256 - scaled)) >> 8;
        } else {
          Over(d, C, scaled);
        }
        return;
      }
      if (kind == 27) {
        InverseOver(d, C, scaled);
        return;
      }
      ModeOver(kind == 23   ? kMultiply
               : kind == 24 ? kAdd
               : kind == 25 ? kOverlay
                            : kScreen,
               d, C, scaled);
      return;
    case 17:
      Erase(d, op == 255 ? v : D(v * op));
      return;
    default:
      return;
  }
}

// 1-bit ink in colour C onto a 32-bit target.
void Kind1(int kind, Px& d, int bit, uint32_t colour, int op) {
  const Px C = Unpack(colour);
  if (op == 0) return;
  // As in Kind8, the inverse eraser acts where there is no ink, so it precedes the return for a
  // clear bit. Opacity 0 has already left.
  if (kind == 18) {
    if (!bit) Erase(d, op);
    return;
  }
  if (!bit) return;
  switch (kind) {
    case 6:
      // Clipped ink does not touch colour where the group is still transparent.
      if (d.a == 0) return;
      if (C.a == 255 && op == 255) {
        for (int i = 0; i < 3; ++i) d.c[i] = C.c[i];
      } else {
        // The colour's own alpha counts here, scaled by opacity onto the 256 scale.
        const int e = (C.a * (op + 1)) >> 8;
        for (int i = 0; i < 3; ++i) d.c[i] = (C.c[i] * e + d.c[i] * (256 - e)) >> 8;
      }
      return;
    case 7:
      AddScaled(d, C, op);
      return;
    case 8:
      MultiplyOpaque(d, C, op);
      return;
    case 9:
      OverlayOpaque(d, C, op);
      return;
    case 10:
      ScreenOpaque(d, C, op);
      return;
    case 11:
      for (int i = 0; i < 3; ++i) {
        const int k = op * (255 - C.c[i]) / 255;
        d.c[i] = d.c[i] + k * (255 - 2 * d.c[i]) / 255;
      }
      return;
    case 22:
      if (d.a == 0) {
        d = C;
        if (op != 255) d.a = ((op + 1) * C.a) >> 8;
      } else if (C.a == 255 && op == 255) {
        d = C;
      } else if (d.a == 255) {
        const int g = ((op + 1) * C.a) >> 8;
        for (int i = 0; i < 3; ++i) d.c[i] = (d.c[i] * (256 - g) + C.c[i] * g) >> 8;
      } else {
        Over(d, C, op);
      }
      return;
    case 23:
      ModeOver(kMultiply, d, C, op);
      return;
    case 24:
      ModeOver(kAdd, d, C, op);
      return;
    case 25:
      ModeOver(kOverlay, d, C, op);
      return;
    case 26:
      ModeOver(kScreen, d, C, op);
      return;
    case 27:
      InverseOver(d, C, op);
      return;
    case 17:
      Erase(d, op);
      return;
    default:
      return;
  }
}

// Threshold at half brightness, giving opaque black or white: pure green has luma 149 and turns
// white, pure red has 76 and turns black.
uint32_t Mono(uint32_t colour) {
  const int r = (colour >> 16) & 255, g = (colour >> 8) & 255, b = colour & 255;
  return (19595 * r + 38469 * g + 7471 * b) / 65535 >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
}

// Maps a layer mode to the blit kind that also composites alpha; an unknown mode draws as normal.
// Mode 1, multiply, becomes 23.
int NormalKind(int mode) {
  static const int kinds[6] = {22, 23, 24, 27, 25, 26};
  return mode >= 0 && mode <= 5 ? kinds[mode] : 22;
}
// The counterpart for clipped layers: these kinds leave target alpha alone, so the group keeps the
// shape of its base. Multiply becomes 8.
int ClipKind(int mode) {
  static const int kinds[6] = {6, 8, 7, 11, 9, 10};
  return mode >= 0 && mode <= 5 ? kinds[mode] : 6;
}

// Such a layer ends the clip group below it and may start one of its own.
bool Breaks(const CMangaLayer& l) { return !l.IsClipping() && !l.IsMasking(); }

// A layer is a base when a visible clipping or masking layer follows before the next breaking one.
// Its own visibility is not asked: a hidden base still claims its group, whose layers then go
// unseen.
bool ClipBase(const CMangaEngine& doc, int i) {
  if (!Breaks(*doc.GetLayer(i))) return false;
  for (int j = i + 1; j < doc.GetLayerCount(); ++j) {
    const CMangaLayer& l = *doc.GetLayer(j);
    if (Breaks(l)) break;
    if (l.IsVisible()) return true;
  }
  return false;
}

// A source seen from one target pixel: how it is drawn and whether the blit
// reaches the pixel at all (pixels outside the source are clipped away).
struct Source {
  // With depth -1 Draw does nothing. p32 serves 32-bit sources, and v is the coverage or the bit
  // of the other two.
  int depth = -1;  // 32, 8, 1
  bool inside = false;
  uint32_t p32 = 0;
  int v = 0;
};

// Outside differs from empty: kind 18 erases under empty source pixels, so a pixel beyond the
// source must be left out altogether.
void Draw(Px& d, const Source& s, int kind, int op, uint32_t colour) {
  if (!s.inside) return;
  if (s.depth == 32) Kind32(kind, d, Unpack(s.p32), op);
  if (s.depth == 8) Kind8(kind, d, s.v, colour, op);
  if (s.depth == 1) Kind1(kind, d, s.v, colour, op);
}

// The band of w x h target pixels for band index b and x offset dx.
std::vector<uint32_t> ModelBand(CMangaEngine& doc, const TComposeOptions& o, int w, int h, int b,
                                int dx) {
  const int n = doc.GetLayerCount();
  // Band 2 of height 100 gives -200, which puts document row 200 on target row 0.
  const int y0 = -b * h;
  // Vector layers render into a picture of the target's size.
  std::vector<CImage32> pictures(n);
  for (int i = 0; i < n; ++i) {
    CMangaLayer& l = *doc.GetLayer(i);
    if (l.GetType() != kLayerVector) continue;
    pictures[i].Resize(w, h);
    pictures[i].Fill(0);
    TVectorDrawParam param;
    // The layer's own offset is not added for vectors, and the picture is later read at target
    // coordinates.
    param.offsetX = dx;
    param.offsetY = y0;
    param.aaMode = l.GetAntiAliasMode();
    param.output = 1;
    for (int k = 0; k < l.GetVectorList().GetCount(); ++k) {
      const CMangaVector* v = l.GetVectorList().GetItem(k);
      if (v->IsVisible()) v->Render(pictures[i], param);
    }
  }
  std::vector<uint32_t> out(size_t(w) * h);
  for (int r = 0; r < h; ++r) {
    for (int x = 0; x < w; ++x) {
      // T is the finished picture and G the open clip group. pending says G holds a drawn base
      // that has not reached T yet.
      Px T = Unpack(o.background);
      Px G = Unpack(0);
      bool haveG = false, pending = false;
      int qKind = 22, qOp = 255;
      uint32_t rColour = 0;
      for (int i = 0; i < n; ++i) {
        CMangaLayer& l = *doc.GetLayer(i);
        bool isBase = false;
        if (Breaks(l)) {
          // The finished group must land on T before the layer above it is drawn.
          if (pending) Kind32(qKind, T, G, qOp), pending = false;
          if (ClipBase(doc, i)) {
            G = Unpack(0), haveG = true, isBase = true;
            // The base's mode and opacity are put aside for the moment the whole group goes onto
            // T, so they act on the clipped layers too.
            qKind = NormalKind(l.GetMode()), qOp = l.GetAlpha();
            rColour = o.monochrome ? Mono(l.GetColor()) : l.GetColor();
          }
        }
        const int px = dx + l.GetOffsetX(), py = l.GetOffsetY() + y0;
        uint32_t colour = l.GetColor();
        if (o.monochrome) colour = Mono(colour);
        // Black ink comes last and so overrides the monochrome choice.
        if (o.blackInk) colour = 0xFF000000u;
        // A hidden or left-out draft layer skips drawing alone; above, it has already closed the
        // group below it.
        if (l.IsVisible() && (!l.IsDraft() || o.includeDraft)) {
          Source s;
          const int lx = x - px, ly = r - py;
          auto inside = [&](int sw, int sh) { return lx >= 0 && ly >= 0 && lx < sw && ly < sh; };
          int kind = l.GetType();
          // A halftoned grey layer is drawn from its 1-bit picture unless plain grey is asked for.
          if (kind == kLayer8 && l.GetHalftoneType() != 0 && !o.plainGray) kind = kLayer1;
          if (kind == kLayer32) {
            s.depth = 32, s.inside = inside(l.GetTile32().Width(), l.GetTile32().Height());
            s.p32 = l.GetTile32().GetPixel(lx, ly);
          } else if (kind == kLayer8) {
            s.depth = 8, s.inside = inside(l.GetTile8().Width(), l.GetTile8().Height());
            s.v = l.GetTile8().GetPixel(lx, ly);
          } else if (kind == kLayer1) {
            s.depth = 1, s.inside = inside(l.GetTile1().Width(), l.GetTile1().Height());
            s.v = l.GetTile1().GetPixel(lx, ly);
          } else if (kind == kLayerVector) {
            s.depth = 32, s.inside = true, s.p32 = pictures[i].GetPixel(x, r);
          }
          // Without a base below, clipping and masking layers draw nothing.
          if (l.IsClipping() && haveG) Draw(G, s, ClipKind(l.GetMode()), l.GetAlpha(), colour);
          if (l.IsMasking() && haveG)
            Draw(G, s, l.GetMaskingType() == 1 ? 18 : 17, l.GetAlpha(), 0);
          if (Breaks(l) && !isBase) Draw(T, s, NormalKind(l.GetMode()), l.GetAlpha(), colour);
          // The base goes in plain and at full opacity, because its mode and opacity follow when G
          // is drawn onto T.
          if (isBase) Draw(G, s, 22, 255, rColour), pending = true;
        }
        // A group at the top of the stack has no breaking layer after it, so the last layer closes
        // it.
        if (!Breaks(l) && pending && i == n - 1) Kind32(qKind, T, G, qOp), pending = false;
      }
      out[size_t(r) * w + x] = Pack(T);
    }
  }
  return out;
}

// Rounded down like Mono's value, but kept as a level for the grey flattener's check.
int Luma(uint32_t p) {
  const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
  return std::min(255, (19595 * r + 38469 * g + 7471 * b) / 65535);
}

// ---------------------------------------------------------------------------

TEST(CompositorReference, RowsAndTilesMatchTheModelBitForBit) {
  Rand rnd(12001);
  for (int round = 0; round < 60; ++round) {
    CMangaEngine doc(nullptr, nullptr);
    MakeRandomDocument(rnd, doc, 200, 200);
    const TComposeOptions o = RandomOptions(rnd);
    const int w = rnd.Int(1, doc.GetWidth() + 60), h = rnd.Int(1, 160);
    // Bands from one above the document to beyond its end, so empty parts of the target are
    // compared too.
    const int b = rnd.Int(-1, doc.GetHeight() / h + 1), dx = rnd.Int(-60, 60);
    const std::vector<uint32_t> model = ModelBand(doc, o, w, h, b, dx);

    CImage32 rows(w, h);
    CompositeRows(doc, rows, o, b, dx);
    CImageTile32 tiles;
    tiles.Resize(w, h);
    CompositeTiles(doc, tiles, o, b, dx);
    int bad = 0;
    for (int y = 0; y < h && bad < 5; ++y)
      for (int x = 0; x < w && bad < 5; ++x) {
        const uint32_t want = model[size_t(y) * w + x];
        if (rows.GetPixel(x, y) != want || tiles.GetPixel(x, y) != want) {
          ++bad;
          ADD_FAILURE() << "round " << round << " band " << b << " dx " << dx << " target " << w
                        << "x" << h << " at " << x << "," << y << std::hex << " model " << want
                        << " rows " << rows.GetPixel(x, y) << " tiles " << tiles.GetPixel(x, y)
                        << std::dec << "\n"
                        << Describe(doc, o);
        }
      }
    // One failing document is enough; later rounds would bury its description.
    if (bad) return;
  }
}

TEST(CompositorReference, FlattenersMatchTheModel) {
  Rand rnd(12002);
  SetBusyFlag(0);
  for (int round = 0; round < 6; ++round) {
    CMangaEngine doc(nullptr, nullptr);
    MakeRandomDocument(rnd, doc, 300, 700);
    const TComposeOptions o = RandomOptions(rnd);
    const int W = doc.GetWidth(), H = doc.GetHeight();
    std::vector<std::vector<uint32_t>> bands;
    // The inclusive end covers the last partial band. A height of exactly 512 adds a third band
    // beyond the document, which the lookups by y do not reach.
    for (int i = 0; i <= H / 256; ++i) bands.push_back(ModelBand(doc, o, W, 256, i, 0));
    auto model = [&](int x, int y) { return bands[y / 256][size_t(y % 256) * W + x]; };
    // The tiled flatteners drop every 128 x 128 cell of the target that came
    // out fully transparent.
    const int cols = (W + 127) / 128;
    // Two rows of cells per 256-row band; a cell is marked once a pixel inside the document has
    // alpha.
    std::vector<uint8_t> cellAlpha(bands.size() * 2 * cols, 0);
    for (size_t band = 0; band < bands.size(); ++band)
      for (int yy = 0; yy < 256 && int(band) * 256 + yy < H; ++yy)
        for (int xx = 0; xx < W; ++xx)
          if (bands[band][size_t(yy) * W + xx] >> 24)
            cellAlpha[(band * 2 + yy / 128) * cols + xx / 128] = 1;
    auto cellHasAlpha = [&](int x, int y) { return cellAlpha[size_t(y / 128) * cols + x / 128]; };

    CImage32 flat(W, H);
    ASSERT_EQ(doc.FlattenToImage32(flat, o, nullptr), 1);
    // The range may start above the document, be empty or run past the end.
    const int first = rnd.Int(-300, H), count = rnd.Int(0, H + 300);
    CImageTile32 t32;
    t32.Resize(W, H);
    ASSERT_EQ(doc.FlattenToTile32(t32, o, first, count, nullptr), 1);
    CImageTile8 t8;
    t8.Resize(W, H);
    ASSERT_EQ(doc.FlattenToTile8(t8, o, first, count, nullptr), 1);
    int bad = 0;
    for (int y = 0; y < H && bad < 5; ++y) {
      const int c = y / 256 * 256;
      // Whole bands are written, including one that ends exactly where the range begins: first =
      // 256 and count = 10 write bands 0 and 1, but not 2.
      const bool written = c + 256 >= first && c < first + count;
      for (int x = 0; x < W && bad < 5; ++x) {
        const uint32_t m = model(x, y);
        const uint32_t want32 = written && cellHasAlpha(x, y) ? m : 0;
        // Darkness weighted by alpha: opaque black gives 255, black at alpha 128 gives 128 and
        // white gives 0.
        const int want8 = written ? int(m >> 24) * (255 - Luma(m)) / 255 : 0;
        if (flat.GetPixel(x, y) != m || t32.GetPixel(x, y) != want32 ||
            t8.GetPixel(x, y) != want8) {
          ++bad;
          ADD_FAILURE() << "round " << round << " rows " << first << "+" << count << " at " << x
                        << "," << y << std::hex << " model " << m << " flat " << flat.GetPixel(x, y)
                        << " tile32 " << t32.GetPixel(x, y) << " want " << want32 << std::dec
                        << " tile8 " << int(t8.GetPixel(x, y)) << " want " << want8 << "\n"
                        << Describe(doc, o);
        }
      }
    }
    // Nothing outside the requested bands allocates target tiles.
    for (int row = 0; row < t32.TileRows(); ++row) {
      // Evaluated left to right, this finds the band of a tile row: row 3 starts at 384, which
      // lies in the band from 256.
      const int c = row * 128 / 256 * 256;
      if (c + 256 >= first && c < first + count) continue;
      for (int col = 0; col < t32.TileCols(); ++col) {
        EXPECT_FALSE(t32.HasTile(col, row)) << "round " << round;
        EXPECT_FALSE(t8.HasTile(col, row)) << "round " << round;
      }
    }
    if (bad) return;
  }
}

TEST(CompositorReference, MergedQueriesMatchTheModel) {
  Rand rnd(12003);
  for (int round = 0; round < 6; ++round) {
    CMangaEngine doc(nullptr, nullptr);
    MakeRandomDocument(rnd, doc, 260, 200);
    const int W = doc.GetWidth(), H = doc.GetHeight();
    // The selection mask feeds the tint of GetMergedRow; the pixel queries are expected to ignore
    // it.
    CImageTile8& mask = doc.GetCurrentSelection()->GetMask();
    FillTiles(rnd, mask, [&] { return uint8_t(rnd.Byte()); });

    TComposeOptions plain;  // GetMergedPixel
    plain.monochrome = 1, plain.plainGray = 1;
    TComposeOptions cached;  // the caches
    cached.background = 0, cached.plainGray = 1;
    const bool black = rnd.Chance(50), skipDraft = rnd.Chance(50);
    TComposeOptions ex;
    ex.plainGray = 1, ex.blackInk = black, ex.includeDraft = !skipDraft;
    const uint32_t bg = rnd.Colour();
    TComposeOptions on;
    on.background = bg, on.plainGray = 1, on.blackInk = black;

    const bool tint = rnd.Chance(50);
    doc.ClearMergedCache();
    for (int probe = 0; probe < 10; ++probe) {
      const int x = rnd.Int(-2, W + 1), y = rnd.Int(-2, H + 1);
      const bool in = x >= 0 && y >= 0 && x < W && y < H;
      auto one = [&](const TComposeOptions& o) -> uint32_t {
        if (y < 0 || y >= H || x < 0 || x >= W) return 0;
        // With height 1 the band index is the document row itself, so the model draws just that
        // row.
        return ModelBand(doc, o, W, 1, y, 0)[size_t(x)];
      };
      if (y >= 0 && y < H) {
        EXPECT_EQ(doc.GetMergedPixel(x, y), one(plain)) << round << " " << x << "," << y;
        EXPECT_EQ(doc.GetMergedPixelEx(x, y, black, skipDraft), one(ex));
        EXPECT_EQ(doc.GetMergedPixelOn(x, y, bg, black), one(on));
      }
      // The model draws the 128 x 128 cell around the pixel: x = 300 gives an offset of -256 and
      // column 44.
      const uint32_t wantCached = in ? ModelBand(doc, cached, 128, 128, y / 128,
                                                 -128 * (x / 128))[size_t(y % 128) * 128 + x % 128]
                                     : 0;
      EXPECT_EQ(doc.GetMergedPixelCached(x, y), wantCached) << round << " " << x << "," << y;

      const uint32_t* row = doc.GetMergedRow(y, tint);
      if (y < 0 || y >= H) {
        EXPECT_EQ(row, nullptr);
        continue;
      }
      ASSERT_NE(row, nullptr);
      const std::vector<uint32_t> modelRow = ModelBand(doc, cached, W, 1, y, 0);
      for (int xx = 0; xx < W; ++xx) {
        uint32_t want = modelRow[size_t(xx)];
        if (tint) {
          // The inner D gives back the mask value, so f runs from 0 to 127. Light bytes go down
          // and dark ones up, alpha included, and none leaves its range: at full mask 200 becomes
          // 73 and 50 becomes 177.
          const int f = D(D(mask.GetPixel(xx, y) * 255) * 127);
          uint32_t t = 0;
          for (int shift = 0; shift < 32; shift += 8) {
            const int byte = (want >> shift) & 255;
            t |= uint32_t(byte >= 128 ? byte - f : byte + f) << shift;
          }
          want = t;
        }
        if (row[xx] != want) {
          ADD_FAILURE() << "row " << y << " col " << xx << " tint " << tint << std::hex << " got "
                        << row[xx] << " want " << want;
          // One report per row is enough to show the difference.
          break;
        }
      }
    }
  }
}

// The colour picker's own blend, separate from the compositor.
uint32_t ModelPick(const CMangaEngine& doc, int x, int y) {
  // Outside the document the picker answers opaque white, the same paper the blend starts from.
  if (x < 0 || y < 0 || x >= doc.GetWidth() || y >= doc.GetHeight()) return 0xFFFFFFFFu;
  Px result = Unpack(0xFFFFFFFFu);
  for (int i = 0; i < doc.GetLayerCount(); ++i) {
    const CMangaLayer& l = *doc.GetLayer(i);
    const int a = l.GetAlpha();
    if (!l.IsVisible() || a == 0) continue;
    const int lx = x - l.GetOffsetX(), ly = y - l.GetOffsetY();
    Px src;
    int h = 0;
    if (l.GetType() == kLayer32) {
      const uint32_t p = l.GetTile32().GetPixel(lx, ly);
      if ((p >> 24) == 0) continue;
      h = int(p >> 24) * a / 255;
      src = Unpack(p);
    } else if (l.GetType() == kLayer8) {
      const int v = l.GetTile8().GetPixel(lx, ly);
      if (v == 0) continue;
      h = v * a / 255;
      src = Unpack(l.GetColor());
    } else if (l.GetType() == kLayer1) {
      if (!l.GetTile1().GetPixel(lx, ly)) continue;
      h = a;
      src = Unpack(l.GetColor());
    } else {
      // Vector layers do not take part in picking.
      continue;
    }
    if (h <= 0) continue;
    // Modes other than these three leave the result unchanged.
    if (l.GetMode() == 0) OverOpaque(result, src, h);
    if (l.GetMode() == 1) MultiplyOpaque(result, src, h);
    if (l.GetMode() == 2) AddScaled(result, src, h);
  }
  return Pack(result);
}

TEST(CompositorReference, PickColorAtMatchesTheModel) {
  Rand rnd(12004);
  for (int round = 0; round < 40; ++round) {
    CMangaEngine doc(nullptr, nullptr);
    MakeRandomDocument(rnd, doc, 300, 300);
    for (int probe = 0; probe < 200; ++probe) {
      // The probes reach up to three pixels outside the document on each side.
      const int x = rnd.Int(-3, doc.GetWidth() + 2), y = rnd.Int(-3, doc.GetHeight() + 2);
      ASSERT_EQ(doc.PickColorAt(x, y), ModelPick(doc, x, y))
          << "round " << round << " at " << x << "," << y << "\n"
          << Describe(doc, TComposeOptions());
    }
  }
}

}  // namespace
}  // namespace gesk

// The layer stack operations checked against a plain restatement: every
// operation is done pixel by pixel on a clone of a random document, and the
// two documents are compared property for property and pixel for pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "base/TextHelpers.h"
#include "document/ComposeOptions.h"
#include "document/MangaEngine.h"
#include "document/PyramidLevels.h"
#include "image/BlendPixel.h"
#include "image/PixelValue.h"
#include "support/DocumentFixture.h"
#include "support/DocumentReference.h"

namespace gesk {
namespace {

using namespace docref;

// ---------------------------------------------------------------- reference

int Div255(int t) { return (t + 1 + ((t + 1) >> 8)) >> 8; }

// The weights add up to 65535, the divisor, so white gives exactly 255 and black 0. Pure red gives
// 19595 * 255 / 65535 = 76, rounded down.
int Luminance(uint32_t c) {
  const int r = (c >> 16) & 255, g = (c >> 8) & 255, b = c & 255;
  return (19595 * r + 38469 * g + 7471 * b) / 65535;
}

// Walks up through the unbroken run of clipping and masking layers directly above index. One
// visible layer in that run makes this a base; a hidden one is passed over without ending the run,
// while a plain layer ends it.
bool IsClipBaseRef(CMangaEngine& e, int index) {
  const CMangaLayer* base = e.GetLayer(index);
  if (!base || base->IsClipping() || base->IsMasking()) return false;
  for (int i = index + 1; i < e.GetLayerCount(); ++i) {
    const CMangaLayer* l = e.GetLayer(i);
    if (!l->IsClipping() && !l->IsMasking()) break;
    if (l->IsVisible()) return true;
  }
  return false;
}

// A new default layer above the current one, set up as the four insert
// operations do.
CMangaLayer* RefInsert(CMangaEngine& e, int kind, int32_t& outIndex) {
  const int index = e.GetCurrentLayerIndex() + 1;
  outIndex = index;
  // A refused insertion returns before NextLayerId is called, so a full stack uses up no id.
  CMangaLayer* layer = e.GetLayers().InsertAt(index);
  if (!layer) return nullptr;
  layer->SetDocument(&e);
  layer->SetSize(e.GetWidth(), e.GetHeight());
  // The id is drawn once and serves both the layer and its default name, which keeps the number in
  // the name equal to the id.
  const int id = e.NextLayerId();
  layer->SetId(id);
  layer->SetKind(kind);
  switch (kind) {
    case kLayer32:
      layer->GetTile32().Resize(e.GetWidth(), e.GetHeight());
      layer->GetMipmap32().SetSource(&layer->GetTile32());
      break;
    case kLayer8:
      layer->GetTile8().Resize(e.GetWidth(), e.GetHeight());
      layer->GetMipmap8().SetSource(&layer->GetTile8());
      break;
    case kLayer1:
      layer->GetTile1().Resize(e.GetWidth(), e.GetHeight());
      layer->GetMipmap1().SetSource(&layer->GetTile1());
      break;
    default:
      break;
  }
  layer->ResizeThumbnails();
  layer->ClearThumbnails();
  layer->SetName(GetMessageText(81) + std::to_string(id));
  // A vector layer gets its preview drawn where the other kinds get their histograms counted.
  if (kind == kLayerVector) {
    e.ResizePreview(e.GetWorkImage1().Width(), e.GetWorkImage1().Height());
    layer->UpdateVectorPreview();
  } else {
    layer->UpdateHistograms();
  }
  // Made current last, once the stores, thumbnails and name are in place, because the engine's
  // copy of the current layer follows this call.
  e.SetCurrentLayer(index);
  return layer;
}

// Needs a current layer: source is used without a null check, so RandomStep calls this on a stack
// that has layers and expects null from the engine otherwise.
CMangaLayer* RefDuplicate(CMangaEngine& e, int32_t& outIndex) {
  const int index = e.GetCurrentLayerIndex() + 1;
  outIndex = index;
  CMangaLayer* source = e.GetCurrentLayer();
  // The source pointer was taken before the insertion and is read after it, so this relies on the
  // stack leaving existing layer objects where they are.
  CMangaLayer* layer = e.GetLayers().InsertAt(index);
  if (!layer) return nullptr;
  layer->CopyFrom(*source, &e);
  layer->GetVectorPreview().CopyFrom(source->GetVectorPreview());
  layer->SetId(e.NextLayerId());
  // A name that already contains message 18 stays as it was copied, so a duplicate of a duplicate
  // is not wrapped a second time. The argument has to be set before message 17 is fetched, since
  // the text is built around it.
  if (source->GetNameString().find(GetMessageText(18)) == std::string::npos) {
    SetMessageArg(0, source->GetNameString());
    layer->SetName(GetMessageText(17));
  }
  layer->UpdateHistograms();
  e.SetCurrentLayer(index);
  return layer;
}

// Judges the current layer against the one beneath it. An index below 1 has nothing beneath, which
// also covers an empty stack.
bool RefCanMergeDown(CMangaEngine& e) {
  const int i = e.GetCurrentLayerIndex();
  if (i < 1) return false;
  const CMangaLayer* up = e.GetLayer(i);
  const CMangaLayer* lo = e.GetLayer(i - 1);
  if (up->IsLocked() || lo->IsLocked()) return false;
  if (up->GetType() != lo->GetType() || up->GetType() == kLayerVector) return false;
  if (up->GetMode() != lo->GetMode()) return false;
  // Clipping and masking layers can go down only as 32-bit layers, and then only onto a base. The
  // scan from i - 1 starts with the upper layer itself, so a hidden one passes only if another
  // clipping or masking layer further up the same run is visible.
  if (up->GetType() != kLayer32 && (up->IsClipping() || up->IsMasking())) return false;
  if (up->GetType() == kLayer32 && (up->IsClipping() || up->IsMasking()) &&
      !IsClipBaseRef(e, i - 1))
    return false;
  return true;
}

// Adds two conditions to the plain merge: an ink layer, 1-bit or 8-bit, and a colour whose
// luminance is not 0. Rounding down refuses more than pure black: a blue of 8 alone gives 7471 * 8
// / 65535 = 0, while 9 gives 1.
bool RefCanMergeDownByColour(CMangaEngine& e) {
  if (!RefCanMergeDown(e)) return false;
  const CMangaLayer* up = e.GetCurrentLayer();
  if (up->GetType() != kLayer1 && up->GetType() != kLayer8) return false;
  return Luminance(up->GetColor()) != 0;
}

uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 255; }

// Blends one upper pixel s into one lower pixel d, alpha in the top byte, with op as the upper
// layer's opacity from 0 to 255. RefMergeDown picks the kind: 22 lays s over d, 6 changes the
// colour and keeps d's alpha, 17 erases where s has content and 18 erases where it has none.
uint32_t Compose32(uint32_t d, uint32_t s, int kind, int op) {
  const int sA = int(s >> 24), dA = int(d >> 24);
  switch (kind) {
    case 22: {
      if (sA == 0) return d;
      // Over an empty pixel the source colour is taken unmixed, so whatever colour bits lie under
      // alpha 0 cannot tint the result.
      if (dA == 0) {
        uint32_t r = s;
        if (op != 255) r = (r & 0x00FFFFFFu) | uint32_t(Div255(sA * op)) << 24;
        return r;
      }
      if (sA == 255 && op == 255) return s;
      // T is the upper coverage scaled by 255 and h the same coverage as a byte. For sA 255 and op
      // 128, T is 32640 and h is 128.
      const int T = sA * op, h = Div255(T);
      if (dA == 255) {
        uint32_t r = 0xFF000000u;
        for (int sh = 0; sh < 24; sh += 8)
          r |= uint32_t(Div255(int(Channel(d, sh)) * (255 - h) + int(Channel(s, sh)) * h)) << sh;
        return r;
      }
      // f is the resulting alpha times 255, and also the sum of the two colour weights below, (255
      // - h) * dA and T. With sA and dA both 128 at full opacity, h is 128, f is 16256 + 32640 =
      // 48896 and the stored alpha is 191.
      const int f = 255 * dA + T - h * dA;
      if (f == 0) return d;
      uint32_t r = uint32_t(Div255(f)) << 24;
      for (int sh = 0; sh < 24; sh += 8) {
        const int dc = int(Channel(d, sh)), sc = int(Channel(s, sh));
        const int c = dc == sc ? dc : (dc * (255 - h) * dA + sc * T) / f;
        r |= uint32_t(c) << sh;
      }
      return r;
    }
    case 6: {
      if (sA == 0) return d;
      if (sA == 255 && op == 255) return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
      // The blend ignores d's alpha, so a transparent lower pixel takes on colour yet stays
      // invisible. Opaque blue at opacity 128 over red gives blue 128 and red 127.
      const int h = Div255(op * sA);
      uint32_t r = d & 0xFF000000u;
      for (int sh = 0; sh < 24; sh += 8)
        r |= uint32_t(Div255(int(Channel(d, sh)) * (255 - h) + int(Channel(s, sh)) * h)) << sh;
      return r;
    }
    case 17: {
      if (sA == 0) return d;
      const int e = op == 255 ? sA : Div255(sA * op);
      // The erasing strength is subtracted from the alpha, not multiplied into it, and stops at 0.
      // Alpha 200 erased with strength 128 leaves 72; the colour bits stay.
      const int a = e == 255 ? 0 : std::max(0, dA - e);
      return (d & 0x00FFFFFFu) | uint32_t(a) << 24;
    }
    case 18: {
      if (sA == 255) return d;
      // The inverse of kind 17: an empty upper pixel erases with strength 255 and an opaque one
      // leaves d alone. With sA 55 and op 128 the strength is 200 scaled to 100.
      int e = 255 - sA;
      if (op != 255) e = Div255(e * op);
      const int a = e == 255 ? 0 : std::max(0, dA - e);
      return (d & 0x00FFFFFFu) | uint32_t(a) << 24;
    }
    default:
      return d;
  }
}

// Moves the density d towards V by the upper density times the opacity. With s 255, op 102, V 255
// and d 0 the result is 102. When V is below d, as in a merge by a light colour, the result gets
// lighter.
uint8_t Compose8(uint8_t d, uint8_t s, int op, int V) {  // kind 12
  if (s == 0) return d;
  if (s == 255 && op == 255) return uint8_t(V);
  const int a = op == 255 ? s : Div255(s * op);
  return uint8_t(Div255((255 - a) * d + V * a));
}

// Combines the upper store into the lower one, pixel by pixel over the part
// of the upper store that lands on the lower store.
template <class TTile, class F>
void CombineStores(TTile& lower, const TTile& upper, int dx, int dy, F combine) {
  for (int y = 0; y < upper.Height(); ++y)
    for (int x = 0; x < upper.Width(); ++x) {
      const int tx = x + dx, ty = y + dy;
      // Upper pixels that land outside the lower store are dropped, so a merge does not enlarge
      // the lower layer. Lower pixels that no upper pixel reaches keep their value, for kind 18 as
      // well.
      if (tx < 0 || ty < 0 || tx >= lower.Width() || ty >= lower.Height()) continue;
      lower.SetPixel(tx, ty, combine(lower.GetPixel(tx, ty), upper.GetPixel(x, y)));
    }
}

// Merges layer i into the one below it, whichever layer is current, and checks only that both
// exist. RefCanMergeDown is not asked, which lets RandomStep reach combinations that it would
// refuse.
void RefMergeDown(CMangaEngine& e, int i, bool byColour) {
  CMangaLayer* up = e.GetLayer(i);
  CMangaLayer* lo = e.GetLayer(i - 1);
  if (!up || !lo) return;
  // The difference turns upper store coordinates into lower ones. With the upper layer at (-128,
  // 0) and the lower at (0, 1), upper pixel (200, 2) lands on (72, 1).
  const int dx = up->GetOffsetX() - lo->GetOffsetX(), dy = up->GetOffsetY() - lo->GetOffsetY();
  const int op = up->GetAlpha();
  switch (up->GetType()) {
    case kLayer32:
      if (!byColour) {
        int kind = 22;
        // Masking is tested after clipping and overwrites its choice, so a layer with both flags
        // acts as a mask.
        if (up->IsClipping()) kind = 6;
        if (up->IsMasking()) kind = up->GetMaskingType() == 0 ? 17 : 18;
        CombineStores(lo->GetTile32(), up->GetTile32(), dx, dy,
                      [&](uint32_t d, uint32_t s) { return Compose32(d, s, kind, op); });
      }
      break;
    case kLayer8: {
      // By colour, the ink's darkness becomes the density that is laid down: red has luminance 76,
      // hence 179. A plain merge lays down full density whatever the ink.
      const int V = byColour ? 255 - Luminance(up->GetColor()) : 255;
      CombineStores(lo->GetTile8(), up->GetTile8(), dx, dy,
                    [&](uint8_t d, uint8_t s) { return Compose8(d, s, op, V); });
      break;
    }
    case kLayer1: {
      // A colour that reduces to white turns the upper bits into an eraser: set bits clear the
      // lower ones and unset bits leave them. Any other colour, and the plain merge, joins the
      // bits.
      const bool clear = byColour && ToMonochromeColor(up->GetColor()) == 0xFFFFFFFFu;
      CombineStores(lo->GetTile1(), up->GetTile1(), dx, dy,
                    [&](uint8_t d, uint8_t s) { return uint8_t(clear ? (s ? 0 : d) : (d | s)); });
      break;
    }
    default:
      break;
  }
  // The upper layer is deleted only after its pixels and properties have been read. Removing index
  // i leaves i - 1 where it was, so the merged layer can then be made current by that index.
  lo->RefreshAll();
  e.GetLayers().Delete(i);
  if (e.GetLayerCount() > 0) e.SetCurrentLayer(i - 1);
  e.MarkModified();
  e.InvalidateAll();
}

// The frame every whole-layer conversion shares, around the pixel work.
template <class F>
void Convert(CMangaEngine& e, int target, F work) {
  CMangaLayer* layer = e.GetCurrentLayer();
  // Returns before anything is touched when there is no layer, when it is not raster, or when it
  // already has the target kind. The engine must change nothing in these cases either.
  if (!layer || !layer->IsRaster() || layer->GetType() == target) return;
  // The pixel work comes first, so that the copy taken next holds the converted pixels and not the
  // old ones.
  work(*layer);
  e.TakeLayerCopy();
  // The type is read afresh here because the work has changed it through SetKind; the mipmap has
  // to be tied to the store of the new kind.
  switch (layer->GetType()) {
    case kLayer32:
      layer->GetMipmap32().SetSource(&layer->GetTile32());
      break;
    case kLayer8:
      layer->GetMipmap8().SetSource(&layer->GetTile8());
      break;
    default:
      layer->GetMipmap1().SetSource(&layer->GetTile1());
      break;
  }
  if (layer->GetType() == kLayer8) layer->SetHalftoneFromProperties();
  layer->RefreshAll();
  layer->UpdateHistograms();  // not asked for, but the counts follow the new kind
}

void RefConvertToMono(CMangaEngine& e) {
  Convert(e, kLayer1, [](CMangaLayer& l) {
    // The old kind must be remembered before SetKind overwrites it, since it tells which store
    // holds the pixels. SetKind leaves that store in place, so it can still be read below.
    const int from = l.GetType();
    l.SetKind(kLayer1);
    CImageTile1& bits = l.GetTile1();
    if (from == kLayer8) {
      CImageTile8 src;
      src.Assign(l.GetTile8());
      const bool screen = l.GetHalftoneType() != 0;
      bits.Resize(src.Width(), src.Height());
      for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
          const int v = src.GetPixel(x, y);
          // With a screen, the dot pattern at (x, y) decides whether the density gives a set bit;
          // without one, 128 and above does. Density 0 is excluded first, so empty areas stay
          // empty under any screen.
          if (v > 0 && (screen ? l.GetHalftone().IsPixelOn(x, y, v) != 0 : v >= 128))
            bits.SetPixel(x, y, 1);
        }
      l.GetTile8().FreeAllTiles();
      FreeLevels(l.GetMipmap8());
    } else if (from == kLayer32) {
      // A reference into the layer and not a copy, so the store may be freed only after the loop.
      const CImageTile32& src = l.GetTile32();
      bits.Resize(src.Width(), src.Height());
      for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
          const uint32_t p = src.GetPixel(x, y);
          if ((p >> 24) == 0) continue;
          // The pixel is judged as it would look on white paper. Black at alpha 64 shows as light
          // grey, around 191, and sets no bit, although its own colour is black.
          if (LumaOfPixel(BlendPixelOver(0xFFFFFFFFu, p, 255)) < 128) bits.SetPixel(x, y, 1);
        }
      l.GetTile32().FreeAllTiles();
      FreeLevels(l.GetMipmap32());
    }
  });
}

void RefConvertToGray(CMangaEngine& e, bool useColour) {
  Convert(e, kLayer8, [&](CMangaLayer& l) {
    const int from = l.GetType();
    l.SetKind(kLayer8);
    CImageTile8& grey = l.GetTile8();
    if (from == kLayer1) {
      const CImageTile1& src = l.GetTile1();
      CImageTile1 copy;
      copy.Assign(src);
      // The ink's darkness is baked into the density: red gives 255 - 76 = 179 for each set bit.
      // Without useColour every set bit becomes 255.
      const int d = useColour ? 255 - Luminance(l.GetColor()) : 255;
      grey.Resize(copy.Width(), copy.Height());
      for (int y = 0; y < copy.Height(); ++y)
        for (int x = 0; x < copy.Width(); ++x)
          if (copy.GetPixel(x, y)) grey.SetPixel(x, y, uint8_t(d));
      // Comes after d has been computed from the old colour. The density now carries the tone, so
      // the ink goes to black.
      if (useColour) l.SetColor(0xFF000000u);
      l.GetTile1().FreeAllTiles();
      FreeLevels(l.GetMipmap1());
    } else if (from == kLayer32) {
      const CImageTile32& src = l.GetTile32();
      grey.Resize(src.Width(), src.Height());
      for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x) {
          const uint32_t p = src.GetPixel(x, y);
          const int a = int(p >> 24);
          if (a == 0) continue;
          // Unlike the conversion to mono, the pixel is not laid on white first: the density comes
          // from the colour alone, and the alpha serves as the opacity with which it is blended
          // in. White pixels give density 0 and are skipped.
          const int d = 255 - LumaOfPixel(p);
          if (d > 0) grey.BlendPixel(x, y, uint8_t(d), uint8_t(a));
        }
      l.GetTile32().FreeAllTiles();
      FreeLevels(l.GetMipmap32());
    }
  });
}

void RefConvertToColor(CMangaEngine& e) {
  Convert(e, kLayer32, [](CMangaLayer& l) {
    const int from = l.GetType();
    l.SetKind(kLayer32);
    CImageTile32& colour = l.GetTile32();
    if (from == kLayer1) {
      // Each set bit takes the ink colour as it stands, alpha byte included; unset bits stay
      // transparent.
      const CImageTile1& src = l.GetTile1();
      colour.Resize(src.Width(), src.Height());
      for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x)
          if (src.GetPixel(x, y)) colour.SetPixel(x, y, l.GetColor());
      l.GetTile1().FreeAllTiles();
      FreeLevels(l.GetMipmap1());
    } else if (from == kLayer8) {
      // The density serves as the opacity of the ink colour, so a half-dense pixel becomes a
      // half-transparent one, not a paler opaque one.
      const CImageTile8& src = l.GetTile8();
      colour.Resize(src.Width(), src.Height());
      for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x)
          if (const int v = src.GetPixel(x, y)) colour.BlendPixel(x, y, l.GetColor(), uint8_t(v));
      l.GetTile8().FreeAllTiles();
      FreeLevels(l.GetMipmap8());
      l.GetTile1().FreeAllTiles();  // the screen goes with the densities
      FreeLevels(l.GetMipmap1());
    }
  });
}

// Whole-store pixel rewrites of a 32bpp layer: every tile created, then
// every pixel of every tile rewritten (the part beyond the image edge too, as
// a whole-tile bit operation does).
template <class F>
void RewriteAll32(CMangaEngine& e, F rule) {
  CMangaLayer* l = e.GetCurrentLayer();
  if (!l || l->GetType() != kLayer32) return;
  CImageTile32& t = l->GetTile32();
  for (int r = 0; r < t.TileRows(); ++r)
    for (int c = 0; c < t.TileCols(); ++c) {
      // Tiles that do not exist yet are created too, because a rule may turn an empty pixel into
      // something visible, as laying it on white does. For a width of 300 there are three columns,
      // 384 pixels, and the last 84 are rewritten as well.
      CImage32* tile = t.GetOrCreateTile(c, r);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) tile->SetPixel(x, y, rule(tile->GetPixel(x, y)));
    }
  // The same closing steps as in Convert, again after the pixels: first the copy, then the mipmap
  // source, the refresh and the counts.
  e.TakeLayerCopy();
  l->GetMipmap32().SetSource(&t);
  l->RefreshAll();
  l->UpdateHistograms();
}

// An empty pixel comes out as opaque white, which is why RewriteAll32 has to visit absent tiles.
void RefMakeOpaqueOnWhite(CMangaEngine& e) {
  RewriteAll32(e, [](uint32_t p) { return BlendPixelOverOpaque(0xFFFFFFFFu, p, 255); });
}

void RefLumaToAlpha(CMangaEngine& e, uint32_t colour) {
  RewriteAll32(e, [&](uint32_t p) {
    // Adding 1 to the alpha makes the shift exact at both ends: an opaque pixel gets 255 - luma, a
    // transparent one 0. Luma 55 at alpha 127 gives 200 * 128 >> 8 = 100. The alpha byte of the
    // colour argument is ignored.
    const uint32_t a = uint32_t((255 - LumaOfPixel(p)) * (int(p >> 24) + 1)) >> 8;
    return (colour & 0x00FFFFFFu) | a << 24;
  });
}

void RefFixHalftone(CMangaEngine& e) {
  CMangaLayer* l = e.GetCurrentLayer();
  if (!l || l->GetType() != kLayer8 || l->GetHalftoneType() == 0) return;
  CImageTile8& t = l->GetTile8();
  // Each density is replaced by what the screen shows at that spot, full or nothing, so the dots
  // stay as they are once the screen is switched off.
  for (int y = 0; y < t.Height(); ++y)
    for (int x = 0; x < t.Width(); ++x)
      if (const int v = t.GetPixel(x, y))
        t.SetPixel(x, y, l->GetHalftone().IsPixelOn(x, y, v) ? 255 : 0);
  t.FreeEmptyTiles();  // not asked for: tiles whose dots all fell away go
  e.TakeLayerCopy();
  // The screen may be switched off only after the loop, which still asks it for every dot. The
  // line count is passed on unchanged.
  l->SetHalftone(0, l->GetHalftoneLine(), true);
  l->GetMipmap8().SetSource(&t);
  l->RefreshAll();
  l->UpdateHistograms();
}

// True when at least one layer below index is not clipping. A masking layer counts as such a
// layer, index 0 and below give false, and an index past the top looks at the whole stack.
bool RefCanClipLayer(CMangaEngine& e, int index) {
  for (int j = 0; j < index && j < e.GetLayerCount(); ++j)
    if (e.GetLayer(j) && !e.GetLayer(j)->IsClipping()) return true;
  return false;
}

void RefToggleLayerLink(CMangaEngine& e, int index) {
  CMangaLayer* target = e.GetLayer(index);
  CMangaLayer* current = e.GetCurrentLayer();
  if (!target || index == e.GetCurrentLayerIndex()) return;
  const int c = current->GetGroup(), t = target->GetGroup();
  // Group -1 means unlinked. An unlinked current layer starts a new group one above the largest in
  // use, and the target leaves any group it was in. With a group in use, the target joins it, or
  // leaves if it was already a member.
  if (c == -1) {
    int largest = -1;
    for (int i = 0; i < e.GetLayerCount(); ++i)
      largest = std::max(largest, e.GetLayer(i)->GetGroup());
    const int g = 1 + largest;
    current->SetGroup(g);
    target->SetGroup(g);
  } else {
    target->SetGroup(t == c ? -1 : c);
  }
  // All members are counted before any group is dissolved. When one of two linked layers leaves,
  // the other is left with a count of 1 and is set to -1 as well.
  std::map<int, int> held;
  for (int i = 0; i < e.GetLayerCount(); ++i) ++held[e.GetLayer(i)->GetGroup()];
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    CMangaLayer* l = e.GetLayer(i);
    if (l->GetGroup() != -1 && held[l->GetGroup()] == 1) l->SetGroup(-1);
  }
}

// Compares the whole value, so black or white with an alpha byte other than FF counts as coloured.
bool IsBlackOrWhite(uint32_t c) { return c == 0xFF000000u || c == 0xFFFFFFFFu; }

// Answers 32 as soon as one visible thing needs colour and 8 otherwise; an empty or fully hidden
// stack also gives 8.
int RefRequiredBitDepth(CMangaEngine& e) {
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    CMangaLayer* l = e.GetLayer(i);
    if (!l->IsVisible()) continue;
    switch (l->GetType()) {
      case kLayer32:
        return 32;
      case kLayer8:
      case kLayer1:
        if (!IsBlackOrWhite(l->GetColor())) return 32;
        break;
      default:
        for (int k = 0; k < l->GetVectorList().GetCount(); ++k) {
          const CMangaVector* v = l->GetVectorList().GetItem(k);
          // An object of type 11 forces 32 whatever its colour, since its colour field says
          // nothing about its pixels.
          if (v->IsVisible() && (!IsBlackOrWhite(v->GetColor()) || v->GetType() == 11)) return 32;
        }
    }
  }
  return 8;
}

// Counts allocated tiles, not the image area. A tile is 128 by 128 pixels, so it takes 16384 bytes
// at 8 bits, 65536 at 32 bits and 2048 at 1 bit.
int64_t Tiles(const auto& image, int64_t bytes) { return image.CountTiles() * bytes; }

int64_t RefMemoryUse(CMangaEngine& e) {
  int64_t sum = int64_t(e.GetWorkImage1().Width()) * e.GetWorkImage1().Height() * 4 +
                int64_t(e.GetWorkImage2().Width()) * e.GetWorkImage2().Height() * 4;
  sum += Tiles(e.GetStrokeMask(), 16384) + Tiles(e.GetStrokeMask2(), 16384) +
         Tiles(e.GetStrokeImage32(), 65536) + Tiles(e.GetBeforeEditImage32(), 65536) +
         Tiles(e.GetBeforeEditImage8(), 16384) + Tiles(e.GetBeforeEditImage1(), 2048) +
         Tiles(e.GetMaskWorkTile(), 16384) + Tiles(e.GetMergedTiles(), 65536);
  // The layers and selections report their own sizes here, so this checks which parts are added up
  // and not how each one measures itself.
  for (int i = 0; i < e.GetLayerCount(); ++i) sum += e.GetLayer(i)->GetMemoryUse();
  for (int j = 0; j < e.GetSelectionCount(); ++j) sum += e.GetSelection(j)->GetMemoryUse();
  return sum;
}

// ---------------------------------------------------------------- comparison

// The queries over the whole stack answer alike on both documents.
void ExpectSameAnswers(CMangaEngine& a, CMangaEngine& b) {
  // The implementation answers on a and the restatement on b, so a mismatch can come from the
  // query itself even when the documents are equal.
  EXPECT_EQ(a.CanMergeDown(), RefCanMergeDown(b));
  EXPECT_EQ(a.CanMergeDownByColour(), RefCanMergeDownByColour(b));
  // Runs one step past both ends to cover indices without a layer. CanMaskLayer is expected to
  // refuse index 0 alone, so it says yes for -1 and for the count as well.
  for (int i = -1; i <= a.GetLayerCount(); ++i) {
    EXPECT_EQ(a.CanClipLayer(i), RefCanClipLayer(b, i)) << i;
    EXPECT_EQ(a.CanMaskLayer(i), i != 0) << i;
  }
  EXPECT_EQ(a.GetRequiredBitDepth(), RefRequiredBitDepth(b));
  bool halftone = false, coloured = false;
  int guides = 0;
  // These three answers take in hidden layers and objects, unlike the bit depth, so visibility is
  // deliberately not tested here.
  for (int i = 0; i < b.GetLayerCount(); ++i) {
    CMangaLayer* l = b.GetLayer(i);
    halftone |= l->GetType() == kLayer8 && l->GetHalftoneType() != 0;
    coloured |=
        (l->GetType() == kLayer8 || l->GetType() == kLayer1) && !IsBlackOrWhite(l->GetColor());
    if (l->GetType() == kLayerVector)
      for (int k = 0; k < l->GetVectorList().GetCount(); ++k)
        guides += l->GetVectorList().GetItem(k)->GetType() == 30;
  }
  EXPECT_EQ(a.HasHalftoneLayers(), halftone);
  EXPECT_EQ(a.HasColouredInkLayers(), coloured);
  EXPECT_EQ(a.CountComicGuides(), guides);
  EXPECT_EQ(a.GetMemoryUse(), RefMemoryUse(b));
}

// One random operation on both documents: the implementation on a, the
// restatement on b. Returns its name.
std::string RandomStep(CMangaEngine& a, CMangaEngine& b, std::mt19937& rng) {
  // Random values are drawn once and used for both documents; a second draw for b would set the
  // two apart.
  const int count = a.GetLayerCount();
  const int i = count > 0 ? Rand(rng, 0, count - 1) : 0;
  switch (Rand(rng, 0, 12)) {
    case 0: {
      const int kind = Rand(rng, 0, 3);
      // The start value -7 is no valid index, so an engine call that leaves the index unwritten
      // shows up in the comparison.
      int32_t ia = -7, ib = -7;
      CMangaLayer* la = kind == kLayer32  ? a.InsertLayer32(ia)
                        : kind == kLayer8 ? a.InsertLayer8(ia)
                        : kind == kLayer1 ? a.InsertLayer1(ia)
                                          : a.InsertVectorLayer(ia);
      CMangaLayer* lb = RefInsert(b, kind, ib);
      EXPECT_EQ(ia, ib);
      EXPECT_EQ(la == nullptr, lb == nullptr);
      EXPECT_EQ(la, a.GetLayer(ia));
      return "insert " + std::to_string(kind);
    }
    case 1: {
      int32_t ia = -7, ib = -7;
      CMangaLayer* la = a.DuplicateLayer(ia);
      CMangaLayer* lb = count > 0 ? RefDuplicate(b, ib) : nullptr;
      // On an empty stack there is no source and the restatement is not run, so the index is
      // compared only when there was a layer to copy.
      EXPECT_TRUE(count == 0 || ia == ib);
      EXPECT_EQ(la == nullptr, lb == nullptr);
      return "duplicate";
    }
    // Two of the thirteen values lead here, so merges come up twice as often as any other
    // operation.
    case 2:
    case 3: {
      // Merges also where the panel would not offer them, to reach every
      // blit: any layer over one of its own raster kind. Without such a
      // pair, a copy of the current layer makes one.
      const bool byColour = Rand(rng, 0, 1);
      std::vector<int> pairs;
      for (int k = 1; k < count; ++k) {
        const CMangaLayer* up = a.GetLayer(k);
        // Pairs of 32-bit layers are left out of merges by colour, which are defined for ink
        // layers.
        if (up->IsRaster() && up->GetType() == a.GetLayer(k - 1)->GetType() &&
            !(byColour && up->GetType() == kLayer32))
          pairs.push_back(k);
      }
      if (pairs.empty()) {
        int32_t ia = 0, ib = 0;
        CMangaLayer* copy = a.DuplicateLayer(ia);
        if (count > 0 && RefDuplicate(b, ib) && copy) {
          // Placed elsewhere, so the merge meets it at an offset.
          const int dx = Rand(rng, -150, 150), dy = Rand(rng, -150, 150);
          for (CMangaLayer* l : {copy, b.GetLayer(ib)})
            l->SetOffset(l->GetOffsetX() + dx, l->GetOffsetY() + dy);
        }
        // No merge happens in this step; the pair that a raster copy makes is there for a later
        // one. A copied vector layer still gives no pair.
        return "duplicate to merge";
      }
      const int k = pairs[Rand(rng, 0, int(pairs.size()) - 1)];
      if (byColour)
        a.MergeDownByColour(k);
      else
        a.MergeDown(k);
      RefMergeDown(b, k, byColour);
      return std::string(byColour ? "merge by colour " : "merge ") + std::to_string(k);
    }
    case 4:
      // The conversions work on the current layer, which may already have the target kind or be a
      // vector layer. Such steps still count: both documents must then stay as they were.
      a.ConvertToMono(nullptr);
      RefConvertToMono(b);
      return "to mono";
    case 5: {
      const bool useColour = Rand(rng, 0, 1);
      a.ConvertToGray(useColour, nullptr);
      RefConvertToGray(b, useColour);
      return "to gray";
    }
    case 6:
      a.ConvertToColor(nullptr);
      RefConvertToColor(b);
      return "to colour";
    case 7:
      a.MakeOpaqueOnWhite(nullptr);
      RefMakeOpaqueOnWhite(b);
      return "opaque on white";
    case 8: {
      const uint32_t colour = RandomColour(rng);
      a.LumaToAlpha(colour, nullptr);
      RefLumaToAlpha(b, colour);
      return "luma to alpha";
    }
    case 9:
      a.FixHalftone(nullptr);
      RefFixHalftone(b);
      return "fix halftone";
    case 10:
      // The index may be that of the current layer, in which case no link may change.
      a.ToggleLayerLink(i);
      RefToggleLayerLink(b, i);
      return "link " + std::to_string(i);
    case 11:
      a.SetCurrentLayer(i);
      b.SetCurrentLayer(i);
      return "current " + std::to_string(i);
    default:
      a.DeleteLayer(i);
      b.DeleteLayer(i);
      // Deleting the bottom layer asks for index -1, and both engines get the same request. The
      // stack may also run empty, so later steps exercise the operations without any layer.
      if (a.GetLayerCount() > 0) {
        a.SetCurrentLayer(i - 1);
        b.SetCurrentLayer(i - 1);
      }
      return "delete " + std::to_string(i);
  }
}

// Random documents through random sequences of stack operations, compared
// after every step. Small documents keep the pixel-by-pixel side quick.
TEST(LayerManagementReference, RandomOperationsMatchThePlainRestatement) {
  testing_doc::LanguageScope english(1);
  // The fixed seed repeats the same documents and steps on each run, so the names in a failure
  // message lead back to the same case.
  std::mt19937 rng(1306);
  RandomDocOptions options;
  // With tiles of 128 pixels, 300 still allows three tiles a side with a partly used last one.
  options.maxSide = 300;
  for (int doc = 0; doc < Rounds(8); ++doc) {
    Doc a, b;
    BuildRandomDocument(a.engine, rng, options);
    CloneDocument(a.engine, b.engine);
    // Checks the clone before the first step, so a later difference can be put down to the step
    // that is named.
    ExpectSameDocument(a.engine, b.engine, "doc " + std::to_string(doc) + " cloned");
    for (int step = 0; step < 12; ++step) {
      const std::string what = RandomStep(a.engine, b.engine, rng);
      const std::string where =
          "doc " + std::to_string(doc) + " step " + std::to_string(step) + ": " + what;
      ExpectSameDocument(a.engine, b.engine, where);
      SCOPED_TRACE(where);
      ExpectSameAnswers(a.engine, b.engine);
      // Stops at the first difference, because further steps would start from unequal documents
      // and report only its consequences.
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Every conversion keeps the reshaping flag up while it reports progress
// and down afterwards.
TEST(LayerManagementReference, ConversionsReshapeWhileTheyRun) {
  struct Case {
    int kind;
    void (*run)(CMangaEngine&);
  };
  // Each starting kind differs from the target of its conversion; with equal kinds the call would
  // return at once and report nothing.
  const Case cases[] = {
      {kLayer8, [](CMangaEngine& e) { e.ConvertToMono(&testing_doc::ReshapeWatch::Report); }},
      {kLayer32, [](CMangaEngine& e) { e.ConvertToMono(&testing_doc::ReshapeWatch::Report); }},
      {kLayer1, [](CMangaEngine& e) { e.ConvertToGray(true, &testing_doc::ReshapeWatch::Report); }},
      {kLayer32,
       [](CMangaEngine& e) { e.ConvertToGray(false, &testing_doc::ReshapeWatch::Report); }},
      {kLayer1, [](CMangaEngine& e) { e.ConvertToColor(&testing_doc::ReshapeWatch::Report); }},
      {kLayer8, [](CMangaEngine& e) { e.ConvertToColor(&testing_doc::ReshapeWatch::Report); }},
      {kLayer32, [](CMangaEngine& e) { e.MakeOpaqueOnWhite(&testing_doc::ReshapeWatch::Report); }},
      {kLayer32,
       [](CMangaEngine& e) { e.LumaToAlpha(0xFF0000FFu, &testing_doc::ReshapeWatch::Report); }},
  };
  for (const Case& c : cases) {
    Doc d;
    d.engine.NewCanvas(300, 200, c.kind);
    testing_doc::ReshapeWatch watch(d.engine);
    c.run(d.engine);
    // Without this, a conversion that reports nothing would pass the next check as 0 equal to 0.
    EXPECT_GT(watch.Reports(), 0);
    EXPECT_EQ(watch.ReshapingReports(), watch.Reports());
    EXPECT_FALSE(d.engine.IsReshaping());
  }
}

}  // namespace
}  // namespace gesk

// Short of memory, the history and the commands that put themselves back
// through it either go through or leave everything exactly as it was.
//
// A random page (layers of every kind, at random offsets and store sizes,
// vector objects, a selection of a random shape kind) gets a run of edits
// as the program makes them. The commands that take their step back when
// they run out part way (whole-mask selection commands, the layer filter,
// the layer panel's commands under the command guard, whole-page changes)
// run under every allocation limit until they go through; then every step
// is undone, and redone, under every limit until it goes through. After
// each refusal the page, its pyramids, the selection and its shape kind, the
// current layer, the history and the modified mark must be as before; after
// each undo or redo that goes through, the page must be what it was at that
// point of the history. Two pages by default; KV_REFERENCE_CASES=n runs the
// pages 1 to n instead (from page KV_REFERENCE_FROM if set).

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "document/CommandGuard.h"
#include "document/LayerCommands.h"
#include "document/MangaSelect.h"
#include "document/Rasterize.h"
#include "document/UndoSteps.h"
#include "filters/GaussBlur.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "ops/FilterFrame.h"
#include "ops/SelectOps.h"
#include "platform/Platform.h"
#include "support/DocumentState.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// One line of a look.
template <class... TArgs>
void Line(std::string& out, const char* format, TArgs... args) {
  testing_doc::Add(out, format, args...);
  out += '\n';
}

// Every pixel that shows: an absent tile, a tile of zeros and (at 32 bits)
// a tile of fully transparent pixels read alike.
template <class TTiles>
uint64_t Shown(const TTiles& tiles) {
  return testing_doc::StorePixels(tiles) ^ (uint64_t(uint32_t(tiles.Width())) << 32) ^
         uint32_t(tiles.Height());
}

template <class TMip>
void Levels(std::string& out, const TMip& mip) {
  for (int k = 0; k < kMipLevels; ++k)
    if (const auto* level = mip.GetReducedLevel(k))
      Line(out, "  level %d %016" PRIx64, k, Shown(*level));
}

// The page as it shows: what an undo or redo that went through must give.
std::string Page(const CMangaEngine& e) {
  std::string s;
  Line(s, "page %dx%d dpi %d layers %d", e.GetWidth(), e.GetHeight(), e.GetDpi(),
       e.GetLayerCount());
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    CMangaLayer& l = *e.GetLayer(i);
    const TMangaLayerProp& p = l.GetProperties();
    Line(s, "layer %d kind %d id %d group %d '%s' mode %d vis %d alpha %d ink %08X draft %d "
            "lock %d clip %d mask %d/%d protect %d at %d,%d store %dx%d screen %d/%d aa %d",
         i, l.GetType(), l.GetId(), l.GetGroup(), p.name.c_str(), p.mode, p.visible, p.alpha,
         p.color, p.draft, p.locked, p.clipping, p.masking, p.maskingType, p.protectAlpha, p.ofsx,
         p.ofsy, l.GetWidth(), l.GetHeight(), p.halftoneType, p.halftoneLine, p.antiAlias);
    if (l.GetType() == kLayer32) Line(s, "  pixels %016" PRIx64, Shown(l.GetTile32()));
    if (l.GetType() == kLayer8) Line(s, "  pixels %016" PRIx64, Shown(l.GetTile8()));
    if (l.GetType() == kLayer1) Line(s, "  pixels %016" PRIx64, Shown(l.GetTile1()));
    const CVectorList& objects = l.GetVectorList();
    for (int k = 0; k < objects.GetCount(); ++k) {
      const CMangaVector& o = *objects.GetItem(k);
      const TMangaVectorProp& q = o.GetProp();
      const NRECT& r = o.GetRect();
      std::string points;
      for (const auto& pt : o.GetPoints()) {
        char xy[64];
        std::snprintf(xy, sizeof xy, " %.5f,%.5f", pt.x + 0.0, pt.y + 0.0);
        points += xy;
      }
      Line(s, "  object %d kind %d vis %d '%s' %08X alpha %d width %d rect %d,%d,%d,%d%s", k,
           q.kind, q.visible, q.name.c_str(), q.color, q.alpha, q.width, r.x, r.y, r.width,
           r.height, points.c_str());
    }
  }
  for (int i = 0; i < e.GetSelectionCount(); ++i)
    Line(s, "selection %d %016" PRIx64, i, Shown(e.GetSelection(i)->GetMask()));
  return s;
}

// Everything a refusal must leave alone: the page, the pyramids, the shape
// kinds, the current layer, the history and the modified mark.
std::string Everything(FakeEditHost& host) {
  CMangaEngine& e = host.engine;
  CMangaUndo& u = host.undo;
  std::string s = Page(e);
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    CMangaLayer& l = *e.GetLayer(i);
    Line(s, "pyramid %d", i);
    if (l.GetType() == kLayer32) Levels(s, l.GetMipmap32());
    if (l.GetType() == kLayer8) Levels(s, l.GetMipmap8());
    if (l.GetType() == kLayer1) Levels(s, l.GetMipmap1());
    if (l.GetType() == kLayer8) {
      // The halftone screen and its pyramid.
      Line(s, "screen %d %016" PRIx64, i, Shown(l.GetTile1()));
      Levels(s, l.GetMipmap1());
    }
  }
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    const CVectorList& objects = e.GetLayer(i)->GetVectorList();
    for (int k = 0; k < objects.GetCount(); ++k)
      if (objects.IsFlagged(k)) Line(s, "layer %d object %d marked", i, k);
  }
  for (int i = 0; i < e.GetSelectionCount(); ++i) {
    Line(s, "selection %d kind %d pyramid", i, e.GetSelection(i)->GetShapeKind());
    Levels(s, e.GetSelection(i)->GetMipmap());
  }
  // The current layer's before-edit copy, which the next stroke records
  // from: while it counts as whole it holds the layer's pixels (one not
  // whole is taken again before use).
  if (const CMangaLayer* l = e.GetCurrentLayer(); l && e.EditCopiesWhole()) {
    bool fresh = true;
    if (l->GetType() == kLayer32) fresh = Shown(e.GetBeforeEditImage32()) == Shown(l->GetTile32());
    if (l->GetType() == kLayer8) fresh = Shown(e.GetBeforeEditImage8()) == Shown(l->GetTile8());
    if (l->GetType() == kLayer1) fresh = Shown(e.GetBeforeEditImage1()) == Shown(l->GetTile1());
    if (!fresh) Line(s, "edit copy stale");
  }
  const TUndoData* undo = u.PeekUndo();
  const TUndoData* redo = u.PeekRedo();
  Line(s, "layer ids %d", e.GetLayerIdCounter());
  Line(s, "current %d modified %d history %d at %d back %d level %d undo %d '%s' redo %d '%s'",
       e.GetCurrentLayerIndex(), e.IsModified(), u.GetCount(), u.GetPosition(), u.GetRedoOffset(),
       u.GetSaveLevel(), undo ? undo->type : -9, undo ? undo->label.c_str() : "",
       redo ? redo->type : -9, redo ? redo->label.c_str() : "");
  return s;
}

// The first line where two looks differ, after the last line above it that
// names a layer, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0, named = 0;
  while (i < a.size() && j < b.size()) {
    const size_t ia = a.find('\n', i), jb = b.find('\n', j);
    if (a.compare(i, ia - i, b, j, jb - j) != 0)
      return "\n  in:  " + a.substr(named, a.find('\n', named) - named) +
             "\n  was: " + a.substr(i, ia - i) + "\n  now: " + b.substr(j, jb - j);
    if (a[i] != ' ') named = i;
    i = ia + 1;
    j = jb + 1;
  }
  return " (one look ends first)";
}

struct TPage {
  refrandom::Rng rng;
  FakeEditHost host;
  CMangaEngine& e = host.engine;
  CMangaUndo& undo = host.undo;
  // Packer blocks counted against the limit too.
  bool packer;
  // timeline[k]: the page after the k-th step the history holds.
  std::vector<std::string> timeline;
  std::string where;
  int refusals = 0, commandsSwept = 0, failures = 0;

  TPage(uint32_t seed, int w, int h)
      : rng(seed), host(w, h, kLayer32), packer(seed % 2 == 1) {}

  uint32_t Colour() {
    const uint32_t alpha = uint32_t(rng.Int(0, 255)) << 24;
    return alpha | uint32_t(rng.Int(0, 0xFFFFFF));
  }
  NRECT Box(int w, int h) {
    const int x = rng.Int(-30, w);
    const int y = rng.Int(-30, h);
    const int rectW = rng.Int(1, 160);
    const int rectH = rng.Int(1, 160);
    return NRECT(x, y, rectW, rectH);
  }
  void Paint(CMangaLayer& l, const NRECT& r) {
    if (l.GetType() == kLayer32) FillRect(l.GetTile32(), r.x, r.y, r.width, r.height, Colour());
    if (l.GetType() == kLayer8)
      FillRect(l.GetTile8(), r.x, r.y, r.width, r.height, uint8_t(rng.Int(0, 255)));
    if (l.GetType() == kLayer1) FillRectValue(l.GetTile1(), r.x, r.y, r.width, r.height, 1);
  }
  // The new object's index.
  int AddObject(CMangaLayer& l) {
    const int at = rng.Int(0, l.GetVectorList().GetCount());
    CMangaVector* o = e.InsertVectorObject(&l, at);
    static const int kinds[] = {1, 2, 3, 20};
    o->GetProp().kind = kinds[rng.Int(0, 3)];
    o->GetProp().color = Colour();
    o->GetProp().name = "v" + std::to_string(rng.Int(0, 99));
    const int x = rng.Int(0, e.GetWidth());
    const int y = rng.Int(0, e.GetHeight());
    const int w = rng.Int(1, 60);
    const int h = rng.Int(1, 60);
    o->GetRect() = NRECT(x, y, w,
                         h);
    for (int n = rng.Int(1, 4); n > 0; --n)
      o->GetPoints().push_back({rng.Real(0, e.GetWidth()), rng.Real(0, e.GetHeight())});
    return at;
  }
  int AnyLayer() { return rng.Int(0, e.GetLayerCount() - 1); }
  int LayerOf(bool (*fits)(const CMangaLayer&)) {
    std::vector<int> v;
    for (int i = 0; i < e.GetLayerCount(); ++i)
      if (fits(*e.GetLayer(i))) v.push_back(i);
    return v.empty() ? -1 : v[size_t(rng.Int(0, int(v.size()) - 1))];
  }

  // A layer of a random kind, painted and shifted off the page's corner, or
  // with objects; null when the stack is full.
  CMangaLayer* AddLayer(int k, int objects) {
    int32_t index = -1;
    const int kind = rng.Int(0, 3);
    CMangaLayer* l = InsertLayerOfKind(e, kind, index);
    if (!l) return nullptr;
    l->GetProperties().name = "L" + std::to_string(k);
    l->GetProperties().alpha = uint8_t(rng.Int(40, 255));
    if (kind == kLayer8) {
      l->GetProperties().halftoneType = rng.Int(0, 3);
      l->SetHalftoneFromProperties();
    }
    if (kind == kLayerVector) {
      for (int n = rng.Int(1, objects); n > 0; --n) AddObject(*l);
      return l;
    }
    for (int n = rng.Int(1, 3); n > 0; --n) Paint(*l, Box(e.GetWidth(), e.GetHeight()));
    if (rng.Chance(0.6)) {
      const int dx = rng.Int(-140, 140);
      const int dy = rng.Int(-140, 140);
      l->ShiftAndTrim(dx, dy);
    }
    e.OnLayerChanged(l);
    return l;
  }

  // Layers of every kind, shifted off the page's corner, and a selection.
  void Build() {
    const int layers = rng.Int(3, 5);
    for (int k = 0; k < layers; ++k) AddLayer(k, 4);
    Finish();
  }
  // The bottom layer painted over, links, the selection and the current
  // layer.
  void Finish() {
    Paint(*e.GetLayer(0), Box(e.GetWidth(), e.GetHeight()));
    e.OnLayerChanged(e.GetLayer(0));
    if (rng.Chance(0.5)) e.ToggleLayerLink(AnyLayer());
    CMangaSelect& sel = *e.GetCurrentSelection();
    const int kind = rng.Int(0, 3);
    if (kind == CMangaSelect::kShapeAll) {
      sel.GetMask().FillAll(255);
    } else if (kind != CMangaSelect::kShapeNone) {
      const NRECT r = Box(e.GetWidth(), e.GetHeight());
      FillRect(sel.GetMask(), r.x, r.y, r.width, r.height, uint8_t(rng.Int(1, 255)));
    }
    sel.SetShapeKind(kind);
    sel.RebuildCaches();
    e.SetCurrentLayer(AnyLayer());
    e.TakeMaskCopy();
    if (rng.Chance(0.5)) e.ClearModified();
    timeline.assign(1, Page(e));
  }

  // A command that takes its step back when it runs out part way, under
  // every limit until it goes through; false when it recorded nothing even
  // with memory to spare (it did not apply to this page).
  bool Sweep(const char* name, const std::function<void()>& command) {
    CHeadlessPlatform headless;
    CPlatformScope platform{headless.Services()};
    const auto recorded = [this](int32_t count, int32_t position) {
      return undo.GetCount() != count || undo.GetPosition() != position;
    };
    {
      // With memory to spare first: a command that does not apply to this
      // page records nothing and changes nothing; one that does is undone.
      const std::string before = Everything(host);
      const int32_t count = undo.GetCount(), position = undo.GetPosition();
      command();
      if (!recorded(count, position)) {
        const std::string after = Everything(host);
        if (after == before) return false;
        ++failures;
        ADD_FAILURE() << where << name << " changed without a step:"
                      << FirstDifference(before, after);
        return false;
      }
      undo.UndoRedo(0, e, nullptr);
      undo.ForgetRedo();
      const std::string page = Page(e);
      if (page != timeline.back()) {
        ++failures;
        ADD_FAILURE() << where << name << " undone with memory:"
                      << FirstDifference(timeline.back(), page);
        return false;
      }
    }
    // A refusal leaves everything as it was, so one look serves them all.
    const std::string before = Everything(host);
    const int32_t count = undo.GetCount(), position = undo.GetPosition();
    for (int64_t allowed = 0; allowed < 20000; ++allowed) {
      bool escaped = false;
      {
        CImageAllocationLimit limit(allowed, packer);
        try {
          command();
        } catch (const std::bad_alloc&) {
          escaped = true;  // (the step could not be recorded)
        }
      }
      if (recorded(count, position)) {
        if (escaped) {
          ++failures;
          ADD_FAILURE() << where << name << " recorded a step and failed at " << allowed;
          return false;
        }
        timeline.push_back(Page(e));
        ++commandsSwept;
        return true;
      }
      const std::string after = Everything(host);
      if (after != before) {
        ++failures;
        ADD_FAILURE() << where << name << " refused at " << allowed << " changed:"
                      << FirstDifference(before, after);
        return false;
      }
      ++refusals;
    }
    ++failures;
    ADD_FAILURE() << where << name << " never went through";
    return false;
  }

  // A command run as the menus run it, under the command guard.
  bool Guarded(const char* name, const std::function<void()>& change) {
    return Sweep(name, [&] { RunDocumentCommand(&e, &undo, nullptr, change); });
  }
  // A command that takes its own step back, run bare or under the guard.
  bool Either(const char* name, const std::function<void()>& change) {
    return rng.Chance(0.5) ? Sweep(name, change) : Guarded(name, change);
  }

  // An edit as the program makes it, with nothing to put back: the step,
  // then the change, with memory to spare.
  void Recorded(const std::function<void()>& edit) {
    const int32_t count = undo.GetCount(), position = undo.GetPosition();
    edit();
    if (undo.GetCount() != count || undo.GetPosition() != position) timeline.push_back(Page(e));
  }

  // The page resized (what 0), resampled (1) or turned (2) as one
  // recorded whole-page step; guarded, as the menus run it, under every
  // limit until it goes through (a refusal part way puts the whole page
  // back through the history).
  void Reshaped(int what, int w, int h, int anchor, int turn, bool guarded = false) {
    const auto change = [&] {
      undo.PushDocument(e, "Resize");
      if (what == 0) e.ResizeCanvas(w, h, anchor, nullptr);
      if (what == 1) e.ResampleDocument(w, h, nullptr);
      if (what == 2) e.RotateCanvas(turn, nullptr);
      e.MarkModified();
    };
    if (guarded)
      Guarded(what == 0 ? "page resized" : what == 1 ? "page resampled" : "page turned", change);
    else
      Recorded(change);
  }

  void Edit();
  // A whole-page change that takes its own step back, as the combine of
  // every layer does: the page becomes one layer of a picture (32 or 8
  // bits).
  void Combine(bool deep, uint32_t colour) {
    CImageTile32 flat32;
    CImageTile8 flat8;
    flat32.Resize(e.GetWidth(), e.GetHeight());
    flat8.Resize(e.GetWidth(), e.GetHeight());
    if (deep) FillRect(flat32, 0, 0, e.GetWidth() / 2 + 1, e.GetHeight(), colour);
    if (!deep) FillRect(flat8, 0, 0, e.GetWidth(), e.GetHeight() / 3 + 1, uint8_t(colour));
    Guarded(deep ? "page rebuilt" : "page rebuilt at 8 bits", [&] {
      undo.PushDocument(e, "Combine Layers");
      const bool modifiedBefore = e.IsModified();
      try {
        if (deep)
          e.CreateFromImage32(flat32);
        else
          e.CreateFromImage8(flat8);
      } catch (const std::bad_alloc&) {
        try {
          undo.RevertNewestStep(e, nullptr, modifiedBefore);
        } catch (const std::bad_alloc&) {
        }
      }
    });
  }
  // Undoes (0) or redoes (1) one step under every limit until it goes
  // through; false at the first fault.
  bool Step(int direction, size_t& at);
};

void TPage::Edit() {
  CMangaLayer* cur = e.GetCurrentLayer();
  const int ci = e.GetCurrentLayerIndex();
  CMangaSelect& sel = *e.GetCurrentSelection();
  const bool raster = cur && cur->IsRaster();
  switch (rng.Int(0, 22)) {
    case 0:
      Either("select all", [&] { SelectAll(&host, nullptr); });
      break;
    case 1:
      Either("select inverse", [&] { SelectInverse(&host, nullptr); });
      break;
    case 2: {
      const int n = rng.Int(2, 30), which = rng.Int(0, 2);
      Either("select widen/narrow/blur", [&] {
        if (which == 0) SelectExtend(&host, nullptr, n, nullptr);
        if (which == 1) SelectShrink(&host, nullptr, n, nullptr);
        if (which == 2) SelectGauss(&host, nullptr, n, nullptr);
      });
      break;
    }
    case 3: {
      if (!raster || cur->GetType() == kLayer1) break;
      TLayerFilter blur;
      blur.label = "Filter (Gauss)";
      blur.run32 = [](const TFilterArea& a, CImageTile32& t) { GaussBlurTiles32(&a, t, 6.0); };
      blur.run8 = [](const TFilterArea& a, CImageTile8& t) { GaussBlurTiles8(&a, t, 6.0); };
      Either("layer filter", [&] { ApplyLayerFilter(&host, nullptr, blur); });
      break;
    }
    case 4: {
      if (!raster) break;
      const int to = rng.Int(0, 2);
      const int conversions[] = {kConvertTo1bpp, kConvertTo8bpp, kConvertTo32bpp};
      Guarded("layer conversion", [&] {
        ConvertLayerCommand(e, undo, conversions[to], false, 0xFF000000u, nullptr);
      });
      break;
    }
    case 5: {
      if (!raster) break;
      const int kind = rng.Int(0, 2);
      Guarded("layer turn", [&] {
        CMangaLayer& l = *e.GetCurrentLayer();
        undo.PushLayer(l, e.GetCurrentLayerIndex(), "Layer (Rotate)");
        TurnLayerQuarter(l, kind);
        e.TakeLayerCopy();
      });
      break;
    }
    case 6: {
      const int what = rng.Int(0, 3), kind = rng.Int(0, 3);
      if (what < 2 && e.GetLayerCount() >= 8) break;
      Guarded("layer add/duplicate/delete/combine", [&] {
        if (what == 0) AddLayerCommand(e, undo, kind);
        if (what == 1) DuplicateLayerCommand(e, undo);
        if (what == 2) DeleteLayerCommand(e, undo);
        if (what == 3) CombineLayerCommand(e, undo, kind == 0);
      });
      break;
    }
    case 7: {
      // A whole-page change. (Put back through the history after running
      // out part way, it needs as much memory as the page had: it is not
      // swept here.)
      const int what = rng.Int(0, 2), w = rng.Int(90, 300), h = rng.Int(80, 260);
      const int anchor = rng.Int(0, 8), turn = rng.Int(0, 4);
      Reshaped(what, w, h, anchor, turn);
      break;
    }
    case 8:
      Combine(true, Colour() | 0xFF000000u);
      break;
    case 9:
    case 10: {  // a stroke
      if (!raster) break;
      const NRECT r = Box(cur->GetWidth(), cur->GetHeight());
      Recorded([&] {
        if (cur->GetType() == kLayer32) undo.PushRect32(cur->GetTile32(), r, ci, "Brush");
        if (cur->GetType() == kLayer8) undo.PushRect8(cur->GetTile8(), r, ci, "Brush");
        if (cur->GetType() == kLayer1) undo.PushRect1(cur->GetTile1(), r, ci, "Brush");
        Paint(*cur, r);
        e.OnLayerRectChanged(cur, r.x, r.y, r.width, r.height);
      });
      break;
    }
    case 11: {  // a rect or no selection
      const NRECT r = Box(e.GetWidth(), e.GetHeight());
      const bool clear = rng.Chance(0.3);
      Recorded([&] {
        CImageTile8& mask = sel.GetMask();
        undo.PushSelectionRect(mask, NRECT(0, 0, mask.Width(), mask.Height()), 0,
                               sel.GetShapeKind(), "Select (Rect)");
        mask.FreeAllTiles();
        if (clear) {
          sel.SetShapeKind(CMangaSelect::kShapeNone);
          e.OnSelectionCleared(&sel);
        } else {
          FillRect(mask, r.x, r.y, r.width, r.height, 255);
          sel.SetShapeKind(CMangaSelect::kShapeRect);
          e.OnSelectionReplaced(&sel, r.x, r.y, r.width, r.height);
        }
      });
      break;
    }
    case 12: {  // layer properties
      const int i = AnyLayer();
      Recorded([&] {
        CMangaLayer& l = *e.GetLayer(i);
        undo.PushLayerProperty(i, l.GetProperties(), "Layer Property");
        TMangaLayerProp p = l.GetProperties();
        p.alpha = uint8_t(rng.Int(0, 255));
        p.mode = rng.Int(0, 5);
        p.name = "P" + std::to_string(rng.Int(0, 99));
        p.halftoneType = rng.Int(0, 3);
        l.ReplaceProperties(p);
      });
      break;
    }
    case 13: {  // a layer dragged in the list
      const int from = AnyLayer(), to = AnyLayer();
      if (from == to) break;
      Recorded([&] {
        undo.PushLayerMove(to, from, "Layer (Insert)");
        e.GetLayers().Move(to, from);
        e.SetCurrentLayer(e.GetCurrentLayerIndex());
      });
      break;
    }
    case 14: {  // a layer moved
      const int i = AnyLayer(), dx = rng.Int(-150, 150), dy = rng.Int(-150, 150);
      Recorded([&] {
        undo.PushMoveLayers(*e.GetLayer(i), i, dx, dy, "Move Layer");
        e.GetLayer(i)->ShiftAndTrim(dx, dy);
        e.OnLayerChanged(e.GetLayer(i));
      });
      break;
    }
    case 15: {  // linked layers moved, vector ones too
      std::vector<int32_t> list;
      for (int i = 0; i < e.GetLayerCount(); ++i)
        if (rng.Chance(0.6)) list.push_back(i);
      const int dx = rng.Int(-100, 100), dy = rng.Int(-100, 100);
      Recorded([&] {
        undo.PushMoveLayersData(e, list, dx, dy, "Move Layers");
        for (int i : list) {
          CMangaLayer& l = *e.GetLayer(i);
          if (l.IsRaster()) l.ShiftAndTrim(dx, dy);
          for (int k = 0; k < l.GetVectorList().GetCount(); ++k)
            l.GetVectorList().GetItem(k)->Offset(dx, dy);
          e.OnLayerChangedEx(&l, &l == e.GetCurrentLayer());
        }
      });
      break;
    }
    case 16:
    case 17: {  // the selected pixels moved, or copied
      if (!raster) break;
      const NRECT r = Box(cur->GetWidth(), cur->GetHeight());
      const bool move = rng.Chance(0.5);
      Recorded([&] {
        if (move)
          undo.PushMoveSelected(*cur, ci, sel, r, "Move Selected");
        else
          undo.PushCopySelected(*cur, ci, r, "Copy Selected");
        // (What lands on the layer lies within the rect the step keeps.)
        Paint(*cur, NRECT(r.x + r.width / 3, r.y + r.height / 3, (r.width + 1) / 2,
                          (r.height + 1) / 2));
        if (move) {
          sel.GetMask().FreeAllTiles();
          FillRect(sel.GetMask(), r.x + 7, r.y + 3, r.width, r.height, 255);
          sel.SetShapeKind(CMangaSelect::kShapeOther);
          e.OnSelectionReplaced(&sel, 0, 0, e.GetWidth(), e.GetHeight());
        }
        e.OnLayerRectChanged(cur, r.x, r.y, r.width, r.height);
      });
      break;
    }
    case 18: {  // an object cut from one vector layer into another
      const int a = LayerOf([](const CMangaLayer& l) { return l.GetVectorList().GetCount() > 0; });
      const int b = LayerOf([](const CMangaLayer& l) { return l.GetType() == kLayerVector; });
      if (a < 0 || b < 0 || a == b) break;
      Recorded([&] {
        undo.PushVectorCutPaste(*e.GetLayer(a), *e.GetLayer(b), a, b, "Cut/Paste Vector");
        CVectorList& from = e.GetLayer(a)->GetVectorList();
        const int k = rng.Int(0, from.GetCount() - 1);
        e.InsertVectorObject(e.GetLayer(b), 0)->CopyFrom(*from.GetItem(k), &e);
        from.Delete(k);
      });
      break;
    }
    case 19:  // link or unlink
      Recorded([&] {
        undo.PushLayerLinks(e, "Link");
        e.ToggleLayerLink(AnyLayer());
      });
      break;
    case 20: {  // objects added, changed, deleted, moved or turned
      const int li = LayerOf([](const CMangaLayer& l) { return l.GetType() == kLayerVector; });
      if (li < 0) break;
      CMangaLayer& l = *e.GetLayer(li);
      CVectorList& list = l.GetVectorList();
      const int what = list.GetCount() == 0 ? 0 : rng.Int(0, 4);
      Recorded([&] {
        if (what == 0 && list.GetCount() < 10) {
          undo.PushVectorAdd(li, AddObject(l), "Vector (Add)");
          return;
        }
        if (what == 0) return;
        const int k = rng.Int(0, list.GetCount() - 1);
        CMangaVector& o = *list.GetItem(k);
        if (what == 1) {
          undo.PushVectorObject(o, li, k, "Vector Convert");
          o.GetPoints().push_back({rng.Real(0, 100), rng.Real(0, 100)});
        } else if (what == 2) {
          undo.PushVectorDelete(o, li, k, "Vector (Delete)");
          list.Delete(k);
        } else if (what == 3) {
          undo.PushVectorProperty(o.GetProp(), li, k, "Vector Property");
          o.GetProp().color = Colour();
        } else {
          l.SetMarkedObjects({k});
          undo.PushVectorMove(l, li, 12, -7, "Move Vector");
          for (int m : VisibleMarkedObjects(l)) list.GetItem(m)->Offset(12, -7);
        }
      });
      break;
    }
    case 21: {  // the whole canvas turned
      const int sub = rng.Int(0, 4);
      Recorded([&] {
        undo.PushTyped(kUndoCanvasTurn, sub, CanvasTurnLabel(sub));
        e.RotateCanvas(CanvasTurnCode(sub), nullptr);
      });
      break;
    }
    default: {  // a new resolution
      const int dpi = rng.Int(72, 1200);
      Recorded([&] {
        undo.PushResolution(e.GetDpi(), dpi, "Resolution");
        e.SetDpi(dpi);
        e.RefreshHalftonesAndText();
      });
      break;
    }
  }
}

bool TPage::Step(int direction, size_t& at) {
  const TUndoData* entry = direction == 0 ? undo.PeekUndo() : undo.PeekRedo();
  const std::string label = entry ? entry->label : "?";
  const std::string before = Everything(host);
  for (int64_t allowed = 0; allowed < 20000; ++allowed) {
    try {
      CImageAllocationLimit limit(allowed, packer);
      undo.UndoRedo(direction, e, nullptr);
    } catch (const std::bad_alloc&) {
      const std::string after = Everything(host);
      if (after != before) {
        ++failures;
        ADD_FAILURE() << where << (direction ? "redo of " : "undo of ") << label
                      << " refused at " << allowed << " changed:" << FirstDifference(before, after);
        return false;
      }
      ++refusals;
      continue;
    }
    at = direction == 0 ? at - 1 : at + 1;
    const std::string page = Page(e);
    if (page != timeline[at]) {
      ++failures;
      ADD_FAILURE() << where << (direction ? "redo of " : "undo of ") << label
                    << " went through at " << allowed << " with another page:"
                    << FirstDifference(timeline[at], page);
      return false;
    }
    return true;
  }
  ++failures;
  ADD_FAILURE() << where << label << " never went through";
  return false;
}

// A taller page: more layers, some clipped to the one below, hidden, drafts,
// vector layers with more objects and marks; its edits come as runs of
// whole-page steps (a new size, a resample or a turn, recorded or run under
// the guard and swept; a combine to 32 or 8 bits, the drafts deleted, a
// canvas turn, a new resolution) between the plain edits of the page above.
struct TStackPage : TPage {
  using TPage::TPage;

  void Build() {
    const int layers = rng.Int(5, 8);
    for (int k = 0; k < layers; ++k) {
      CMangaLayer* l = AddLayer(k, 8);
      if (!l) continue;
      TMangaLayerProp& p = l->GetProperties();
      p.clipping = uint8_t(k > 0 && rng.Chance(0.4));
      p.visible = uint8_t(rng.Chance(0.85));
      p.draft = uint8_t(rng.Chance(0.3));
      if (l->GetType() == kLayerVector && rng.Chance(0.5)) l->SetMarkedObjects({0});
    }
    Finish();
  }
  void WholePage();
  void Edit() {
    if (!rng.Chance(0.45)) return TPage::Edit();
    for (int n = rng.Int(2, 3), failed = failures; n > 0 && failures == failed; --n) WholePage();
  }
};

void TStackPage::WholePage() {
  const int w = rng.Int(90, 260), h = rng.Int(80, 220), anchor = rng.Int(0, 8);
  const int turn = rng.Int(0, 4), dpi = rng.Int(72, 1200);
  const uint32_t colour = Colour() | 0xFF000000u;
  switch (rng.Int(0, 6)) {
    case 0:
    case 1: {
      const int what = rng.Int(0, 2);
      Reshaped(what, w, h, anchor, turn, rng.Chance(0.5));
      break;
    }
    case 2:
    case 3:
      Combine(rng.Chance(0.5), colour);
      break;
    case 4: {
      int drafts = 0;
      for (int i = 0; i < e.GetLayerCount(); ++i) drafts += e.GetLayer(i)->IsDraft();
      if (drafts == 0 || drafts == e.GetLayerCount()) break;
      Recorded([&] {
        undo.PushDocument(e, "Delete Draft");
        for (int i = e.GetLayerCount() - 1; i >= 0; --i)
          if (e.GetLayer(i)->IsDraft()) e.DeleteLayer(i);
        e.SetCurrentLayer(e.GetLayerCount() - 1);
      });
      break;
    }
    case 5:
      Recorded([&] {
        undo.PushTyped(kUndoCanvasTurn, turn, CanvasTurnLabel(turn));
        e.RotateCanvas(CanvasTurnCode(turn), nullptr);
      });
      break;
    default:
      Recorded([&] {
        undo.PushDocument(e, "dpi*");
        e.SetDpi(dpi);
        e.RefreshHalftonesAndText();
      });
      break;
  }
}

// The tall page whose whole-page commands run as the menus run them, under
// the command guard, and are swept: each refused part way (by the change
// after its step was recorded, or by putting the page back) must leave the
// page, the history and everything else as they were.
struct TGuardedPage : TStackPage {
  using TStackPage::TStackPage;

  static constexpr int kCommands = 7;
  // Command 0 resizes, 1 resamples, 2 turns the page under a page step, 3
  // turns the canvas, 4 trims to the selection, 5 deletes the drafts, 6 sets
  // a resolution with the page kept.
  void GuardedWholePage(int which);
  void Edit() {
    if (!rng.Chance(0.5)) return TStackPage::Edit();
    for (int n = rng.Int(1, 3), failed = failures; n > 0 && failures == failed; --n)
      GuardedWholePage(rng.Int(0, kCommands - 1));
  }
};

void TGuardedPage::GuardedWholePage(int which) {
  const int w = rng.Int(90, 260), h = rng.Int(80, 220), anchor = rng.Int(0, 8);
  const int turn = rng.Int(0, 4), dpi = rng.Int(72, 1200);
  switch (which) {
    case 0:
      Guarded("page resized", [&] {
        undo.PushDocument(e, "Resize");
        e.ResizeCanvas(w, h, anchor, nullptr);
        e.MarkModified();
      });
      break;
    case 1:
      Guarded("page resampled", [&] {
        undo.PushDocument(e, "Resolution");
        e.SetDpi(dpi);
        e.ResampleDocument(w, h, nullptr);
        e.MarkModified();
      });
      break;
    case 2:
      Guarded("page turned whole", [&] {
        undo.PushDocument(e, "Resize");
        e.RotateCanvas(turn, nullptr);
        e.MarkModified();
      });
      break;
    case 3:
      Guarded("canvas turned", [&] {
        undo.PushTyped(kUndoCanvasTurn, turn, CanvasTurnLabel(turn));
        e.RotateCanvas(CanvasTurnCode(turn), nullptr);
      });
      break;
    case 4: {
      const NRECT r = e.GetCurrentSelection()->GetMask().GetContentRect();
      if (r.width <= 0 || r.height <= 0) break;
      Guarded("page trimmed", [&] {
        undo.PushDocument(e, "Trimming");
        TrimToSelection(&host, nullptr, nullptr);
      });
      break;
    }
    case 5: {
      int drafts = 0;
      for (int i = 0; i < e.GetLayerCount(); ++i) drafts += e.GetLayer(i)->IsDraft();
      if (drafts == 0 || drafts == e.GetLayerCount()) break;
      Guarded("drafts deleted", [&] {
        undo.PushDocument(e, "Delete Draft");
        for (int i = e.GetLayerCount() - 1; i >= 0; --i)
          if (e.GetLayer(i)->IsDraft()) e.DeleteLayer(i);
        e.SetCurrentLayer(e.GetLayerCount() - 1);
      });
      break;
    }
    default:
      Guarded("new resolution", [&] {
        undo.PushDocument(e, "dpi*");
        e.SetDpi(dpi);
        e.RefreshHalftonesAndText();
        e.MarkModified();
      });
      break;
  }
}

// One page: its edits, then the history walked to each of the places in
// turn (fractions of its steps, 0 the oldest page), every step under every
// limit; false at the first fault (reported).
template <class TP>
bool RunPage(TP& p, int seed, int& steps, std::initializer_list<double> places) {
  p.Build();
  for (int k = 0; k < 14; ++k) {
    p.where = "page " + std::to_string(seed) + " edit " + std::to_string(k) + ": ";
    const int failures = p.failures;
    p.Edit();
    if (p.failures != failures) return false;
    // Steps the history dropped leave the timeline.
    while (p.timeline.size() > size_t(p.undo.GetCount()) + 1) p.timeline.erase(p.timeline.begin());
  }
  size_t at = p.timeline.size() - 1;
  EXPECT_EQ(at, size_t(p.undo.GetCount()));
  if (at != size_t(p.undo.GetCount())) return false;
  const size_t last = at;
  for (double place : places)
    for (const size_t to = size_t(place * double(last) + 0.5); at != to; ++steps) {
      p.where = "page " + std::to_string(seed) + " step " + std::to_string(at) + ": ";
      if (!p.Step(to < at ? 0 : 1, at)) return false;
    }
  return true;
}

// Pages KV_REFERENCE_FROM (else 1) to KV_REFERENCE_CASES, else the given
// ones, each of its own size in the range; prints what they reached.
template <class TP>
void RunPages(std::vector<int> seeds, int w0, int w1, int h0, int h1,
              std::initializer_list<double> places) {
  if (const char* env = std::getenv("KV_REFERENCE_CASES")) {
    seeds.clear();
    const char* from = std::getenv("KV_REFERENCE_FROM");
    for (int seed = from ? std::atoi(from) : 1; seed <= std::atoi(env); ++seed)
      seeds.push_back(seed);
  }
  const int pages = int(seeds.size());
  int refusals = 0, commands = 0, steps = 0, failed = 0;
  for (int seed : seeds) {
    refrandom::Rng size(uint32_t(seed) * 7919u);
    const int w = size.Int(w0, w1), h = size.Int(h0, h1);
    TP p(uint32_t(seed), w, h);
    // A page that fails goes no further; the next one starts afresh.
    if (!RunPage(p, seed, steps, places)) ++failed;
    refusals += p.refusals;
    commands += p.commandsSwept;
  }
  std::printf("%d pages (%d failed): %d commands swept, %d steps, %d refusals\n", pages, failed,
              commands, steps, refusals);
  EXPECT_GT(refusals, 0);
}

TEST(HistoryShortageReference, EveryStepAndPutBackGoesThroughOrLeavesEverythingAsItWas) {
  // (Between them they reach refused undos of layer moves and selections,
  // and conversions and select-all taken back short of memory.)
  RunPages<TPage>({5, 9}, 120, 300, 100, 260, {0.0, 1.0});
}

TEST(HistoryShortageReference, TallPagesWithRunsOfWholePageStepsGoBackExactly) {
  // Back to the start, half way forward, back again and to the end: the
  // undo entries are used again after redos that were refused.
  RunPages<TStackPage>({3}, 100, 220, 90, 200, {0.0, 0.5, 0.0, 1.0});
}

TEST(HistoryShortageReference, WholePageCommandsRefusedPartWayPutThePageBackWhole) {
  // Every command on a small page that has a screened 8-bit layer, a vector
  // layer with a marked object, a draft and a selection; then the history
  // walked back and forward; then random pages. Each command is refused
  // thousands of times, so this runs only under KV_REFERENCE_CASES.
  if (!std::getenv("KV_REFERENCE_CASES")) GTEST_SKIP() << "set KV_REFERENCE_CASES to run";
  TGuardedPage p(11, 120, 100);
  p.Finish();
  int32_t index = -1;
  CMangaLayer& screened = *InsertLayerOfKind(p.e, kLayer8, index);
  FillRect(screened.GetTile8(), 10, 20, 130, 70, 140);
  screened.GetProperties().draft = 1;
  screened.SetHalftone(1, 60, true);
  screened.RefreshAll();
  CMangaLayer& drawn = *InsertLayerOfKind(p.e, kLayerVector, index);
  p.AddObject(drawn);
  drawn.SetMarkedObjects({0});
  CMangaSelect& sel = *p.e.GetCurrentSelection();
  sel.GetMask().FreeAllTiles();
  FillRect(sel.GetMask(), 20, 15, 100, 90, 255);
  sel.SetShapeKind(CMangaSelect::kShapeRect);
  sel.RebuildCaches();
  p.e.SetCurrentLayer(1);
  p.timeline.assign(1, Page(p.e));
  for (int which = 0; which < TGuardedPage::kCommands && p.failures == 0; ++which) {
    p.where = "command " + std::to_string(which) + ": ";
    p.GuardedWholePage(which);
  }
  size_t at = p.timeline.size() - 1;
  int steps = 0;
  for (const size_t to : {size_t(0), at})
    for (p.where = "walk: "; at != to && p.failures == 0; ++steps) p.Step(to < at ? 0 : 1, at);
  EXPECT_EQ(p.failures, 0);
  EXPECT_GT(p.commandsSwept, 0);
  std::printf("%d commands swept, %d steps, %d refusals\n", p.commandsSwept, steps, p.refusals);
  if (std::atoi(std::getenv("KV_REFERENCE_CASES")) > 0)
    RunPages<TGuardedPage>({}, 100, 220, 90, 200, {0.0, 1.0});
}

}  // namespace
}  // namespace gesk

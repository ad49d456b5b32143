// The canvas steps an artist takes all day (zoom steps through the table,
// scroll-bar lines and pages, a stroke undone and redone, a layer hidden or
// its opacity changed, vector rectangles moved), mixed with the grid at
// every spacing, turns, mirrors, window resizes and renders refused short of
// memory, on random pages in views of random and window-like sizes, at one
// thread and at three: after every step the view shows, presents and keeps
// what a view that keeps nothing and makes its whole work image before it
// reduces any of it draws; that view's reduction is what the general
// transform draws.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "base/Parallel.h"
#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "image/AffineBlit.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "platform/Platform.h"
#include "support/RandomDocument.h"
#include "support/ReferenceRandom.h"
#include "support/WindowUndoView.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"
#include "view/RenderScales.h"

namespace gesk {
namespace {

using randomdoc::Rand;

// Sizes are compared first because the row loop reads b over a's width and height. Rows go through
// RowAddress, so padding between rows takes no part. An empty string means equal, which the
// callers test with empty(); otherwise the text names the first differing pixel, counted row by
// row from the top.
std::string Difference(const char* what, const CImage32& a, const CImage32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return std::string(what) + " size " + std::to_string(a.Width()) + "x" +
           std::to_string(a.Height()) + " vs " + std::to_string(b.Width()) + "x" +
           std::to_string(b.Height());
  for (int y = 0; y < a.Height(); ++y) {
    const uint32_t* p = a.RowAddress(y);
    const uint32_t* q = b.RowAddress(y);
    if (std::equal(p, p + a.Width(), q)) continue;
    // The row is already known to differ, so mismatch stops inside it and x is below the width.
    const int x = int(std::mismatch(p, p + a.Width(), q).first - p);
    return std::string(what) + " at " + std::to_string(x) + "," + std::to_string(y);
  }
  return "";
}

// Xor then multiply makes the result depend on the order of the pixels as well as their values.
// Passing an earlier result as h chains several images into one number, as THashLog::Note does.
uint64_t Hash(const CImage32& a, uint64_t h = 1469598103934665603ull) {
  const auto mix = [&](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
  // The size goes in first, so the same pixels laid out as 2x3 and as 3x2 hash differently. Width
  // fills the upper 32 bits and height the lower; the uint32_t cast keeps a sign from spreading
  // into the width's half.
  mix(uint64_t(a.Width()) << 32 | uint32_t(a.Height()));
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) mix(a.RowAddress(y)[x]);
  return h;
}

// One sweep's whole state. Members are built in declaration order: the platform scope stands
// before the system, document and view are made and ends after they are destroyed, and doc and
// undoView refer to members above them. Keep that order when adding a member.
struct TSweep {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  Rand rnd;
  CMangaSystem system;
  CMangaAlign align;
  CMangaEngine doc{&align, &system};
  CMangaUndo undo;
  CMangaView view;
  CFakeWindowSurface window{1, 1};
  CWindowUndoView undoView{view, window};
  // The client size shared by the window and the view. Mismatch builds its fresh view from these
  // two, so whatever resizes the window must update them too.
  int vw = 0, vh = 0;
  int vectorIndex = -1;

  // Every choice comes from rnd in sequence, so an added or removed draw changes all later choices
  // of the same seed. The canvas must be at least 40 on each side, because rectangle sizes are
  // drawn from 20 up to half of it; the smallest canvas used below is 80 high, giving 20 to 40.
  TSweep(uint32_t seed, int canvasW, int canvasH, int w, int h) : rnd(seed), vw(w), vh(h) {
    system.SetRulerShow(rnd.Chance(25));
    system.SetCheckerBackground(rnd.Chance(40));
    Grid();
    randomdoc::MakeRandomDocument(rnd, doc, 400, 300);
    // Done before the vector layer is added, since that layer takes its size from the document.
    doc.ResizeCanvas(canvasW, canvasH, rnd.Int(0, 8), nullptr);
    CMangaLayer& vectors = *doc.GetLayers().Add();
    vectors.SetDocument(&doc);
    vectors.SetKind(kLayerVector);
    vectors.SetSize(doc.GetWidth(), doc.GetHeight());
    for (int k = 0; k < 6; ++k) {
      CMangaVector* v = doc.InsertVectorObject(&vectors, k);
      v->GetProp().kind = 1;
      v->GetProp().color = rnd.Colour();
      // Objects 0 and 3 get a random alpha and the other four get 160, so a sweep holds
      // translucent rectangles whatever the draw.
      v->GetProp().alpha = k % 3 ? 160 : uint8_t(rnd.Byte());
      v->GetRect() = NRECT(rnd.Int(-40, canvasW), rnd.Int(-40, canvasH), rnd.Int(20, canvasW / 2),
                           rnd.Int(20, canvasH / 2));
    }
    // No step adds or removes a layer, so this index stays good for the whole sweep.
    vectorIndex = doc.GetLayerCount() - 1;
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
      CMangaLayer& l = *doc.GetLayer(i);
      l.GetMipmap32().SetSource(&l.GetTile32());
      l.GetMipmap8().SetSource(&l.GetTile8());
      l.GetMipmap1().SetSource(&l.GetTile1());
      l.RefreshAll();
    }
    // A raster layer current: no object handles over the picture.
    doc.SetCurrentLayer(0);
    window.SetClientSize(vw, vh);
    view.SetEngine(&doc);
    view.Resize(vw, vh);
    view.GetViewInfo().SetZoom(0.665);
    view.CenterCanvas();
  }

  // Only the settings change here; the view is not told. As a step, the following Redraw has to
  // notice by itself that its kept pictures no longer fit.
  void Grid() {
    TGridSettings& grid = system.GetGridSettings();
    grid.SetShow(rnd.Chance(70));
    if (rnd.Chance(60))
      grid.SetPixelSpacing(rnd.Chance(30) ? 5 : rnd.Int(5, 300), rnd.Int(5, 300));
    else
      grid.SetCmSpacing(rnd.Chance(50) ? 1.0 : rnd.Int(1, 30) / 10.0, rnd.Int(1, 30) / 10.0);
    // Drawn whether or not the next line enables it, so the setting also changes at times when it
    // is switched off.
    grid.SetZoom(rnd.Int(0, 8));
    grid.SetZoomEnabled(rnd.Chance(50));
  }

  // Paints a line of squares on the first 32-bit layer and records it for undo as a brush stroke
  // would be. Without such a layer nothing changes, though Step still reports a stroke.
  void StrokeOnFirst32() {
    for (int index = 0; index < doc.GetLayerCount(); ++index) {
      CMangaLayer& layer = *doc.GetLayer(index);
      if (layer.GetType() != kLayer32) continue;
      doc.SetCurrentLayer(index);
      const int w = std::max(1, layer.GetWidth()), h = std::max(1, layer.GetHeight());
      const int x0 = rnd.Int(0, w), y0 = rnd.Int(0, h), x1 = rnd.Int(0, w), y1 = rnd.Int(0, h);
      const uint32_t colour = rnd.Colour();
      // One 12-pixel square about every 6 pixels, so neighbours overlap. From 0,0 to 30,40 the
      // length is 50 and n is 8; square 4 is centred on 15,20 and filled from 9,14. The minimum of
      // 1 avoids dividing by zero when both ends coincide.
      const int n = std::max(1, int(std::hypot(x1 - x0, y1 - y0)) / 6);
      for (int i = 0; i <= n; ++i)
        FillRect(layer.GetTile32(), x0 + (x1 - x0) * i / n - 6, y0 + (y1 - y0) * i / n - 6, 12, 12,
                 colour);
      // Squares reach 6 pixels to each side of the line, hence the margin. The line from 0,0 to
      // 30,40 gives -6,-6 sized 42x52, which on a larger layer clips to 0,0 sized 36x46.
      NRECT rect(std::min(x0, x1) - 6, std::min(y0, y1) - 6, std::abs(x1 - x0) + 12,
                 std::abs(y1 - y0) + 12);
      rect.Intersect(rect, NRECT(0, 0, w, h));
      if (rect.width < 1 || rect.height < 1) return;
      // The layer already holds the stroke by now, so the pixels to restore come from the
      // document's before-edit image.
      undo.PushRect32(doc.GetBeforeEditImage32(), rect, index, "Brush");
      doc.OnLayerRectChanged(&layer, rect.x, rect.y, rect.width, rect.height);
      doc.SetCurrentLayer(0);
      return;
    }
  }

  // One step; returns its name.
  std::string Step() {
    // Out of 100: zoom steps 18, a chosen zoom 6, scrolls 26, strokes 8, undo or redo 10, layer
    // properties 8, objects 7, grid 5, resize 3, turn or mirror 4, forget 2, drag 1, partial
    // render 2. The thresholds are cumulative, so a new step must take its share from a neighbour.
    const int pick = rnd.Int(0, 99);
    const std::vector<double>& zooms = system.GetZoomTable();
    if (pick < 18) {
      if (rnd.Chance(50)) {
        view.ZoomInCentred(&window);
        return "zoom in";
      }
      view.ZoomOutCentred(&window);
      return "zoom out";
    }
    if (pick < 24) {
      const double z = rnd.Chance(60) ? 0.665 : zooms[size_t(rnd.Int(0, int(zooms.size()) - 1))];
      view.SetZoomCentred(&window, z);
      return "zoom " + std::to_string(z);
    }
    if (pick < 50) {
      const bool across = rnd.Chance(40);
      const int side = across ? vw : vh;
      // A 16-pixel line in 45 of 100 scrolls, a full page in about 27, otherwise any distance up
      // to 30 beyond the side. At a page or more, nothing of the old picture is left to reuse.
      const int amount = rnd.Chance(45) ? 16 : rnd.Chance(50) ? side : rnd.Int(1, side + 30);
      const int by = rnd.Chance(50) ? amount : -amount;
      view.GetViewInfo().ScrollBy(across ? by : 0, across ? 0 : by);
      return "scroll " + std::to_string(by) + (across ? " across" : " down");
    }
    if (pick < 58) {
      StrokeOnFirst32();
      return "stroke";
    }
    if (pick < 68) {
      // This can come before anything was pushed, so an empty history is exercised too. RunSweep
      // redraws again afterwards, which makes two whole renders of an unchanged state in a row.
      undo.UndoRedo(rnd.Chance(55) ? 0 : 1, doc, &undoView);
      view.Redraw(&window);
      return "undo/redo";
    }
    if (pick < 76) {
      const int index = rnd.Int(0, doc.GetLayerCount() - 1);
      TMangaLayerProp& p = doc.GetLayer(index)->GetProperties();
      // The push comes before the change, so that it is handed the old values.
      undo.PushLayerProperty(index, p, "Layer Property");
      if (rnd.Chance(50))
        p.visible ^= 1;
      else
        p.alpha = uint8_t(rnd.Byte());
      doc.MarkModified();
      return "layer " + std::to_string(index);
    }
    if (pick < 83) {
      CVectorList& objects = doc.GetLayer(vectorIndex)->GetVectorList();
      const int k = rnd.Int(0, objects.GetCount() - 1);
      CMangaVector& v = *objects.GetItem(k);
      undo.PushVectorObject(v, vectorIndex, k, "Move");
      if (rnd.Chance(60))
        v.GetRect().x += rnd.Int(-60, 60), v.GetRect().y += rnd.Int(-60, 60);
      else
        v.GetProp().color = rnd.Colour(), v.GetProp().alpha = uint8_t(rnd.Byte());
      doc.MarkModified();
      // A moved or recoloured object is reported to the view by layer, besides marking the
      // document; the layer property step above makes no such call.
      view.UpdateVectorLayers(true, false, vectorIndex);
      return "object";
    }
    if (pick < 88) {
      Grid();
      return "grid";
    }
    if (pick < 91) {
      // The floor of 8 keeps repeated shrinking from reaching an empty window.
      vw = std::max(8, vw + rnd.Int(-40, 40)), vh = std::max(8, vh + rnd.Int(-40, 40));
      window.SetClientSize(vw, vh);
      view.Resize(vw, vh);
      return "resize " + std::to_string(vw) + "x" + std::to_string(vh);
    }
    if (pick < 95) {
      // Upright is listed twice so that half the rotations return to it; Mismatch's second
      // comparison runs only at angle 0. The last entry is any angle from 0.01 to 6.28 radians.
      const double turns[] = {0.0, 0.0, std::numbers::pi / 2, rnd.Int(1, 628) / 100.0};
      if (rnd.Chance(30))
        view.ToggleMirror(&window);
      else
        view.SetRotation(&window, turns[rnd.Int(0, 3)], true);
      return "turn";
    }
    if (pick < 97) {
      view.ForgetKeptComposite();
      return "forget";
    }
    if (pick < 98) {
      // A hand-tool drag, drawn through the scroll cache.
      view.GetViewInfo().ScrollByScreenDelta(rnd.Int(-30, 30), rnd.Int(-30, 30));
      TPaintFlags flags;
      flags.cached = 1;
      // This cached paint is not compared itself. RunSweep redraws before it calls Mismatch, so
      // what is tested is whether the paint left anything stale behind. The same holds for the
      // partial render below.
      view.Paint(&window, flags);
      return "drag";
    }
    const NRECT r(rnd.Int(-20, doc.GetWidth()), rnd.Int(-20, doc.GetHeight()), rnd.Int(1, 80),
                  rnd.Int(1, 80));
    view.Render(&window, r.x, r.y, r.width, r.height, TPaintFlags());
    return "partial";
  }
};

// What a view keeping nothing draws of the sweep's state, its work image
// made whole before it is reduced; then, upright at a reduction with
// nothing drawn over the picture, the general transform of that work image
// over the same picture.
std::string Mismatch(TSweep& s) {
  CMangaView fresh;
  // Every shortcut is switched off before the first Redraw, so the reference shares no kept result
  // with the view under test.
  fresh.SetRenderImagesReserved(false);
  fresh.SetFinishInBands(false);
  fresh.SetWorkBandRows(-1);
  CFakeWindowSurface window(s.vw, s.vh);
  fresh.SetEngine(&s.doc);
  fresh.Resize(s.vw, s.vh);
  const CMangaViewInfo& info = s.view.GetViewInfo();
  // Zoom, scroll, angle and mirror are the view state carried over; the document and its settings
  // are shared through the engine. A step that alters any other view state must have it copied
  // here as well, or the two views would differ for no fault of the drawing.
  fresh.GetViewInfo().SetZoom(info.GetScale());
  fresh.GetViewInfo().SetScroll(info.GetScrollX(), info.GetScrollY());
  fresh.GetViewInfo().SetAngle(info.GetAngle());
  if (info.IsMirrored()) fresh.GetViewInfo().FlipMirror();
  // The reference is drawn on one thread whatever the sweep uses. The former count is put back
  // before any return, so later steps run threaded again.
  const int cap = ThreadCount();
  SetThreadCap(1);
  fresh.Redraw(&window);
  SetThreadCap(cap);
  for (const std::string& d :
       {Difference("picture", s.view.GetCanvasImage(), fresh.GetCanvasImage()),
        Difference("window", s.window.Presented(), window.Presented()),
        Difference("back image", s.view.GetBackImage(), fresh.GetBackImage())})
    if (!d.empty()) return d;
  const TRenderScales t = RenderScalesFor(info.GetScale());
  const NRECT shown = fresh.GetFullRenderCanvasRect();
  // Rulers and object handles are painted over the picture, and the transform alone cannot
  // reproduce them, so those cases are left out, as are unreduced, turned, mirrored and empty
  // pictures.
  if (info.GetAngle() == 0 && !info.IsMirrored() && t.l != 1 && !s.system.IsRulerShow() &&
      !fresh.AreObjectHandlesShown() && shown.width > 0 && shown.height > 0) {
    const CImage32& work = fresh.GetWorkImage();
    // Starting from a copy means pixels outside the transformed picture compare equal, and only
    // what the transform writes is tested.
    CImage32 general(fresh.GetCanvasImage());
    TransformImageRect(general, NRECT(0, 0, general.Width(), general.Height()), work, 0, t.l, true,
                       1, 1, work.Width() / 2, work.Height() / 2);
    const std::string d = Difference("general transform", fresh.GetCanvasImage(), general);
    if (!d.empty()) return d;
  }
  return "";
}

// With KV_STEP_SWEEP_HASHES set, each step's pictures are hashed into that
// file as well, to compare one build's pictures with another's.
struct THashLog {
  // Stays null when the variable is unset or the file cannot be opened, and Note then does
  // nothing. The struct closes the file when destroyed, so pass it by reference; a copy would
  // close it twice.
  FILE* file = nullptr;
  THashLog() {
    // Append mode lets several tests write to one file, but a second run also adds to the first,
    // so give each build its own file.
    if (const char* path = std::getenv("KV_STEP_SWEEP_HASHES")) file = std::fopen(path, "a");
  }
  ~THashLog() {
    if (file) std::fclose(file);
  }
  void Note(const std::string& where, TSweep& s) {
    if (!file) return;
    uint64_t h = Hash(s.view.GetCanvasImage());
    h = Hash(s.window.Presented(), h);
    h = Hash(s.view.GetBackImage(), h);
    std::fprintf(file, "%s %016llx\n", where.c_str(), static_cast<unsigned long long>(h));
  }
};

// The renders that took each of the view's ways through a whole picture.
struct TTaken {
  int64_t reduced = 0, apart = 0, straight = 0, finished = 0, vectorKept = 0;
  // Adds the view's running counters, so call it once per view, at the end of its sweep.
  void Add(const CMangaView& view) {
    reduced += view.GetReducedInComposeCount();
    apart += view.GetReducedFromBandsCount();
    straight += view.GetDirectReductionCount();
    finished += view.GetFinishedInComposeCount();
    vectorKept += view.GetVectorCacheKeptCount();
  }
};

// Each round takes a step, redraws and compares with a fresh view, and the loop ends at the first
// difference. The step's name stays in where, so the failure message tells which step broke the
// picture.
void RunSweep(uint32_t seed, int threads, int canvasW, int canvasH, int w, int h, int steps,
              THashLog& log, TTaken& taken) {
  TSweep s(seed, canvasW, canvasH, w, h);
  SetThreadCap(threads);
  s.view.Redraw(&s.window);
  std::string failed = Mismatch(s), where = "first";
  for (int k = 0; failed.empty() && k < steps; ++k) {
    where = "step " + std::to_string(k) + " " + s.Step();
    if (s.rnd.Chance(12)) {
      // Refused at an image part way, then drawn again.
      const int allowed = s.rnd.Int(0, 4);
      where += " refused after " + std::to_string(allowed);
      {
        // The inner braces end the limit before the Redraw below, which must recover fully from
        // whatever the refused one left half made.
        CImageAllocationLimit limit(allowed);
        s.view.Redraw(&s.window);
      }
    }
    s.view.Redraw(&s.window);
    log.Note("seed " + std::to_string(seed) + " threads " + std::to_string(threads) + " " + where,
             s);
    failed = Mismatch(s);
    // Unlike the partial step, this one is compared straight away with no whole redraw between, so
    // the pixels the partial render leaves are themselves checked.
    if (failed.empty() && s.rnd.Chance(15)) {
      // The work image the next partial render draws over.
      s.view.Render(&s.window, s.rnd.Int(0, s.doc.GetWidth()), s.rnd.Int(0, s.doc.GetHeight()),
                    s.rnd.Int(1, 50), s.rnd.Int(1, 50), TPaintFlags());
      where += " then partial";
      failed = Mismatch(s);
    }
  }
  // The cap is process-wide and ASSERT_EQ returns from this function on failure, so the reset has
  // to come first or later tests would inherit it.
  SetThreadCap(0);
  taken.Add(s.view);
  ASSERT_EQ(failed, "") << "seed " << seed << " threads " << threads << " " << where << " zoom "
                        << s.view.GetViewInfo().GetScale() << " view " << s.vw << "x" << s.vh
                        << " canvas " << s.doc.GetWidth() << "x" << s.doc.GetHeight();
}

TEST(CMangaViewStepSweep, SmallViewsShowWhatAFreshViewShows) {
  THashLog log;
  TTaken taken;
  // Lets a run start at a later seed. The failure message prints the derived seed: 21532 is 3 *
  // 7177 + 1, so set this to 3 to begin there. A start beyond the last seed runs nothing, and the
  // counts below then fail.
  const char* firstSeed = std::getenv("KV_SWEEP_FIRST");
  for (uint32_t seed = firstSeed ? std::atoi(firstSeed) : 1; seed <= uint32_t(refrandom::Cases(12));
       ++seed)
    for (const int threads : {1, 3}) {
      // Made anew for each thread count, so both sweeps of a seed get the same canvas and view
      // sizes.
      Rand size(seed * 31 + 7);
      RunSweep(seed * 7177 + 1, threads, size.Int(200, 900), size.Int(150, 800), size.Int(9, 330),
               size.Int(7, 260), 40, log, taken);
    }
  std::printf(
      "reduced in bands %lld, from bands apart %lld, straight %lld, finished in bands "
      "%lld, vector kept %lld\n",
      (long long)taken.reduced, (long long)taken.apart, (long long)taken.straight,
      (long long)taken.finished, (long long)taken.vectorKept);
  // Equal pictures prove little if a way through the render was never taken, so these four must
  // each occur at least once. The count finished in bands is only printed.
  EXPECT_GT(taken.reduced, 0);
  EXPECT_GT(taken.apart, 0);
  EXPECT_GT(taken.straight, 0);
  EXPECT_GT(taken.vectorKept, 0);
}

// Long: run only under KV_REFERENCE_CASES.
TEST(CMangaViewStepSweep, WindowSizedViewsShowWhatAFreshViewShows) {
  if (!std::getenv("KV_REFERENCE_CASES")) GTEST_SKIP() << "set KV_REFERENCE_CASES to run";
  THashLog log;
  TTaken taken;
  // Two seeds at two thread counts make four sweeps of 14 steps: a 1280x720 view, then a 1001x587
  // one whose odd sides do not divide evenly.
  for (uint32_t seed = 1; seed <= 2; ++seed)
    for (const int threads : {1, 3})
      RunSweep(seed * 90001 + 5, threads, 2600, 2000, seed == 1 ? 1280 : 1001,
               seed == 1 ? 720 : 587, 14, log, taken);
  std::printf(
      "reduced in bands %lld, from bands apart %lld, straight %lld, finished in bands "
      "%lld, vector kept %lld\n",
      (long long)taken.reduced, (long long)taken.apart, (long long)taken.straight,
      (long long)taken.finished, (long long)taken.vectorKept);
}

// Partial renders of rects inside, across and outside the page, right
// after a whole render, at every zoom of the table, upright, at a quarter
// turn or any angle, mirrored or not, with the handles of a selected object
// over the picture (quick mask on or off) or none, at one thread and at
// three: each leaves what a fresh view's whole render draws.
TEST(CMangaViewStepSweep, PartialRendersShowWhatAFreshViewShows) {
  int handles = 0;
  for (uint32_t seed = 1; seed <= uint32_t(refrandom::Cases(100)); ++seed) {
    Rand pick(seed * 101 + 9);
    TSweep s(seed * 17 + 5, pick.Int(100, 700), pick.Int(80, 500), pick.Int(9, 90),
             pick.Int(7, 90));
    const std::vector<double>& zooms = s.system.GetZoomTable();
    const double z = zooms[size_t(pick.Int(0, int(zooms.size()) - 1))];
    s.system.SetQuickMask(pick.Chance(30));
    // The constructor leaves layer 0 current to keep handles away; choosing the vector layer can
    // bring them up. The fresh view shares the document, so it draws them too.
    if (pick.Chance(50)) s.doc.SetCurrentLayer(s.vectorIndex);
    s.view.GetViewInfo().SetZoom(z);
    s.view.CenterOn(pick.Int(0, s.doc.GetWidth()), pick.Int(0, s.doc.GetHeight()));
    // Values 0 and 3 both leave the view upright, so half the cases are not turned.
    const int turn = pick.Int(0, 3);
    if (turn == 1) s.view.SetRotation(&s.window, std::numbers::pi / 2, true);
    if (turn == 2) s.view.SetRotation(&s.window, pick.Int(1, 628) / 100.0, true);
    if (pick.Chance(30)) s.view.ToggleMirror(&s.window);
    const int threads = pick.Chance(50) ? 1 : 3;
    handles += s.view.AreObjectHandlesShown();
    SetThreadCap(threads);
    s.view.Redraw(&s.window);
    std::string failed;
    NRECT r;
    // The four renders follow one another with no whole redraw between, and the document does not
    // change, so each must leave the picture as it was and errors can build up.
    for (int k = 0; failed.empty() && k < 4; ++k) {
      // A rect at x -60 and 40 wide lies wholly off the page, while one 120 wide crosses its edge.
      r = NRECT(pick.Int(-60, s.doc.GetWidth() + 20), pick.Int(-60, s.doc.GetHeight() + 20),
                pick.Int(1, 120), pick.Int(1, 120));
      // Set again each time because Mismatch changes the cap and puts back what ThreadCount
      // reported.
      SetThreadCap(threads);
      s.view.Render(&s.window, r.x, r.y, r.width, r.height, TPaintFlags());
      failed = Mismatch(s);
    }
    SetThreadCap(0);
    // EXPECT rather than ASSERT, so the remaining seeds still run. The loop stops at a failure, so
    // r is the rect that caused it.
    EXPECT_EQ(failed, "") << "seed " << seed << " zoom " << z << " turn " << turn << " threads "
                          << threads << " rect " << r.x << "," << r.y << " " << r.width << "x"
                          << r.height << " view " << s.vw << "x" << s.vh;
  }
  // Guards against the random choices never showing handles, which would leave that case untested.
  EXPECT_GT(handles, 0);
}

}  // namespace
}  // namespace gesk

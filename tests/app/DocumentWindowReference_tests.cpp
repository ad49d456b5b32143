// The document window and the main window's hook, timers and key timing run
// against the plain restatements of tests/support/DocumentWindowReference.h
// on seeded random input.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "app/Forms.h"
#include "app/HeadlessMainWindow.h"
#include "app/PrivateSettings.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/ToolState.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerAccess.h"
#include "support/DocumentWindowReference.h"
#include "ui/dialogs/NewWin.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/ToolbarWin.h"
#include "view/MangaViewInfo.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {
namespace {

// Fixture for comparisons: the tests feed one random input to the real window and to a plain
// function in ref, then demand the same result. The fixed seeds make a failing case come back on
// the next run, so adding or removing a call of the generator changes the cases that follow it.
class DocumentWindowReference : public HeadlessMainWindow {
 protected:
  // A document window of a one-layer page of the size, fitted and ready.
  TMDIChild* Page(int w, int h, int kind = 2) {
    TMDIChild* child = form->CreateDocumentWindow("");
    auto* engine =
        new CMangaEngine(FormAlign ? &FormAlign->GetAlign() : nullptr, form->GetSystem());
    // The canvas is made before the engine goes to the window, and the fit comes last because it
    // needs the page's size.
    EXPECT_TRUE(engine->NewCanvas(w, h, kind));
    child->SetEngine(engine);
    form->FitNewDocumentView(child);
    return child;
  }
  // processEvents leaves deferred deletes alone, so they are sent by hand first. A window whose
  // deletion was put off is then gone before the next step goes on.
  void SettleClosed() {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
  }
  const std::vector<double>& Table() { return form->GetSystem()->GetZoomTable(); }
};

TEST_F(DocumentWindowReference, CursorKindsGiveTheTablesSlots) {
  // The range starts below zero so that the answer for out-of-range kinds is compared as well.
  for (int kind = -20; kind <= 200; ++kind)
    EXPECT_EQ(TMDIChild::CursorSlotOfKind(kind), ref::CursorSlotForKind(kind)) << kind;
}

TEST_F(DocumentWindowReference, NewWindowsCascadeFromTheDefaultPlaceByTheOpenCount) {
  std::mt19937 rng(3201);
  std::vector<TMDIChild*> open;
  int cases = 0;
  for (int step = 0; step < 80; ++step) {
    // About one step in three closes a random window. The count then falls as well as rises, which
    // tells placement by the windows now open from placement by the windows ever made.
    if (!open.empty() && rng() % 3 == 0) {
      const size_t i = rng() % open.size();
      open[i]->close();
      // Taken out of the list before the deletion is settled, so no dangling pointer stays in it.
      open.erase(open.begin() + long(i));
      SettleClosed();
      continue;
    }
    form->childLeft = int(rng() % 150);
    form->childTop = int(rng() % 150);
    form->childWidth = 250 + int(rng() % 300);
    form->childHeight = 250 + int(rng() % 300);
    TMDIChild* child = form->CreateDocumentWindow("");
    // Pushed before the placement is worked out, so the count given to the reference includes the
    // new window: the first one is placed with a count of 1.
    open.push_back(child);
    const ref::RRect want = ref::NewChildPlacement(
        form->childLeft, form->childTop, form->childWidth, form->childHeight, int(open.size()));
    const QRect got = child->geometry();
    EXPECT_EQ(got.x(), want.left) << step;
    EXPECT_EQ(got.y(), want.top) << step;
    EXPECT_EQ(got.width(), want.width) << step;
    EXPECT_EQ(got.height(), want.height) << step;
    ++cases;
  }
  // Of 80 steps about 53 open a window; the floor makes sure the loop did not spend itself on
  // closing.
  EXPECT_GT(cases, 30);
}

TEST_F(DocumentWindowReference, NewDocumentFitTakesTheStepBelowTheFittingScale) {
  std::mt19937 rng(3202);
  for (int i = 0; i < 80; ++i) {
    // The fit setting is on in about three cases of four; with it off the reference still says
    // which zoom is due.
    const bool fit = rng() % 4 != 0;
    form->GetSystem()->SetFitZoom(fit);
    form->childWidth = 200 + int(rng() % 500);
    form->childHeight = 200 + int(rng() % 500);
    const int cw = 1 + int(rng() % 6000), ch = 1 + int(rng() % 6000);
    TMDIChild* child = form->CreateDocumentWindow("");
    auto* engine =
        new CMangaEngine(FormAlign ? &FormAlign->GetAlign() : nullptr, form->GetSystem());
    ASSERT_TRUE(engine->NewCanvas(cw, ch, 0));
    child->SetEngine(engine);
    // Gives the view its size before the fit. The width is read below and must be the same
    // afterwards, or the reference would have worked from another view.
    child->FormResize();
    CMangaViewInfo& info = child->GetView()->GetViewInfo();
    // A zoom left from before: a table entry or a value between two.
    const double before =
        rng() % 2 ? Table()[rng() % Table().size()] : Table().front() + (rng() % 1000) / 1000.0 * 3;
    info.SetZoom(before);
    // A scroll away from zero, so that the zeros checked after the fit show that the fit itself
    // reset it.
    info.ScrollBy(17, -9);
    // Read back from the view info instead of using before, so the reference starts from the scale
    // really in force.
    const double start = info.GetScale();
    const int vw = child->GetView()->GetViewWidth(), vh = child->GetView()->GetViewHeight();
    form->FitNewDocumentView(child);
    ASSERT_EQ(child->GetView()->GetViewWidth(), vw);
    const double want = ref::FitNewDocumentZoom(Table(), fit, start, vw, vh, cw, ch);
    EXPECT_DOUBLE_EQ(info.GetScale(), want) << cw << "x" << ch << " in " << vw << "x" << vh;
    EXPECT_EQ(info.GetScrollX(), 0);
    EXPECT_EQ(info.GetScrollY(), 0);
    EXPECT_TRUE(child->ready);
    child->close();
    SettleClosed();
  }
}

TEST_F(DocumentWindowReference, FitToWindowFollowsTheRulersAndTheRotation) {
  std::mt19937 rng(3203);
  TMDIChild* child = Page(300, 200);
  int changed = 0, kept = 0;
  for (int i = 0; i < 150; ++i) {
    const bool rulers = rng() % 2;
    form->GetSystem()->SetRulerShow(rulers);
    const int cw = 1 + int(rng() % 5000), ch = 1 + int(rng() % 5000);
    ASSERT_TRUE(child->GetEngine()->NewCanvas(cw, ch, 0));
    CMangaViewInfo& info = child->GetView()->GetViewInfo();
    // About a third of the pages are turned, by 0 to 6.282 radians, just short of a full turn; the
    // others lie straight.
    info.SetAngle(rng() % 3 == 0 ? (rng() % 6283) / 1000.0 : 0.0);
    // Small views too, down to a few pixels, by the view's own size.
    const int vw = rng() % 5 == 0 ? 2 + int(rng() % 40) : 40 + int(rng() % 800);
    const int vh = rng() % 5 == 0 ? 2 + int(rng() % 40) : 40 + int(rng() % 800);
    // The window's own redraw as it takes the new size is skipped: the view
    // is given its size just below, and the fit draws the page again.
    child->GetEngine()->SetReshaping(true);
    child->resize(vw + 40, vh + 80);
    QApplication::processEvents();
    child->GetEngine()->SetReshaping(false);
    child->GetView()->SetSize(vw, vh);
    // The size is read back, since the reference must use what the view really took and not what
    // was asked of it.
    const int realW = child->GetView()->GetViewWidth(), realH = child->GetView()->GetViewHeight();
    info.SetZoom(Table()[rng() % Table().size()]);
    // Marks to recognise later: a fit that changes nothing must leave this scroll alone, and a fit
    // that does must replace it.
    info.SetScroll(31, -7);
    const double zoomBefore = info.GetScale();
    const ref::RFit want = ref::ZoomToFit(Table(), realW, realH, rulers, cw, ch, info.GetAngle());
    child->ZoomToFit();
    // The reference may find no fit to make. Zoom and scroll must then be exactly what they were
    // before the call.
    if (!want.changed) {
      ++kept;
      EXPECT_EQ(info.GetScale(), zoomBefore) << realW << "x" << realH << " rulers " << rulers;
      EXPECT_EQ(info.GetScrollX(), 31);
      continue;
    }
    ++changed;
    EXPECT_DOUBLE_EQ(info.GetScale(), want.zoom)
        << cw << "x" << ch << " in " << realW << "x" << realH << " angle " << info.GetAngle();
    EXPECT_DOUBLE_EQ(info.GetScrollX(), want.scrollX);
    EXPECT_DOUBLE_EQ(info.GetScrollY(), want.scrollY);
  }
  // Both outcomes need enough cases, or one branch of the comparison would pass without having
  // been tried.
  EXPECT_GT(changed, 50);
  EXPECT_GT(kept, 10);
}

TEST_F(DocumentWindowReference, WheelDeltasAddUpToWholeZoomSteps) {
  std::mt19937 rng(3204);
  // A small window: every step redraws it, and the steps do not depend on
  // its size.
  form->childWidth = 160;
  form->childHeight = 160;
  TMDIChild* child = Page(64, 64);
  CMangaViewInfo& info = child->GetView()->GetViewInfo();
  // Lives outside the loop and is fed the same deltas in the same order as the window, because a
  // part of a step left over from one delta counts towards the next.
  ref::RWheel wheel;
  const int deltas[] = {120, -120, 60, -60, 30, -30, 240, -240, 15, -15, 90, -90, 360, -360, 1, -1};
  for (int i = 0; i < 600; ++i) {
    // Every hundred deltas the zoom returns to an entry at least four from either end of the
    // table, which leaves room for steps both ways. A table of 20 entries would give an index of 4
    // to 15.
    if (i % 100 == 0) info.SetZoom(Table()[4 + rng() % (Table().size() - 8)]);
    const int delta = deltas[rng() % std::size(deltas)];
    double want = info.GetScale();
    // One delta may give no step, one or several. A positive step zooms out, and each step starts
    // from the result of the one before.
    for (int s : wheel.Feed(delta))
      want = s > 0 ? ref::ZoomStepOut(Table(), want) : ref::ZoomStepIn(Table(), want);
    child->WheelDelta(delta);
    ASSERT_DOUBLE_EQ(info.GetScale(), want) << i << " delta " << delta;
  }
}

TEST_F(DocumentWindowReference, WheelZoomsAboutThePointerOnlyInsideTheInnerRectangle) {
  std::mt19937 rng(3205);
  form->GetSystem()->SetZoomCenter(false);
  TMDIChild* child = Page(400, 300);
  child->resize(500, 420);
  QApplication::processEvents();
  child->FormResize();
  CMangaView* view = child->GetView();
  CMangaViewInfo& info = view->GetViewInfo();
  const int vw = view->GetViewWidth(), vh = view->GetViewHeight();
  int inside = 0, outside = 0;
  for (int i = 0; i < 250; ++i) {
    // Each case starts from scale 1 with the page centred, so the zoom and scroll of the last case
    // do not carry over.
    info.SetZoom(1.0);
    view->CenterCanvas();
    // Near the edges more often than not.
    const auto nearEdge = [&](int size) {
      if (rng() % 2 == 0) return int(rng() % size);
      // The step is -2 to 5, taken from the near edge or added to size - 4. With a size of 400
      // that gives -2 to 5 or 394 to 401, so points just outside the view are tried too.
      const int step = int(rng() % 8) - 2;
      return step + (rng() % 2 ? 0 : size - 4);
    };
    const int x = nearEdge(vw);
    const int y = nearEdge(vh);
    // The real pointer is moved to the same place as the event says, so the window gets one answer
    // whichever of the two it goes by.
    QCursor::setPos(child->Canvas()->mapToGlobal(QPoint(x, y)));
    child->FormMouseMove(x, y);
    const bool want = ref::InsideInnerRect(x, y, vw, vh);
    ASSERT_EQ(child->mouseInside, want) << x << "," << y << " in " << vw << "x" << vh;
    // The canvas point that must stay put: the one under the pointer, or
    // the one in the middle of the view, each kept on the canvas.
    const double px = want ? x : vw / 2.0, py = want ? y : vh / 2.0;
    double cx = 0, cy = 0;
    // The canvas point is taken before the wheel turns; after the zoom it is mapped back and must
    // land on the same screen place.
    view->ScreenToCanvas(px, py, cx, cy);
    const bool onCanvas = cx >= 0 && cy >= 0 && cx <= 400 && cy <= 300;
    const bool in = rng() % 2;
    in ? child->FormMouseWheelDown() : child->FormMouseWheelUp();
    EXPECT_DOUBLE_EQ(info.GetScale(),
                     in ? ref::ZoomStepIn(Table(), 1.0) : ref::ZoomStepOut(Table(), 1.0));
    // Off the 400 by 300 page only the scale is checked. The zoom keeps its fixed point on the
    // canvas, so the place under the pointer need not stay put there.
    if (!onCanvas) continue;
    double sx = 0, sy = 0;
    view->CanvasToScreen(cx, cy, sx, sy);
    EXPECT_NEAR(sx, px, 1e-6) << x << "," << y;
    EXPECT_NEAR(sy, py, 1e-6) << x << "," << y;
    (want ? inside : outside)++;
  }
  EXPECT_GT(inside, 25);
  EXPECT_GT(outside, 20);
}

TEST_F(DocumentWindowReference, ReleaseOpensTheMenuOfTheToolOnAStillClick) {
  std::mt19937 rng(3206);
  TMDIChild* child = Page(300, 300);
  // A menu on screen would wait for input and hold up the test; LastPopup tells which one was
  // chosen.
  child->showPopups = false;
  CMangaAlign* align = child->GetEngine()->GetAlign();
  ASSERT_NE(align, nullptr);
  CMangaEvent* ev = child->GetEvent();
  TToolState& tool = GetToolState();
  int opened[4] = {};
  for (int i = 0; i < 1500; ++i) {
    ref::RMenuInput in;
    in.toolKind = int(rng() % 7);
    in.subTool = int(rng() % 8);
    tool.kind = in.toolKind;
    tool.SetSubTool(in.subTool);
    in.snapMode = int(rng() % 7);
    in.guideEditing = rng() % 2;
    align->SetSnapMode(in.snapMode);
    align->editing = in.guideEditing;
    const int r = int(rng() % 10);
    // Of ten draws, 0 to 4 give button 1, 5 to 8 give button 2 and 9 gives button 0.
    in.releaseButton = r < 5 ? 1 : r < 9 ? 2 : 0;
    // No stroke from a left press: the menu rule is what is looked at.
    if (in.releaseButton == 0 && in.toolKind == 0) in.releaseButton = 1;
    in.pressX = 20 + int(rng() % 200);
    in.pressY = 20 + int(rng() % 200);
    // Neighbouring values such as 9 and 10 here, and 299, 300 and 301 for the hold, bring out a
    // limit that is off by one. Half the time an axis does not move at all, so still clicks are
    // common.
    const int offsets[] = {0, 0, 0, 1, -1, 9, -9, 10, -10, 30};
    in.x = in.pressX + (rng() % 2 ? offsets[rng() % std::size(offsets)] : 0);
    in.y = in.pressY + (rng() % 2 ? offsets[rng() % std::size(offsets)] : 0);
    const uint32_t holds[] = {0, 50, 299, 300, 301, 1000};
    const uint32_t hold = holds[rng() % std::size(holds)];
    const bool key = rng() % 8 == 0;
    if (key) ev->KeyDown(child->Handle(), VK_SHIFT);
    child->FormMouseDown(in.releaseButton, in.pressX, in.pressY);
    in.downMouseX = in.pressX;
    in.downMouseY = in.pressY;
    // The headless clock stands still during the press, so this is the time the window saw.
    // Advancing it afterwards makes the hold exact.
    in.middlePressTick = GetTickMs();
    headless.tick.Advance(hold);
    in.now = GetTickMs();
    child->FormMouseUp(in.releaseButton, in.x, in.y);
    // Read after the release but before Shift is let go, so that a held key still counts for the
    // rule.
    in.noKeyHeld = ev->NoKeyHeld();
    if (key) ev->KeyUp(child->Handle(), VK_SHIFT);
    // The rule runs after the canvas has taken the release, which may end
    // the guide being edited (a right click on a guide does).
    in.snapMode = align->GetSnapMode();
    in.guideEditing = align->editing;
    const ref::RMenu want = ref::ContextMenuFor(in);
    // The reference's menu value is the index here and in opened, so the order must follow its
    // enum; 0 means no menu.
    QMenu* const menus[4] = {nullptr, child->PopupMenuBrush, child->PopupMenuShape,
                             child->PopupMenuDiv};
    ASSERT_EQ(child->LastPopup(), menus[int(want)])
        << "case " << i << " tool " << in.toolKind << "/" << in.subTool << " button "
        << in.releaseButton << " moved " << in.x - in.pressX << "," << in.y - in.pressY << " held "
        << hold << " snap " << in.snapMode << " editing " << in.guideEditing;
    opened[int(want)]++;
  }
  // All four outcomes, no menu included, must have come up often enough among the 1500 clicks.
  for (int m = 0; m < 4; ++m) EXPECT_GT(opened[m], 40) << m;
}

TEST_F(DocumentWindowReference, TransformTurnsLandOnRightAngles) {
  std::mt19937 rng(3207);
  TMDIChild* child = Page(200, 200);
  CMangaView* view = child->GetView();
  view->BeginTransform();
  for (int i = 0; i < 1200; ++i) {
    double angle;
    switch (rng() % 3) {
      case 0:  // whole degrees
        angle = int(rng() % 360) * std::numbers::pi / 180.0;
        break;
      case 1: {  // half degrees and their neighbours
        const double first = int(rng() % 720) * 0.5;
        // Puts the angle a hair below, on or above the half degree, so 90 may come as 89.999999999
        // and show how a near right angle is treated. The cast comes before the minus one, since
        // the generator's unsigned 0 would otherwise wrap.
        const double second = (int(rng() % 3) - 1) * 1e-9;
        angle = (first + second) * std::numbers::pi / 180.0;
        break;
      }
      default:
        angle = (rng() % 1000000) / 1000000.0 * 2 * std::numbers::pi;
    }
    view->SetTransformAngle(angle);
    // Read back after setting, so that the reference turns from the angle the view holds.
    const double start = view->GetTransformAngle();
    const bool right = rng() % 2;
    child->RotateTransformStep(right);
    const double want = ref::RotateTransformStep(start, right);
    ASSERT_NEAR(view->GetTransformAngle(), want, 1e-12)
        << start * 180 / std::numbers::pi << (right ? " right" : " left");
  }
  view->EndTransform();
}

TEST_F(DocumentWindowReference, OutlineTimerIntervalFollowsTheDrawingTime) {
  for (uint32_t e = 0; e <= 2000; ++e)
    EXPECT_EQ(TMainForm::AntTimerInterval(e), ref::AntIntervalFor(e)) << e;
  // The largest signed value, the first one past it and the largest unsigned value: here a
  // conversion to int or an overflowing product would show.
  for (uint32_t e : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu})
    EXPECT_EQ(TMainForm::AntTimerInterval(e), ref::AntIntervalFor(e)) << e;
}

TEST_F(DocumentWindowReference, WatchTickWaitsForQuietLayersAndSelections) {
  std::mt19937 rng(3208);
  TMDIChild* raster = Page(200, 200, 2);
  int32_t index = 0;
  TMDIChild* vector = Page(200, 200, 2);
  // The rest of the test treats the current layer of this page as a vector layer and that of the
  // other page as a raster one.
  ASSERT_NE(vector->GetEngine()->InsertVectorLayer(index), nullptr);
  form->TimerWatchTimer();
  // Ages on and next to round limits. The last one wraps: from a base of 500000 the clock reads
  // 499984, which is 16 ms before the change, and the unsigned age is huge.
  const uint32_t ages[] = {0,    999,  1000, 1001,  2999,  3000,  3001,       4999,
                           5000, 5001, 9999, 10000, 10001, 20000, 0xFFFFFFF0u};
  int fired[4] = {};
  for (int i = 0; i < 600; ++i) {
    TMDIChild* doc = rng() % 2 ? raster : vector;
    form->MdiArea->setActiveSubWindow(doc);
    // Run once before the state is set up, so that work done because the document changed is not
    // taken for work of the tick under test.
    form->TimerWatchTimer();  // the switch itself
    ref::RWatchInput in;
    in.hasDoc = true;
    in.vectorLayer = doc == vector;
    in.messageLayer = !in.vectorLayer;
    CMangaLayer* layer = doc->GetEngine()->GetCurrentLayer();
    CMangaSelect* selection = doc->GetEngine()->GetCurrentSelection();
    ASSERT_NE(selection, nullptr);
    const uint32_t base = 500000 + uint32_t(rng() % 100000);
    headless.tick.Set(base);
    // Stamps the layer with the clock's present value, so the clock has to be set first.
    // UpdateHistograms then clears the mark again in the cases that want a layer up to date.
    layer->MarkChanged();
    in.histogramStale = rng() % 3 != 0;
    if (!in.histogramStale) layer->UpdateHistograms();
    // The clock goes back by up to 2999 ms so that the selection's change is older than the
    // layer's or equal to it. The two ages then differ, and a mix-up between them shows.
    headless.tick.Set(base - uint32_t(rng() % 3000));
    selection->MarkChanged();
    in.selectionChanged = rng() % 3 != 0;
    if (!in.selectionChanged) selection->SetChanged(false);
    in.hasSelection = true;
    in.selectionChange = selection->GetChangeTick();
    in.layerChange = layer->GetChangeTick();
    headless.tick.Set(base + ages[rng() % std::size(ages)]);
    in.now = GetTickMs();
    in.busy = rng() % 5 == 0;
    SetBusyFlag(in.busy ? 1 : 0);
    in.buttonHeld = rng() % 5 == 0;
    if (in.buttonHeld) TControllerTestAccess::BeginPress(*doc->GetEvent(), 0, 10, 10);
    in.ready = rng() % 10 != 0;
    doc->ready = in.ready;
    in.reshaping = rng() % 10 == 0;
    doc->GetEngine()->SetReshaping(in.reshaping);
    if (FormObject) FormObject->StatusBar->showMessage(rng() % 2 ? "Histogram" : "");
    in.objectStatusEmpty = FormObject->StatusBar->currentMessage().isEmpty();
    // A changed part the navigator takes into its picture when it refreshes.
    doc->GetEngine()->AddDirtyRect(0, 0, 8, 8);
    form->TimerWatchTimer();
    const ref::RWatchOutput want = ref::WatchTick(in);
    // The state is put back before the checks, because the next round begins with a timer tick
    // that must not run under this round's flags.
    doc->ready = true;
    doc->GetEngine()->SetReshaping(false);
    SetBusyFlag(0);
    if (in.buttonHeld) doc->GetEvent()->Reset(false);
    const std::string what =
        "case " + std::to_string(i) + " age " + std::to_string(in.now - in.layerChange) +
        " stale " + std::to_string(in.histogramStale) + " busy " + std::to_string(in.busy) +
        " held " + std::to_string(in.buttonHeld) + " ready " + std::to_string(in.ready) +
        " reshaping " + std::to_string(in.reshaping) + " vector " + std::to_string(in.vectorLayer);
    // The dirty rectangle added above serves as the probe: it is empty afterwards only if the
    // navigator took it in.
    ASSERT_EQ(doc->GetEngine()->GetDirtyRect()->IsEmpty(), want.navigator) << what;
    ASSERT_EQ(layer->IsChanged(), in.histogramStale && !want.histograms) << what;
    ASSERT_EQ(selection->IsChanged(), in.selectionChanged && !want.clearSelectionChanged)
        << what << " selection age " << in.now - in.selectionChange;
    // Clearing the status is looked at first, as it outweighs the histogram message. Vector layers
    // get no such message, and text that was there before must otherwise not vanish.
    if (want.clearObjectStatus) {
      ASSERT_TRUE(FormObject->StatusBar->currentMessage().isEmpty()) << what;
    } else if (want.histograms && !in.vectorLayer) {
      ASSERT_TRUE(FormObject->StatusBar->currentMessage().startsWith("Histogram updated ("))
          << what;
    } else if (!in.objectStatusEmpty) {
      ASSERT_FALSE(FormObject->StatusBar->currentMessage().isEmpty()) << what;
    }
    fired[0] += want.histograms;
    fired[1] += want.navigator;
    fired[2] += want.clearSelectionChanged;
    fired[3] += want.clearObjectStatus;
  }
  // Each of the four actions must have been due more than 10 times, or the comparison says little
  // about it.
  for (int k = 0; k < 4; ++k) EXPECT_GT(fired[k], 10) << k;
}

TEST_F(DocumentWindowReference, PollingAndTabHidingKeepTheirIntervals) {
  std::mt19937 rng(3209);
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(form->IsApplicationActive());
  // With no document, the colour reset shortcut (command 31) is what the
  // polling runs; its refresh moves the last command time.
  const int resetKey = 'D';  // its default key
  // One tick before the loop lets any first-time work happen; the two times read after it are the
  // starting point of the test's own bookkeeping.
  form->TimerWatchTimer();
  uint32_t lastCommand = form->lastCommandTime, lastToggle = form->lastTabTime;
  bool shown = form->panelsShown;
  for (int i = 0; i < 1500; ++i) {
    const uint32_t steps[] = {0, 1, 50, 100, 149, 150, 151, 299, 300, 301, 1000};
    headless.tick.Advance(steps[rng() % std::size(steps)]);
    const bool reset = rng() % 2, tab = rng() % 2, ctrl = rng() % 4 == 0;
    headless.keys.SetKeyDown(resetKey, reset);
    headless.keys.SetKeyDown(VK_TAB, tab);
    headless.keys.SetKeyDown(VK_CONTROL, ctrl);
    // Taken once the clock has moved and before the timer runs, so the reference and the window
    // judge by the same time.
    const uint32_t now = GetTickMs();
    // The reset command needs Ctrl up (shortcut keys go with no Ctrl).
    if (ref::PollDispatches(true, now, lastCommand, false) && reset && !ctrl) lastCommand = now;
    // lastToggle moves only when a toggle takes effect. A Tab that comes too early leaves it
    // alone, so the wait is counted from the last real toggle and not from the last try.
    if (ref::WatchCallsToggle(true, tab, ctrl) && ref::ToggleTakesEffect(now, lastToggle)) {
      lastToggle = now;
      shown = !shown;
    }
    form->TimerWatchTimer();
    ASSERT_EQ(form->lastCommandTime, lastCommand) << i;
    ASSERT_EQ(form->lastTabTime, lastToggle) << i;
    ASSERT_EQ(form->panelsShown, shown) << i;
  }
  // The keys are let go at the end so that later timer ticks find none of them down.
  headless.keys.SetKeyDown(resetKey, false);
  headless.keys.SetKeyDown(VK_TAB, false);
  headless.keys.SetKeyDown(VK_CONTROL, false);
}

TEST_F(DocumentWindowReference, AltReleaseIsInjectedOnlyAfter400ms) {
  std::mt19937 rng(3210);
  TMDIChild* child = Page(100, 100);
  const uint32_t waits[] = {0, 1, 200, 399, 400, 401, 402, 1000, 0x80000000u};
  for (int i = 0; i < 600; ++i) {
    // The clock may start anywhere in its 32 bits. From 0xFFFFFFFF an advance of 400 reads 399,
    // and unsigned subtraction still gives 400.
    headless.tick.Set(uint32_t(rng()));  // wraps of the clock included
    // Two ways to set the last key time, a key going up and Alt going down; both must leave the
    // present tick.
    const bool viaKeyUp = rng() % 2;
    if (viaKeyUp)
      child->FormKeyUp('A');
    else
      child->FormKeyDown(VK_MENU);
    // The window was told of the key by a direct call, which does not touch the headless key
    // table, so Alt is marked as held there separately.
    headless.keys.SetKeyDown(VK_MENU, true);
    const uint32_t last = child->lastKeyTick;
    ASSERT_EQ(last, GetTickMs());
    headless.tick.Advance(waits[rng() % std::size(waits)]);
    const bool want = ref::AltReleaseInjected(GetTickMs(), last);
    ASSERT_EQ(form->ApplicationMessage(TMainForm::kSysKeyUp, VK_MENU, 0), want)
        << "after " << GetTickMs() - last;
    headless.keys.SetKeyDown(VK_MENU, false);
    // Clears what the key calls left in the event state, so that each case begins alike.
    child->GetEvent()->Reset(true);
  }
  // An Alt press while a temporary tool is active leaves the time alone.
  for (int key : {int(VK_MENU), int(VK_SHIFT), int('A')})
    for (int temp = 0; temp < 2; ++temp) {
      child->GetEvent()->Reset(true);
      if (temp) child->FormKeyDown(VK_SPACE);
      // The tool is read back and not assumed, and the reference decides from what Space really
      // brought about.
      const int tempTool = child->GetEvent()->GetTempTool();
      // Set after the Space press, which may have written the time itself. Only the key under test
      // can then turn the 7 into the present tick.
      child->lastKeyTick = 7;
      headless.tick.Advance(1000);
      child->FormKeyDown(key);
      EXPECT_EQ(child->lastKeyTick == GetTickMs(), ref::KeyDownSetsLastKeyTick(key, tempTool))
          << key << " temp " << tempTool;
    }
  child->GetEvent()->Reset(true);
}

TEST_F(DocumentWindowReference, PenTextAndTailSwitchWithoutADocument) {
  std::mt19937 rng(3211);
  // The pen and its axis ranges are set up before Open, so that the tablet finds them when it
  // connects. The packets below stay within these ranges.
  headless.tablet.present = true;
  headless.tablet.axes.pressureMax = 1024;
  headless.tablet.axes.altitudeMax = 900;
  CTablet* tablet = form->GetTablet();
  tablet->Open(form.get(), 0);
  ASSERT_TRUE(form->ReopenTablet());
  TToolState& tool = GetToolState();
  bool active = false;
  for (int i = 0; i < 600; ++i) {
    form->tailMode = int(rng() % 2);
    const bool quickMask = rng() % 2;
    form->GetSystem()->SetQuickMask(quickMask);
    // While the switch is active the tool belongs to it and is left alone. Otherwise a random tool
    // is chosen and copied to the toolbar, which is where a restored tool is compared.
    if (!active) {
      tool.kind = int(rng() % 7);
      tool.SetSubTool(int(rng() % 6));
      if (FormToolbar) FormToolbar->userTool = tool;
    }
    const TToolState before = tool;
    TPenPacket p;
    p.x = int(rng() % 3000) - 500;
    p.y = int(rng() % 2000) - 500;
    p.pressure = int(rng() % 1025);
    // From -900 to 900, both signs, because the altitude is what the tail switch is judged by.
    p.altitude = int(rng() % 1801) - 900;
    // The serial number of the pushed packet travels in the message together with the context,
    // which is how the window is told of this packet.
    const uint32_t serial = headless.tablet.queue.Push(p);
    form->ApplicationMessage(kTabletPacketMessage, serial, tablet->GetContext());
    ASSERT_TRUE(tablet->IsAvailable());
    // The expected text is built from the values the tablet itself reports, so this checks the
    // wording and the choice of message, not how a packet is turned into those values.
    const std::string want =
        ref::TabletStatusText(GetMessageText(29), GetMessageText(30), tablet->IsPenRecognised(),
                              tablet->GetPressure(), tablet->GetPressureMax(), tablet->GetScreenX(),
                              tablet->GetScreenY(), tablet->GetAltitude());
    ASSERT_EQ(form->StatusText(1), want) << i;
    // active is the test's own record of the switch. It is passed in as the state before the
    // packet, changed in the cases below and compared with the window's flag at the end.
    const ref::RTail step =
        ref::TailSwitch(form->tailMode, active, tablet->GetAltitude(), true, quickMask);
    switch (step) {
      case ref::RTail::Restore:
        active = false;
        ASSERT_EQ(tool.kind, FormToolbar->userTool.kind) << i;
        break;
      case ref::RTail::StartEraser:
        active = true;
        ASSERT_EQ(tool.kind, TToolState::kBrushKind) << i;
        ASSERT_EQ(tool.brushTool, 3) << i;
        break;
      case ref::RTail::StartSelectionEraser:
        active = true;
        ASSERT_EQ(tool.kind, TToolState::kSelectKind) << i;
        ASSERT_EQ(tool.selectTool, 7) << i;
        break;
      // No switch is due, so the kind of tool must be the one noted before the packet came.
      case ref::RTail::None:
        ASSERT_EQ(tool.kind, before.kind) << i;
        break;
    }
    ASSERT_EQ(form->tailSwitchActive, active) << i;
  }
}

TEST_F(DocumentWindowReference, EdgeDragsScrollFortyPixelsAwayFromTheEdge) {
  std::mt19937 rng(3212);
  TMDIChild* child = Page(3000, 3000);
  CMangaView* view = child->GetView();
  CMangaViewInfo& info = view->GetViewInfo();
  TToolState& tool = GetToolState();
  tool.kind = TToolState::kViewKind;
  tool.viewTool = 5;  // ruler
  const int vw = view->GetViewWidth(), vh = view->GetViewHeight();
  int moved = 0;
  for (int i = 0; i < 300; ++i) {
    // The pressed state is set directly for each case and undone by the Reset at the end, so the
    // timer finds a drag going on without real mouse events.
    TControllerTestAccess::BeginPress(*child->GetEvent(), 0, 100, 100);
    auto near = [&](int size) {
      switch (rng() % 3) {
        case 0:
          return int(rng() % 6) - 2;
        case 1:
          // Gives size - 4 to size + 1, as the case above gives -2 to 3: both edges are crossed by
          // a pixel or two.
          return size - 4 + int(rng() % 6);
        default:
          return int(rng() % size);
      }
    };
    const int x = near(vw), y = near(vh);
    QCursor::setPos(child->Canvas()->mapToGlobal(QPoint(x, y)));
    // From a scroll of zero, the scroll after one tick is the delta itself.
    info.SetScroll(0, 0);
    // Brings mouseInside up to date with the moved pointer before the timer runs; the reference
    // expects a scroll only when it is false.
    child->TrackMouseInside();
    const bool inside = child->mouseInside;
    form->TimerTabletTimer();
    const ref::RDelta d = inside ? ref::RDelta{} : ref::AutoScrollDelta(x, y, vw, vh);
    ASSERT_EQ(info.GetScrollX(), d.dx) << x << "," << y << " in " << vw << "x" << vh;
    ASSERT_EQ(info.GetScrollY(), d.dy) << x << "," << y;
    // The whole condition is worked out before the addition, so a corner that scrolls both ways
    // counts once.
    moved += d.dx != 0 || d.dy != 0;
    child->GetEvent()->Reset(false);
  }
  EXPECT_GT(moved, 50);
}

}  // namespace
}  // namespace gesk

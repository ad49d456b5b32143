#include "app/childwin.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabletEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <set>
#include <string>

#include "app/Forms.h"
#include "app/HeadlessMainWindow.h"
#include "app/PrivateSettings.h"
#include "app/ProgressWin.h"
#include "app/QtTablet.h"
#include "app/SaveAsDialog.h"
#include "app/main.h"
#include "base/MessageText.h"
#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/ToolState.h"
#include "fileio/FolderProbe.h"
#include "filters/Dither.h"
#include "image/Image32.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/MessageBoxHost.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerAccess.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/ToolbarWin.h"
#include "view/MangaViewInfo.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {
namespace {

std::string Utf8(const QString& s) { return s.toStdString(); }

class DocumentWindow : public HeadlessMainWindow {
 protected:
  // A page of the new-page dialog's values.
  TMDIChild* NewPage(int w = 1000, int h = 800) {
    FormNew->EditWidth->setText(QString::number(w));
    FormNew->EditHeight->setText(QString::number(h));
    FormNew->ComboBoxDpi->setCurrentIndex(2);  // 600
    TMDIChild* child = form->FileNewItemClick();
    EXPECT_NE(child, nullptr);
    QApplication::processEvents();
    return child;
  }
  static int Ink(CMangaEngine& engine) {
    int n = 0;
    CMangaLayer* layer = engine.GetCurrentLayer();
    for (int y = 0; y < engine.GetHeight(); y += 2)
      for (int x = 0; x < engine.GetWidth(); x += 2)
        n += (layer->GetTile32().GetPixel(x, y) >> 24) != 0;
    return n;
  }
  // A left-button stroke on the canvas through Qt's mouse events.
  static void Drag(QWidget* canvas, QPoint from, QPoint to, int steps) {
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= steps; ++i) {
      const QPoint p = from + (to - from) * i / steps;
      QMouseEvent move(QEvent::MouseMove, QPointF(p), canvas->mapToGlobal(QPointF(p)), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(canvas, &move);
    }
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, to);
  }
  // The same between two canvas points of the window's page.
  static void DragOnPage(TMDIChild* child, QPointF from, QPointF to, int steps) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    child->GetView()->CanvasToScreen(from.x(), from.y(), x0, y0);
    child->GetView()->CanvasToScreen(to.x(), to.y(), x1, y1);
    const double dpr = child->Canvas()->devicePixelRatioF();
    Drag(child->Canvas(), QPoint(int(x0 / dpr), int(y0 / dpr)),
         QPoint(int(x1 / dpr), int(y1 / dpr)), steps);
  }
  // Where the bar's style draws one of its parts, from the bar's values as
  // the bar itself hands them to the style.
  static QRect BarPart(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    if (bar->orientation() == Qt::Horizontal) opt.state |= QStyle::State_Horizontal;
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    opt.pageStep = bar->pageStep();
    opt.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
  }
  void Shot(QWidget& widget, const char* name) {
    const char* dir = std::getenv("KV_SHEET_DIR");
    if (dir == nullptr) return;
    widget.grab().save(QString::fromUtf8(dir) + "/" + name);
  }
};

TEST_F(DocumentWindow, NewPageShowsCaptionAndStatusPanels) {
  TMDIChild* child = NewPage();
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(form->GetActiveChild(), child);
  EXPECT_EQ(GetActiveReadyChild(), child);
  EXPECT_EQ(GetActiveView(), child->GetView());
  EXPECT_EQ(GetActiveUndo(), child->GetUndo());
  EXPECT_EQ(GetActiveLayer(), child->GetEngine()->GetCurrentLayer());
  EXPECT_EQ(Utf8(child->windowTitle()), "Untitled ( 100% )");
  // A path with Japanese letters reads as the user typed it (UTF-8 on disk).
  child->GetEngine()->SetName("/tmp/\xE6\xBC\xAB\xE7\x94\xBB/p.kvp");
  child->UpdateStatus();
  EXPECT_EQ(Utf8(child->windowTitle()), "p.kvp - /tmp/\xE6\xBC\xAB\xE7\x94\xBB/p.kvp ( 100% )");
  child->GetEngine()->SetName("Untitled");
  child->UpdateStatus();
  EXPECT_EQ(child->StatusText(0), "100%");
  EXPECT_EQ(child->StatusText(1), "1000 * 800 pixel");
  EXPECT_EQ(child->StatusText(2), "4.23 * 3.39 cm");
  EXPECT_EQ(child->StatusText(3), "600dpi");
  Shot(*form, "document-window.png");

  // A still right click on the canvas opens the snap menu at the pointer.
  double x = 0, y = 0;
  child->GetView()->CanvasToScreen(500, 400, x, y);
  const QPoint at(int(x / child->Canvas()->devicePixelRatioF()),
                  int(y / child->Canvas()->devicePixelRatioF()));
  QCursor::setPos(child->Canvas()->mapToGlobal(at));
  QTest::mousePress(child->Canvas(), Qt::RightButton, Qt::NoModifier, at);
  QTest::mouseRelease(child->Canvas(), Qt::RightButton, Qt::NoModifier, at);
  EXPECT_EQ(child->LastPopup(), child->PopupMenuBrush);
  EXPECT_TRUE(child->PopupMenuBrush->isVisible());
  QApplication::processEvents();
  if (const char* dir = std::getenv("KV_SHEET_DIR"))
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(dir) + "/snap-menu.png");
  child->PopupMenuBrush->hide();
}

TEST_F(DocumentWindow, MouseStrokeUndoRedoScrollAndZoom) {
  TMDIChild* child = NewPage(600, 500);
  ASSERT_NE(child, nullptr);
  CMangaEngine& engine = *child->GetEngine();
  QWidget* canvas = child->Canvas();
  ASSERT_EQ(Ink(engine), 0);
  Drag(canvas, QPoint(60, 60), QPoint(300, 200), 24);
  const int ink = Ink(engine);
  EXPECT_GT(ink, 100);
  Shot(*form, "document-window-stroke.png");
  EXPECT_TRUE(child->CanUndoNow());
  EXPECT_TRUE(form->Item("EditUndoItem")->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Z));

  form->Item("EditUndoItem")->trigger();
  EXPECT_EQ(Ink(engine), 0);
  // The scroll cache follows the history's change counter: undo leaves the
  // step count alone but moves the counter.
  child->RefreshScrollCacheIfUndoChanged(false);
  EXPECT_EQ(child->undoCountSeen, child->GetUndo()->GetChangeCounter());
  form->Item("EditRedoItem")->trigger();
  EXPECT_EQ(Ink(engine), ink);

  // A scroll-bar step moves the canvas.
  CMangaViewInfo& info = child->GetView()->GetViewInfo();
  double x0 = 0, y0 = 0;
  child->GetView()->CanvasToScreen(0, 0, x0, y0);
  child->ScrollBarX->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QApplication::processEvents();
  double x1 = 0, y1 = 0;
  child->GetView()->CanvasToScreen(0, 0, x1, y1);
  EXPECT_NE(x0, x1);
  EXPECT_EQ(y0, y1);

  // Two half notches of the wheel towards the user make one zoom-in step.
  const double zoom = info.GetScale();
  for (int i = 0; i < 2; ++i) {
    QWheelEvent wheel(QPointF(100, 100), canvas->mapToGlobal(QPointF(100, 100)), QPoint(),
                      QPoint(0, -60), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    if (i == 0) {
      EXPECT_EQ(info.GetScale(), zoom);
    }
  }
  EXPECT_GT(info.GetScale(), zoom);
  EXPECT_NE(Utf8(child->windowTitle()), "Untitled ( 100% )");
  Shot(*form, "document-window-drawn.png");
}

// Undo and redo as the canvas's key runs them, with no redraw after: the
// window's view paints what the step changed over its last whole picture,
// and shows what a whole render then draws.
TEST_F(DocumentWindow, UndoAndRedoPaintWhatAWholeRenderDraws) {
  TMDIChild* child = NewPage(600, 500);
  ASSERT_NE(child, nullptr);
  CMangaEngine& engine = *child->GetEngine();
  Drag(child->Canvas(), QPoint(60, 60), QPoint(300, 200), 24);
  const int ink = Ink(engine);
  ASSERT_GT(ink, 100);
  const auto picture = [&] {
    CImage32 image;
    image.CopyFrom(child->GetView()->GetCanvasImage());
    return image;
  };
  for (const int direction : {0, 1, 0}) {
    child->RedrawView();
    ASSERT_NE(child->GetUndo()->UndoRedo(direction, engine, child->GetChildView()), 0u);
    EXPECT_EQ(Ink(engine), direction == 0 ? 0 : ink);
    const CImage32 painted = picture();
    child->RedrawView();
    const CImage32 whole = picture();
    ASSERT_EQ(painted.Width(), whole.Width());
    int differ = 0;
    for (int y = 0; y < whole.Height(); ++y)
      differ += !std::equal(painted.RowAddress(y), painted.RowAddress(y) + whole.Width(),
                            whole.RowAddress(y));
    EXPECT_EQ(differ, 0) << "direction " << direction;
  }
}

// The user's clicks on a bar, beside the thumb and on an arrow, move the bar
// by a page and by a step, and the canvas by as much.
TEST_F(DocumentWindow, ScrollBarsTakeMouseClicks) {
  TMDIChild* child = NewPage(2000, 1600);
  ASSERT_NE(child, nullptr);
  CMangaView* view = child->GetView();
  ASSERT_LT(view->GetViewWidth(), 2000);
  ASSERT_LT(view->GetViewHeight(), 1600);
  struct Case {
    QScrollBar* bar;
    QStyle::SubControl part;
    int step;
  } cases[] = {
      {child->ScrollBarX, QStyle::SC_ScrollBarAddPage, child->ScrollBarX->pageStep()},
      {child->ScrollBarX, QStyle::SC_ScrollBarSubLine, -16},
      {child->ScrollBarY, QStyle::SC_ScrollBarAddPage, child->ScrollBarY->pageStep()},
      {child->ScrollBarY, QStyle::SC_ScrollBarAddLine, 16},
  };
  for (const Case& c : cases) {
    const bool horizontal = c.bar->orientation() == Qt::Horizontal;
    const auto origin = [&] {
      double x = 0, y = 0;
      view->CanvasToScreen(0, 0, x, y);
      return horizontal ? x : y;
    };
    const auto thumb = [&] {
      const QRect r = BarPart(c.bar, QStyle::SC_ScrollBarSlider);
      return horizontal ? r.left() : r.top();
    };
    const QRect target = BarPart(c.bar, c.part);
    ASSERT_FALSE(target.isEmpty()) << c.part;
    const int position = c.bar->value(), thumbAt = thumb();
    const double at = origin();
    QTest::mouseClick(c.bar, Qt::LeftButton, Qt::NoModifier, target.center());
    QApplication::processEvents();
    EXPECT_EQ(c.bar->value(), position + c.step) << horizontal << " " << c.part;
    // A larger position shows more of the canvas's far side.
    EXPECT_EQ(origin(), at - c.step) << horizontal << " " << c.part;
    if (c.part == QStyle::SC_ScrollBarAddPage) {
      EXPECT_GT(thumb(), thumbAt) << horizontal;
    }
  }
}

// Clicks run the bar up to its ends and no further at any zoom; after each
// the view's scroll follows the bar, the bar follows the scroll again and
// the other axis stays put. The bars stay usable after a zoom and for a new
// page.
TEST_F(DocumentWindow, ScrollBarClicksHoldAtTheEndsAtEveryZoom) {
  TMDIChild* child = NewPage(3000, 2400);
  ASSERT_NE(child, nullptr);
  CMangaView* view = child->GetView();
  const CMangaViewInfo& info = view->GetViewInfo();
  for (double zoom : {1.0, 0.5, 2.0, 0.25}) {
    child->SetZoomValue(zoom);
    QApplication::processEvents();
    const double z = info.GetScale();
    for (QScrollBar* bar : {child->ScrollBarX, child->ScrollBarY}) {
      const bool x = bar == child->ScrollBarX;
      SCOPED_TRACE(testing::Message() << "zoom " << z << (x ? " X" : " Y"));
      ASSERT_TRUE(bar->isEnabled());
      const int vs = x ? view->GetViewWidth() : view->GetViewHeight();
      const int cs = x ? view->GetCanvasWidth() : view->GetCanvasHeight();
      const int last = int(std::trunc(cs * z + 2 * vs)) - vs;
      ASSERT_EQ(bar->maximum(), last);
      const auto scroll = [&] { return x ? info.GetScrollX() : info.GetScrollY(); };
      const auto other = [&] { return x ? info.GetScrollY() : info.GetScrollX(); };
      const struct {
        QStyle::SubControl part;
        int sign, step, start;  // step 0: a page, however large
      } cases[] = {{QStyle::SC_ScrollBarAddLine, 1, 16, last - 40},
                   {QStyle::SC_ScrollBarSubLine, -1, 16, 40},
                   {QStyle::SC_ScrollBarAddPage, 1, 0, last / 2},
                   {QStyle::SC_ScrollBarSubPage, -1, 0, last / 2}};
      for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part);
        bar->setValue(c.start);
        QApplication::processEvents();
        for (int clicks = 0;; ++clicks) {
          ASSERT_LT(clicks, 20);
          const int before = bar->value();
          const double otherBefore = other();
          QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, BarPart(bar, c.part).center());
          QApplication::processEvents();
          const int after = bar->value();
          if (c.step != 0) {
            EXPECT_EQ(after, std::clamp(before + c.sign * c.step, 0, last));
          }
          if (before != (c.sign > 0 ? last : 0)) {
            EXPECT_GT((after - before) * c.sign, 0);
          }
          EXPECT_GE(after, 0);
          EXPECT_LE(after, last);
          EXPECT_DOUBLE_EQ(scroll(), vs + cs * z / 2 - after - vs / 2);
          EXPECT_EQ(int(std::trunc(vs + cs * z / 2 - scroll() - vs / 2)), after);
          EXPECT_DOUBLE_EQ(other(), otherBefore);
          if (after == before) break;
        }
        EXPECT_EQ(bar->value(), c.sign > 0 ? last : 0);
      }
    }
  }
  TMDIChild* second = NewPage(500, 400);
  ASSERT_NE(second, nullptr);
  for (TMDIChild* c : {child, second})
    for (QScrollBar* bar : {c->ScrollBarX, c->ScrollBarY}) EXPECT_TRUE(bar->isEnabled());
}

TEST_F(DocumentWindow, CloseQueryAsksOnlyForModifiedDocuments) {
  // Untouched: closes without a question.
  TMDIChild* clean = NewPage(200, 200);
  EXPECT_TRUE(clean->FormCloseQuery());
  EXPECT_TRUE(headless.messageBox.Calls().empty());

  TMDIChild* child = NewPage(200, 200);
  DragOnPage(child, QPointF(20, 20), QPointF(120, 80), 10);
  ASSERT_TRUE(child->GetEngine()->IsModified());
  // Undone back to the saved level: no question either.
  form->EditUndoItemClick();
  EXPECT_TRUE(child->FormCloseQuery());
  EXPECT_TRUE(headless.messageBox.Calls().empty());
  form->EditRedoItemClick();
  ASSERT_EQ(child->GetUndo()->GetSaveLevel(), 1);

  const struct {
    int answer;
    bool closes;
    int saveAs;
  } cases[] = {
      {kMessageAnswerCancel, false, 0},
      {CHeadlessMessageBox::kDismiss, false, 0},
      {kMessageAnswerYes, false, 1},  // Save As cancelled: the window stays
      {kMessageAnswerNo, true, 0},
  };
  int saveAsShown = 0;
  SetSaveAsRunner([&saveAsShown](TSaveAsRequest&) { return ++saveAsShown, false; });
  for (const auto& c : cases) {
    saveAsShown = 0;
    headless.messageBox.QueueAnswer(c.answer);
    EXPECT_EQ(child->FormCloseQuery(), c.closes) << c.answer;
    EXPECT_EQ(headless.messageBox.Calls().back().text,
              SjisToUtf8(GetMessageText(87)) + "\n\nUntitled");
    EXPECT_EQ(saveAsShown, c.saveAs);
  }
  SetSaveAsRunner(nullptr);

  // Closing the main window asks for the modified document even while
  // another one is active, and Cancel keeps everything open and unsaved.
  TMDIChild* other = NewPage(100, 100);
  ASSERT_EQ(form->GetActiveChild(), other);
  const size_t asked = headless.messageBox.Calls().size();
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  EXPECT_FALSE(form->close());
  EXPECT_EQ(headless.messageBox.Calls().size(), asked + 1);
  EXPECT_FALSE(PathExists(settings.home.path().toStdString() + "/kelvor+/config.xml"));
  EXPECT_TRUE(form->isVisible());
}

// A document under a Japanese folder, saved, closed, opened and closed
// again: every message that names its path (or its folder) shows it as the
// file system spells it.
TEST_F(DocumentWindow, MessagesShowJapanesePathsAsTheyAre) {
  QTemporaryDir temp;
  const std::string folder = temp.path().toStdString() + "/漫画";
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string path = folder + "/テスト.kvx";
  const auto text = [](int id) { return SjisToUtf8(GetMessageText(id)); };
  // The saves report to the program's progress window, which goes when
  // they end.
  CMainProgressWindow progressWindow;
  SetProgressWindow(&progressWindow);
  struct TUnset {
    ~TUnset() { SetProgressWindow(nullptr); }
  } unset;

  TMDIChild* child = NewPage(200, 200);
  DragOnPage(child, QPointF(20, 20), QPointF(120, 80), 10);
  ASSERT_TRUE(child->SaveToPath(path));
  EXPECT_TRUE(child->close());
  ASSERT_TRUE(form->OpenFile(path, true));
  child = form->GetActiveChild();
  ASSERT_NE(child, nullptr);
  EXPECT_TRUE(headless.messageBox.Calls().empty());
  DragOnPage(child, QPointF(30, 30), QPointF(150, 90), 10);
  ASSERT_TRUE(child->GetEngine()->IsModified());

  std::filesystem::create_directory(folder + "/部品");
  std::filesystem::copy_file(path, folder + "/部品/頁.kvx");
  std::ofstream(folder + "/壊れ.png") << "not a picture";
  const struct {
    const char* what;
    std::function<void()> run;
    std::string shown;
  } cases[] = {
      {"close question", [&] { EXPECT_FALSE(child->FormCloseQuery()); }, text(87) + "\n\n" + path},
      {"open again", [&] { EXPECT_FALSE(form->OpenFile(path, true)); }, path + "\n\n" + text(89)},
      {"missing file", [&] { EXPECT_FALSE(form->OpenFile(folder + "/無い.kvx", true)); },
       folder + "/無い.kvx\n\n" + text(90)},
      {"missing binary part", [&] { EXPECT_FALSE(form->OpenFile(folder + "/部品/頁.kvx", true)); },
       "BINARY part not found! \n\n" + folder + "/部品/頁.kvxbin"},
      {"not a picture", [&] { EXPECT_FALSE(form->OpenFile(folder + "/壊れ.png", true)); },
       text(88) + "\n\n" + folder + "/壊れ.png"},
      {"folder not writable",
       [&] {
         // Probed as a network folder is.
         SetNetworkFolderTest([](const std::string&) { return true; });
         EXPECT_FALSE(child->SaveToPath(folder + "/無い/テスト.kvx"));
         SetNetworkFolderTest(nullptr);
       },
       "Access Failed\n\n" + folder + "/無い"},
  };
  for (const auto& c : cases) {
    const size_t before = headless.messageBox.Calls().size();
    headless.messageBox.QueueAnswer(kMessageAnswerCancel);
    c.run();
    headless.messageBox.ClearAnswers();
    ASSERT_EQ(headless.messageBox.Calls().size(), before + 1) << c.what;
    EXPECT_EQ(headless.messageBox.Calls().back().text, c.shown) << c.what;
  }

  // "Yes" saves under the same name, and the window closes without asking
  // again.
  const size_t before = headless.messageBox.Calls().size();
  headless.messageBox.QueueAnswer(kMessageAnswerYes);
  EXPECT_TRUE(child->FormCloseQuery());
  ASSERT_EQ(headless.messageBox.Calls().size(), before + 1);
  EXPECT_EQ(headless.messageBox.Calls().back().text, text(87) + "\n\n" + path);
  EXPECT_EQ(child->GetEngine()->GetName(), path);
  EXPECT_EQ(child->GetUndo()->GetSaveLevel(), 0);
  EXPECT_TRUE(child->close());
  EXPECT_EQ(headless.messageBox.Calls().size(), before + 1);
}

// Quitting asks every modified document before any window closes: "No" for
// the first and "Cancel" for the second keeps both open as they were, and
// the first is asked again next time. With every answer given, all close.
TEST_F(DocumentWindow, QuittingAsksEveryWindowBeforeAnyCloses) {
  TMDIChild* first = NewPage(200, 200);
  DragOnPage(first, QPointF(20, 20), QPointF(120, 80), 10);
  TMDIChild* second = NewPage(200, 200);
  DragOnPage(second, QPointF(30, 30), QPointF(150, 90), 10);
  ASSERT_TRUE(first->GetEngine()->IsModified());
  ASSERT_TRUE(second->GetEngine()->IsModified());
  const auto open = [this] {
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    return form->MdiArea->subWindowList().size();
  };
  const std::string question = SjisToUtf8(GetMessageText(87)) + "\n\nUntitled";

  headless.messageBox.QueueAnswer(kMessageAnswerNo);
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  EXPECT_FALSE(form->close());
  ASSERT_EQ(headless.messageBox.Calls().size(), 2u);
  EXPECT_EQ(open(), 2);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(first->GetEngine()->IsModified());
  EXPECT_EQ(first->GetUndo()->GetSaveLevel(), 1);
  EXPECT_FALSE(PathExists(settings.home.path().toStdString() + "/kelvor+/config.xml"));

  // The first window's "No" was forgotten: closing it alone asks again.
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  EXPECT_FALSE(first->close());
  ASSERT_EQ(headless.messageBox.Calls().size(), 3u);
  EXPECT_EQ(headless.messageBox.Calls().back().text, question);
  EXPECT_EQ(open(), 2);

  headless.messageBox.QueueAnswer(kMessageAnswerNo);
  headless.messageBox.QueueAnswer(kMessageAnswerNo);
  EXPECT_TRUE(form->close());
  EXPECT_EQ(headless.messageBox.Calls().size(), 5u);
  EXPECT_EQ(open(), 0);
}

TEST_F(DocumentWindow, WindowsCascadeAndFitTheView) {
  TMDIChild* first = NewPage(300, 300);
  for (int i = 0; i < 2; ++i) NewPage(300, 300);
  TMDIChild* fourth = NewPage(300, 300);
  EXPECT_EQ(fourth->geometry().topLeft() - first->geometry().topLeft(), QPoint(75, 75));

  // Fit with rulers: an area 20 pixels smaller each way, then (10, 10).
  TMDIChild* child = NewPage(2000, 1000);
  CMangaView* view = child->GetView();
  const int vw = view->GetViewWidth(), vh = view->GetViewHeight();
  form->GetSystem()->SetRulerShow(true);
  child->ZoomToFit();
  const double expected = std::min((vw - 20) / 2000.0, (vh - 20) / 1000.0) * 0.99;
  CMangaViewInfo probe = view->GetViewInfo();
  probe.SetZoom(expected);
  EXPECT_DOUBLE_EQ(view->GetViewInfo().GetScale(), probe.GetScale());
  double cx = 0, cy = 0;
  view->CanvasToScreen(1000, 500, cx, cy);
  EXPECT_NEAR(cx, vw / 2.0 + 10, 1.0);
  EXPECT_NEAR(cy, vh / 2.0 + 10, 1.0);

  // A view under 10 pixels keeps its zoom.
  const double zoom = view->GetViewInfo().GetScale();
  child->resize(40, 100);
  QApplication::processEvents();
  child->FormResize();
  ASSERT_LT(view->GetViewWidth(), 30);
  child->ZoomToFit();
  EXPECT_EQ(view->GetViewInfo().GetScale(), zoom);
}

TEST_F(DocumentWindow, CursorKindsMapToSlots) {
  const int cases[][2] = {{0, 0},  {1, 5}, {21, -18}, {36, -11}, {57, -4}, {64, 66},
                          {60, 0}, {9, 0}, {59, 58},  {3, 57},   {-1, 0},  {65, 0}};
  for (const auto& c : cases) EXPECT_EQ(TMDIChild::CursorSlotOfKind(c[0]), c[1]) << c[0];
}

TEST_F(DocumentWindow, ContextMenusOpenOnAStillClickForTheTool) {
  TMDIChild* child = NewPage(400, 300);
  child->showPopups = false;
  TToolState& tool = GetToolState();
  auto click = [&](int button, QPoint press, QPoint release, uint32_t heldMs) {
    child->FormMouseDown(button, press.x(), press.y());
    headless.tick.Advance(heldMs);
    child->FormMouseUp(button, release.x(), release.y());
    return child->LastPopup();
  };
  // Brush: the snap menu, at the release point only when nothing moved.
  EXPECT_EQ(click(1, {50, 50}, {50, 50}, 10), child->PopupMenuBrush);
  EXPECT_EQ(click(1, {50, 50}, {51, 50}, 10), nullptr);
  EXPECT_EQ(click(2, {50, 50}, {59, 41}, 299), child->PopupMenuBrush);
  EXPECT_EQ(click(2, {50, 50}, {50, 50}, 300), nullptr);
  EXPECT_EQ(click(2, {50, 50}, {60, 50}, 10), nullptr);
  EXPECT_EQ(click(2, {50, 50}, {50, 40}, 10), nullptr);
  // The snap captions carry the keys of the snap commands.
  EXPECT_EQ(Utf8(child->ItemSnap[1]->text()),
            SjisToUtf8(GetMessageText(223) + ShortcutKeyText(45)));

  const struct {
    int kind, sub;
    QMenu* menu;
  } tools[] = {
      {TToolState::kShapeKind, 0, child->PopupMenuShape},  // fill rectangle
      {TToolState::kShapeKind, 2, nullptr},                // fill polygon: none at all
      {TToolState::kSelectKind, 2, nullptr},               // polygon selection
      {TToolState::kSelectKind, 0, child->PopupMenuShape},
      {TToolState::kViewKind, 0, nullptr},  // hand
      {TToolState::kTransformKind, 0, child->PopupMenuDiv},
  };
  for (const auto& t : tools) {
    tool.kind = t.kind;
    tool.SetSubTool(t.sub);
    EXPECT_EQ(click(1, {80, 80}, {80, 80}, 10), t.menu) << t.kind << "/" << t.sub;
  }
  // No panel under the pointer: the division items are off.
  EXPECT_FALSE(child->RowDivItem[2]->isEnabled());

  // While the curve guide is drawn the brush menu stays shut.
  tool = TToolState();
  CMangaAlign* align = child->GetEngine()->GetAlign();
  ASSERT_NE(align, nullptr);
  align->SetSnapMode(CMangaAlign::kSnapCurve);
  align->editing = 1;
  EXPECT_EQ(click(1, {80, 80}, {80, 80}, 10), nullptr);
  align->editing = 0;
  align->SetSnapMode(CMangaAlign::kSnapNone);
}

TEST_F(DocumentWindow, TransformStepsTurnToRightAngles) {
  TMDIChild* child = NewPage(100, 100);
  CMangaView* view = child->GetView();
  const struct {
    double from;
    bool right;
    double to;
  } cases[] = {
      {0, false, 270}, {45, false, 0}, {45, true, 90}, {90, true, 180}, {300, true, 360 - 0}};
  for (const auto& c : cases) {
    view->SetTransformAngle(c.from * std::numbers::pi / 180);
    child->RotateTransformStep(c.right);
    const double degrees = view->GetTransformAngle() * 180 / std::numbers::pi;
    EXPECT_NEAR(std::fmod(degrees, 360.0), std::fmod(c.to, 360.0), 1e-9) << c.from;
  }
}

TEST_F(DocumentWindow, SnapWayFromThePressAndClearing) {
  TMDIChild* child = NewPage(400, 300);
  CMangaAlign* align = child->GetEngine()->GetAlign();
  child->FormMouseDown(1, 30, 40);
  child->FormMouseUp(1, 30, 40);
  child->SetSnapWayAtPress();
  EXPECT_EQ(align->GetSnapMode(), CMangaAlign::kSnapParallel);
  EXPECT_EQ(align->editing, 1);
  double cx = 0, cy = 0;
  child->GetView()->ScreenToCanvas(30, 40, cx, cy);
  EXPECT_EQ(align->parallelCentreX, std::lround(cx));
  EXPECT_EQ(align->parallelCentreY, std::lround(cy));
  child->ClearSnapWay();
  EXPECT_EQ(align->GetSnapMode(), CMangaAlign::kSnapNone);
  EXPECT_EQ(align->editing, 0);
}

TEST_F(DocumentWindow, ReshapeLetsOnlyTheCursorFollowTheMouse) {
  TMDIChild* child = NewPage(400, 300);
  double x = 0, y = 0;
  child->GetView()->CanvasToScreen(50, 50, x, y);
  child->FormMouseDown(0, int(x), int(y));
  for (int i = 1; i <= 3; ++i) child->FormMouseMove(int(x) + 10 * i, int(y));
  const int dot = Ink(*child->GetEngine());
  ASSERT_GT(dot, 0);
  child->GetEngine()->SetReshaping(true);
  for (int i = 1; i <= 10; ++i) child->FormMouseMove(int(x) + 15 * i, int(y) + 10 * i);
  child->GetEngine()->SetReshaping(false);
  EXPECT_EQ(Ink(*child->GetEngine()), dot);
  child->FormMouseUp(0, int(x), int(y));
}

// A pen event between pixels reaches the stroke at the nearest device pixel
// of the canvas, not at the pixel its position is cut down to.
TEST_F(DocumentWindow, PenSampleLandsOnTheNearestPixel) {
  headless.tablet.present = true;
  headless.tablet.axes.unitsPerPixel = 64;
  CTablet* tablet = form->GetTablet();
  tablet->Open(form.get(), 0);
  ASSERT_TRUE(form->ReopenTablet());
  TMDIChild* child = NewPage(300, 200);
  GetToolState().kind = TToolState::kBrushKind;
  CBrushStroke& stroke = form->GetControl()->GetStroke();
  if (stroke.GetBrush() == nullptr) stroke.SetBrush(form->GetControl()->GetCurrentBrush());
  ASSERT_NE(stroke.GetBrush(), nullptr);
  const QPointF origin = child->Canvas()->mapToGlobal(QPointF(0, 0));
  const double dpr = child->Canvas()->devicePixelRatioF();
  auto pen = [&](QPointF local, int32_t pressure) {
    TPenPacket p;
    p.x = int32_t(std::lround((origin.x() + local.x()) * 64));
    p.y = int32_t(std::lround((origin.y() + local.y()) * 64));
    p.pressure = pressure;
    const uint32_t serial = headless.tablet.queue.Push(p);
    form->ApplicationMessage(kTabletPacketMessage, serial, tablet->GetContext());
  };
  form->ApplicationMessage(kTabletProximityMessage, 0, 1);  // the pen, not the mouse, draws
  const QPointF cases[] = {{40.75, 30.25}, {41.5, 30.5}, {42.25, 31.875}, {50, 60}};
  for (const QPointF local : cases) {
    // The hook reads the position before the packet: the first one places it.
    pen(local, 0);
    child->FormMouseDown(0, 0, 0);
    pen(local, 4096);
    ASSERT_EQ(stroke.GetPoints().size(), 1u) << local.x();
    double x = 0, y = 0;
    child->GetView()->ScreenToCanvas(std::floor(local.x() * dpr + 0.5),
                                     std::floor(local.y() * dpr + 0.5), x, y);
    EXPECT_EQ(stroke.GetPoints()[0].x, x) << local.x();
    EXPECT_EQ(stroke.GetPoints()[0].y, y) << local.y();
    pen(local, 0);
    child->FormMouseUp(0, 0, 0);
  }
}

// Qt's scale factor for the application of the fixture made after it.
struct TQtScaleFactor {
  explicit TQtScaleFactor(double factor) { qputenv("QT_SCALE_FACTOR", QByteArray::number(factor)); }
  ~TQtScaleFactor() { qunsetenv("QT_SCALE_FACTOR"); }
};

// The program's tablet service with a pen attached (offscreen Qt lists
// none); it outlives the main window whose reader reads it.
struct TQtPenService {
  class CPenAttached : public CQtPenTablet {
   public:
    bool IsPenPresent() override { return true; }
  } service;
};

// A main window on a screen scaled by the parameter, its pen fed by Qt's
// tablet events as the program routes them.
class ScaledScreen : public ::testing::WithParamInterface<double>,
                     private TQtScaleFactor,
                     protected TQtPenService,
                     public DocumentWindow {
 protected:
  ScaledScreen() : TQtScaleFactor(GetParam()) {}
};

// Pen events between device pixels reach the stroke at the nearest device
// pixel: each of a run of neighbours, odd ones included, at every scale.
TEST_P(ScaledScreen, PenKeepsTheDevicesResolution) {
  TPlatform services = headless.Services();
  services.tablet = &service;
  const CPlatformScope pen(services);
  app.installEventFilter(&service);
  service.SetMessageSink(
      [this](uint32_t message, uintptr_t wParam, intptr_t lParam, const TPenPacket* packet) {
        form->ApplicationMessage(message, wParam, lParam, packet);
      });
  CTablet* tablet = form->GetTablet();
  ASSERT_TRUE(tablet->Open(form.get(), 0));
  TMDIChild* child = NewPage(300, 200);
  const double dpr = child->Canvas()->devicePixelRatioF();
  ASSERT_EQ(dpr, GetParam());
  GetToolState().kind = TToolState::kBrushKind;
  CBrushStroke& stroke = form->GetControl()->GetStroke();
  if (stroke.GetBrush() == nullptr) stroke.SetBrush(form->GetControl()->GetCurrentBrush());
  ASSERT_NE(stroke.GetBrush(), nullptr);
  const QPointingDevice stylus(
      "pen", 1, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
      QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
  QWindow window;  // where the tablet events arrive; their global position counts
  auto send = [&](QEvent::Type type, QPointF local, double pressure) {
    QTabletEvent event(type, &stylus, local, child->Canvas()->mapToGlobal(local), pressure, 0, 0, 0,
                       0, 0, Qt::NoModifier, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendEvent(
        type == QEvent::TabletMove ? static_cast<QObject*>(&window) : static_cast<QObject*>(&app),
        &event);
  };
  send(QEvent::TabletEnterProximity, {}, 0);  // the pen, not the mouse, draws
  ASSERT_TRUE(tablet->IsPenRecognised());
  for (int d = 80; d < 86; ++d) {
    SCOPED_TRACE(d);
    // Within a third of a pixel of device pixel (d, d / 2 + 40).
    const int dy = d / 2 + 40;
    const QPointF local((d + (d % 2 ? 0.3 : -0.3)) / dpr, (dy + 0.3) / dpr);
    // The hook reads the position before the packet: the first one places it.
    send(QEvent::TabletMove, local, 0);
    child->FormMouseDown(0, 0, 0);
    send(QEvent::TabletMove, local, 0.5);
    ASSERT_EQ(stroke.GetPoints().size(), 1u);
    double x = 0, y = 0;
    child->GetView()->ScreenToCanvas(d, dy, x, y);
    EXPECT_EQ(stroke.GetPoints()[0].x, x);
    EXPECT_EQ(stroke.GetPoints()[0].y, y);
    send(QEvent::TabletMove, local, 0);
    child->FormMouseUp(0, 0, 0);
  }
  app.removeEventFilter(&service);
}

INSTANTIATE_TEST_SUITE_P(Ratios, ScaledScreen, ::testing::Values(1.0, 1.5, 2.0));

TEST_F(DocumentWindow, PenTextWithoutADocumentAndTheTailSwitch) {
  headless.tablet.present = true;
  headless.tablet.axes.pressureMax = 1024;
  CTablet* tablet = form->GetTablet();
  tablet->Open(form.get(), 0);
  ASSERT_TRUE(form->ReopenTablet());
  ASSERT_TRUE(tablet->IsAvailable());
  auto pen = [&](int32_t pressure, int32_t altitude) {
    TPenPacket p;
    p.x = 800;
    p.y = 600;
    p.pressure = pressure;
    p.altitude = altitude;
    const uint32_t serial = headless.tablet.queue.Push(p);
    return form->ApplicationMessage(kTabletPacketMessage, serial, tablet->GetContext());
  };
  EXPECT_FALSE(pen(512, 675));
  EXPECT_EQ(form->StatusText(1), GetMessageText(29) + " :  p 512/1024 x 800 y 600 alt 0.750");

  // Tail mode 0 leaves the tool alone.
  TToolState& tool = GetToolState();
  tool.kind = TToolState::kShapeKind;
  tool.shapeTool = 3;
  tool.brushTool = 2;
  tool.selectTool = 4;
  FormToolbar->userTool = tool;
  const TToolState before = tool;
  pen(0, -450);
  EXPECT_EQ(tool.kind, TToolState::kShapeKind);
  pen(0, 675);
  // Tail mode 1 with quick mask: the selection eraser, then the exact record.
  form->tailMode = 1;
  form->GetSystem()->SetQuickMask(true);
  pen(0, -450);
  EXPECT_EQ(tool.kind, TToolState::kSelectKind);
  EXPECT_EQ(tool.selectTool, 7);
  EXPECT_TRUE(form->tailSwitchActive);
  pen(0, 675);
  EXPECT_FALSE(form->tailSwitchActive);
  EXPECT_EQ(tool.kind, before.kind);
  EXPECT_EQ(tool.shapeTool, before.shapeTool);
  EXPECT_EQ(tool.brushTool, before.brushTool);
  EXPECT_EQ(tool.selectTool, before.selectTool);
}

TEST_F(DocumentWindow, AltReleasedSoonAfterAKeyIsLeftToTheKeyPath) {
  TMDIChild* child = NewPage(200, 200);
  child->FormKeyDown(VK_MENU);
  headless.keys.SetKeyDown(VK_MENU, true);
  headless.tick.Advance(400);
  EXPECT_FALSE(form->ApplicationMessage(TMainForm::kSysKeyUp, VK_MENU, 0));
  EXPECT_FALSE(child->GetEvent()->NoKeyHeld());
  headless.tick.Advance(1);
  EXPECT_TRUE(form->ApplicationMessage(TMainForm::kSysKeyUp, VK_MENU, 0));
  // A lone Alt never takes the menu bar.
  EXPECT_EQ(form->menuBar()->style()->styleHint(QStyle::SH_MenuBar_AltKeyNavigation, nullptr,
                                                form->menuBar()),
            0);
  EXPECT_TRUE(child->GetEvent()->NoKeyHeld());
  // Alt+Space as a system key reaches the controller.
  headless.keys.SetKeyDown(VK_SPACE, true);
  EXPECT_TRUE(form->ApplicationMessage(TMainForm::kSysKeyDown, VK_SPACE, 0));
  EXPECT_FALSE(child->GetEvent()->NoKeyHeld());
}

TEST_F(DocumentWindow, AntsSlowDownWithTheirDrawingTime) {
  const uint32_t cases[][2] = {{0, 200},    {100, 200},  {101, 500},  {200, 500},
                               {250, 1000}, {300, 1000}, {301, 1500}, {5000, 1500}};
  for (const auto& c : cases) EXPECT_EQ(TMainForm::AntTimerInterval(c[0]), int(c[1])) << c[0];
}

TEST_F(DocumentWindow, WatchTickRebuildsPanelsOncePerSwitch) {
  // A rebuild writes the layer panel's memory line afresh.
  auto rebuilds = [&] {
    FormLayer->StatusBar->showMessage("stale");
    form->TimerWatchTimer();
    return FormLayer->StatusText() != "stale";
  };
  EXPECT_TRUE(rebuilds());  // the first tick, no document
  EXPECT_FALSE(rebuilds());
  TMDIChild* a = NewPage(200, 200);
  // The halftone style is fitted to the document it switches to.
  CDither& dither = form->GetSystem()->GetDither();
  dither.SetScreen(dither.GetLines(), a->GetEngine()->GetDpi() + 1);
  EXPECT_TRUE(rebuilds());
  EXPECT_EQ(dither.GetDpi(), a->GetEngine()->GetDpi());
  EXPECT_FALSE(rebuilds());
  EXPECT_EQ(a->activationTick, GetTickMs());
  NewPage(200, 200);
  EXPECT_TRUE(rebuilds());
  form->MdiArea->setActiveSubWindow(a);
  EXPECT_TRUE(rebuilds());
  // A window whose first fit is not done is left alone.
  form->CreateDocumentWindow("");
  EXPECT_FALSE(rebuilds());
  EXPECT_FALSE(rebuilds());
}

TEST_F(DocumentWindow, IdleLayerRefreshesHistogramsAndNavigatorLater) {
  NewPage(200, 200);
  form->TimerWatchTimer();
  CMangaLayer* layer = GetActiveLayer();
  ASSERT_NE(layer, nullptr);
  CMangaEngine& engine = *form->GetActiveChild()->GetEngine();
  // The histograms are brought up to date (the layer no longer changed);
  // the navigator takes the changed part into its picture.
  const struct {
    uint32_t after;
    bool histograms, navigator;
  } cases[] = {{1000, false, false}, {1001, false, true}, {5000, false, true}, {5001, true, true}};
  for (const auto& c : cases) {
    headless.tick.Set(200000);
    layer->MarkChanged();
    engine.AddDirtyRect(10, 10, 20, 20);
    headless.tick.Advance(c.after);
    form->TimerWatchTimer();
    EXPECT_EQ(!layer->IsChanged(), c.histograms) << c.after;
    EXPECT_EQ(engine.GetDirtyRect()->IsEmpty(), c.navigator) << c.after;
  }
}

TEST_F(DocumentWindow, DragAtTheLeftEdgeScrollsEveryTick) {
  TMDIChild* child = NewPage(2000, 2000);
  TToolState& tool = GetToolState();
  tool.kind = TToolState::kViewKind;
  tool.viewTool = 5;  // ruler
  TControllerTestAccess::BeginPress(*child->GetEvent(), 0, 100, 100);
  QCursor::setPos(child->Canvas()->mapToGlobal(QPoint(1, 100)));
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  child->GetView()->CanvasToScreen(0, 0, x0, y0);
  form->TimerTabletTimer();
  child->GetView()->CanvasToScreen(0, 0, x1, y1);
  EXPECT_EQ(x1 - x0, 40);
  EXPECT_EQ(y1, y0);
  // Inside the view nothing moves.
  QCursor::setPos(child->Canvas()->mapToGlobal(QPoint(100, 100)));
  form->TimerTabletTimer();
  child->GetView()->CanvasToScreen(0, 0, x0, y0);
  EXPECT_EQ(x0, x1);
  child->GetEvent()->Reset(false);
}

TEST_F(DocumentWindow, TabTogglesPanelsAtMostEvery300ms) {
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(form->IsApplicationActive());
  headless.keys.SetKeyDown(VK_TAB, true);
  headless.keys.SetKeyDown(VK_CONTROL, true);
  form->TimerWatchTimer();
  EXPECT_TRUE(form->panelsShown);
  headless.keys.SetKeyDown(VK_CONTROL, false);
  form->TimerWatchTimer();
  EXPECT_FALSE(form->panelsShown);
  headless.tick.Advance(299);
  form->TimerWatchTimer();
  EXPECT_FALSE(form->panelsShown);
  headless.tick.Advance(1);
  form->TimerWatchTimer();
  EXPECT_TRUE(form->panelsShown);
}

// Counts the paints of every widget of the program while it lives.
class CPaintCount : public QObject {
 public:
  CPaintCount() { QApplication::instance()->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++count;
      painted.insert(watched->objectName().toStdString());
    }
    return false;
  }
  int count = 0;
  std::set<std::string> painted;
};

TEST_F(DocumentWindow, AnIdleProgramPaintsNothingWithOrWithoutADocument) {
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  // The event loop and the work of every timer, round after round, the clock
  // moving on by the watch timer's interval.
  const auto idle = [&](int rounds) {
    CPaintCount paints;
    for (int i = 0; i < rounds; ++i) {
      headless.tick.Advance(50);
      form->TimerWatchTimer();
      form->TimerTabletTimer();
      form->TimerAntTimer();
      FormControl->TimerUpdateTimer();
      QApplication::processEvents();
    }
    std::string names;
    for (const std::string& name : paints.painted) names += name + " ";
    return std::make_pair(paints.count, names);
  };
  idle(200);  // what the first start and its first ten seconds draw
  EXPECT_EQ(idle(100).first, 0) << idle(1).second;
  NewPage(600, 400);
  idle(200);
  EXPECT_EQ(idle(100).first, 0) << idle(1).second;
}

TEST_F(DocumentWindow, ATabTapBetweenTwoTicksTogglesThePanelsOnce) {
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  ASSERT_TRUE(FormLayer->isVisible());
  // Pressed and released before the timer looks: the key is no longer down.
  QTest::keyClick(form.get(), Qt::Key_Tab);
  form->TimerWatchTimer();
  EXPECT_FALSE(form->panelsShown);
  EXPECT_FALSE(FormLayer->isVisible());
  headless.tick.Advance(1000);
  form->TimerWatchTimer();  // the tap counts once
  EXPECT_FALSE(form->panelsShown);
  QTest::keyClick(form.get(), Qt::Key_Tab, Qt::ControlModifier);
  form->TimerWatchTimer();
  EXPECT_FALSE(form->panelsShown);
  QTest::keyClick(form.get(), Qt::Key_Tab);
  form->TimerWatchTimer();
  EXPECT_TRUE(form->panelsShown);
  EXPECT_TRUE(FormLayer->isVisible());
}

TEST_F(DocumentWindow, SnapShortcutsFollowTheTool) {
  TMDIChild* child = NewPage(300, 300);
  CMangaAlign* align = child->GetEngine()->GetAlign();
  headless.keys.SetKeyDown('2', true);  // command 45
  form->DispatchShortcuts();
  EXPECT_EQ(align->GetSnapMode(), CMangaAlign::kSnapParallel);
  EXPECT_EQ(align->editing, 1);
  form->DispatchShortcuts();
  EXPECT_EQ(align->editing, 0);

  GetToolState().kind = TToolState::kSelectKind;
  FormAlign->setWindowTitle("stale");
  form->DispatchShortcuts();
  EXPECT_EQ(align->GetGridMode(), 1);
  EXPECT_NE(FormAlign->windowTitle(), "stale");  // the snap panel's caption, redrawn

  // Nothing while the 3D editor shows.
  align->SetGridMode(0);
  FormObject3D->show();
  form->DispatchShortcuts();
  EXPECT_EQ(align->GetGridMode(), 0);
  FormObject3D->hide();
  headless.keys.SetKeyDown('2', false);
}

TEST_F(DocumentWindow, CommandLineFileOpensOnlyWhenItExists) {
  const struct {
    std::string path;
    size_t opens;
  } cases[] = {{program.path().toStdString() + "/missing.kvx", 0},
               {program.path().toStdString() + "/page.kvx", 1}};
  std::ofstream(cases[1].path) << "x";
  for (const auto& c : cases) {
    // An open that runs tells of the missing binary part.
    const size_t boxes = headless.messageBox.Calls().size();
    form->firstActivation = true;
    form->startupFile = c.path;
    form->FormActivate();
    form->FormActivate();  // later activations do nothing
    EXPECT_EQ(headless.messageBox.Calls().size() - boxes, c.opens) << c.path;
    EXPECT_FALSE(form->firstActivation);
  }
}

// A scripted run of the shape tools and the bucket on one page, as a person
// would draw them: drags for the boxes, clicks and a double click for the
// polygon, a click for the bucket, then undo.
// A click of the text tool opens the text editor's add road at the point
// where the button came up; on a text object it adds nothing.
TEST_F(DocumentWindow, TextToolClickAddsATextObjectWhereReleased) {
  TMDIChild* child = NewPage(400, 300);
  ASSERT_NE(child, nullptr);
  child->showPopups = false;
  CMangaEngine& engine = *child->GetEngine();
  int32_t index = -1;
  ASSERT_NE(engine.InsertVectorLayer(index), nullptr);
  CVectorList& objects = engine.GetCurrentLayer()->GetVectorList();
  TToolState& tool = GetToolState();
  tool.kind = TToolState::kMaterialKind;
  tool.materialTool = 2;
  auto click = [&](double x, double y) {
    double sx = 0, sy = 0;
    child->GetView()->CanvasToScreen(x, y, sx, sy);
    child->FormMouseDown(1, int(std::lround(sx)), int(std::lround(sy)));
    child->FormMouseUp(1, int(std::lround(sx)), int(std::lround(sy)));
  };
  ScriptModalOk("FormObjectText", [](QDialog&) { FormObjectText->Memo->setPlainText("abc"); });
  click(120, 80);
  ASSERT_EQ(objects.GetCount(), 1);
  const CMangaVector* o = objects.GetItem(0);
  EXPECT_EQ(o->GetType(), 12);
  EXPECT_EQ(o->GetName(), "abc");
  EXPECT_NEAR(o->GetRect().x, 120, 1);
  EXPECT_NEAR(o->GetRect().y, 80, 1);
  EXPECT_EQ(child->GetUndo()->PeekUndo()->label, "Vector (Add Text)");

  ScriptModalOk("FormObjectText", [](QDialog&) { FormObjectText->Memo->setPlainText("x"); });
  click(o->GetRect().x + 1, o->GetRect().y + 1);  // on the text just added
  EXPECT_EQ(objects.GetCount(), 1);
  // A double click on it opens its editor (the face, missing here, taken
  // as it is).
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  double sx = 0, sy = 0;
  child->GetView()->CanvasToScreen(o->GetRect().x + 2, o->GetRect().y + 2, sx, sy);
  child->FormMouseMove(int(std::lround(sx)), int(std::lround(sy)));
  child->FormDblClick();
  EXPECT_EQ(child->GetUndo()->PeekUndo()->label, "Vector Property");
  EXPECT_EQ(objects.GetItem(0)->GetName(), "x");
  ClearModalScripts();
}

TEST_F(DocumentWindow, DoubleClickEditsTheTextUnderThePointerNotTheCurrentOne) {
  TMDIChild* child = NewPage(400, 300);
  ASSERT_NE(child, nullptr);
  child->showPopups = false;
  CMangaEngine& engine = *child->GetEngine();
  int32_t index = -1;
  ASSERT_NE(engine.InsertVectorLayer(index), nullptr);
  CVectorList& objects = engine.GetCurrentLayer()->GetVectorList();
  TToolState& tool = GetToolState();
  tool.kind = TToolState::kMaterialKind;
  tool.materialTool = 2;
  auto screen = [&](double x, double y, int& sx, int& sy) {
    double fx = 0, fy = 0;
    child->GetView()->CanvasToScreen(x, y, fx, fy);
    sx = int(std::lround(fx));
    sy = int(std::lround(fy));
  };
  auto click = [&](double x, double y) {
    int sx = 0, sy = 0;
    screen(x, y, sx, sy);
    child->FormMouseDown(1, sx, sy);
    child->FormMouseUp(1, sx, sy);
  };
  ScriptModalOk("FormObjectText", [](QDialog&) { FormObjectText->Memo->setPlainText("first"); });
  click(60, 50);
  ScriptModalOk("FormObjectText", [](QDialog&) { FormObjectText->Memo->setPlainText("second"); });
  click(250, 200);
  ASSERT_EQ(objects.GetCount(), 2);
  const int32_t first = objects.GetItem(0)->GetName() == "first" ? 0 : 1;
  ASSERT_NE(objects.GetCurrentIndex(), first) << "the text added last is current";

  ScriptModalOk("FormObjectText", [](QDialog&) { FormObjectText->Memo->setPlainText("edited"); });
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  const NRECT r = objects.GetItem(first)->GetRect();
  int sx = 0, sy = 0;
  screen(r.x + 2, r.y + 2, sx, sy);
  child->FormMouseMove(sx, sy);
  child->FormDblClick();
  EXPECT_EQ(objects.GetItem(first)->GetName(), "edited");
  EXPECT_EQ(objects.GetItem(1 - first)->GetName(), "second");
  ClearModalScripts();
}

TEST_F(DocumentWindow, ShapeToolsAndBucketDrawThroughTheCanvas) {
  TMDIChild* child = NewPage(600, 400);
  ASSERT_NE(child, nullptr);
  child->resize(680, 560);
  QApplication::processEvents();
  CMangaEngine& engine = *child->GetEngine();
  auto inked = [&](int x, int y) {
    return (engine.GetCurrentLayer()->GetTile32().GetPixel(x, y) >> 24) != 0;
  };
  auto toScreen = [&](QPointF p) {
    double x = 0, y = 0;
    child->GetView()->CanvasToScreen(p.x(), p.y(), x, y);
    const double dpr = child->Canvas()->devicePixelRatioF();
    return QPoint(int(x / dpr), int(y / dpr));
  };
  TToolState& tool = GetToolState();
  tool.kind = TToolState::kShapeKind;

  tool.shapeTool = 0;  // rectangle
  DragOnPage(child, {40, 40}, {160, 140}, 6);
  tool.shapeTool = 1;  // ellipse
  DragOnPage(child, {200, 40}, {320, 140}, 6);
  tool.shapeTool = 7;  // rectangle frame
  DragOnPage(child, {360, 40}, {560, 200}, 6);
  EXPECT_TRUE(inked(100, 90));
  EXPECT_TRUE(inked(260, 90));
  EXPECT_FALSE(inked(204, 44));   // the ellipse's corner stays clear
  EXPECT_FALSE(inked(460, 120));  // inside the frame
  EXPECT_TRUE(inked(361, 120));

  tool.shapeTool = 2;  // polygon: three clicks, the last one doubled
  for (QPointF p : {QPointF(60, 250), QPointF(200, 250), QPointF(130, 360)}) {
    QTest::mouseClick(child->Canvas(), Qt::LeftButton, Qt::NoModifier, toScreen(p));
    QTest::qWait(1);
  }
  QTest::mouseDClick(child->Canvas(), Qt::LeftButton, Qt::NoModifier, toScreen({130, 360}));
  QApplication::processEvents();
  EXPECT_TRUE(inked(130, 290));
  EXPECT_FALSE(inked(70, 350));

  // The line and the frame take clicked points the same way.
  auto clickPath = [&](int sub, std::initializer_list<QPointF> points) {
    tool.shapeTool = sub;
    QPointF last;
    for (QPointF p : points) {
      QTest::mouseClick(child->Canvas(), Qt::LeftButton, Qt::NoModifier, toScreen(p));
      QTest::qWait(1);
      last = p;
    }
    QTest::mouseDClick(child->Canvas(), Qt::LeftButton, Qt::NoModifier, toScreen(last));
    QApplication::processEvents();
  };
  clickPath(3, {{260, 240}, {330, 300}, {400, 240}});  // line
  EXPECT_TRUE(inked(295, 270));
  EXPECT_FALSE(inked(330, 250));
  clickPath(4, {{430, 240}, {580, 240}, {580, 380}, {430, 380}});  // frame
  EXPECT_TRUE(inked(430, 310));
  EXPECT_FALSE(inked(505, 310));

  Shot(*form, "drawing-tools-shapes.png");
  tool.shapeTool = 5;  // bucket inside the frame
  QTest::mouseClick(child->Canvas(), Qt::LeftButton, Qt::NoModifier, toScreen({460, 120}));
  QApplication::processEvents();
  EXPECT_TRUE(inked(460, 120));
  EXPECT_FALSE(inked(580, 300));  // outside the frame
  Shot(*form, "drawing-tools.png");

  form->Item("EditUndoItem")->trigger();
  EXPECT_FALSE(inked(460, 120));
  EXPECT_TRUE(inked(130, 290));
  tool = TToolState();
}

}  // namespace
}  // namespace gesk

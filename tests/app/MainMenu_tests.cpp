// The menu bar: what each menu offers for the state of the active document,
// the commands with logic of their own, and the saved snap guides.

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>

#include <functional>
#include <set>
#include <string>

#include "app/HeadlessMainWindow.h"
#include "app/childwin.h"
#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/SnapData.h"
#include "document/UndoData.h"
#include "image/ClipboardImage.h"
#include "platform/MessageBoxHost.h"
#include "platform/VirtualKeys.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/SelectModeWin.h"
#include "ui/dialogs/SnapNameWin.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/PanelSurface.h"
#include "view/MangaView.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {
namespace {

// Fixture for tests that run menu rules and commands on one or more pages. The helpers take the
// page as an argument, because several tests keep more than one document open.
class MainMenu : public HeadlessMainWindow {
 protected:
  // Starts from an empty script queue, so a dialog without a script of its own counts as
  // cancelled. That is why NewPage queues an OK for FormNew itself.
  MainMenu() { ClearModalScripts(); }
  ~MainMenu() override { ClearModalScripts(); }

  // A page whose one layer is of the kind (0 1 bit, 1 8 bits, 2 32 bits).
  TMDIChild* NewPage(int kind = 2, int w = 600, int h = 400) {
    FormNew->EditWidth->setText(QString::number(w));
    FormNew->EditHeight->setText(QString::number(h));
    FormNew->ComboBoxDpi->setCurrentIndex(2);
    FormNew->ComboBoxLayer->setCurrentIndex(kind);
    // Has to be queued before the click, because the dialog opens and closes inside
    // FileNewItemClick.
    ScriptModalOk("FormNew");
    TMDIChild* child = form->FileNewItemClick();
    EXPECT_NE(child, nullptr);
    QApplication::processEvents();
    return child;
  }
  // Looks the layer up on each call, so it follows a change of the current layer.
  CMangaLayer& Layer(TMDIChild* child) { return *child->GetEngine()->GetCurrentLayer(); }
  CMangaSelect& Selection(TMDIChild* child) { return *child->GetEngine()->GetCurrentSelection(); }
  // A small selected square; its shape kind as given.
  void Select(TMDIChild* child, int32_t shape = CMangaSelect::kShapeOther) {
    // Writes 100 mask pixels, 10 to 19 in both directions, without going through a command, so no
    // undo step is added. The shape kind is set apart from the pixels, which lets a test pair the
    // same square with another kind.
    CImageTile8& mask = Selection(child).GetMask();
    for (int y = 10; y < 20; ++y)
      for (int x = 10; x < 20; ++x) mask.SetPixel(x, y, 255);
    Selection(child).SetShapeKind(shape);
  }
  // One opaque pixel is enough for the layer to count as not empty. It lies outside the square
  // that Select marks.
  void Paint(TMDIChild* child) { Layer(child).GetTile32().SetPixel(5, 5, 0xFF112233u); }

  // Reads the state left by the menu's last rule run. After changing the document a test has to
  // call the matching ItemClick first, or it sees old values.
  bool On(const char* name) { return form->Item(name)->isEnabled(); }
  // Returns the enabled names as a set, so one comparison catches an item wrongly on as well as
  // one wrongly off, whatever the order.
  std::set<std::string> Enabled(std::initializer_list<const char*> names) {
    std::set<std::string> on;
    for (const char* name : names)
      if (On(name)) on.insert(name);
    return on;
  }
  // The undo steps of the page, and the newest one's label.
  static int32_t Steps(TMDIChild* child) { return child->GetUndo()->GetCount(); }
  // Gives an empty string when there is no step, so a comparison with a label fails instead of
  // reading through null.
  static std::string Newest(TMDIChild* child) {
    const TUndoData* step = child->GetUndo()->PeekUndo();
    return step ? step->label : std::string();
  }

  // Declared before the scope that refers to it: members are destroyed in reverse order, so the
  // scope ends while the clipboard still exists.
  CMemoryClipboard clipboard;
  CClipboardScope clipboardScope{clipboard};
};

// Names to hand to Enabled. The array behind a namespace-scope initializer_list lives as long as
// the list, so the tests can walk it at any time.
const std::initializer_list<const char*> kEdit = {
    "EditUndoItem",        "EditRedoItem",     "EditCopyItem",        "EditCopyCombinedItem",
    "EditCutItem",         "EditPasteItem",    "EditSelectCutItem",   "EditLayerCombineItem",
    "EditDraftDeleteItem", "EditFillItem",     "EditFillPatternItem", "EditClearItem",
    "EditResizeItem",      "EditResampleItem", "EditRotateItem"};

// The whole list is also what an unlocked 32-bit layer is expected to offer, so a new filter item
// added here is expected there too.
const std::initializer_list<const char*> kFilter = {
    "FilterColorLevelItem",  "FilterColorTonecurveItem", "FilterColorChannelItem",
    "FilterColorPosterItem", "FilterColorHSVItem",       "FilterColorBalanceItem",
    "FilterColorMonoYItem",  "FilterColorMonoRGBItem",   "FilterBlurGaussItem",
    "FilterBlurMotionItem",  "FilterBlurRadialItem",     "FilterPixelMosaicItem",
    "FilterPixelNoiseItem",  "FilterDrawConcentItem",    "FilterDrawRyusenItem",
    "FilterDrawUniItem",     "FilterDrawCloudItem",      "FilterDrawSandItem"};

// SelectMenuRules compares against this list; an item missing here could be enabled wrongly
// without a test noticing.
const std::initializer_list<const char*> kSelect = {
    "SelectAllItem",        "SelectClearItem",     "SelectInverseItem", "SelectExtendItem",
    "SelectShrinkItem",     "SelectGaussItem",     "SelectRectItem",    "SelectConvertItem",
    "SelectConvertAddItem", "SelectTransformItem", "SelectBorderItem"};

// Captions are compared exactly, including the mnemonic and a trailing space. Of the two 100%
// items only one may own Ctrl+Alt+0, since Qt treats a key shared by two active actions as
// ambiguous and triggers neither.
TEST_F(MainMenu, TheTreeCarriesNamesCaptionsAndKeys) {
  const struct {
    const char* name;
    const char* caption;
    const char* key;
  } items[] = {
      {"FileNewItem", "新規作成(&N)...", "Ctrl+N"},
      {"FileSaveAsItem", "名前を付けて保存(&A)...", "Ctrl+Shift+S"},
      {"FileTabletInitItem", "タブレットの初期化(&I) ", "F8"},
      {"EditCopyCombinedItem", "コピー / 統合状態(&B)", "Ctrl+Alt+C"},
      {"EditFillItem", "塗りつぶし(&F)", "Ins"},
      {"EditFillPatternItem", "パターン塗りつぶし(&P)...", "Shift+Ins"},
      {"EditClearItem", "クリア(&D)", "Del"},
      {"SelectInverseItem", "反転(&I)", "Ctrl+Shift+I"},
      {"FilterColorHSVItem", "色相(&H)...", "Ctrl+U"},
      {"ViewZoom100Item", "100%", "Ctrl+Alt+0"},
      {"ViewZoom100bItem", "100%", ""},
      {"ViewPixelGridItem", "拡大時のピクセル単位グリッドの表示", "Ctrl+Alt+G"},
      {"WindowPaletteItem", "パレットの表示(&P)", ""},
      {"HelpFolderItem", "設定フォルダを開く(&F)...", ""},
  };
  for (const auto& item : items) {
    SCOPED_TRACE(item.name);
    QAction* action = form->Item(item.name);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->objectName().toStdString(), item.name);
    EXPECT_EQ(action->text().toStdString(), item.caption);
    // PortableText spells keys the same on each platform and in each language; an item without a
    // key gives an empty string.
    EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText).toStdString(), item.key);
    // An application-wide shortcut also works while another window of the program, such as a
    // panel, has the focus.
    if (!action->shortcut().isEmpty()) {
      EXPECT_EQ(action->shortcutContext(), Qt::ApplicationShortcut);
    }
  }
  // The tops and submenus are reached by their names too.
  for (const char* name :
       {"FileItem", "EditItem", "SelectItem", "FilterItem", "ViewItem", "SnapItem", "WindowItem",
        "HelpItem", "FilterDrawItem", "EditRotateItem"})
    EXPECT_NE(form->Item(name), nullptr) << name;
  EXPECT_EQ(form->Item("HelpItem")->text().toStdString(), "&Help");
}

// Without a document no item is on. A locked layer blocks the items that would change its pixels,
// while copying and cutting the page to the selection stay available.
TEST_F(MainMenu, EditMenuFollowsTheDocumentAndTheLock) {
  form->EditItemClick();
  EXPECT_TRUE(Enabled(kEdit).empty());

  TMDIChild* child = NewPage();
  Select(child);
  FormBrush->selectedPattern = 0;
  Layer(child).GetProperties().locked = 1;
  form->EditItemClick();
  for (const char* name : {"EditCutItem", "EditFillItem", "EditClearItem", "EditFillPatternItem"})
    EXPECT_FALSE(On(name)) << name;
  EXPECT_TRUE(On("EditCopyItem"));
  EXPECT_TRUE(On("EditSelectCutItem"));
}

// The offer shrinks with the layer's depth: 18 filters for 32 bits, 13 for 8 bits, 4 for 1 bit and
// none for a vector layer. A lock takes away all of them.
TEST_F(MainMenu, FilterMenuByLayerKindAndLock) {
  form->FilterItemClick();
  EXPECT_TRUE(Enabled(kFilter).empty());
  const std::set<std::string> all(kFilter.begin(), kFilter.end());
  const std::set<std::string> eight = {
      "FilterColorTonecurveItem", "FilterColorLevelItem", "FilterColorPosterItem",
      "FilterBlurGaussItem",      "FilterBlurMotionItem", "FilterBlurRadialItem",
      "FilterPixelMosaicItem",    "FilterPixelNoiseItem", "FilterDrawConcentItem",
      "FilterDrawRyusenItem",     "FilterDrawUniItem",    "FilterDrawCloudItem",
      "FilterDrawSandItem"};
  const std::set<std::string> one = {"FilterPixelNoiseItem", "FilterDrawConcentItem",
                                     "FilterDrawRyusenItem", "FilterDrawUniItem"};
  const struct {
    int32_t kind;
    bool locked;
    std::set<std::string> want;
  } cases[] = {{kLayer32, false, all},
               {kLayer32, true, {}},
               {kLayer8, false, eight},
               {kLayer1, false, one},
               {kLayerVector, false, {}}};
  TMDIChild* child = NewPage();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // Retypes the same layer instead of opening a page for each case; the rules look only at the
    // current kind and lock.
    Layer(child).SetKind(c.kind);
    Layer(child).GetProperties().locked = c.locked ? 1 : 0;
    form->FilterItemClick();
    EXPECT_EQ(Enabled(kFilter), c.want);
  }
  // A set silently drops repeated names, so the count shows that thirteen different ones were
  // listed.
  EXPECT_EQ(eight.size(), 13u);
  // Not while the selection is being transformed.
  Layer(child).SetKind(kLayer32);
  // The last case left a vector layer behind. The layer is made 32-bit, unlocked and painted
  // again, so that the transform alone can be what turns the filters off.
  Layer(child).GetProperties().locked = 0;
  Paint(child);
  child->GetView()->BeginTransform();
  form->FilterItemClick();
  EXPECT_TRUE(Enabled(kFilter).empty());
  child->CancelSelectionTransform();
}

// Walks one page through the states the rules depend on: selection, shape kind, visibility, layer
// kind and a running transform. SelectItemClick follows each change, because only then are the
// items set again.
TEST_F(MainMenu, SelectMenuRules) {
  TMDIChild* child = NewPage();
  // An empty 32-bit layer without a selection.
  form->SelectItemClick();
  EXPECT_EQ(Enabled(kSelect), std::set<std::string>{"SelectAllItem"});

  Paint(child);
  Select(child, CMangaSelect::kShapeAll);
  form->SelectItemClick();
  // Converting to a rectangle is pointless for a selection that covers everything or already is a
  // rectangle, so only the third shape kind offers it.
  EXPECT_FALSE(On("SelectRectItem"));
  for (const char* name : {"SelectClearItem", "SelectTransformItem", "SelectConvertItem",
                           "SelectConvertAddItem", "SelectBorderItem"})
    EXPECT_TRUE(On(name)) << name;
  Selection(child).SetShapeKind(CMangaSelect::kShapeRect);
  form->SelectItemClick();
  EXPECT_FALSE(On("SelectRectItem"));
  Selection(child).SetShapeKind(CMangaSelect::kShapeOther);
  form->SelectItemClick();
  EXPECT_TRUE(On("SelectRectItem"));

  // A hidden layer cannot be transformed; a vector layer has no pixels.
  Layer(child).GetProperties().visible = 0;
  form->SelectItemClick();
  EXPECT_FALSE(On("SelectTransformItem"));
  EXPECT_TRUE(On("SelectConvertItem"));
  Layer(child).GetProperties().visible = 1;
  Layer(child).SetKind(kLayerVector);
  form->SelectItemClick();
  // The seven items left work on the mask alone. Those missing need pixels from the layer.
  EXPECT_EQ(Enabled(kSelect),
            (std::set<std::string>{"SelectAllItem", "SelectClearItem", "SelectInverseItem",
                                   "SelectExtendItem", "SelectShrinkItem", "SelectGaussItem",
                                   "SelectRectItem"}));
  Layer(child).SetKind(kLayer32);

  // During a free transform only the apply item is offered.
  child->GetView()->BeginTransform();
  form->SelectItemClick();
  EXPECT_EQ(Enabled(kSelect), std::set<std::string>{"SelectTransformItem"});
  // While the transform runs the same item applies it, so its caption changes. The old caption
  // returns only when the rules run again after the cancel.
  EXPECT_EQ(form->Item("SelectTransformItem")->text().toStdString(), "変形の適用(&T)");
  child->CancelSelectionTransform();
  form->SelectItemClick();
  EXPECT_EQ(form->Item("SelectTransformItem")->text().toStdString(), "選択領域の画像変形(&T)");
}

// The list has five fixed entries, shown for the first windows in the order of the MDI area. The
// number in the caption counts from 1, while ActivateChild and the item names count from 0.
TEST_F(MainMenu, WindowMenuListsTheFirstFiveDocuments) {
  form->WindowItemClick();
  EXPECT_FALSE(form->Item("MDIChildSepalate")->isVisible());
  EXPECT_FALSE(form->Item("WindowCanvasFixItem")->isEnabled());
  for (int i = 0; i < 6; ++i) NewPage(2, 100, 100);
  form->WindowItemClick();
  EXPECT_TRUE(form->Item("MDIChildSepalate")->isVisible());
  // Stays -1 if no listed entry carries the check mark, which is the right result while the sixth
  // window is active.
  int checked = -1;
  for (int i = 0; i < 5; ++i) {
    QAction* item = form->Item("MDIChildItem" + std::to_string(i));
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->text().toStdString(), "&" + std::to_string(i + 1) + " Untitled");
    if (item->isChecked()) checked = i;
  }
  // The sixth is the active one, and is not listed.
  EXPECT_EQ(checked, -1);
  form->ActivateChild(2);
  form->WindowItemClick();
  EXPECT_TRUE(form->Item("MDIChildItem2")->isChecked());
  EXPECT_EQ(form->GetActiveChild(), form->MdiArea->subWindowList()[2]);
  // A document's name is its path as the file system spells it.
  auto* second = qobject_cast<TMDIChild*>(form->MdiArea->subWindowList()[1]);
  // The caption shows the full name in UTF-8, so a path with Japanese characters has to arrive
  // unchanged.
  second->GetEngine()->SetName("/home/作家/原稿 1.kvx");
  form->WindowItemClick();
  EXPECT_EQ(form->Item("MDIChildItem1")->text().toStdString(), "&2 /home/作家/原稿 1.kvx");
}

// Measures in multiples of one RedrawView, because a single repaint may take more than one render.
TEST_F(MainMenu, ViewKeysRepaintTheCanvasAsOftenAsTheirCommand) {
  TMDIChild* child = NewPage();
  const CMangaView& view = *child->GetView();
  // Counted as renders: a repaint with nothing changed reuses the kept
  // composite instead of compositing again.
  const auto composites = [&](const std::function<void()>& run) {
    // The count only grows, so the difference before and after belongs to the command that was
    // run.
    const int64_t before = view.GetRenderCount();
    run();
    return view.GetRenderCount() - before;
  };
  const int64_t one = composites([&] { child->RedrawView(); });
  // At 0 the comparisons below would all read 0 == 0 and prove nothing.
  ASSERT_GT(one, 0);
  // Opening the menu repaints once; its keys run its rules first, without
  // a repaint of their own.
  EXPECT_EQ(composites([&] { form->ViewItemClick(); }), one);
  const struct {
    const char* item;
    int repaints;
  } keys[] = {{"ViewGridItem", 1},
              {"ViewPixelGridItem", 1},
              {"ViewFitWindowItem", 1},
              // The zoom and its refresh after the command.
              {"ViewZoom100Item", 2}};
  for (const auto& key : keys) {
    // A key held while the menu had the focus is forgotten before the item
    // runs, Ctrl+0 included, whose zoom refreshes nothing after it.
    child->GetEvent()->KeyDown(child->Handle(), VK_SHIFT);
    // Makes sure that Shift really counts as held; otherwise the check after the trigger would
    // pass without anything having been forgotten.
    ASSERT_FALSE(child->GetEvent()->NoKeyHeld());
    EXPECT_EQ(composites([&] { form->Item(key.item)->trigger(); }), key.repaints * one) << key.item;
    EXPECT_TRUE(child->GetEvent()->NoKeyHeld()) << key.item;
  }
}

// The view's orientation from a turned, mirrored view: 0 mirrors it back,
// 1 ends the turn alone, 2 ends both. Without a document nothing happens.
TEST_F(MainMenu, ResetViewOrientationByCode) {
  // Called before a page exists, to show that it returns without touching a view.
  form->ResetViewOrientation(2);
  TMDIChild* child = NewPage();
  CMangaView& view = *child->GetView();
  const CMangaViewInfo& info = view.GetViewInfo();
  const struct {
    int code;
    bool mirrored;
    bool turned;
  } cases[] = {{0, false, true}, {1, true, false}, {2, false, false}};
  for (const auto& c : cases) {
    view.SetRotation(child->Handle(), 0.5, true);
    // ToggleMirror only flips the state, so it is called just when the view is not mirrored yet.
    // That way each case starts both turned and mirrored.
    if (!info.IsMirrored()) view.ToggleMirror(child->Handle());
    form->ResetViewOrientation(c.code);
    EXPECT_EQ(info.IsMirrored(), c.mirrored) << c.code;
    // Comparing with exactly 0.0 works because ending the turn sets the angle to zero instead of
    // turning back by 0.5.
    EXPECT_EQ(info.GetAngle() != 0.0, c.turned) << c.code;
    if (info.IsMirrored()) view.ToggleMirror(child->Handle());
  }
}

// The navigator's mirror and end buttons and its double click run the View
// menu's commands on the active document's view, and the panel's buttons
// follow.
TEST_F(MainMenu, NavigatorMirrorsAndEndsTheViewTransform) {
  TMDIChild* child = NewPage();
  const CMangaViewInfo& info = child->GetView()->GetViewInfo();
  ASSERT_NE(FormNavi, nullptr);
  // Brings the buttons up to date once for the untouched view. After that the end button has to
  // follow the view with no further call.
  FormNavi->UpdateButtons();
  EXPECT_FALSE(FormNavi->ToolButtonDefault->isEnabled());
  QTest::mousePress(FormNavi->ToolButtonFlip, Qt::LeftButton);
  EXPECT_TRUE(info.IsMirrored());
  EXPECT_TRUE(FormNavi->ToolButtonDefault->isEnabled());
  QTest::mouseRelease(FormNavi->ToolButtonFlip, Qt::LeftButton);
  QTest::mousePress(FormNavi->ToolButtonFlip, Qt::LeftButton);
  EXPECT_FALSE(info.IsMirrored());
  QTest::mouseRelease(FormNavi->ToolButtonFlip, Qt::LeftButton);

  // Turned and mirrored: the end button and the double click both end it.
  for (int road = 0; road < 2; ++road) {
    // Sets up the same state for both ways out. The flip button toggles, so this relies on the
    // round before having left the view unmirrored.
    child->GetView()->SetRotation(child->Handle(), 0.5, true);
    QTest::mousePress(FormNavi->ToolButtonFlip, Qt::LeftButton);
    QTest::mouseRelease(FormNavi->ToolButtonFlip, Qt::LeftButton);
    ASSERT_TRUE(info.IsMirrored());
    ASSERT_NE(info.GetAngle(), 0.0);
    if (road == 0) {
      QTest::mousePress(FormNavi->ToolButtonDefault, Qt::LeftButton);
      QTest::mouseRelease(FormNavi->ToolButtonDefault, Qt::LeftButton);
    } else {
      QTest::mouseDClick(FormNavi->Client, Qt::LeftButton);
    }
    EXPECT_FALSE(info.IsMirrored()) << road;
    EXPECT_EQ(info.GetAngle(), 0.0) << road;
    EXPECT_FALSE(FormNavi->ToolButtonDefault->isEnabled()) << road;
  }
}

// Triggering an item runs the menu's rules before its command, so a key cannot do what the opened
// menu would refuse.
TEST_F(MainMenu, KeysRunOnlyWhatTheMenuOffers) {
  TMDIChild* child = NewPage();
  Paint(child);
  const int32_t steps = Steps(child);
  // Ctrl+X without a selection: the menu's rule stops it.
  form->Item("EditCutItem")->trigger();
  EXPECT_EQ(Steps(child), steps);
  Select(child);
  form->Item("EditCutItem")->trigger();
  EXPECT_EQ(Steps(child), steps + 1);
  EXPECT_EQ(Newest(child), "Cut");
  // The key stays live after a refusal.
  Selection(child).GetMask().FreeAllTiles();
  // A refused item must not stay disabled: Qt ignores a trigger on a disabled action, and the next
  // Ctrl+X would be lost although a selection exists again.
  form->Item("EditCutItem")->trigger();
  Select(child);
  form->Item("EditCutItem")->trigger();
  EXPECT_EQ(Steps(child), steps + 2);
}

// Sends real key events through the focused widget. Window activation and focus come first, since
// Qt delivers shortcuts only to an active window.
TEST_F(MainMenu, PressedKeysReachTheMenuUnlessATextFieldUsesThem) {
  TMDIChild* child = NewPage();
  Paint(child);
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  child->Canvas()->setFocus();
  const int32_t before = Steps(child);
  QTest::keyClick(child->Canvas(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Steps(child), before);
  Select(child);
  QTest::keyClick(child->Canvas(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Steps(child), before + 1);
  EXPECT_EQ(Newest(child), "Cut");
  // Del clears the selected pixels: one "Clear (Selected)" step.
  const int32_t steps = child->GetUndo()->GetCount();
  QTest::keyClick(child->Canvas(), Qt::Key_Delete);
  EXPECT_EQ(child->GetUndo()->GetCount(), steps + 1);

  // A text field on the main window keeps its editing keys.
  auto* edit = new QLineEdit("abc", form.get());
  edit->show();
  edit->setFocus();
  // Moves past the 150 ms guard of ClearSelection. Without this a Del that wrongly reached the
  // menu might be held back by the guard, and the test would pass for the wrong reason.
  headless.tick.Advance(1000);
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClick(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->text().toStdString(), "bc");
  EXPECT_EQ(child->GetUndo()->GetCount(), steps + 1);
  // Nothing is selected in the field, so its own cut does nothing either. The point is that the
  // page gets no "Cut" step although its selection is still there.
  QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Steps(child), steps + 1);
  // The form is the field's parent and would delete it later; deleting it here takes it off the
  // form at once.
  delete edit;
}

// The page with the focus closes, not the one opened first, and the remaining page becomes the
// active one.
TEST_F(MainMenu, CtrlWClosesTheActiveDocumentFromItsCanvas) {
  TMDIChild* first = NewPage();
  TMDIChild* second = NewPage();
  form->activateWindow();
  QApplication::setActiveWindow(form.get());
  second->Canvas()->setFocus();
  QTest::keyClick(second->Canvas(), Qt::Key_W, Qt::ControlModifier);
  // A window that closes through deleteLater goes only when its DeferredDelete event is handled,
  // so that event is sent before the windows are counted.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(form->DocumentWindowCount(), 1);
  EXPECT_EQ(form->GetActiveChild(), first);
}

// The setting is two bits, 1 for the ants and 2 for the colour. Switching off the only visible
// part turns the other one on: from 1 the ants item gives 2, then 3, then 2 again, and 0 is not
// reached.
TEST_F(MainMenu, SelectionDisplayNeverLosesBothParts) {
  form->GetSystem()->SetSelectionDisplay(1);
  std::vector<int> seen;
  for (int i = 0; i < 3; ++i) {
    form->Item("SelectAntsItem")->trigger();
    seen.push_back(form->GetSystem()->GetSelectionDisplay());
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 2}));
  seen.clear();
  for (int i = 0; i < 3; ++i) {
    form->Item("SelectColorItem")->trigger();
    seen.push_back(form->GetSystem()->GetSelectionDisplay());
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 3, 1}));
}

// The test drives the clock itself in steps of 50 ms, so the result does not depend on the
// machine's speed.
TEST_F(MainMenu, HeldDeleteClearsAtMostEvery150Ms) {
  TMDIChild* child = NewPage();
  Select(child);
  // Each clear of the selected pixels is one undo step.
  const int32_t steps = child->GetUndo()->GetCount();
  for (int i = 0; i < 10; ++i) {
    form->ClearSelection();
    headless.tick.Advance(50);
  }
  // At 0, 150, 300 and 450 ms.
  EXPECT_EQ(child->GetUndo()->GetCount(), steps + 4);
  // Fill shares the guard.
  form->ClearSelection();
  form->FillSelection();
  EXPECT_EQ(child->GetUndo()->GetCount(), steps + 4);
  // On a vector layer the selected objects go instead.
  headless.tick.Advance(200);
  Layer(child).SetKind(kLayerVector);
  child->GetEngine()->InsertVectorObject(&Layer(child), 0)->SetRect(1, 1, 4, 4);
  form->ClearSelection();
  EXPECT_EQ(Layer(child).GetVectorList().GetCount(), 0);
  EXPECT_EQ(child->GetUndo()->GetCount(), steps + 5);
  EXPECT_EQ(Newest(child), "Vector (Delete)");
}

// What the clipboard holds decides the route. Copied vector objects return as objects, while an
// image pasted on a vector layer becomes a new object there, so the count goes from 1 to 2 to 3.
TEST_F(MainMenu, PasteRoutesBetweenObjectsAndPixels) {
  TMDIChild* child = NewPage();
  Layer(child).SetKind(kLayerVector);
  child->GetEngine()->InsertVectorObject(&Layer(child), 0)->SetRect(1, 1, 4, 4);
  form->EditCopyItemClick();
  form->EditPasteItemClick();
  EXPECT_EQ(Layer(child).GetVectorList().GetCount(), 2);
  ASSERT_NE(child->GetUndo()->PeekUndo(), nullptr);
  EXPECT_EQ(child->GetUndo()->PeekUndo()->label, "Paste Vector");

  CImageTile32 pixels;
  ASSERT_TRUE(pixels.Resize(4, 4));
  pixels.SetPixel(1, 1, 0xFF00FF00u);
  // Replaces the copied object on the clipboard, so the second paste finds pixels and no vector
  // data.
  ASSERT_TRUE(CopyTiledImage32ToClipboard(pixels));
  form->EditPasteItemClick();
  // The pixels come in as an image object.
  EXPECT_EQ(Layer(child).GetVectorList().GetCount(), 3);
  EXPECT_EQ(Newest(child), "Paste (32bpp)");
}

// A bitmap with the program's own marker keeps its alpha without a question. One without the
// marker asks whether its alpha is meant; after No each pixel becomes opaque.
TEST_F(MainMenu, NewFromClipboardAsksOnlyForeignImages) {
  CImageTile32 pixels;
  ASSERT_TRUE(pixels.Resize(3, 2));
  pixels.SetPixel(0, 0, 0x80FF0000u);
  // Our own copy: the marker block beside the bitmap; no question.
  ASSERT_TRUE(CopyTiledImage32ToClipboard(pixels));
  form->FileNewClipItemClick();
  EXPECT_TRUE(headless.messageBox.Calls().empty());
  TMDIChild* own = form->GetActiveChild();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(Layer(own).GetTile32().GetPixel(0, 0) >> 24, 0x80u);
  // Layer names and message texts share the Shift_JIS form, so they compare directly. The message
  // box holds UTF-8, which is why the checks on it convert first.
  EXPECT_EQ(Layer(own).GetNameString(), GetMessageText(1));

  // The same bitmap from another program: No makes it opaque.
  std::vector<uint8_t> dib;
  {
    // The data can be read only while the clipboard is open. The block closes it again before the
    // next step opens it.
    CClipboardOpen open;
    ASSERT_TRUE(clipboard.GetData(TClipboardFormat::Dib, dib));
  }
  // Takes away the marker block as well, so putting back only the DIB makes the picture look like
  // another program's.
  ClearClipboard();
  {
    CClipboardOpen open;
    clipboard.SetData(TClipboardFormat::Dib, dib);
  }
  headless.messageBox.QueueAnswer(kMessageAnswerNo);
  form->FileNewClipItemClick();
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  EXPECT_EQ(headless.messageBox.Calls()[0].text, SjisToUtf8(GetMessageText(5)));
  TMDIChild* foreign = form->GetActiveChild();
  ASSERT_NE(foreign, own);
  EXPECT_EQ(Layer(foreign).GetTile32().GetPixel(0, 0) >> 24, 0xFFu);
  // This pixel was never painted, so its alpha was 0; No has to make it opaque as well.
  EXPECT_EQ(Layer(foreign).GetTile32().GetPixel(2, 1) >> 24, 0xFFu);

  // A bitmap the reader refuses: message 2 and no document.
  dib.resize(20);
  ClearClipboard();
  {
    CClipboardOpen open;
    clipboard.SetData(TClipboardFormat::Dib, dib);
  }
  const int windows = form->DocumentWindowCount();
  form->FileNewClipItemClick();
  EXPECT_EQ(form->DocumentWindowCount(), windows);
  EXPECT_EQ(headless.messageBox.Calls().back().text, SjisToUtf8(GetMessageText(2)));
}

// On the 8-bit page the command returns without recording. On the 32-bit page mode 1 takes the
// mean, (255 + 0 + 0) / 3 = 85 = 0x55, and mode 0 the luma, 0.587 x 255 = 149.7, stored as 149 =
// 0x95.
TEST_F(MainMenu, MonochromeRecordsOnlyOn32BitLayers) {
  TMDIChild* child = NewPage(1);
  form->FilterMonochrome(0);
  EXPECT_EQ(child->GetUndo()->GetCount(), 0);
  TMDIChild* colour = NewPage(2);
  CImageTile32& tiles = colour->GetEngine()->GetCurrentLayer()->GetTile32();
  tiles.SetPixel(0, 0, 0xFFFF0000u);
  form->FilterMonochrome(1);
  ASSERT_EQ(colour->GetUndo()->GetCount(), 1);
  EXPECT_EQ(colour->GetUndo()->PeekUndo()->label, "Filter (Mono/RGB)");
  EXPECT_EQ(tiles.GetPixel(0, 0), 0xFF555555u);  // the mean of 255, 0, 0
  tiles.SetPixel(0, 0, 0xFF00FF00u);
  form->FilterMonochrome(0);
  EXPECT_EQ(colour->GetUndo()->PeekUndo()->label, "Filter (Mono/Y)");
  EXPECT_EQ(tiles.GetPixel(0, 0), 0xFF959595u);  // the luma of green
}

// The return value tells the caller whether it may go on. An untouched transform ends without a
// question; after a change Cancel gives false and leaves the transform running, while No ends it
// and gives true.
TEST_F(MainMenu, FinishTransformAsksOnlyAfterAChange) {
  TMDIChild* child = NewPage();
  Paint(child);
  form->StartTransform();
  EXPECT_TRUE(child->GetView()->IsTransforming());
  EXPECT_TRUE(form->FinishTransform());
  EXPECT_FALSE(child->GetView()->IsTransforming());
  EXPECT_TRUE(headless.messageBox.Calls().empty());

  form->StartTransform();
  // Any real change would do; the angle is the simplest one to set without mouse input.
  child->GetView()->SetTransformAngle(0.5);
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  EXPECT_FALSE(form->FinishTransform());
  EXPECT_TRUE(child->GetView()->IsTransforming());
  EXPECT_EQ(headless.messageBox.Calls().back().text, SjisToUtf8(GetMessageText(164)));
  headless.messageBox.QueueAnswer(kMessageAnswerNo);
  EXPECT_TRUE(form->FinishTransform());
  EXPECT_FALSE(child->GetView()->IsTransforming());
}

TEST_F(MainMenu, SelectionTintOpacityIsKeptIn16To240) {
  const struct {
    double typed;
    int stored;
  } cases[] = {{250.0, 240}, {5.0, 16}, {100.7, 100}};
  for (const auto& c : cases) {
    ScriptModalOk("FormSelectMode", [&](QDialog&) {
      FormSelectMode->sliderValue[0] = c.typed;
      FormSelectMode->sliderValue[1] = c.typed;
    });
    form->SelectSettingItemClick();
    EXPECT_EQ(form->GetSystem()->GetSelectColorAlpha(), c.stored) << c.typed;
    EXPECT_EQ(form->GetSystem()->GetQuickMaskAlpha(), c.stored) << c.typed;
  }
  // Cancel keeps what was there.
  FormSelectMode->sliderValue[0] = 200;
  form->SelectSettingItemClick();
  EXPECT_EQ(form->GetSystem()->GetSelectColorAlpha(), 100);
}

// The panel is hidden and the child position set to 40 beforehand, so a reset that started before
// the answer would show. After OK the panel is marked shown and the position is 0.
TEST_F(MainMenu, WindowResetWithCancelMovesNothing) {
  FormNavi->hide();
  FormNavi->shown = false;
  form->childLeft = 40;
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  form->WindowInitItemClick();
  EXPECT_FALSE(FormNavi->isVisible());
  EXPECT_FALSE(FormNavi->shown);
  EXPECT_EQ(form->childLeft, 40);
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  form->WindowInitItemClick();
  EXPECT_TRUE(FormNavi->shown);
  EXPECT_EQ(form->childLeft, 0);
  EXPECT_EQ(headless.messageBox.Calls()[0].text, SjisToUtf8(GetMessageText(15)));
}

// The item stores the active window's rectangle in the form and is on only while the two differ,
// so it goes off right after use.
TEST_F(MainMenu, WindowCanvasFixTakesTheNormalWindowsRectangle) {
  TMDIChild* child = NewPage(2, 100, 100);
  child->setGeometry(30, 20, 400, 300);
  form->WindowItemClick();
  EXPECT_TRUE(form->Item("WindowCanvasFixItem")->isEnabled());
  form->WindowCanvasFixItemClick();
  EXPECT_EQ(form->childLeft, 30);
  EXPECT_EQ(form->childTop, 20);
  EXPECT_EQ(form->childWidth, 400);
  EXPECT_EQ(form->childHeight, 300);
  form->WindowItemClick();
  EXPECT_FALSE(form->Item("WindowCanvasFixItem")->isEnabled());
  // A maximized window has no rectangle of its own worth keeping, so the command leaves the stored
  // 400 as it was.
  child->showMaximized();
  form->WindowCanvasFixItemClick();
  EXPECT_EQ(form->childWidth, 400);
}

// The guide being edited belongs to the align panel, while saved guides belong to the page. Save
// copies from the first to the second, so a test sets the mode on Align before calling it.
class MainMenuSnaps : public MainMenu {
 protected:
  CMangaAlign& Align() { return FormAlign->GetAlign(); }
  void Save(const char* name) {
    // The script keeps only the pointer to the name. That is enough, because the dialog runs
    // inside SnapAddItemClick, before the caller's temporary string is gone.
    ScriptModalOk("FormSnapName",
                  [name](QDialog&) { FormSnapName->EditName->setText(QString::fromUtf8(name)); });
    form->SnapAddItemClick();
  }
  std::vector<std::string> Names(TMDIChild* child) {
    std::vector<std::string> names;
    for (const CSnapData& snap : child->GetEngine()->GetSnapList()) names.push_back(snap.name);
    return names;
  }
};

// A new guide goes to the front and the list is cut to ten, so after saving 0 to 10 the oldest,
// "0", is gone.
TEST_F(MainMenuSnaps, TheListKeepsTheTenNewestInUseOrder) {
  TMDIChild* child = NewPage();
  Align().SetSnapMode(CMangaAlign::kSnapParallel);
  for (int i = 0; i < 11; ++i) Save(std::to_string(i).c_str());
  EXPECT_EQ(Names(child),
            (std::vector<std::string>{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}));
  form->SnapItemClick();
  // Items count from 0 and mnemonics from 1. The tenth item uses &0, so that each entry has a
  // single digit key.
  EXPECT_EQ(form->Item("Snap0Item")->text().toStdString(),
            "&1 " + SjisToUtf8(GetMessageText(165)) + " : 10");
  EXPECT_EQ(form->Item("Snap9Item")->text().toStdString().substr(0, 3), "&0 ");

  // Index 3 is "7"; applying it moves it to the front and shifts only the three entries before it.
  form->ApplySnap(3);
  EXPECT_EQ(Names(child),
            (std::vector<std::string>{"7", "10", "9", "8", "6", "5", "4", "3", "2", "1"}));
  form->ApplySnap(0);
  EXPECT_EQ(Names(child)[0], "7");
  // Indexes outside the list, 10 and -1 here, are ignored.
  form->ApplySnap(10);
  form->ApplySnap(-1);
  EXPECT_EQ(Names(child).size(), 10u);
  // Neither saving nor applying marks the document changed.
  EXPECT_FALSE(child->GetEngine()->IsModified());
  // A cancelled name keeps the list.
  form->SnapAddItemClick();
  EXPECT_EQ(Names(child)[0], "7");
}

// Axis and perspective modes cannot be saved, and a curve only once its editing is finished.
// Without a document the save item is off and the ten entries are hidden.
TEST_F(MainMenuSnaps, TheSaveItemNeedsAGuideThatCanBeKept) {
  form->SnapItemClick();
  EXPECT_FALSE(form->Item("SnapAddItem")->isEnabled());
  for (int i = 0; i < 10; ++i)
    EXPECT_FALSE(form->Item("Snap" + std::to_string(i) + "Item")->isVisible());

  NewPage();
  const struct {
    int mode;
    bool editing;
    bool offered;
  } cases[] = {
      {CMangaAlign::kSnapParallel, false, true},     {CMangaAlign::kSnapAxis, false, false},
      {CMangaAlign::kSnapPerspective, false, false}, {CMangaAlign::kSnapRadial, false, true},
      {CMangaAlign::kSnapConcentric, false, true},   {CMangaAlign::kSnapCurve, false, true},
      {CMangaAlign::kSnapCurve, true, false},        {CMangaAlign::kSnapNone, false, false}};
  for (const auto& c : cases) {
    // Setting mode and editing state in each round keeps the cases independent; the second curve
    // case differs from the first only by the editing flag.
    Align().SetSnapMode(c.mode);
    Align().editing = c.editing ? 1 : 0;
    form->SnapItemClick();
    EXPECT_EQ(form->Item("SnapAddItem")->isEnabled(), c.offered) << c.mode << " " << c.editing;
  }
  Align().editing = 0;
}

// The caption depends on radialKind as well as on kind. The guide is put straight into the list,
// so the test needs no matching state in the align panel.
TEST_F(MainMenuSnaps, RadialSnapsAtAVanishingPointAreCaptionedSo) {
  TMDIChild* child = NewPage();
  CSnapData snap;
  snap.kind = CSnapData::kRadial;
  snap.radialKind = 1;
  snap.name = "v";
  child->GetEngine()->GetSnapList().push_back(snap);
  form->SnapItemClick();
  EXPECT_EQ(form->Item("Snap0Item")->text().toStdString(), "&1 消失点 : v");
  EXPECT_FALSE(form->Item("Snap1Item")->isVisible());
}

// A second form is built after the tablet is switched on, because the fixture's own form was
// created without one. That form then serves to show that its status text stays unchanged.
TEST_F(MainMenu, TabletInitShowsTheContextNumber) {
  headless.tablet.present = true;
  TMainForm withPen(nullptr, program.path().toStdString());
  withPen.FileTabletInitItemClick();
  const std::string status = SjisToUtf8(withPen.StatusText(0));
  // rfind with position 0 tests whether the text starts with this prefix. The number that follows
  // is left open, and only the closing bracket is checked.
  EXPECT_EQ(status.rfind("タブレットを初期化しました (#", 0), 0u) << status;
  EXPECT_EQ(status.back(), ')');
  // Without a tablet nothing is reported.
  const std::string before = form->StatusText(0);
  form->FileTabletInitItemClick();
  EXPECT_EQ(form->StatusText(0), before);
}

// The highest place allowed is 8 pixels below the menu bar. A top above that is moved down to it,
// and one further down is returned unchanged.
TEST_F(MainMenu, PanelTopsStayBelowTheMenuBar) {
  const int floor = form->geometry().top() + form->menuBar()->height() + 8;
  EXPECT_EQ(form->ClampPanelTop(-100), floor);
  EXPECT_EQ(form->ClampPanelTop(floor + 50), floor + 50);
}

}  // namespace
}  // namespace gesk

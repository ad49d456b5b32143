// The object panel driven by clicks and its menus offscreen, against a
// stand-in main window, checking the document and its history.

#include <gtest/gtest.h>

#include <QMouseEvent>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/Clipboard.h"
#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaUndo.h"
#include "filters/Dither.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "ops/EditHost.h"
#include "ops/ObjectClipboard.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/ObjectPropertyWin.h"
#include "ui/panels/ObjectClipboard.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {
namespace {

// Sends one left-button event straight to the widget at the widget-local point (x, y), and the
// handler has run by the time this returns. Qt reports the causing button separately from the
// buttons still held, so a move carries no causing button but keeps the left one held, as in a
// drag, and a release leaves nothing held. The event carries no modifiers; ClickRow sets Ctrl
// through the platform's key state instead.
void Mouse(QWidget* w, QEvent::Type type, int x, int y) {
  const QPointF p(x, y);
  QMouseEvent event(
      type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

// The message text converted from Shift-JIS to UTF-8, so that it can be compared with
// QString::toStdString(), which yields UTF-8.
std::string Message(int id) { return SjisToUtf8(GetMessageText(id)); }

// The scale dialog answers from `scale` (OK while it holds a pair).
class CObjectHost : public CFakePanelHost {
 public:
  // Keeps the requests in order, so a test can look at the last one after an action.
  void RefreshPanels(uint32_t flags) override { refreshes.push_back(flags); }
  // One document window, id 5, the active one.
  std::vector<TObjectClipWindow> DocumentWindows() override {
    // Without a document there is no window, which agrees with ActiveWindowId returning 0 and
    // ActiveEditHost returning null.
    if (!doc) return {};
    return {{5, &doc->engine, &undo}};
  }
  uint32_t ActiveWindowId() override { return doc ? 5 : 0; }
  bool AskObjectScale(bool fixed, std::string& x, std::string& y) override {
    // Recorded before the cancel check, so a cancelled dialog counts as asked too.
    scaleAsked.push_back(fixed);
    if (scale.empty()) return false;
    x = scale[0], y = scale[1];
    return true;
  }
  // The move dialog answers from `move` (OK while it holds a pair).
  bool AskObjectMove(int32_t dpi, double& dx, double& dy) override {
    // Stored even when the dialog is cancelled, so a test can check the resolution handed over
    // without moving anything.
    moveDpi = dpi;
    if (move.empty()) return false;
    dx = move[0], dy = move[1];
    return true;
  }
  // The document window's controller over the same document.
  struct Edit : CEditHost {
    // A back pointer, not owned. The document is looked up through it on each call, so the one
    // that Open puts in later is found although this object is built together with the host.
    CObjectHost* host;
    explicit Edit(CObjectHost* h) : host(h) {}
    CMangaEngine* EditDocument() override { return host->doc ? &host->doc->engine : nullptr; }
    CMangaUndo* EditUndo() override { return &host->undo; }
    CMangaControl* EditControl() override { return nullptr; }
    double EditViewAngle() override { return 0; }
    CMangaBrush* EditBrush() override { return nullptr; }
    TToolState* EditToolState() override { return nullptr; }
    bool SetupBrushForTool(double, double) override { return false; }
    void RedrawEditView(IWindow*) override {}
    void UpdateVectorLayers(int32_t) override {}
  } edit{this};
  CEditHost* ActiveEditHost() override { return doc ? &edit : nullptr; }
  // The scanner delivers `scanned` bits per pixel (0: nothing) at 300 dpi.
  bool AcquireScannerImage(CImage32& image32, CImage8& image8, CImage1& image1, int& depth,
                           int& dpi) override {
    // Just the image that matches the depth gets a size; the other two stay as the caller passed
    // them. With 0 none is touched and the call reports failure.
    if (scanned == 32) image32.Resize(5, 4);
    if (scanned == 8) image8.Resize(5, 4);
    if (scanned == 1) image1.Resize(5, 4);
    depth = scanned;
    dpi = 300;
    return scanned != 0;
  }
  int scanned = 0;
  std::vector<uint32_t> refreshes;
  std::vector<double> move;
  int32_t moveDpi = 0;
  std::vector<std::string> scale;
  std::vector<bool> scaleAsked;
};

// The fixture behind all the tests here. A test that needs a document calls Open before Start, so
// that the panel is created with the layer and its objects in place.
class ObjectPanel : public ::testing::Test {
 protected:
  ObjectPanel() { host.folder = dir.Path().string() + "/"; }
  // This body runs before the members are destroyed, so the forms go while the host, the
  // application and the platform still exist. The host is unset last, because the forms may not
  // outlive it.
  ~ObjectPanel() override {
    DestroyPanelForms();
    SetPanelHost(nullptr);
  }
  // A raster layer 0 and a vector layer 1 with objects of the kinds,
  // bottom first; the vector layer current.
  void Open(std::vector<int32_t> kinds) {
    host.doc = std::make_unique<TViewDocument>(128, 128, 200, 200, kLayer32);
    AddCanvasLayer(Doc(), kLayerVector);
    for (size_t k = 0; k < kinds.size(); ++k) {
      // Inserted at index k, so the list order equals the order of the kinds.
      CMangaVector* o = Doc().InsertVectorObject(Layer(), int32_t(k));
      // Objects are 8 x 8 and 10 apart on the top edge: object 2 covers x 20 to 28. The expected
      // positions in the move, centre and mirror tests are worked out from this.
      o->SetRect(int32_t(k) * 10, 0, 8, 8);
      // Written after SetRect so that the wanted kind stands. The geometry stays the plain
      // rectangle, whatever the kind.
      o->GetProp().kind = kinds[k];
    }
  }
  void Start() {
    // The host must be set before the forms are created, since they load their saved placement
    // from its settings.
    SetPanelHost(&host);
    CreatePanelForms();
    FormObject->resize(220, 400);
    FormObject->show();
    // Called directly, so the panel has laid itself out for the new size and document before the
    // first click.
    FormObject->FormResize();
  }
  CMangaEngine& Doc() { return host.doc->engine; }
  CMangaLayer* Layer() { return Doc().GetLayer(1); }
  CVectorList& Objects() { return Layer()->GetVectorList(); }
  // The middle of object i's row (the topmost object first).
  int RowY(int i) { return 40 * (Objects().GetCount() - 1 - i) + 20; }
  // Rows are 40 high and run from the top object down: with four objects, object 3 is clicked at y
  // 20 and object 0 at y 140. The position is worked out from the current count, so it stays right
  // after a delete. Ctrl is let go afterwards so that it does not leak into the next click.
  void ClickRow(int i, bool ctrl = false) {
    platform.keys.SetKeyDown(VK_CONTROL, ctrl);
    Mouse(FormObject->Client, QEvent::MouseButtonPress, 100, RowY(i));
    Mouse(FormObject->Client, QEvent::MouseButtonRelease, 100, RowY(i));
    platform.keys.SetKeyDown(VK_CONTROL, false);
  }
  // The flagged indices in ascending order, whatever order they were clicked in.
  std::vector<int32_t> Selected() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < Objects().GetCount(); ++i)
      if (Objects().IsFlagged(i)) out.push_back(i);
    return out;
  }
  // The label of the step that would be undone next, or an empty string when nothing is recorded.
  std::string Label() {
    const TUndoData* u = host.undo.PeekUndo();
    return u ? u->label : "";
  }

  // The order of these members matters: the scope takes its services from the platform, and the
  // host comes last so that it is destroyed first, before the application and the folder.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CObjectHost host;
};

TEST_F(ObjectPanel, WithoutLeftTheOtherPlacementKeysAreIgnored) {
  // "Left" is deliberately not set; a visible flag of false and a top of 5 would both show if they
  // were read.
  host.config.SetNum("ObjectWindow", "Top", 5);
  host.config.SetBool("ObjectWindow", "Visible", false);
  Start();
  // Shown at the default place, whatever the other keys say.
  EXPECT_TRUE(FormObject->shown);
  EXPECT_NE(FormObject->y(), 5);
  // The title without a document; with a vector layer open it is message 79 instead.
  EXPECT_EQ(FormObject->windowTitle().toStdString(), Message(77));
  EXPECT_FALSE(FormObject->ObjectItem->isEnabled());
}

TEST_F(ObjectPanel, ItsSavedPlaceSizeAndShownFlagComeBack) {
  Start();
  FormObject->move(70, 80);
  FormObject->resize(250, 300);
  FormObject->SaveSettings();
  DestroyPanelForms();
  // Not Start(), which would resize and show the panel itself and so hide whether the saved values
  // were restored.
  CreatePanelForms();
  EXPECT_EQ(FormObject->pos(), QPoint(70, 80));
  EXPECT_EQ(FormObject->size(), QSize(250, 300));
  EXPECT_TRUE(FormObject->shown && FormObject->isVisible());

  FormObject->hide();
  // The flag is kept apart from Qt's own visibility, so both are cleared here and both are checked
  // after the reload.
  FormObject->shown = false;
  FormObject->SaveSettings();
  DestroyPanelForms();
  CreatePanelForms();
  EXPECT_FALSE(FormObject->shown || FormObject->isVisible());
}

TEST_F(ObjectPanel, ClicksSelectAndTheSelectMenuInverts) {
  Open({1, 1, 1, 1});
  Start();
  EXPECT_EQ(FormObject->windowTitle().toStdString(), Message(79));
  ClickRow(0);
  ClickRow(1, true);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1}));
  ASSERT_EQ(Objects().GetCurrentIndex(), 1);
  // Opening the menu works out which items are enabled. The check below has to come before the
  // trigger, because a disabled QAction ignores trigger().
  FormObject->SelectItemClick();
  ASSERT_TRUE(FormObject->SelectInverseItem->isEnabled());
  FormObject->SelectInverseItem->trigger();
  EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3}));
  // The current object moves along to the inverted selection, as object 1 is no longer part of it.
  EXPECT_EQ(Objects().GetCurrentIndex(), 3);
  FormObject->SelectAllItem->trigger();
  // With everything selected there is nothing to add, and an inversion would leave nothing, so
  // both items go off.
  FormObject->SelectItemClick();
  EXPECT_FALSE(FormObject->SelectAllItem->isEnabled());
  EXPECT_FALSE(FormObject->SelectInverseItem->isEnabled());
  EXPECT_FALSE(host.undo.CanUndo()) << "selection records nothing";
}

TEST_F(ObjectPanel, DeleteRecordsOneOrSeveral) {
  Open({1, 2, 3});
  Start();
  ClickRow(1);
  FormObject->ObjectItemClick();
  ASSERT_TRUE(FormObject->ObjectDeleteItem->isEnabled());
  FormObject->ObjectDeleteItem->trigger();
  EXPECT_EQ(Label(), "Vector (Delete)");
  // Two objects are left and have moved up to indices 0 and 1, so these clicks select both, and
  // the label takes its plural form.
  ClickRow(0);
  ClickRow(1, true);
  FormObject->ObjectDeleteItem->trigger();
  EXPECT_EQ(Label(), "Vector (Deletes)");
  EXPECT_EQ(Objects().GetCount(), 0);
  EXPECT_EQ(host.refreshes.back(), 0x8080u);
}

TEST_F(ObjectPanel, PropertiesOnOneObjectOrOnlyTexts) {
  Open({12, 12, 12, 1});
  Start();
  ClickRow(0);
  ClickRow(1, true);
  ClickRow(2, true);
  FormObject->ObjectItemClick();
  EXPECT_TRUE(FormObject->ObjectPropertyItem->isEnabled());
  // Adds the one object that is not of kind 12, and the mixed selection turns the item off.
  ClickRow(3, true);
  FormObject->ObjectItemClick();
  EXPECT_FALSE(FormObject->ObjectPropertyItem->isEnabled());
  // A click without Ctrl drops the three texts, leaving a single object, for which the kind does
  // not matter.
  ClickRow(3);
  FormObject->ObjectItemClick();
  EXPECT_TRUE(FormObject->ObjectPropertyItem->isEnabled());
  // The properties of the object clicked last.
  CreateFormInstance(FormObjectProperty);
  // The answer is set up before the trigger, because the dialog runs modally inside it and the
  // call returns once the dialog has closed.
  ScriptModalOk("FormObjectProperty",
                [](QDialog&) { FormObjectProperty->EditName->setText("renamed"); });
  FormObject->ObjectPropertyItem->trigger();
  ClearModalScripts();
  DestroyFormInstance(FormObjectProperty);
  EXPECT_EQ(Objects().GetItem(3)->GetName(), "renamed");
  EXPECT_EQ(Label(), "Vector Property");
}

TEST_F(ObjectPanel, ComicAddIsOffOnceAnyLayerHoldsAGuide) {
  Open({1});
  Start();
  FormObject->ObjectItemClick();
  EXPECT_TRUE(FormObject->ObjectAddComicItem->isEnabled());
  CMangaLayer& other = AddCanvasLayer(Doc(), kLayerVector);
  Doc().InsertVectorObject(&other, 0)->SetComicGuide("guide");
  // Goes back to the layer without a guide, so the item can be off only because the search covers
  // the other layers as well.
  Doc().SetCurrentLayer(1);
  FormObject->ObjectItemClick();
  EXPECT_FALSE(FormObject->ObjectAddComicItem->isEnabled());
}

TEST_F(ObjectPanel, HalftoneLinesOnlyOnAOneBitLayerInScreenTone) {
  Open({1});
  Start();
  CDither& dither = host.system.GetDither();
  dither.SetMode(0);
  // The mode is right here but the current layer is the vector one. The next call succeeds once a
  // one-bit layer has become current.
  EXPECT_FALSE(FormObject->PrepareHalftonePopup());
  AddCanvasLayer(Doc(), kLayer1);
  EXPECT_TRUE(FormObject->PrepareHalftonePopup());
  FormObject->LineItems[5]->trigger();  // "30L"
  EXPECT_EQ(dither.GetLines(), 30);
  // Preparing the menu again is what brings the check marks up to date with the new line count.
  ASSERT_TRUE(FormObject->PrepareHalftonePopup());
  EXPECT_TRUE(FormObject->LineItems[5]->isChecked());
  EXPECT_FALSE(FormObject->LineItems[0]->isChecked());
  dither.SetMode(1);
  // The layer is still the one-bit one; the changed mode alone is enough to refuse the menu.
  EXPECT_FALSE(FormObject->PrepareHalftonePopup());
}

TEST_F(ObjectPanel, ScaleReadsTheDialogAndRefusesWhatIsNoScale) {
  Open({1});
  Start();
  ClickRow(0);
  FormObject->ObjectZoomItem->trigger();  // cancelled
  for (const char* text : {"abc", "0", "-5"}) {
    host.scale = {text, text};
    FormObject->ObjectZoomItem->trigger();
    // The dialog was answered with OK, yet text, zero and a negative number change nothing and
    // leave no undo step.
    EXPECT_FALSE(host.undo.CanUndo()) << text;
  }
  host.scale = {"50", "50"};
  FormObject->ObjectZoomFixedItem->trigger();
  EXPECT_EQ(Label(), "Transform Vector");
  // 50 percent of the 8 wide rectangle.
  EXPECT_EQ(Objects().GetItem(0)->GetRect().width, 4);
  // Four free-scale questions, one cancelled and three refused, then the one from the fixed item.
  EXPECT_EQ(host.scaleAsked, (std::vector<bool>{false, false, false, false, true}));
}

TEST_F(ObjectPanel, MoveTakesTheTypedDistanceToTheSelectedObjects) {
  Open({1, 1, 1});
  Start();
  Doc().SetDpi(350);
  // Object 1 stays unmarked between the two, to show that it is left alone.
  Layer()->SetMarkedObjects({0, 2});
  FormObject->ObjectMoveItem->trigger();  // cancelled
  EXPECT_EQ(host.moveDpi, 350);
  EXPECT_FALSE(host.undo.CanUndo());

  host.move = {12.4, -3.6};
  FormObject->ObjectMoveItem->trigger();
  EXPECT_EQ(Label(), "Move Vector");
  EXPECT_EQ(host.undo.GetCount(), 1);
  // The distances are rounded to the nearest pixel: 12.4 gives 12 and -3.6 gives -4, where cutting
  // off the fraction would give -3. Object 2 goes from (20, 0) to (32, -4).
  const int want[3][2] = {{12, -4}, {10, 0}, {32, -4}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Objects().GetItem(k)->GetX(), want[k][0]) << k;
    EXPECT_EQ(Objects().GetItem(k)->GetY(), want[k][1]) << k;
  }
  EXPECT_EQ(Layer()->GetMoveOffsetX(), 0) << "nothing stays pending";
  // Takes the move back, so object 2 returns from 32 to its x of 20.
  host.undo.UndoRedo(0, Doc(), nullptr);
  EXPECT_EQ(Objects().GetItem(2)->GetX(), 20);
}

TEST_F(ObjectPanel, CentreMovesTheSelectionsMiddleToThePageCentre) {
  Open({1, 1, 1});
  Start();
  Layer()->SetMarkedObjects({0, 2});  // centres (4, 4) and (24, 4)
  FormObject->ObjectCenterItem->trigger();
  EXPECT_EQ(Label(), "Vector Centering");
  // The middle of the two centres is (14, 4) and the page centre is (64, 64), so both objects
  // shift by (50, 60) and keep their distance of 20.
  const int want[3][2] = {{50, 60}, {10, 0}, {70, 60}};  // page 128 x 128
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Objects().GetItem(k)->GetX(), want[k][0]) << k;
    EXPECT_EQ(Objects().GetItem(k)->GetY(), want[k][1]) << k;
  }
}

TEST_F(ObjectPanel, MirrorAndUpsideDownTurnTheSelectionOverInOneStepEach) {
  Open({1, 1, 1});
  Start();
  Layer()->SetMarkedObjects({0, 2});  // at x 0 and 20, 8 x 8, page 128 x 128
  FormObject->ObjectMirrorItem->trigger();
  EXPECT_EQ(Label(), "Vector Mirror");
  FormObject->ObjectUpsideItem->trigger();
  EXPECT_EQ(Label(), "Vector UpsideDown");
  EXPECT_EQ(host.undo.GetCount(), 2);
  // The turn is about the page, not about the selection: x becomes 128 - 8 - x, so 0 gives 120 and
  // 20 gives 100, and y goes from 0 to 120 in the same way.
  const int want[3][2] = {{120, 120}, {10, 0}, {100, 120}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Objects().GetItem(k)->GetX(), want[k][0]) << k;
    EXPECT_EQ(Objects().GetItem(k)->GetY(), want[k][1]) << k;
  }
  // Undoes the upside-down step alone: y is back at 0 while the mirrored x of 100 remains.
  host.undo.UndoRedo(0, Doc(), nullptr);
  EXPECT_EQ(Objects().GetItem(2)->GetY(), 0);
  EXPECT_EQ(Objects().GetItem(2)->GetX(), 100);
}

TEST_F(ObjectPanel, ScannerAddIsOneStepAndMarksTheDocumentModified) {
  Open({1});
  Start();
  FormObject->ObjectImportTwainItem->trigger();  // nothing scanned
  EXPECT_FALSE(host.undo.CanUndo());
  EXPECT_FALSE(Doc().IsModified());
  for (int depth : {1, 8, 32}) {
    host.scanned = depth;
    FormObject->ObjectImportTwainItem->trigger();
    // The added object becomes the current one, which is how each pass finds its own.
    const CMangaVector* o = Objects().GetCurrent();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->GetType(), 11);
    EXPECT_EQ(o->GetImageBpp(), depth);
    // Both sides are the stored text, so no conversion to UTF-8 is needed here.
    EXPECT_EQ(o->GetName(), GetMessageText(0));
    // The resolution comes from the scanner, as the host reports it.
    EXPECT_EQ(o->GetProp().dpi, 300);
    EXPECT_EQ(Label(), "Vector (Add)");
  }
  // The object from Open plus one for each of the three depths, each with its own undo step.
  EXPECT_EQ(Objects().GetCount(), 4);
  EXPECT_EQ(host.undo.GetCount(), 3);
  EXPECT_TRUE(Doc().IsModified());
}

// The Edit menu's copy and cut show the wait cursor for 100 ms before the
// block goes out, waiting through the platform rather than freezing the
// thread.
TEST_F(ObjectPanel, CopyAndCutWaitUnderTheWaitCursorThenWrite) {
  Open({1, 1, 1});
  Start();
  // An in-memory clipboard stands in while the scope lives, so the test neither reads nor changes
  // the system clipboard.
  CMemoryClipboard clipboard;
  CClipboardScope clip(clipboard);
  Layer()->SetMarkedObjects({0, 2});

  std::vector<bool> blockDuringWait;
  // Runs during each wait and notes whether a block can be pasted at that moment, which shows the
  // order of waiting and writing.
  platform.pump.SetWaitHandler([&] {
    EXPECT_EQ(platform.cursor.Current(), CHeadlessCursorControl::kWaitCursor);
    blockDuringWait.push_back(CanPasteObjects());
  });
  CopyObjects();
  EXPECT_TRUE(CanPasteObjects());
  CutObjects();
  // Cutting marks the object and leaves it in the list.
  EXPECT_TRUE(Objects().GetItem(2)->GetCutMark());
  EXPECT_EQ(platform.pump.WaitCount(), 2);
  EXPECT_EQ(platform.pump.WaitedMs(), 200u);
  // Nothing was there during the copy's wait; during the cut's wait the block from the copy still
  // was.
  EXPECT_EQ(blockDuringWait, (std::vector<bool>{false, true}));
  EXPECT_EQ(platform.cursor.Current(), CHeadlessCursorControl::kArrowCursor);
}

// Pictures for review by eye: every kind of object with two of them cut
// and waiting for a paste, and the raster layer's information bands.
TEST_F(ObjectPanel, Sheet) {
  // The pictures are made on request; without a folder in the environment the test counts as
  // skipped.
  const char* folder = std::getenv("KV_SHEET_DIR");
  if (folder == nullptr) GTEST_SKIP() << "KV_SHEET_DIR not set";
  Open({});
  // Puts an object on top of the list and lets the caller shape it. The thumbnail is rebuilt last,
  // so that it shows the final shape and colour.
  const auto add = [&](auto build) {
    CMangaVector* o = Doc().InsertVectorObject(Layer(), Objects().GetCount());
    build(*o);
    o->SetColor(0xFF2040C0);
    o->ResetThumbnail();
    o->UpdateThumbnail();
  };
  add([](CMangaVector& o) { o.SetRect(10, 10, 60, 40); });
  add([](CMangaVector& o) { o.SetEllipse(20, 20, 50, 30); });
  add([](CMangaVector& o) { o.SetPolygon({{0, 0}, {60, 10}, {30, 50}}, false, 1); });
  add([](CMangaVector& o) { o.SetFramePath({{0, 0}, {80, 0}, {80, 60}, {0, 60}}, 3); });
  add([](CMangaVector& o) { o.SetFrameRect(5, 5, 70, 50, 2); });
  add([](CMangaVector& o) {
    // A gradient, red growing with x and blue with y; 31 * 8 is 248, so neither channel runs over
    // into the next.
    CImage32 picture(32, 32);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        picture.SetPixel(x, y, 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8));
    o.SetImage(picture, 11);
  });
  add([](CMangaVector& o) {
    o.GetTextBalloon().SetFont("DejaVu Sans");
    o.GetTextBalloon().AddLine("Text");
    o.SetText("Text");
  });
  add([](CMangaVector& o) {
    std::vector<CStrokePoint> samples;
    // Forty samples, 2 apart in x, whose y climbs from 20 to 38 and drops back every ten samples,
    // giving a sawtooth.
    for (int i = 0; i < 40; ++i) samples.push_back({i * 2.0, 20 + (i % 10) * 2.0, 0.6});
    o.SetStroke(samples, 4, 0.2, true);
  });
  add([](CMangaVector& o) { o.SetLine({{0, 0}, {50, 40}, {90, 10}}, false, 1, 3); });
  add([](CMangaVector& o) { o.SetComicGuide("Comic"); });
  add([](CMangaVector& o) { o.Set3DScene("3D"); });
  for (int k = 0; k < Objects().GetCount(); ++k)
    Objects().GetItem(k)->SetName(std::to_string(k) + " object");
  // Done after the objects are complete, so the layer's own thumbnail includes them all.
  Layer()->UpdateThumbnail();
  CMemoryClipboard clipboard;
  CClipboardScope clip(clipboard);
  Start();
  // Eleven objects at 40 a row need 440, so all the rows fit without scrolling.
  FormObject->resize(240, 560);
  // The polygon and the image, counted from 0 in the order they were added.
  Layer()->SetMarkedObjects({2, 5});
  const std::vector<TObjectClipWindow> windows = {{1, &Doc(), &host.undo}};
  CutObjects(windows[0], windows);
  // Lays the panel out again after the cut, which was made without going through the panel.
  FormObject->FormResize();
  // Goes into the file names, so runs at different scale factors do not overwrite each other's
  // pictures.
  const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
  FormObject->grab().save(
      QString::fromStdString(std::string(folder) + "/object_panel_cut_x" + scale + ".png"));
  Doc().SetCurrentLayer(0);
  FormObject->FormResize();
  FormObject->grab().save(
      QString::fromStdString(std::string(folder) + "/object_panel_raster_x" + scale + ".png"));
}

}  // namespace
}  // namespace gesk

// The 3D scene editor driven offscreen as a user drives it: clicks and drags
// on the view, the tool strip and the list, the wheel, keys, menu actions
// and the property dialog's modal road.

#include "ui/dialogs/Object3DWin.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <string>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaVector.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/Object3DPropertyWin.h"

namespace gesk {
namespace {

// A cube with corners at -1 and 1, so each edge is 2 units long; the six faces are quads that name
// their corners by OBJ's 1-based indexes.
constexpr const char* kCubeObj =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// The literals hold Japanese text, so they are decoded as UTF-8 explicitly before being compared
// with a QString.
QString Utf8(const char* s) { return QString::fromUtf8(s); }

class Object3DEditor : public ::testing::Test {
 protected:
  // The members below are built before this body runs, so the application object exists before the
  // first widget. The form has to be shown before SetClientSize, which measures the laid-out
  // widgets. Of the 1040 pixels of client width the view gets 800; the other 240 go to the side
  // column.
  Object3DEditor() {
    CreateFormInstance(FormObject3D);
    CreateFormInstance(FormObject3DProperty);
    form().SetPlacement(NRECT(0, 0, 640, 480));
    form().NewScene();
    form().show();
    SetClientSize(1040, 400);  // a view area of 800 x 400
  }
  // Runs before the members are destroyed, so both forms are gone while the application and the
  // platform services still live. Scripts are cleared first, so one left unused by a failed test
  // is not carried into the next test.
  ~Object3DEditor() override {
    ClearModalScripts();
    DestroyFormInstance(FormObject3DProperty);
    DestroyFormInstance(FormObject3D);
  }
  TFormObject3D& form() { return *FormObject3D; }
  CObject3DEditor& editor() { return form().Editor(); }
  // Gives the client area an exact size by resizing the form around it. The difference between
  // form and client is added to the wanted size: with a form 16 wider than its client, a request
  // for 1040 resizes the form to 1056. Layout can change that difference, so it is measured again
  // on three passes, with events processed before each.
  void SetClientSize(int w, int h) {
    for (int pass = 0; pass < 3; ++pass) {
      QApplication::processEvents();
      const int dx = form().width() - form().Client->width();
      const int dy = form().height() - form().Client->height();
      form().resize(w + dx, h + dy);
    }
    QApplication::processEvents();
  }
  // Reads the global form pointer because form() is not const and this method is.
  QString Status() const { return FormObject3D->StatusText->text(); }
  // A drag on the view with the left button.
  void DragView(QPoint from, QPoint to) {
    QTest::mousePress(form().ViewSurface, Qt::LeftButton, {}, from);
    // The move is built by hand so that it reports the left button as held: the causing button is
    // NoButton, as Qt has it for moves, and the button state is LeftButton. sendEvent returns
    // after the handler has run, so the move is complete before the release.
    QMouseEvent move(QEvent::MouseMove, to, form().ViewSurface->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(form().ViewSurface, &move);
    QTest::mouseRelease(form().ViewSurface, Qt::LeftButton, {}, to);
  }
  // A double click as the window system reports it: press, release, the
  // second press as a double click, release.
  void DoubleClickSide(QPoint at) {
    QWidget* w = form().SideSurface;
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    // Sending the double-click event itself keeps the result independent of the time between two
    // presses.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, {});
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
  }
  // Strip buttons are 24 pixels wide and the click lands 5 pixels into one: tool 2 is hit at x =
  // 53.
  void ClickStrip(int tool) {
    QTest::mouseClick(form().SideSurface, Qt::LeftButton, {}, QPoint(tool * 24 + 5, 8));
  }
  // The list row (0 the top) of the right column.
  QPoint Row(int row) const {
    // Skips the page control and the tool strip above the list, then aims 20 pixels into the row.
    // Newer objects stand higher: with four objects, index 0 is Row(3).
    return QPoint(100, TFormObject3D::kPageControlHeight + TFormObject3D::kStripHeight +
                           row * CMangaViewList3D::kRowH + 20);
  }

  // The order of these three matters: scope takes its services from platform, and app comes up
  // last. Destruction runs the other way round.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  CQtTestApp app;
};

TEST_F(Object3DEditor, NewSceneShowsTheStageFittedAndRefusesItsMove) {
  ASSERT_EQ(editor().Objects().GetObject3DCount(), 1);
  EXPECT_EQ(editor().Current()->GetName(), "Stage");
  EXPECT_EQ(form().ViewWidth(), 800);
  EXPECT_EQ(form().ViewHeight(), 400);
  // The image keeps a 4:3 shape inside the 800 x 400 view. Height is the limit, so the width is
  // 400 * 4 / 3 = 533, rounded down.
  EXPECT_EQ(form().View().GetRenderImage().Width(), 533);
  EXPECT_EQ(form().View().GetRenderImage().Height(), 400);
  EXPECT_TRUE(form().PageControl->isTabVisible(CObject3DEditor::kPagePlane));
  EXPECT_FALSE(form().PageControl->isTabVisible(CObject3DEditor::kPageBox));
  EXPECT_EQ(form().EditPlaneX->text(), "364");
  EXPECT_EQ(form().EditPlaneDivLong->text(), "4");

  ClickStrip(1);
  EXPECT_EQ(form().ToolMode(), 1);
  EXPECT_EQ(Status(), Utf8("[オブジェクトの移動] 左ドラッグで移動 / 右ドラッグで上下"));
  // A copy, not a reference, so the comparison after the drag really sees a change if there is
  // one.
  const CVector3D before = editor().Current()->position;
  DragView(QPoint(400, 200), QPoint(440, 230));
  EXPECT_EQ(Status(), Utf8("ステージは移動・回転させられません"));
  EXPECT_EQ(editor().Current()->position, before);
  EXPECT_EQ(form().ViewSurface->cursor().shape(), Qt::ForbiddenCursor);

  // A box moves in the same mode and takes the size-all cursor.
  QTest::keyClick(&form(), Qt::Key_B, Qt::ControlModifier);
  ASSERT_EQ(editor().Current()->GetName(), "Box1");
  DragView(QPoint(400, 200), QPoint(440, 200));
  // The check is that the box moved sideways, not how far; the distance depends on the camera.
  EXPECT_NE(editor().Current()->position.x, 0.0);
  EXPECT_EQ(form().ViewSurface->cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(Object3DEditor, AltShowsTheCameraInEveryModeAndKeysPickTools) {
  // Alt is set in the platform's key state. The mouse events below carry no modifiers, so the
  // camera text has to come from that state.
  platform.keys.SetKeyDown(VK_MENU, true);
  for (int tool = 0; tool < 3; ++tool) {
    SCOPED_TRACE(tool);
    ClickStrip(tool);
    QTest::mouseMove(form().ViewSurface, QPoint(300 + tool, 200));
    // A second move is sent straight to the view so that its handler runs for certain, whatever
    // the simulated cursor does. The x differs per tool, giving each pass a new point.
    QMouseEvent move(QEvent::MouseMove, QPoint(300 + tool, 200), QPoint(300 + tool, 200),
                     Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(form().ViewSurface, &move);
    EXPECT_EQ(Status(), "Distance: 600[cm] / Rot: 0[deg]");
    EXPECT_EQ(form().ViewSurface->cursor().shape(), Qt::PointingHandCursor);
  }
  // Released here so that the wheel and key checks run without Alt.
  platform.keys.SetKeyDown(VK_MENU, false);
  // The wheel toward the user brings the camera nearer; the keys 1..3 pick tools.
  QWheelEvent wheel(QPointF(300, 200), form().ViewSurface->mapToGlobal(QPointF(300, 200)), QPoint(),
                    QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&form(), &wheel);
  // One notch is an angle delta of 120, and here it takes 20 from the distance: 600 becomes 580.
  EXPECT_EQ(editor().Scene().GetCamera().distance, 580);
  QTest::keyClick(&form(), Qt::Key_1);
  EXPECT_EQ(form().ToolMode(), 0);
  QTest::keyClick(&form(), Qt::Key_3);
  EXPECT_EQ(form().ToolMode(), 2);
  EXPECT_EQ(Status(),
            Utf8("[オブジェクトの回転] 画面内バーをドラッグで回転角を指定 / 右クリックで0度"));
}

TEST_F(Object3DEditor, ShortcutsAddNumberedObjectsAndMenusFollowTheSelection) {
  QTest::keyClick(&form(), Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(&form(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(editor().Current()->GetName(), "Box2");
  EXPECT_TRUE(form().PageControl->isTabVisible(CObject3DEditor::kPageBox));
  EXPECT_FALSE(form().EditBoxDivLong->isEnabled());  // a cube
  QTest::keyClick(&form(), Qt::Key_S, Qt::ControlModifier);
  // Numbers are counted per kind: the first stairway is 1 although two boxes came before it.
  EXPECT_EQ(editor().Current()->GetName(), "Stairway1");
  EXPECT_EQ(form().EditStairwayStep->text(), "5");

  // Brings the enabling of the menu items up to date with the current object, here a stairway,
  // which can be duplicated but not converted to a box.
  form().ObjectItemClick();
  EXPECT_TRUE(form().ObjectDupItem->isEnabled());
  EXPECT_FALSE(form().ObjectConvertBoxItem->isEnabled());
  // Back on the stage (the bottom row) the destructive items go grey.
  QTest::mouseClick(form().SideSurface, Qt::LeftButton, {}, Row(3));
  ASSERT_TRUE(editor().Current()->IsStage());
  form().ObjectItemClick();
  for (QAction* a : {form().ObjectDeleteItem, form().ObjectGroundItem, form().ObjectDupItem})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
  form().ObjectDeleteItem->trigger();  // a shortcut-less trigger still refuses
  // The stage, two boxes and the stairway: nothing was deleted.
  EXPECT_EQ(editor().Objects().GetObject3DCount(), 4);
}

// A shortcut acts on the selection of the moment, not on the enabling the
// menu had when it was last opened.
TEST_F(Object3DEditor, ShortcutsFollowTheSelectionAfterTheMenuWasOpened) {
  ASSERT_TRUE(editor().Current()->IsStage());
  // Emitting aboutToShow stands for opening the menus, which sets the items' enabling while the
  // stage is current.
  emit form().ObjectItem->aboutToShow();
  emit form().CameraItem->aboutToShow();
  // Both items must be grey at this point, otherwise the shortcuts below would prove nothing about
  // stale enabling.
  ASSERT_FALSE(form().ObjectGroundItem->isEnabled());
  ASSERT_FALSE(form().CameraDefaultItem->isEnabled());
  QTest::keyClick(&form(), Qt::Key_B, Qt::ControlModifier);
  CObject3D& box = *editor().Current();
  box.position.y = 50;
  QTest::keyClick(&form(), Qt::Key_G, Qt::ControlModifier);
  EXPECT_EQ(box.position.y, 0.0);

  form().CameraAddItem->trigger();
  // Copied by value, because the next key changes the scene's camera.
  const TCamera3D saved = editor().Scene().GetCamera();
  QTest::keyClick(&form(), Qt::Key_Equal);  // nearer
  // Guards the last check: if the camera had not moved, Ctrl+C would seem to restore it without
  // doing anything.
  ASSERT_NE(editor().Scene().GetCamera().distance, saved.distance);
  QTest::keyClick(&form(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(editor().Scene().GetCamera().distance, saved.distance);
}

TEST_F(Object3DEditor, PagesApplyAsTheUserTypes) {
  QTest::keyClick(&form(), Qt::Key_B, Qt::ControlModifier);
  QLineEdit* x = form().EditBoxX;
  x->setFocus();
  x->selectAll();
  QTest::keyClicks(x, "12.");
  // The half-typed "12." already counts as 12, and the edit's text must be left as typed. Were it
  // rewritten to "12", the next key would make 125 instead of 12.5.
  EXPECT_EQ(editor().Current()->box.x, 12);
  EXPECT_EQ(x->text(), "12.");
  QTest::keyClicks(x, "5");
  EXPECT_EQ(editor().Current()->box.x, 12.5);
  EXPECT_TRUE(form().EditBoxDivLong->isEnabled());  // no longer a cube

  // Up-downs stay within 1..1024.
  QToolButton* up = form().UpDownBoxDivShort->findChild<QToolButton*>("UpDownBoxDivShortUp");
  QToolButton* down = form().UpDownBoxDivShort->findChild<QToolButton*>("UpDownBoxDivShortDown");
  // The buttons are looked up by object name, so a renamed one gives null; stop here rather than
  // click on it.
  ASSERT_TRUE(up && down);
  QTest::mouseClick(down, Qt::LeftButton);
  EXPECT_EQ(editor().Current()->divshort, 1);
  // Starts at the upper limit, so a click on up has to leave both the edit and the object at 1024
  // rather than 1025.
  form().EditBoxDivShort->setText("1024");
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_EQ(form().EditBoxDivShort->text(), "1024");
  EXPECT_EQ(editor().Current()->divshort, 1024);

  // The plane template "六畳" on a new plane.
  QTest::keyClick(&form(), Qt::Key_P, Qt::ControlModifier);
  // The signal is emitted directly with the entry's index, as a user's choice would do. The
  // expected divisions follow from the size: 364 / 4 and 273 / 3 are both 91, the cell length
  // shown in the label.
  emit form().ComboBoxPlaneTemplate->activated(1);
  EXPECT_EQ(editor().Current()->plane.x, 364);
  EXPECT_EQ(editor().Current()->plane.z, 273);
  EXPECT_EQ(form().EditPlaneDivLong->text(), "4");
  EXPECT_EQ(form().EditPlaneDivShort->text(), "3");
  // The box drops its selection after applying a template, so it works as a command rather than as
  // a state of the plane.
  EXPECT_EQ(form().ComboBoxPlaneTemplate->currentIndex(), -1);
  EXPECT_EQ(form().LabelPlaneLongValue->text(), "91 cm");
}

TEST_F(Object3DEditor, ModelImportWarnsOnRejectedFiles) {
  TempDir dir;
  TempDir::Write(dir / "cube.OBJ", kCubeObj);
  // The same valid OBJ text under another extension, so the refusal rests on the file name and not
  // on the content. The capital letters of the other file check that case does not matter.
  TempDir::Write(dir / "cube.stl", kCubeObj);
  std::string chosen;
  // Takes the place of the file dialog. chosen is captured by reference, so assigning to it later
  // changes what the next import gets.
  form().chooseFile = [&](const QString&) { return chosen; };
  chosen = dir / "cube.stl";
  QTest::keyClick(&form(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(platform.messageBox.Calls().size(), 1u);
  EXPECT_EQ(platform.messageBox.Calls()[0].text, "非対応のフォーマットです");
  EXPECT_EQ(editor().Objects().GetObject3DCount(), 1);
  chosen = dir / "cube.OBJ";
  form().ObjectAddFileItem->trigger();
  EXPECT_EQ(editor().Current()->GetName(), "cube.OBJ");
  EXPECT_TRUE(form().PageControl->isTabVisible(CObject3DEditor::kPageObj));
  EXPECT_EQ(form().EditObjY->text(), "30");
  // Typing one size with the aspect fixed rescales the others.
  form().EditObjX->setFocus();
  form().EditObjX->selectAll();
  QTest::keyClicks(form().EditObjX, "60");
  EXPECT_EQ(form().EditObjY->text(), "60");
  // The cube has equal sides, so going from 30 to 60 on x takes y and z to 60 as well. The
  // comparison tolerates the rounding of the scaling.
  EXPECT_DOUBLE_EQ(editor().Current()->mesh.sizeZ, 60);
}

TEST_F(Object3DEditor, PropertyCancelRestoresAndOkSetsTheNewColour) {
  QTest::keyClick(&form(), Qt::Key_B, Qt::ControlModifier);
  CObject3D& box = *editor().Current();
  // 1.26 is shown as "1.3", so if the dialog read an untouched edit back into the object, the loss
  // would show in the position checks.
  box.position = CVector3D(1.26, 0, -3);
  const uint32_t colour = box.GetColor();
  TFormObject3DProperty& dialog = *FormObject3DProperty;
  uint32_t seen = 0;
  int shows = 0;
  // Runs while the dialog is open and serves both the cancelled and the accepted round. It presses
  // and moves in the gradient without a release, and records the object's colour at once to show
  // that the change is live.
  const auto drag = [&](QDialog&) {
    ++shows;
    EXPECT_EQ(dialog.EditBoxX->text(), "1.3");
    EXPECT_TRUE(dialog.EditBoxX->isEnabled());
    const NRECT& g = TFormObject3DProperty::PaintBoxGrad;
    QTest::mousePress(dialog.Client, Qt::LeftButton, {}, QPoint(g.x + 120, g.y + 10));
    QMouseEvent move(QEvent::MouseMove, QPoint(g.x + 100, g.y + 20), QPoint(), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(dialog.Client, &move);
    seen = box.GetColor();  // live
    dialog.EditBoxY->setText("7");
  };
  // The script is queued before the double click, because the dialog opens and closes inside that
  // click. Row 0 is the box, the newest object.
  ScriptModal("FormObject3DProperty", drag, mrCancel);
  DoubleClickSide(Row(0));
  // Without this count the expectations inside the script could be skipped unnoticed if the dialog
  // never opened.
  EXPECT_EQ(shows, 1);
  EXPECT_NE(seen, colour);
  EXPECT_EQ(box.GetColor(), colour);
  EXPECT_EQ(box.position, CVector3D(1.26, 0, -3));

  ScriptModalOk("FormObject3DProperty", drag);
  form().ObjectPropItem->trigger();
  EXPECT_EQ(shows, 2);
  EXPECT_EQ(box.GetColor(), seen);
  // The accepted colour also becomes the one for new objects, which the roof added at the end
  // picks up.
  EXPECT_EQ(editor().newColor, seen);
  // The untouched x and z keep their exact values; y took the typed one.
  EXPECT_EQ(box.position, CVector3D(1.26, 7, -3));
  // An emptied position edit does not parse: the position stays.
  ScriptModalOk("FormObject3DProperty", [&](QDialog&) {
    dialog.EditBoxX->setText("");
    dialog.EditBoxZ->setText("5");
  });
  form().ObjectPropItem->trigger();
  // The z edit held a valid 5, yet z stays at -3: one edit that does not parse holds back the
  // whole position.
  EXPECT_EQ(box.position, CVector3D(1.26, 7, -3));
  QTest::keyClick(&form(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(editor().Current()->GetColor(), seen);
}

TEST_F(Object3DEditor, PropertyDialogGreysWhatAnObjectCannotChange) {
  TFormObject3DProperty& dialog = *FormObject3DProperty;
  form().CameraAddItem->trigger();
  ASSERT_EQ(editor().Current()->GetType(), CObject3D::kCamera);
  ScriptModal(
      "FormObject3DProperty",
      [&](QDialog&) {
        EXPECT_EQ(dialog.LabelR->text(), "R : ---");
        EXPECT_FALSE(dialog.LabelR->isEnabled());
        EXPECT_FALSE(dialog.EditBoxX->isEnabled());
        // The swatch is a checkerboard.
        const CImage32& c = dialog.ClientImage();
        const NRECT& s = TFormObject3DProperty::PaintBox;
        // Pixels are addressed as y * width + x. Two samples 6 pixels apart on one line fall on a
        // white and a grey square.
        EXPECT_EQ(c.Pixels()[s.y * c.Width() + s.x], 0xFFFFFFFFu);
        EXPECT_EQ(c.Pixels()[s.y * c.Width() + s.x + 6], 0xFFE0E0E0u);
        // An empty name blocks OK but leaves Cancel usable. The script then cancels, so the camera
        // is still "Camera1" afterwards.
        dialog.EditName->clear();
        EXPECT_FALSE(dialog.BitBtnOk->isEnabled());
        EXPECT_TRUE(dialog.BitBtnCancel->isEnabled());
      },
      mrCancel);
  form().ObjectPropItem->trigger();
  EXPECT_EQ(editor().Current()->GetName(), "Camera1");
  // OK on a camera renames it; its colour is no colour for later objects.
  const uint32_t newColour = editor().newColor;
  ScriptModalOk("FormObject3DProperty", [&](QDialog&) { dialog.EditName->setText("Front"); });
  form().ObjectPropItem->trigger();
  EXPECT_EQ(editor().Current()->GetName(), "Front");
  EXPECT_EQ(editor().newColor, newColour);
  editor().Objects().SetCurrent(0);  // the stage
  ScriptModal(
      "FormObject3DProperty",
      [&](QDialog&) {
        // The stage is the opposite case to the camera: its colour can be edited, but its position
        // cannot.
        EXPECT_TRUE(dialog.LabelR->isEnabled());
        EXPECT_EQ(dialog.LabelR->text(), "R : 208");
        EXPECT_FALSE(dialog.EditBoxY->isEnabled());
      },
      mrCancel);
  form().EditObjectProperties(0);
}

TEST_F(Object3DEditor, CameraPageMovesTheDefaultMarkAndTheUpdateButtonFollows) {
  form().CameraAddItem->trigger();
  // The first camera becomes the default by itself, and its box is disabled, so the user cannot
  // leave the scene without a default. The update button is grey because the view still matches
  // the stored camera.
  EXPECT_TRUE(form().CheckBoxDefaultCamera->isChecked());
  EXPECT_FALSE(form().CheckBoxDefaultCamera->isEnabled());
  EXPECT_FALSE(form().ButtonCameraUpdate->isEnabled());
  // The slider changes the scene's camera and not the camera object; that difference enables the
  // update button, and the click on it stores the angle 60 in the object.
  form().TrackBarCameraAngle->setValue(60);
  EXPECT_EQ(editor().Scene().GetCamera().angle, 60);
  EXPECT_EQ(form().LabelCameraAngleValue->text(), "60 deg");
  EXPECT_TRUE(form().ButtonCameraUpdate->isEnabled());
  QTest::mouseClick(form().ButtonCameraUpdate, Qt::LeftButton);
  EXPECT_EQ(editor().Current()->GetPlacement().angle, 60);
  EXPECT_FALSE(form().ButtonCameraUpdate->isEnabled());
  form().CameraAddItem->trigger();
  EXPECT_FALSE(form().CheckBoxDefaultCamera->isChecked());
  ASSERT_TRUE(form().CheckBoxDefaultCamera->isEnabled());
  // Checking the box on the second camera takes the mark over from the first, so the default index
  // becomes the active one.
  form().CheckBoxDefaultCamera->click();
  EXPECT_EQ(editor().Objects().GetDefaultCameraIndex(), editor().Objects().GetActiveIndex());
  EXPECT_FALSE(form().CheckBoxDefaultCamera->isEnabled());  // cannot be cleared
}

TEST_F(Object3DEditor, OverlayShowsThePageAndStoreWritesTheObject) {
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  // The page has the same 4:3 shape as the 533 x 400 overlay. If it were scaled to fit, it would
  // cover the last pixel, so the white found there shows that it keeps its own size.
  doc.NewCanvas(320, 240, kLayer32);
  doc.GetLayer(0)->GetTile32().FillAll(0xFF0000FF);
  form().activeDocument = [&doc]() -> const CMangaEngine* { return &doc; };
  QTest::keyClick(&form(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_TRUE(form().SceneOverlayItem->isChecked());
  const CImage32& overlay = form().Overlay();
  ASSERT_EQ(overlay.Width(), 533);
  EXPECT_EQ(overlay.Pixels()[0], 0xFF0000FFu);
  EXPECT_EQ(overlay.Pixels()[399 * 533 + 532], 0xFFFFFFFFu);  // past the page
  // The view shows it behind the scene: the render's top-left corner is blue.
  EXPECT_EQ(form().View().GetRenderImage().Pixels()[0], 0xFF0000FFu);
  // doc is local to this test while the form lives until the fixture is torn down, so the hook
  // must not keep pointing at it.
  form().activeDocument = nullptr;

  CMangaVector object;
  object.Set3DScene("3D");
  object.SetRect(10, 20, 300, 200);
  QTest::keyClick(&form(), Qt::Key_B, Qt::ControlModifier);
  form().StoreToVector(object);
  ASSERT_EQ(object.GetObjects3D()->GetObject3DCount(), 2);
  // Leaves the rotate tool on so that the tool mode of 0 after loading is a real change.
  ClickStrip(2);
  // Empties the editor, so the Box1 found after loading can have come only from the stored object.
  form().NewScene();
  form().LoadFromVector(object);
  EXPECT_EQ(form().ToolMode(), 0);
  EXPECT_EQ(form().GetPlacement().width, 300);
  EXPECT_EQ(editor().Objects().GetObject3DAt(1)->GetName(), "Box1");
}

// Pictures of the editor for review by eye (KV_SHEET_DIR).
TEST_F(Object3DEditor, Sheets) {
  const char* folder = std::getenv("KV_SHEET_DIR");
  // An unset and an empty variable are treated alike. This test writes pictures and checks nothing
  // itself.
  if (folder == nullptr || *folder == 0) GTEST_SKIP() << "KV_SHEET_DIR not set";
  // The suffix depends on whether the scale variable is set, not on its value.
  const std::string scale = std::getenv("QT_SCALE_FACTOR") ? "_x2" : "";
  // Objects are changed directly between pictures, so each shot redraws the form itself. Events
  // are processed before it to settle the layout and after it to let the painting finish.
  const auto shot = [&](const char* name) {
    QApplication::processEvents();
    form().Redraw();
    QApplication::processEvents();
    form().grab().save(
        QString::fromStdString(std::string(folder) + "/object3d_" + name + scale + ".png"));
  };
  SetClientSize(1100, 620);
  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  doc.NewCanvas(640, 480, kLayer32);
  CImageTile32& tile = doc.GetLayer(0)->GetTile32();
  // Paints every second line only, as squares of 40 pixels in two colours: at x = 50, y = 0 the
  // sum is 1 and the bluish one is taken.
  for (int y = 0; y < 480; y += 2)
    for (int x = 0; x < 640; ++x)
      tile.SetPixel(x, y, (x / 40 + y / 40) % 2 ? 0xFFB0C8F0 : 0xFFF0E0B0);
  form().activeDocument = [&doc]() -> const CMangaEngine* { return &doc; };
  // The order of adding fixes the indexes used below: stage 0, boxes 1 and 2, roof 3, stairway 4,
  // imported cube 5.
  form().ObjectAddBoxItem->trigger();
  editor().Current()->position = CVector3D(-110, 0, 40);
  form().ObjectAddBoxItem->trigger();
  editor().Current()->position = CVector3D(120, 0, -60);
  editor().Current()->ry = 0.5;
  form().ObjectAddRoofItem->trigger();
  // Same x, z and turn as the second box but 100 higher, which puts the roof over it.
  editor().Current()->position = CVector3D(120, 100, -60);
  editor().Current()->ry = 0.5;
  form().ObjectAddStairwayItem->trigger();
  editor().Current()->position = CVector3D(0, 0, 90);
  TempDir dir;
  TempDir::Write(dir / "cube.obj", kCubeObj);
  form().chooseFile = [&](const QString&) { return dir / "cube.obj"; };
  form().ObjectAddFileItem->trigger();
  editor().Current()->position.x = -20;
  editor().Current()->position.z = -80;
  shot("scene_obj_page");
  // The list is changed directly rather than by a click, so the parameter page is refreshed by
  // hand before the picture.
  editor().Objects().SetCurrent(3);  // the roof
  form().ShowObjectParams();
  ClickStrip(2);
  shot("roof_page_rotate");
  editor().Objects().SetCurrent(4);
  form().ShowObjectParams();
  shot("stairway_page");
  editor().Objects().SetCurrent(1);
  form().ShowObjectParams();
  ClickStrip(1);
  shot("box_page_move");
  editor().Objects().SetCurrent(0);
  form().ShowObjectParams();
  shot("plane_page");
  form().CameraAddItem->trigger();
  shot("camera_page");
  form().SceneOverlayItem->trigger();
  shot("overlay");
  form().activeDocument = nullptr;
  // Filled and shown without the modal loop, so the test carries on and can grab the dialog.
  FormObject3DProperty->ShowObject(editor().Objects().GetObject3DAt(1));
  FormObject3DProperty->show();
  QApplication::processEvents();
  FormObject3DProperty->grab().save(
      QString::fromStdString(std::string(folder) + "/object3d_property" + scale + ".png"));
}

}  // namespace
}  // namespace gesk

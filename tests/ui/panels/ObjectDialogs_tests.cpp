// The object panel's add and property dialogs driven offscreen through the
// panel's commands, against a stand-in main window, checking the document,
// its history and what the dialogs show.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "filters/Dither.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "ops/EditHost.h"
#include "platform/Platform.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/DitherWin.h"
#include "ui/dialogs/FilterHost.h"
#include "ui/dialogs/FilterLevelWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/Object3DWin.h"
#include "ui/dialogs/ObjectAddPolygonWin.h"
#include "ui/dialogs/ObjectAddWin.h"
#include "ui/dialogs/ObjectComicWin.h"
#include "ui/dialogs/ObjectImgWin.h"
#include "ui/dialogs/ObjectPropertyWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {
namespace {

// Queues a scripted answer for each dialog it expects, fires a panel command that shows that
// dialog, and then reads the outcome from the document, the undo label or the form. CDialogHost
// serves as both panel host and filter host and hands out one shared edit controller, so panel and
// filter dialogs reach the same document and undo history. The ObjectDialogs fixture owns that
// host, and a test has to call Open before it touches a form or the document. The forms live for
// the whole test, so what one showing leaves in a field is still there at the next.
class CDialogHost : public CFakePanelHost, public IFilterHost {
 public:
  // The controller keeps only a pointer to its host and looks the document up on each call, so a
  // document that Open creates later is picked up. With no document yet, EditDocument gives null.
  // The brush, tool state and redraw members are inert because these tests draw no strokes.
  struct Edit : CEditHost {
    CDialogHost* host;
    explicit Edit(CDialogHost* h) : host(h) {}
    CMangaEngine* EditDocument() override { return host->doc ? &host->doc->engine : nullptr; }
    CMangaUndo* EditUndo() override { return &host->undo; }
    CMangaControl* EditControl() override { return &host->control; }
    double EditViewAngle() override { return 0; }
    CMangaBrush* EditBrush() override { return nullptr; }
    TToolState* EditToolState() override { return nullptr; }
    bool SetupBrushForTool(double, double) override { return false; }
    void RedrawEditView(IWindow*) override {}
    void UpdateVectorLayers(int32_t) override {}
  } edit{this};
  // Null until Open has made a document, which is how the panel learns that nothing is open for
  // editing.
  CEditHost* ActiveEditHost() override { return doc ? &edit : nullptr; }
  // Only counted, so that a test can tell a re-layout of the window from a scroll of the view.
  void ResizeActiveWindow() override { ++resizes; }
  // The filter dialogs' view of the same window.
  CMangaView* FilterView() override { return doc ? &doc->view : nullptr; }
  // The same object as ActiveEditHost returns, so the filter dialogs share one undo history with
  // the panel.
  CEditHost* FilterController() override { return doc ? &edit : nullptr; }
  IWindow* FilterWindow() override { return nullptr; }
  void RedrawFilterView() override {}
  void RefreshPanels(uint32_t) override {}
  // Where the text editor was asked to add a text.
  void AddTextInEditor(CMangaEngine&, int32_t x, int32_t y) override {
    textsAdded.push_back({x, y});
  }
  int resizes = 0;
  // One {x, y} pair per request, in call order, in the whole pixels that the panel passed.
  std::vector<std::vector<int32_t>> textsAdded;
};

class ObjectDialogs : public ::testing::Test {
 protected:
  // The scripts are cleared here and again in the destructor because they are kept outside the
  // fixture. One left over from an earlier test would otherwise answer a dialog in this one.
  ObjectDialogs() {
    host.folder = dir.Path().string() + "/";
    ClearModalScripts();
  }
  // The dialogs go in the reverse order of their creation in Open, then the panels, and the hosts
  // are withdrawn last, so both stay registered while the forms are torn down. All this runs in
  // the destructor body, before the members go, so the Qt application still exists when its
  // widgets are deleted.
  ~ObjectDialogs() override {
    ClearModalScripts();
    DestroyFormInstance(FormFilterLevel);
    DestroyFormInstance(FormDither);
    DestroyFormInstance(FormObject3D);
    DestroyFormInstance(FormObjectComic);
    DestroyFormInstance(FormObjectImg);
    DestroyFormInstance(FormObjectProperty);
    DestroyFormInstance(FormObjectAddPolygon);
    DestroyFormInstance(FormObjectAdd);
    DestroyPanelForms();
    SetFilterHost(nullptr);
    SetPanelHost(nullptr);
  }
  // A raster layer 0 and a vector layer 1, current, on a canvas of w x h
  // seen through a 200 x 200 view.
  void Open(int w = 1000, int h = 700) {
    // Document and vector layer are complete before the hosts are registered, and the hosts before
    // the forms are created, so a form that asks for its host during creation finds one with a
    // document.
    host.doc = std::make_unique<TViewDocument>(w, h, 200, 200, kLayer32);
    AddCanvasLayer(Doc(), kLayerVector);
    SetPanelHost(&host);
    SetFilterHost(&host);
    CreatePanelForms();
    CreateFormInstance(FormObjectAdd);
    CreateFormInstance(FormObjectAddPolygon);
    CreateFormInstance(FormObjectProperty);
    CreateFormInstance(FormObjectImg);
    CreateFormInstance(FormObjectComic);
    CreateFormInstance(FormObject3D);
    CreateFormInstance(FormDither);
    CreateFormInstance(FormFilterLevel);
  }
  CMangaEngine& Doc() { return host.doc->engine; }
  // Fixed to index 1, the vector layer made by Open, whatever layer is current. Layers that a test
  // adds later do not change what Objects and Add work on.
  CMangaLayer* Layer() { return Doc().GetLayer(1); }
  CVectorList& Objects() { return Layer()->GetVectorList(); }
  // Appends at the end of the list, so the first Add in a test is object 0 for
  // EditObjectProperties, the second is object 1, and so on. The kind is written straight into the
  // properties: 1 is a rectangle, 2 a polygon, 30 a comic guide and 31 a 3D scene. The last three
  // still need their own setter for their content.
  CMangaVector* Add(int kind) {
    CMangaVector* o = Doc().InsertVectorObject(Layer(), Objects().GetCount());
    o->SetRect(10, 10, 40, 30);
    o->GetProp().kind = kind;
    o->SetColor(0xFF102030);
    return o;
  }
  // Gives an empty string when the history has no step, so a comparison with an expected label
  // fails cleanly instead of reading through null.
  std::string Label() {
    const TUndoData* u = host.undo.PeekUndo();
    return u ? u->label : "";
  }
  void Undo() { host.undo.UndoRedo(0, Doc(), nullptr); }

  // Members are built from top to bottom: the scope needs the platform's services, and the Qt
  // application has to exist before a form is created. Destruction runs the other way, so the host
  // and its document go first.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CDialogHost host;
};

// ---- adds ------------------------------------------------------------------

TEST_F(ObjectDialogs, BoxAddsPlaceByTheChosenCentre) {
  // A 1000 x 700 canvas has its centre at (500, 350). A 100 x 100 box placed about it starts at
  // (500 - 50, 350 - 50) = (450, 300), the first rectangle expected below.
  Open(1000, 700);
  ScriptModalOk("FormObjectAdd", [](QDialog&) {
    FormObjectAdd->ComboBoxPos->setCurrentIndex(2);  // canvas centre
  });
  FormObject->ObjectAddEllipseItem->trigger();
  ASSERT_EQ(Objects().GetCount(), 1);
  EXPECT_EQ(Label(), "Add (Ellipse)");
  EXPECT_EQ(Objects().GetItem(0)->GetType(), 3);
  EXPECT_EQ(Objects().GetItem(0)->GetRect(), NRECT(450, 300, 100, 100));
  // Readable after the dialog has closed because the form instance is kept. Message texts are
  // Shift-JIS and Qt's strings come out as UTF-8, hence the conversion.
  EXPECT_EQ(FormObjectAdd->PageControl->tabText(0).toStdString(), SjisToUtf8(GetMessageText(37)));

  // Entered: the position boxes come on and take the typed place.
  ScriptModalOk("FormObjectAdd", [](QDialog&) {
    FormObjectAdd->ComboBoxPos->setCurrentIndex(0);
    EXPECT_TRUE(FormObjectAdd->EditX->isEnabled());
    FormObjectAdd->EditX->setText("12.9");
    FormObjectAdd->EditY->setText("abc");  // keeps 0
    FormObjectAdd->EditW->setText("30");
  });
  // The typed 12.9 is cut to 12, not rounded to 13. The height was not touched, so it is still
  // 100.
  FormObject->ObjectAddRectItem->trigger();
  EXPECT_EQ(Label(), "Add (Rect)");
  EXPECT_EQ(Objects().GetCurrent()->GetRect(), NRECT(12, 0, 30, 100));

  // The view centre: the view shows the canvas centre.
  ScriptModalOk("FormObjectAdd", [](QDialog&) {
    FormObjectAdd->ComboBoxPos->setCurrentIndex(1);
    EXPECT_FALSE(FormObjectAdd->EditX->isEnabled());
  });
  FormObject->ObjectAddRectFrameItem->trigger();
  EXPECT_EQ(Label(), "Add (RectFrame)");
  // The width of 30 typed for the previous box is still in the form: 500 - 15 = 485 across, and
  // 350 - 50 = 300 down with the height of 100.
  EXPECT_EQ(Objects().GetCurrent()->GetRect(), NRECT(485, 300, 30, 100));

  // The script changes no field and just accepts, so the frame is made from what the form already
  // holds.
  ScriptModalOk("FormObjectAdd");
  FormObject->ObjectAddFrameItem->trigger();
  EXPECT_EQ(Label(), "Add (Frame)");
  EXPECT_EQ(Objects().GetCurrent()->GetType(), 5);
  EXPECT_EQ(Objects().GetCurrent()->GetPoints().size(), 4u);

  const int32_t count = Objects().GetCount();
  // No script is queued for this showing, and a dialog without one counts as cancelled. Other
  // tests here rely on the same rule.
  FormObject->ObjectAddRectItem->trigger();  // cancelled
  EXPECT_EQ(Objects().GetCount(), count);
}

TEST_F(ObjectDialogs, TextItemAddsAtTheViewCentre) {
  Open(1000, 700);
  // The fractions matter: the panel has to hand over whole pixels. The expected place is taken
  // from what the view reports afterwards, cut to integers, and not from the numbers passed in.
  host.doc->view.CenterOn(420.6, 333.3);
  double cx = 0, cy = 0;
  host.doc->view.GetViewCenter(cx, cy);
  FormObject->ObjectAddNameItem->trigger();
  EXPECT_EQ(host.textsAdded, (std::vector<std::vector<int32_t>>{{int32_t(cx), int32_t(cy)}}));
}

TEST_F(ObjectDialogs, AddDialogShowsCentimetresAtTheDocumentResolution) {
  Open();
  // At 600 dpi, 100 pixels are 100 / 600 * 2.54 = 0.423 cm, shown as 0.42. Reading that text back
  // would give about 99.2 pixels, so W() returning exactly 100 shows that the pixel value is kept
  // apart from the text.
  Doc().SetDpi(600);
  ScriptModal(
      "FormObjectAdd",
      [](QDialog&) {
        FormObjectAdd->ComboBoxW->setCurrentIndex(1);
        EXPECT_EQ(FormObjectAdd->EditW->text().toStdString(), "0.42");
        EXPECT_EQ(FormObjectAdd->W(), 100.0) << "the unit only changes what is shown";
      },
      mrCancel);
  FormObject->ObjectAddRectItem->trigger();
  EXPECT_EQ(FormObjectAdd->Resolution(), 600);
}

TEST_F(ObjectDialogs, PolygonAddsAStarAboutTheWindowCentre) {
  Open(1000, 700);
  host.control.SetForeColor(0xFF00FF00);
  ScriptModalOk("FormObjectAddPolygon", [](QDialog&) {
    // The slider sets the inner corners as a percentage of the outer radius. At 100 both lie on
    // one circle, so a star of 3 points becomes a regular figure with 3 * 2 = 6 corners.
    FormObjectAddPolygon->TrackBar->setValue(100);
    FormObjectAddPolygon->EditNum->setText("3");
    // This field is a diameter, so 200 gives the radius of 100 checked below and a top corner at y
    // = 350 - 100 = 250.
    FormObjectAddPolygon->EditR->setText("200");
  });
  FormObject->ObjectAddPolygonItem->trigger();
  EXPECT_EQ(Label(), "Add (Polygon)");
  const CMangaVector* o = Objects().GetCurrent();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetType(), 2);
  // A regular hexagon about (500, 350), a corner straight above.
  ASSERT_EQ(o->GetPoints().size(), 6u);
  EXPECT_NEAR(o->GetPoints()[0].x, 500, 1e-9);
  EXPECT_NEAR(o->GetPoints()[0].y, 250, 1e-9);
  for (const auto& p : o->GetPoints()) EXPECT_NEAR(std::hypot(p.x - 500, p.y - 350), 100, 1e-9);

  // A count outside 3..200 adds nothing.
  ScriptModalOk("FormObjectAddPolygon",
                [](QDialog&) { FormObjectAddPolygon->EditNum->setText("201"); });
  FormObject->ObjectAddPolygonItem->trigger();
  EXPECT_EQ(Objects().GetCount(), 1);
}

TEST_F(ObjectDialogs, PolygonCountArrowsStepFromTheTypedCount) {
  Open();
  TFormObjectAddPolygon& f = *FormObjectAddPolygon;
  f.EditNum->setText("7");
  // Setting the text from code sends no key event, so the key handler is called by hand. It is
  // what passes the typed 7 to the arrows, and without it they would step from their earlier
  // value.
  f.EditNumKeyUp();
  f.UpDown->stepUp();
  EXPECT_EQ(f.EditNum->text().toStdString(), "8");
  double radius = 0, ratio = 0;
  int32_t count = 0;
  ASSERT_TRUE(f.GetShape(radius, ratio, count));
  EXPECT_EQ(count, 8);
  // A text that is no count leaves the arrows where the last count was.
  f.EditNum->setText("abc");
  f.EditNumKeyUp();
  // The arrows were left at 8 by the step up, so one step down gives 7 and overwrites the
  // unreadable text.
  f.UpDown->stepDown();
  EXPECT_EQ(f.EditNum->text().toStdString(), "7");
}

TEST_F(ObjectDialogs, PolygonPreviewAlwaysUsesRadius45) {
  Open();
  host.control.SetForeColor(0xFFFF0000);
  TFormObjectAddPolygon& form = *FormObjectAddPolygon;
  // Normally the panel's command opens this dialog. Here it is never shown, so the control that
  // supplies the preview colour is attached by hand.
  form.control = &host.control;
  form.TrackBar->setValue(100);  // a regular 10-gon: its top corner at (50, 5)
  for (const char* diameter : {"100", "7", "3000"}) {
    form.EditR->setText(diameter);
    // With a radius of 45 about (50, 50) the top corner is at y = 5. Row 7 therefore lies just
    // inside the figure and row 3 just outside, and this must hold for each diameter.
    EXPECT_EQ(form.Preview().GetPixel(50, 7), 0xFFFF0000u) << diameter;
    EXPECT_NE(form.Preview().GetPixel(50, 3), 0xFFFF0000u) << diameter;
  }
  form.EditNum->setText("x");
  double r, q;
  int32_t n;
  EXPECT_FALSE(form.GetShape(r, q, n));
  EXPECT_NE(form.Preview().GetPixel(50, 50), 0xFFFF0000u) << "only the checkerboard";
  // Setting the spinner writes its value into the edit, which repairs the unreadable count and
  // makes GetShape succeed again.
  form.UpDown->setValue(7);
  EXPECT_EQ(form.EditNum->text().toStdString(), "7");
  ASSERT_TRUE(form.GetShape(r, q, n));
  EXPECT_EQ(n, 7);
  // The last diameter tried in the loop, 3000, is still in the field, and half of it is the
  // radius.
  EXPECT_EQ(r, 1500.0);
  EXPECT_EQ(form.LabelPer->text().toStdString(), "100%");
  form.EditR->setText("100");
  form.SetResolution(600);
  form.ComboBox->setCurrentIndex(1);
  EXPECT_EQ(form.EditR->text().toStdString(), "0.42");
  ASSERT_TRUE(form.GetShape(r, q, n));
  // Half of the 100 pixels entered. Working back from the displayed 0.42 cm would give about 49.6
  // instead.
  EXPECT_EQ(r, 50.0) << "the unit only changes what is shown";
}

TEST_F(ObjectDialogs, ThreeDAddCoversTheSelectionElseSixFortyByFourEighty) {
  Open(300, 200);
  ScriptModalOk("FormObject3D");
  FormObject->ObjectAdd3DItem->trigger();
  ASSERT_EQ(Objects().GetCount(), 1);
  EXPECT_EQ(Label(), "Vector (3D)");
  const CMangaVector* o = Objects().GetItem(0);
  EXPECT_EQ(o->GetType(), 31);
  EXPECT_EQ(o->GetName(), GetMessageText(46));
  EXPECT_NE(o->GetObjects3D(), nullptr);
  EXPECT_EQ(o->GetDocument(), &Doc());
  // Without a selection the box has a fixed size and is centred on the canvas, at (150, 100) here.
  // The corner becomes (-170, -140), and the box is not clipped or shrunk to the 300 x 200 canvas.
  EXPECT_EQ(o->GetRect(), NRECT(150 - 320, 100 - 240, 640, 480)) << "past the canvas";
  EXPECT_TRUE(Doc().IsModified());

  CMangaSelect* selection = Doc().GetCurrentSelection();
  ASSERT_NE(selection, nullptr);
  // The loops mark columns 30 to 89 and rows 20 to 59, so the bounds of the selection are 60 x 40
  // at (30, 20).
  for (int y = 20; y < 60; ++y)
    for (int x = 30; x < 90; ++x) selection->GetMask().SetPixel(x, y, 255);
  ScriptModalOk("FormObject3D");
  FormObject->ObjectAdd3DItem->trigger();
  EXPECT_EQ(Objects().GetCurrent()->GetRect(), NRECT(30, 20, 60, 40));

  FormObject->ObjectAdd3DItem->trigger();  // cancelled
  EXPECT_EQ(Objects().GetCount(), 2);
  // The cancelled command left no step in the history, so this one undo takes back the second add
  // and leaves the first object.
  Undo();
  EXPECT_EQ(Objects().GetCount(), 1);
}

TEST_F(ObjectDialogs, ComicAddTakesTheDialogsFields) {
  Open();
  ScriptModalOk("FormObjectComic", [](QDialog&) {
    EXPECT_EQ(FormObjectComic->EditName->text().toStdString(), "Custom");
    // Choosing a template fills the other fields and the name, and OK then reads them all. The
    // values checked below all come from this one choice.
    FormObjectComic->ComboBoxTemplate->setCurrentIndex(3);
  });
  FormObject->ObjectAddComicItem->trigger();
  EXPECT_EQ(Label(), "Vector (Add Template)");
  const CMangaVector* o = Objects().GetCurrent();
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetType(), 30);
  EXPECT_EQ(SjisToUtf8(o->GetName()), "同人誌用 (見開き)");
  EXPECT_EQ(o->GetProp().comic.innerWidth, 15.0);
  EXPECT_EQ(o->GetProp().comic.outerHeight, 25.7);
  EXPECT_EQ(o->GetProp().comic.open, 1);
  // Compared with a tolerance because the dialog holds the cut size as a whole number of tenths,
  // and 3 tenths need not be the exact double 0.3.
  EXPECT_NEAR(o->GetProp().comic.cutSize, 0.3, 1e-12);
}

// ---- property dialogs ------------------------------------------------------

TEST_F(ObjectDialogs, ShapeDialogEnablesByKind) {
  Open();
  CMangaVector* rect = Add(1);
  CMangaVector* poly = Add(2);
  // The 0.4 is the rounding rate, which the dialog shows as 40 percent. Anti-aliasing is switched
  // on beforehand to show that the check box is enabled by the rounding and not by the stored flag
  // alone.
  poly->SetPolygon({{0, 0}, {40, 0}, {20, 30}}, true, 0.4);
  poly->GetProp().aa = 1;
  CMangaVector* frame = Add(6);
  frame->GetProp().width = 7;
  TFormObjectProperty& form = *FormObjectProperty;

  ScriptModal(
      "FormObjectProperty",
      [&](QDialog&) {
        EXPECT_FALSE(form.CheckBoxAA->isEnabled()) << "a rectangle has no anti-aliasing";
        EXPECT_FALSE(form.EditLineWidth->isEnabled());
        form.CheckBoxRound->setChecked(true);
        EXPECT_TRUE(form.CheckBoxAA->isEnabled());
        // The object changes while the dialog is still open. Cancel therefore has to put the old
        // properties back and cannot just skip the writing.
        EXPECT_EQ(rect->GetProp().round, 1) << "live";
      },
      mrCancel);
  FormObject->EditObjectProperties(0);
  EXPECT_EQ(rect->GetProp().round, 0) << "Cancel restores";

  ScriptModal(
      "FormObjectProperty",
      [&](QDialog&) {
        EXPECT_TRUE(form.CheckBoxAA->isEnabled());
        EXPECT_TRUE(form.CheckBoxRound->isChecked());
        EXPECT_EQ(form.UpDownFillRound->value(), 40);
        form.CheckBoxRound->setChecked(false);
        EXPECT_FALSE(form.CheckBoxAA->isEnabled());
        // Picking a rate checks the rounding again.
        form.ComboBoxFillRound->setCurrentIndex(2);
        form.ComboBoxFillRoundSelect();
        EXPECT_TRUE(form.CheckBoxRound->isChecked());
      },
      mrOk);
  FormObject->EditObjectProperties(1);
  EXPECT_EQ(poly->GetProp().round, 1);
  EXPECT_DOUBLE_EQ(poly->GetProp().roundRate, 0.6);
  EXPECT_EQ(Label(), "Vector Property");
  Undo();
  // Live edits have already changed the object by the time OK is pressed, so the undo step has to
  // hold the state from before the dialog opened. Undo gives 0.4, not a value from in between.
  EXPECT_DOUBLE_EQ(poly->GetProp().roundRate, 0.4);

  ScriptModal(
      "FormObjectProperty",
      [&](QDialog&) {
        EXPECT_TRUE(form.EditLineWidth->isEnabled());
        EXPECT_FALSE(form.CheckBoxRound->isEnabled());
        EXPECT_EQ(form.EditLineWidth->text().toStdString(), "7");
      },
      mrCancel);
  FormObject->EditObjectProperties(2);
}

TEST_F(ObjectDialogs, LineWidthSpinnerStopsAtOneAndOnlyCountsPixels) {
  Open();
  Doc().SetDpi(600);
  CMangaVector* frame = Add(6);
  frame->GetProp().width = 2;
  TFormObjectProperty& form = *FormObjectProperty;
  ScriptModalOk("FormObjectProperty", [&](QDialog&) {
    // Starting from 2, the first step down reaches 1 and the other two must have no effect. A step
    // up then gives 2 at once, so no surplus steps are remembered.
    for (int i = 0; i < 3; ++i) form.UpDownLineWidth->stepDown();
    EXPECT_EQ(form.EditLineWidth->text().toStdString(), "1");
    EXPECT_EQ(frame->GetProp().width, 1);
    form.UpDownLineWidth->stepUp();
    EXPECT_EQ(frame->GetProp().width, 2);
    form.ComboBoxWidth->setCurrentIndex(1);  // cm
    EXPECT_FALSE(form.UpDownLineWidth->isEnabled());
    // Called directly because the disabled spinner cannot be clicked. The handler has to check the
    // unit by itself.
    form.UpDownLineWidthClick(true);
    EXPECT_EQ(frame->GetProp().width, 2) << "the spinner does nothing in cm";
    // 0.1 cm at 600 dpi is 0.1 / 2.54 * 600 = 23.62, rounded up to 24. Text that is no number
    // leaves the width as it was.
    form.EditLineWidth->setText("0.1");  // 23.6 pixels
    EXPECT_EQ(frame->GetProp().width, 24);
    form.EditLineWidth->setText("abc");
    EXPECT_EQ(frame->GetProp().width, 24);
  });
  FormObject->EditObjectProperties(0);
  EXPECT_EQ(frame->GetProp().width, 24);
}

TEST_F(ObjectDialogs, OpacityLabelsRoundInTheShapeDialogAndTruncateInTheImageDialog) {
  Open();
  struct Case {
    double knob;
    const char* shape;
    const char* image;
  };
  // The knob runs from 0 to 255. 129 / 255 is 50.59 percent, which one dialog rounds to 51 and the
  // other cuts to 50. 128 / 255 is 50.2 percent, so both agree there.
  const Case cases[] = {
      {128, "50%", "50%"}, {129, "51%", "50%"}, {255, "100%", "100%"}, {0, "0%", "0%"}};
  // Neither dialog is opened by a command here, so the image dialog is bound by hand, and the
  // painting that refreshes the labels is called directly.
  FormObjectImg->Bind(&Doc(), 1, 0);
  for (const Case& c : cases) {
    FormObjectProperty->Slider().SetValue(0, c.knob);
    FormObjectProperty->FormPaint();
    EXPECT_EQ(FormObjectProperty->LabelAlpha->text().toStdString(), c.shape) << c.knob;
    FormObjectImg->Slider().SetValue(0, c.knob);
    FormObjectImg->FormPaint();
    EXPECT_EQ(FormObjectImg->LabelAlpha->text().toStdString(), c.image) << c.knob;
  }
}

// The shape and image dialogs change the object they were opened for, even
// when another one is current (as after a double click on the canvas), and
// Cancel restores that object.
TEST_F(ObjectDialogs, LiveEditsGoToTheObjectOpenedNotTheCurrentOne) {
  Open();
  CMangaVector* first = Add(2);
  first->SetPolygon({{0, 0}, {40, 0}, {20, 30}}, false, 1);
  first->SetAlpha(200);
  CMangaVector* current = Add(2);
  current->SetPolygon({{0, 0}, {40, 0}, {20, 30}}, false, 1);
  current->SetAlpha(50);
  CMangaVector* image = Doc().InsertVectorObject(Layer(), 2);
  image->SetImage(CImage32(8, 8), 11);
  image->SetAlpha(90);
  // The three opacities 200, 50 and 90 all differ, and the current object is never the one opened.
  // An edit or a restore that went to the wrong object would show in the numbers.
  Objects().SetCurrent(1);
  ScriptModal(
      "FormObjectProperty",
      [&](QDialog&) {
        FormObjectProperty->FormMouseDown(0, 10);  // knob to 0
        FormObjectProperty->FormMouseUp(0, 10);
        EXPECT_EQ(first->GetAlpha(), 0);
        EXPECT_EQ(current->GetAlpha(), 50);
      },
      mrCancel);
  FormObject->EditObjectProperties(0);
  EXPECT_EQ(first->GetAlpha(), 200);
  EXPECT_EQ(current->GetAlpha(), 50);

  ScriptModal(
      "FormObjectImg",
      [&](QDialog&) {
        FormObjectImg->FormMouseDown(140, 10);  // knob dragged past the end
        // The move goes far beyond the slider, and the value has to stop at 255 instead of growing
        // with the mouse position.
        FormObjectImg->FormMouseMove(400, 10);
        FormObjectImg->FormMouseUp(400, 10);
        EXPECT_EQ(image->GetAlpha(), 255);
        EXPECT_EQ(current->GetAlpha(), 50);
      },
      mrCancel);
  FormObject->EditObjectProperties(2);
  EXPECT_EQ(image->GetAlpha(), 90);
  EXPECT_EQ(Objects().GetCurrentIndex(), 1);
}

TEST_F(ObjectDialogs, ImageDialogPreviewsFittedAndOkUndoes) {
  Open();
  CMangaVector* image = Doc().InsertVectorObject(Layer(), 0);
  CImage32 picture(400, 100);
  picture.Fill(0xFF3060C0);
  image->SetImage(picture, 11);
  image->RebuildBitmapCaches();
  image->SetAlpha(100);
  image->GetProp().dpi = 350;
  image->GetProp().zoomx = image->GetProp().zoomy = 1.256;
  ScriptModal(
      "FormObjectImg",
      [&](QDialog&) {
        // The picture is fitted to a width of 150 with its proportions kept: 150 * 100 / 400 =
        // 37.5, cut to 37 rows. The zoom, by contrast, is rounded, so 1.256 is shown as 126.
        EXPECT_EQ(FormObjectImg->Display().Width(), 150);
        EXPECT_EQ(FormObjectImg->Display().Height(), 37);
        EXPECT_EQ(FormObjectImg->StatusBar->currentMessage().toStdString(), "400 * 100 (32bpp)");
        EXPECT_EQ(FormObjectImg->ComboBoxDpi->currentText().toStdString(), "350");
        EXPECT_EQ(FormObjectImg->UpDownZoom->value(), 126);
        // The preview shows the picture's own colour at full strength, although the object's
        // opacity is only 100.
        EXPECT_EQ(FormObjectImg->Display().GetPixel(75, 18), 0xFF3060C0u);
        // These two changes do not reach the object by themselves in this test. Releasing the
        // slider reads all fields together, so the zoom of 0.5 arrives along with the new opacity.
        FormObjectImg->ComboBoxDpi->setEditText("abc");
        FormObjectImg->UpDownZoom->setValue(50);
        FormObjectImg->FormMouseDown(140, 10);
        FormObjectImg->FormMouseMove(400, 10);
        FormObjectImg->FormMouseUp(400, 10);
        EXPECT_EQ(image->GetAlpha(), 255);
        EXPECT_EQ(image->GetProp().zoomy, 0.5) << "every field at the release";
        EXPECT_EQ(image->GetProp().dpi, 350) << "no number keeps the resolution";
        FormObjectImg->EditName->setText("picture");
      },
      mrOk);
  FormObject->EditObjectProperties(0);
  EXPECT_EQ(Label(), "Vector Property");
  EXPECT_EQ(image->GetName(), "picture");
  EXPECT_EQ(image->GetAlpha(), 255);
  Undo();
  // Fetched from the list again, so that the checks look at what the document holds after the undo
  // and do not depend on the earlier pointer.
  image = Objects().GetItem(0);
  EXPECT_EQ(image->GetAlpha(), 100);
  EXPECT_EQ(image->GetProp().zoomx, 1.256);
}

// Grey and 1-bit pictures preview as ink of the object's colour on white.
TEST_F(ObjectDialogs, ImageDialogInksGreyPictures) {
  Open();
  CImage8 grey(80, 40);
  grey.Fill(0);
  for (int y = 0; y < 40; ++y)
    for (int x = 40; x < 80; ++x) grey.SetPixel(x, y, 255);
  CMangaVector* image = Doc().InsertVectorObject(Layer(), 0);
  image->SetImage8(grey, 11);
  image->RebuildBitmapCaches();
  image->SetColor(0xFFC02010);
  ScriptModal(
      "FormObjectImg",
      [&](QDialog&) {
        const CImage32& shown = FormObjectImg->Display();
        // Small pictures are scaled up as well: 80 x 40 grows to 150 x 75. The two points tested
        // lie well inside the left half, which is 0 and shows white, and the right half, which is
        // 255 and shows the full object colour.
        EXPECT_EQ(shown.Width(), 150);
        EXPECT_EQ(shown.Height(), 75);
        EXPECT_EQ(shown.GetPixel(10, 30), 0xFFFFFFFFu);
        EXPECT_EQ(shown.GetPixel(140, 30), 0xFFC02010u);
        EXPECT_EQ(FormObjectImg->StatusBar->currentMessage().toStdString(), "80 * 40 (8bpp)");
      },
      mrCancel);
  FormObject->EditObjectProperties(0);
}

TEST_F(ObjectDialogs, ComicDialogTemplatesAndPartialReads) {
  Open();
  CMangaVector* guide = Add(30);
  guide->SetComicGuide("guide");
  guide->GetProp().comic.cutSize = 0.3;
  guide->GetProp().comic.innerWidth = 17.456;
  TFormObjectComic& form = *FormObjectComic;
  ScriptModal(
      "FormObjectComic",
      [&](QDialog&) {
        EXPECT_EQ(form.UpDownCut->value(), 3);
        EXPECT_EQ(form.EditInnerWidth->text().toStdString(), "17.46");
        EXPECT_EQ(form.ComboBoxTemplate->currentIndex(), -1);
        EXPECT_EQ(form.EditName->text().toStdString(), "guide");
        EXPECT_FALSE(form.UpDownOpen->isEnabled());
        form.ComboBoxTemplate->setCurrentIndex(3);
        EXPECT_TRUE(form.UpDownOpen->isEnabled());
        EXPECT_EQ(form.EditInnerWidth->text().toStdString(), "15.0");
        EXPECT_EQ(form.EditOuterHeight->text().toStdString(), "25.7");
        form.EditInnerHeight->setText("23");
        EXPECT_EQ(form.ComboBoxTemplate->currentIndex(), -1) << "typing clears the template";
        // OK reads the fields in a fixed order and stops at the first one that is no number. Both
        // inner sizes come before this one and are taken. The outer height, the open flag and the
        // cut size come after it, so the template's 25.7 and the new cut of 5 tenths are dropped.
        form.EditOuterWidth->setText("abc");
        form.UpDownCut->setValue(5);
      },
      mrOk);
  FormObject->EditObjectProperties(0);
  EXPECT_EQ(Label(), "Comic Template");
  const TComicTemplate& c = guide->GetProp().comic;
  EXPECT_EQ(c.innerWidth, 15.0);
  EXPECT_EQ(c.innerHeight, 23.0);
  EXPECT_EQ(c.outerWidth, 22.0) << "from \"abc\" on nothing is taken";
  EXPECT_EQ(c.outerHeight, 31.0);
  EXPECT_EQ(c.open, 0);
  EXPECT_NEAR(c.cutSize, 0.3, 1e-12);
  // The name is not part of that stopped reading: the template's name is stored even though the
  // outer width could not be read.
  EXPECT_EQ(SjisToUtf8(guide->GetName()), "同人誌用 (見開き)");
  Undo();
  EXPECT_EQ(Objects().GetItem(0)->GetProp().comic.innerWidth, 17.456);
}

// The editor works on its own copy; whatever happened to the object's scene
// while it was open is undone by Cancel, and OK stores the editor's scene as
// one step.
TEST_F(ObjectDialogs, ThreeDRoadRestoresTheSceneOnCancel) {
  Open();
  CMangaVector* scene = Add(31);
  scene->Set3DScene("scene");
  scene->GetObjects3D()->Add();
  scene->GetCamera3D().GetCamera().distance = 500;
  ScriptModal(
      "FormObject3D",
      [&](QDialog&) {
        // The script changes the object's own scene behind the editor's back. After Cancel the
        // object count must be 1 again and the distance 500, and the history must stay empty.
        scene->GetObjects3D()->Add();
        scene->GetCamera3D().GetCamera().distance = 10;
      },
      mrCancel);
  FormObject->EditObjectProperties(0);
  EXPECT_EQ(scene->GetObjects3D()->GetObject3DCount(), 1);
  EXPECT_EQ(scene->GetCamera3D().GetCamera().distance, 500);
  EXPECT_FALSE(host.undo.CanUndo());

  // The object added here goes into the document's scene and not into the copy the editor took on
  // opening. OK replaces the scene with that copy, so one object is left, not two.
  ScriptModalOk("FormObject3D", [&](QDialog&) { scene->GetObjects3D()->Add(); });
  FormObject->EditObjectProperties(0);
  EXPECT_EQ(Label(), "Vector(3D)");
  EXPECT_EQ(scene->GetObjects3D()->GetObject3DCount(), 1) << "the editor's copy is stored";
  EXPECT_TRUE(Doc().IsModified());
}

TEST_F(ObjectDialogs, LockedLayerWarnsAndOpensNothing) {
  Open();
  Add(1);
  // Goes through the vector layer and then the raster layer, since the lock has to stop both kinds
  // before a dialog appears.
  for (int layer : {1, 0}) {
    Doc().SetCurrentLayer(layer);
    Doc().GetCurrentLayer()->GetProperties().locked = 1;
    ScriptModalOk("FormObjectProperty", [](QDialog&) { ADD_FAILURE() << "opened"; });
    FormObject->EditObjectProperties(0);
    // The script was never used, so it has to be thrown away. Otherwise the next round would start
    // with two of them queued.
    ClearModalScripts();
  }
  ASSERT_EQ(platform.messageBox.Calls().size(), 2u);
  EXPECT_EQ(platform.messageBox.Calls()[0].text, SjisToUtf8(GetMessageText(140)));
}

TEST_F(ObjectDialogs, AnObjectOutOfSightIsCentredFirst) {
  Open(3000, 3000);
  CMangaVector* far = Add(1);
  // The view starts about the canvas centre and shows only 200 x 200 pixels, so this object is far
  // outside. Its centre in whole pixels is (2800 + 41 / 2, 2700 + 21 / 2) = (2820, 2710).
  far->SetRect(2800, 2700, 41, 21);
  FormObject->EditObjectProperties(0);  // cancelled
  double cx = 0, cy = 0;
  host.doc->view.GetViewCenter(cx, cy);
  EXPECT_NEAR(cx, 2820, 1e-9);
  EXPECT_NEAR(cy, 2710, 1e-9);
  // Read after the first run, so that the comparison covers the second run alone, in which the
  // object is already in view.
  const int resizes = host.resizes;
  FormObject->EditObjectProperties(0);
  host.doc->view.GetViewCenter(cx, cy);
  EXPECT_NEAR(cx, 2820, 1e-9) << "in sight: no scroll";
  EXPECT_EQ(host.resizes, resizes + 1) << "only Cancel's re-layout";
}

TEST_F(ObjectDialogs, RasterBandsOpenTheirDialogs) {
  Open();
  FormObject->resize(220, 400);
  FormObject->show();
  // The panel chooses the band from the last mouse position, so the pointer is moved there first.
  // The -1 means that no object in the list is asked for.
  const auto pointAt = [](int y) {
    FormObject->ClientMouseMove(50, y);
    FormObject->EditObjectProperties(-1);
  };
  // 32 bits: the first band the grey levels, the second RGB, then nothing.
  Doc().SetCurrentLayer(0);
  std::vector<int> modes;
  const auto levels = [&](QDialog&) {
    modes.push_back(FormFilterLevel->ComboBoxHist->currentIndex());
  };
  ScriptModal("FormFilterLevel", levels, mrCancel);
  pointAt(10);
  ScriptModal("FormFilterLevel", levels, mrCancel);
  pointAt(80);
  pointAt(150);
  EXPECT_EQ(modes, (std::vector<int>{0, 1}));
  ClearModalScripts();

  // 1 bit: the binarisation; a line count that is no number keeps the
  // count and still takes the style.
  AddCanvasLayer(Doc(), kLayer1);
  CDither& dither = host.system.GetDither();
  dither.SetScreen(60, 600);
  dither.SetMode(0);
  ScriptModalOk("FormDither", [](QDialog&) {
    EXPECT_EQ(FormDither->ComboBoxHalftoneLine->currentText().toStdString(), "60");
    FormDither->ComboBoxHalftoneLine->setEditText("abc");
    FormDither->ComboBoxStyle->setCurrentIndex(2);
  });
  pointAt(10);
  EXPECT_EQ(dither.GetLines(), 60);
  EXPECT_EQ(dither.GetMode(), 2);

  // 8 bits: the levels, then the layer's halftone screen.
  AddCanvasLayer(Doc(), kLayer8);
  // Preset to the other histogram, so that the 0 recorded next shows that the command itself chose
  // the grey levels and did not just find them there.
  FormFilterLevel->ComboBoxHist->setCurrentIndex(1);
  ScriptModal("FormFilterLevel", levels, mrCancel);
  pointAt(69);
  EXPECT_EQ(modes, (std::vector<int>{0, 1, 0}));
  bool halftone = false;
  const auto screen = [&](QDialog&) { halftone = true; };
  ScriptModal("FormLayerHalftone", screen, mrCancel);
  pointAt(100);
  EXPECT_TRUE(halftone);
  halftone = false;
  ScriptModal("FormLayerHalftone", screen, mrCancel);
  // Both dialogs are scripted before the click below the bands, so whichever one opened by mistake
  // would leave a trace.
  ScriptModal("FormFilterLevel", levels, mrCancel);
  pointAt(140);
  EXPECT_FALSE(halftone);
  EXPECT_EQ(modes.size(), 3u);
}

// Pictures for review by eye: each add and property dialog as shown.
TEST_F(ObjectDialogs, Sheet) {
  const char* folder = std::getenv("KV_SHEET_DIR");
  if (folder == nullptr) GTEST_SKIP() << "KV_SHEET_DIR not set";
  Open();
  const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
  const auto snap = [&](const char* name) {
    // Captures by value because the returned function runs later, when the dialog is shown and
    // snap's own parameter is gone. Pending events are handled before the grab so that the layout
    // and painting are finished.
    return [folder, scale, name](QDialog& d) {
      QCoreApplication::processEvents();
      d.grab().save(
          QString::fromStdString(std::string(folder) + "/" + name + "_x" + scale + ".png"));
    };
  };
  host.control.SetForeColor(0xFF2050D0);
  ScriptModal("FormObjectAdd", snap("object_add"), mrCancel);
  FormObject->ObjectAddRectItem->trigger();
  ScriptModal("FormObjectAddPolygon", snap("object_add_polygon"), mrCancel);
  FormObject->ObjectAddPolygonItem->trigger();
  // Both adds above were cancelled, so the list is empty and the polygon, image and guide become
  // objects 0, 1 and 2, the indices opened below.
  CMangaVector* poly = Add(2);
  poly->SetPolygon({{0, 0}, {40, 0}, {20, 30}}, true, 0.6);
  poly->SetAlpha(160);
  CMangaVector* image = Doc().InsertVectorObject(Layer(), 1);
  CImage32 picture(400, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x)
      picture.SetPixel(x, y, 0xFF000000u | uint32_t(x * 255 / 400) << 16 | uint32_t(y * 2));
  image->SetImage(picture, 11);
  image->RebuildBitmapCaches();
  image->SetName("picture.png");
  CMangaVector* guide = Add(30);
  guide->SetComicGuide("Comic");
  ScriptModal("FormObjectProperty", snap("object_property"), mrCancel);
  FormObject->EditObjectProperties(0);
  ScriptModal("FormObjectImg", snap("object_img"), mrCancel);
  FormObject->EditObjectProperties(1);
  ScriptModal("FormObjectComic", snap("object_comic"), mrCancel);
  FormObject->EditObjectProperties(2);
}

}  // namespace
}  // namespace gesk

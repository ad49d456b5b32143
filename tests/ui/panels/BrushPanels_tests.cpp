// The brush panel, the brush-control panel and the navigator driven by
// clicks, drags and keys offscreen, against a stand-in main window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "brush/BrushSetXml.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/Image8.h"
#include "platform/MessageBoxHost.h"
#include "platform/Platform.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/panels/AlignWin.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/ObjectWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelHost.h"
#include "ui/panels/PanelSurface.h"
#include "ui/panels/ToolbarWin.h"
#include "view/NaviController.h"

namespace gesk {
namespace {

// Delivers one event synchronously, so a test can check the result on its next line. The button
// defaults to left, so a move sent without a button looks like a move with the left button held; a
// plain hover has to pass Qt::NoButton.
void Mouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton
                                : type == QEvent::MouseMove        ? Qt::MouseButtons(button)
                                                                   : Qt::MouseButtons(button);
  const QPointF p(x, y);
  QMouseEvent event(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button,
                    held, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}
void Click(QWidget* w, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonPress, x, y, button);
  Mouse(w, QEvent::MouseButtonRelease, x, y, button);
}
// One move goes straight from the start to the end, so a handler sees the whole distance in a
// single step. The release comes at the end point.
void Drag(QWidget* w, int x0, int y0, int x1, int y1, Qt::MouseButton button = Qt::LeftButton) {
  Mouse(w, QEvent::MouseButtonPress, x0, y0, button);
  Mouse(w, QEvent::MouseMove, x1, y1, button);
  Mouse(w, QEvent::MouseButtonRelease, x1, y1, button);
}

// Starts the real panels against a fake host whose folder is a temporary one. Start is kept out of
// the constructor so that a test can first store settings, write library files or set a document,
// which the panels then find as they are created. Every test gets its own folder, so each begins
// as a first start unless it prepares something.
class BrushPanels : public ::testing::Test {
 protected:
  BrushPanels() {
    host.folder = dir.Path().string() + "/";
    GetToolState().Clear();
  }
  // The forms are destroyed in the destructor body, while the members they work with are still
  // there; the members themselves go afterwards. The tool state is process-wide and is cleared for
  // the next test.
  ~BrushPanels() override {
    DestroyPanelForms();
    SetPanelHost(nullptr);
    GetToolState().Clear();
  }
  void Start() {
    SetPanelHost(&host);
    CreatePanelForms();
  }
  std::string BrushFile(const std::string& key) const {
    return host.folder + "brush/" + key + ".xml";
  }
  // The middle of row i of the brush list in list mode.
  int RowY(int i) const { return FormBrush->ListTop() + 20 * i + 10; }
  // Refers to the panel's own vector, not a copy. Adding or deleting brushes can move the
  // elements, so a pointer to one of them should be taken afresh after such a step.
  std::vector<CBrushInfo>& Group0() { return FormBrush->brushGroups[0]; }

  CHeadlessPlatform platform;
  // Declared after the platform because it is built from its services; members are initialised in
  // the order they stand here.
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CFakePanelHost host;
};

TEST_F(BrushPanels, FirstStartMakesTheLibraryAndCloseWritesOnlyTheFirstGroup) {
  Start();
  for (const char* folder : {"brush", "brush_script", "brush_bitmap", "pattern"})
    EXPECT_TRUE(std::filesystem::is_directory(host.folder + folder)) << folder;
  std::vector<std::string> names;
  for (const CBrushInfo& b : Group0()) names.push_back(SjisToUtf8(b.name));
  EXPECT_EQ(names, (std::vector<std::string>{"ペン", "鉛筆", "エアブラシ", "水彩", "ふちペン",
                                             "丸筆", "ぼかし", "消しゴム"}));
  // The defaults go into the first group alone; the others start empty and, as the check on the
  // folder below shows, leave no file behind.
  for (int g = 1; g < kBrushGroupCount; ++g) EXPECT_TRUE(FormBrush->brushGroups[g].empty());
  // No "Left": the default place, shown, list mode.
  EXPECT_TRUE(FormBrush->shown && FormBrush->isVisible());
  EXPECT_EQ(FormBrush->size(), QSize(212, 220));
  EXPECT_EQ(FormBrush->BrushListView()->GetMode(), 1);
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 0);

  EXPECT_TRUE(FormBrush->SaveBrushSets());
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(host.folder + "brush"))
    files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"--.xml"});
  FormBrush->SaveSettings();
  // The start value is one that is not expected, so a read that stored nothing could not pass for
  // the right mode.
  int32_t mode = -1;
  EXPECT_TRUE(host.config.GetNum("BrushWindow", "BrushViewMode", mode));
  EXPECT_EQ(mode, 1);
  // Missing files at a first start are normal and must not bring up a message.
  EXPECT_TRUE(platform.messageBox.Calls().empty());
}

// The "Left" key decides whether the stored window settings count at all. Without it even the
// stored mode 0 gives way to list mode, and the panel is shown although it was stored as hidden.
TEST_F(BrushPanels, WithoutLeftTheStoredVisibilityIsIgnored) {
  host.config.SetBool("BrushWindow", "Visible", false);
  host.config.SetNum("BrushWindow", "BrushViewMode", 0);
  Start();
  EXPECT_TRUE(FormBrush->shown && FormBrush->isVisible());
  EXPECT_EQ(FormBrush->BrushListView()->GetMode(), 1);
}

// "Left" is enough to have the rest taken: "Top" is not stored here, and the size, the visibility
// and the view mode are still read. This is the counterpart of the test before.
TEST_F(BrushPanels, StoredPlacementIsReadWhenLeftIsThere) {
  host.config.SetNum("BrushWindow", "Left", 40);
  host.config.SetNum("BrushWindow", "Width", 250);
  host.config.SetNum("BrushWindow", "Height", 300);
  host.config.SetBool("BrushWindow", "Visible", false);
  host.config.SetNum("BrushWindow", "BrushViewMode", 0);
  Start();
  EXPECT_FALSE(FormBrush->shown);
  EXPECT_FALSE(FormBrush->isVisible());
  EXPECT_EQ(FormBrush->size(), QSize(250, 300));
  EXPECT_EQ(FormBrush->BrushListView()->GetMode(), 0);
}

// With nothing stored, every panel that opens lies wholly on the screen (the
// tool panel, the brush panel and the brush-control panel were placed beside
// panels at the screen's corner, and so partly above or left of it).
TEST_F(BrushPanels, WithNothingStoredEveryOpenPanelLiesOnTheScreen) {
  Start();
  // The available geometry leaves out areas the desktop keeps for itself, such as a task bar, so a
  // panel beneath one would fail.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The loop below skips hidden panels, so these three are required to be visible first; otherwise
  // the test could pass without having looked at them.
  ASSERT_TRUE(FormToolbar->isVisible() && FormBrush->isVisible() && FormBrushControl->isVisible());
  // The pointers have different class types, so the list's type is spelled out to convert them to
  // the common base.
  for (const TPanelForm* panel : std::initializer_list<const TPanelForm*>{
           FormNavi, FormLayer, FormObject, FormBrush, FormBrushControl, FormColor, FormPalette,
           FormToolbar, FormAlign, FormControl}) {
    if (panel == nullptr || !panel->isVisible()) continue;
    // The frame includes the title bar and borders, which could stick out above the screen even
    // when the client area does not.
    const QRect frame = panel->frameGeometry();
    EXPECT_TRUE(area.contains(frame))
        << panel->objectName().toStdString() << " at " << frame.x() << "," << frame.y() << " "
        << frame.width() << "x" << frame.height();
  }
  // The brush-control panel still sits on the brush panel, not over it
  // (frames are only known once shown: the client areas are compared).
  EXPECT_FALSE(FormBrushControl->geometry().intersects(FormBrush->geometry()));
}

// Stored places on the screen are taken as they are.
TEST_F(BrushPanels, StoredPlacesOnTheScreenAreKept) {
  // The last place touches the top edge with a y of 0, which must not be taken for off the screen
  // and moved.
  const struct {
    const char* section;
    int left, top;
  } stored[] = {{"ToolWindow", 40, 50}, {"BrushWindow", 300, 200}, {"BrushControlWindow", 5, 0}};
  for (const auto& s : stored) {
    host.config.SetNum(s.section, "Left", s.left);
    host.config.SetNum(s.section, "Top", s.top);
  }
  Start();
  EXPECT_EQ(FormToolbar->pos(), QPoint(40, 50));
  EXPECT_EQ(FormBrush->pos(), QPoint(300, 200));
  EXPECT_EQ(FormBrushControl->pos(), QPoint(5, 0));
}

TEST_F(BrushPanels, ADamagedFirstGroupIsNamedAndKeptAside) {
  // The panels make this folder when they start, but the damaged file has to be there before that.
  std::filesystem::create_directories(host.folder + "brush");
  TempDir::Write(BrushFile("--"), "not xml");
  Start();
  ASSERT_EQ(platform.messageBox.Calls().size(), 1u);
  EXPECT_NE(platform.messageBox.Calls()[0].text.find("--.xml"), std::string::npos);
  EXPECT_EQ(Group0().size(), 8u);  // the defaults came in
  // The save has to keep the damaged file under another name before it writes the group's own
  // file, so afterwards both exist: the old bytes in .bak and a readable brush set under the usual
  // name.
  EXPECT_TRUE(FormBrush->SaveBrushSets());
  EXPECT_EQ(TempDir::ReadText(BrushFile("--") + ".bak"), "not xml");
  std::vector<CBrushInfo> written;
  EXPECT_TRUE(ReadBrushSetXml(BrushFile("--"), written));
}

TEST_F(BrushPanels, AFailedSaveIsReported) {
  Start();
  // The folder is made after the start, so reading the library goes without a message and the
  // single message counted below comes from the save.
  std::filesystem::create_directories(BrushFile("--"));  // a folder is never replaced
  EXPECT_FALSE(FormBrush->SaveBrushSets());
  ASSERT_EQ(platform.messageBox.Calls().size(), 1u);
  EXPECT_NE(platform.messageBox.Calls()[0].text.find("--.xml"), std::string::npos);
}

TEST_F(BrushPanels, ClicksSelectAndApplyBrushes) {
  Start();
  // The default height of 220 is too small for this test: the eight rows alone take 160 pixels,
  // and the preview strip stands above them.
  FormBrush->resize(212, 440);
  QWidget* list = FormBrush->Client;
  Click(list, 30, RowY(3));
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 3);
  EXPECT_EQ(host.control.GetCurrentBrush(), &Group0()[3]);
  EXPECT_EQ(host.control.GetStroke().GetBrush(), &Group0()[3]);  // the brush control follows

  // A click on the selected brush applies nothing.
  host.control.SetCurrentBrush(nullptr);
  Click(list, 30, RowY(3));
  EXPECT_EQ(host.control.GetCurrentBrush(), nullptr);

  // A right drag of the last brush onto the first moves and selects it.
  const std::string last = Group0()[7].name, first = Group0()[0].name;
  Drag(list, 30, RowY(7), 30, RowY(0), Qt::RightButton);
  EXPECT_EQ(Group0()[0].name, last);
  EXPECT_EQ(Group0()[1].name, first);
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 0);
  // The vector's slots stay where they are while the brushes move between them, so the pointer to
  // slot 0 is checked together with the name found there.
  EXPECT_EQ(host.control.GetCurrentBrush(), &Group0()[0]);
  // Released on its own source or outside the items, nothing changes.
  Drag(list, 30, RowY(2), 30, RowY(2), Qt::RightButton);
  // Row 40 lies far past the eight brushes, so the release finds no target.
  Drag(list, 30, RowY(2), 30, RowY(40), Qt::RightButton);
  EXPECT_EQ(Group0()[0].name, last);
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 0);

  // Without the preview the list moves up 56 pixels and clicks follow.
  const int before = FormBrush->ListTop();
  FormBrush->ViewBrushPreviewItemClick();
  EXPECT_EQ(before - FormBrush->ListTop(), 56);
  // RowY asks for the list's top again, so the same call now aims 56 pixels higher and must still
  // find row 5.
  Click(list, 30, RowY(5));
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 5);
}

TEST_F(BrushPanels, NextAndPreviousHoldAtTheEnds) {
  Start();
  // Index 7 is the last of the eight default brushes, so there is nothing further to step to.
  FormBrush->BrushListView()->Select(7);
  FormBrush->SelectNextBrush();
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 7);
  FormBrush->BrushListView()->Select(-1);
  // With nothing selected both steps lead to the first brush: one back from -1 is held at 0, and
  // one forward from -1 is 0.
  FormBrush->SelectPreviousBrush();
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 0);
  EXPECT_EQ(host.control.GetCurrentBrush(), &Group0()[0]);
  FormBrush->BrushListView()->Select(-1);
  FormBrush->SelectNextBrush();
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 0);
}

TEST_F(BrushPanels, GroupsRememberTheirPlaceAndAnEmptyOneGivesTheDefaultBrush) {
  Start();
  FormBrush->resize(212, 440);
  Click(FormBrush->Client, 30, RowY(4));
  // Group 2 is empty after a first start. The index is set and the handler then called by the
  // test, which together stand for the user's pick in the box.
  FormBrush->ComboBoxBrush->setCurrentIndex(2);
  FormBrush->ComboBoxBrushSelect();
  EXPECT_EQ(host.control.GetCurrentBrush(), host.control.GetDefaultBrush());
  EXPECT_TRUE(FormBrush->LabelBrushName->text().isEmpty());
  FormBrush->ComboBoxBrush->setCurrentIndex(0);
  // Coming back restores the selection made before the change and applies it too, so the control
  // must point at the brush again and no longer at its default.
  FormBrush->ComboBoxBrushSelect();
  EXPECT_EQ(FormBrush->BrushListView()->GetSelected(), 4);
  EXPECT_EQ(host.control.GetCurrentBrush(), &Group0()[4]);
  EXPECT_EQ(FormBrush->LabelBrushName->text().toStdString(), "ふちペン");
}

TEST_F(BrushPanels, PageFollowsTheTool) {
  Start();
  const struct {
    int kind, sub;
    bool quickMask;
    int from, page;
  } cases[] = {
      {TToolState::kSelectKind, 0, false, 0, 1}, {TToolState::kBrushKind, 2, false, 0, 1},
      {TToolState::kBrushKind, 0, false, 1, 0},  {TToolState::kSelectKind, 0, true, 1, 0},
      {TToolState::kBrushKind, 2, true, 1, 0},   {TToolState::kViewKind, 0, false, 1, 1},
      {TToolState::kViewKind, 0, false, 0, 0},   {TToolState::kShapeKind, 0, false, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << "/" << c.sub << " mask " << c.quickMask);
    FormBrush->SetPage(c.from);
    GetToolState().kind = c.kind;
    GetToolState().SetSubTool(c.sub);
    host.system.SetQuickMask(c.quickMask);
    FormBrush->UpdatePageForTool();
    EXPECT_EQ(FormBrush->page, c.page);
    // isVisibleTo asks whether the page would show if the form did, so the check does not depend
    // on the form being on screen.
    EXPECT_EQ(FormBrush->PanelBrush->isVisibleTo(FormBrush), c.page == 0);
  }
}

TEST_F(BrushPanels, PanelsPassKeysAndWheelAndCloseHides) {
  Start();
  // Each event goes to a different receiver: the key press to the form, the release to a control
  // inside it, the wheel to another panel. The host must see the three in that order.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketRight, Qt::NoModifier, "]");
  QCoreApplication::sendEvent(FormBrush, &press);
  // A hooked control hands its keys to the panel as well.
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  QCoreApplication::sendEvent(FormBrush->ComboBoxBrush, &release);
  // An angle delta of 120 is one notch of an ordinary wheel in Qt's units.
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(FormBrushControl, &wheel);
  EXPECT_EQ(host.keys, (std::vector<std::string>{"down " + std::to_string(Qt::Key_BracketRight),
                                                 "up " + std::to_string(Qt::Key_A), "wheel"}));
  // With input methods on, the system could take letter keys for text composition before the panel
  // gets them as shortcuts.
  EXPECT_FALSE(FormBrush->testAttribute(Qt::WA_InputMethodEnabled));
  // Closing hides the form and clears its own shown flag, while the object stays: it is still read
  // on the next lines.
  FormNavi->close();
  EXPECT_FALSE(FormNavi->shown);
  EXPECT_FALSE(FormNavi->isVisible());
}

// ---- brush control

class BrushControl : public BrushPanels {
 protected:
  // The brush is made current before the sync, because the sync takes its values from the
  // control's current brush. The pointer is passed on as it is, so the sliders edit the test's own
  // object.
  void StartWith(CBrushInfo* brush) {
    Start();
    host.control.SetCurrentBrush(brush);
    FormBrushControl->SyncToTool();
  }
  // The knob's x of a slider for value v.
  static int KnobX(const CMultiTrackBar& bar, double v) {
    return bar.Bounds().x + int(bar.PixelOf(v) + 0.5);
  }
  static int MidY(const CMultiTrackBar& bar) { return bar.Bounds().y + bar.Bounds().height / 2; }
  // The value in "from" should be what the slider shows now, since the press has to land on the
  // knob. The target is a panel x and may lie outside the track, which is how the tests reach the
  // ends.
  void DragBar(const CMultiTrackBar& bar, double from, int toX) {
    Drag(FormBrushControl->Client, KnobX(bar, from), MidY(bar), toX, MidY(bar));
  }
  std::string Status() { return SjisToUtf8(FormBrushControl->Status()); }
};

TEST_F(BrushControl, RoundBrushStopsAtItsFloorsAndTheDiameterGoesPastTheTrack) {
  CBrushInfo round;
  round.SetBasics(80, true, false, 0.65);
  round.SetKindRound();
  StartWith(&round);
  CMangaBrushControlView& v = FormBrushControl->View();
  // An x of -50 is left of the panel, so the knob is pulled past the low end and the floor
  // decides: 20 for the round brush, against 1 for the plain one further down.
  DragBar(v.WidthBar(), 80, -50);
  EXPECT_EQ(round.width, 20.0);
  DragBar(v.MinRBar(), 0.65, -50);
  // 0.6 has no exact binary form, so this compares within rounding; the other limits are exact and
  // are compared as such.
  EXPECT_DOUBLE_EQ(round.minR, 0.6);
  // The drag begins at 20, where the first one left the knob. However far it goes, the width stops
  // at 500.
  DragBar(v.WidthBar(), 20, 5000);
  EXPECT_EQ(round.width, 500.0);

  CBrushInfo pen;
  StartWith(&pen);
  DragBar(v.WidthBar(), pen.width, -50);
  EXPECT_EQ(pen.width, 1.0);
  DragBar(v.MinRBar(), pen.minR, -50);
  EXPECT_EQ(pen.minR, 0.0);
}

TEST_F(BrushControl, PreviewClickResetsTheSizeAndItsMessageHolds) {
  CBrushInfo pen;
  pen.SetBasics(10, true, false, 0);
  // Setting the width by itself leaves the size given to SetBasics as the one to return to, so the
  // click has something to reset: from 33 back to 10.
  pen.width = 33;
  StartWith(&pen);
  // The clock is set by hand, so the time the message holds can be tested to the tick without
  // waiting.
  platform.tick.Set(10000);
  Click(FormBrushControl->Client, 20, 20);
  EXPECT_EQ(pen.width, 10.0);
  EXPECT_EQ(FormBrushControl->View().WidthBar().GetValue(0), 10.0);
  EXPECT_EQ(Status(), "ブラシサイズをリセットしました");
  platform.tick.Advance(500);
  // At exactly 500 ticks the hover must not replace the message yet; one tick later the next move
  // shows the hint for the preview. The pointer also moves by a pixel each time.
  Mouse(FormBrushControl->Client, QEvent::MouseMove, 21, 21, Qt::NoButton);
  EXPECT_EQ(Status(), "ブラシサイズをリセットしました");
  platform.tick.Advance(1);
  Mouse(FormBrushControl->Client, QEvent::MouseMove, 22, 22, Qt::NoButton);
  EXPECT_EQ(Status(), "クリックでブラシサイズのリセット");
}

TEST_F(BrushControl, EraserAndStampBrushesAreEditedApart) {
  CBrushInfo pen;
  StartWith(&pen);
  const CMultiTrackBar& bar = FormBrushControl->View().WidthBar();
  // Sub-tool 3 is edited through the eraser brush and sub-tool 2 through the stamp brush, both
  // owned by the control. The sync after the tool change is what points the sliders at the right
  // one.
  for (int sub : {3, 2}) {
    GetToolState().kind = TToolState::kBrushKind;
    GetToolState().SetSubTool(sub);
    FormBrushControl->SyncToTool();
    CBrushInfo* own = sub == 3 ? host.control.GetEraserBrush() : host.control.GetStampBrush();
    EXPECT_EQ(host.control.GetStroke().GetBrush(), own);
    const double before = own->width;
    DragBar(bar, before, KnobX(bar, 60));
    // The drag ends on a whole pixel, so the width comes out near 60 and not exactly on it.
    EXPECT_NEAR(own->width, 60, 1.0);
    // The pen keeps its default width of 10 through both drags, which shows that the sliders no
    // longer reach the current brush.
    EXPECT_EQ(pen.width, 10.0);
  }
  // Back on the plain brush tool, the stroke and the slider return to the pen, and the slider
  // shows 10 again and not the 60 of the last drag.
  GetToolState().SetSubTool(0);
  FormBrushControl->SyncToTool();
  EXPECT_EQ(host.control.GetStroke().GetBrush(), &pen);
  EXPECT_EQ(bar.GetValue(0), 10.0);
}

TEST_F(BrushControl, ParametersMakeThePanelTaller) {
  CBrushInfo plain, three;
  three.property.count = 3;
  StartWith(&plain);
  const int base = FormBrushControl->height();
  host.control.SetCurrentBrush(&three);
  FormBrushControl->SyncToTool();
  // Three rows of 16 pixels and one extra pixel that appears as soon as there is a parameter: 3 *
  // 16 + 1 = 49. The width does not change.
  EXPECT_EQ(FormBrushControl->height() - base, 49);
  EXPECT_EQ(FormBrushControl->width(), 212);
}

TEST_F(BrushControl, StatusTexts) {
  CBrushInfo pen;
  // The values are halves on purpose: 12.5 must round up to 13 and 50.5 to 51, where cutting off
  // would give 12 and 50.
  pen.SetBasics(10, true, false, 0.125);
  pen.alpha = 0.505;
  StartWith(&pen);
  EXPECT_EQ(SjisToUtf8(FormBrushControl->StatusText(0)), "直径: 10.0 [pixel]");
  EXPECT_EQ(SjisToUtf8(FormBrushControl->StatusText(1)), "最小径: 13 [%]");
  EXPECT_EQ(SjisToUtf8(FormBrushControl->StatusText(2)), "不透明度: 51 [%]");
  // The texts are made when asked for, so the new document adds the millimetres without another
  // sync: 10 * 25.4 / 600 is 0.4233, shown as 0.42.
  host.doc = std::make_unique<TViewDocument>(100, 100, 200, 200);
  host.doc->engine.SetDpi(600);
  EXPECT_EQ(SjisToUtf8(FormBrushControl->StatusText(0)), "直径: 10.0 [pixel] / 0.42 [mm]");
  FormBrushControl->ShowStatus(2);
  EXPECT_EQ(Status(), "不透明度: 51 [%]");
  EXPECT_EQ(FormBrushControl->statusKind, 2);
}

// ---- navigator

class Navigator : public BrushPanels {
 protected:
  // The document is there before the panels are created, so the navigator has one from its first
  // moment.
  void StartWithDocument() {
    host.doc = std::make_unique<TViewDocument>(400, 300, 200, 200);
    Start();
  }
};

TEST_F(Navigator, FrameTimesAverageOverEightSlots) {
  StartWithDocument();
  // Seven of the eight slots are still 0, so the average is 1500 / 8, cut to 187 ms, and 1000 /
  // 187 gives 5 fps.
  FormNavi->AddFrameTime(1500);
  EXPECT_EQ(FormNavi->SimpleText(), "187 [ms] / 5 [fps] ");
  // Eight new times push the 1500 out of the ring completely, so the average is exactly 20.
  for (int i = 0; i < 8; ++i) FormNavi->AddFrameTime(20);
  EXPECT_EQ(FormNavi->SimpleText(), "20 [ms] / 50 [fps] ");
  FormNavi->ClearFrameTime();
  EXPECT_EQ(FormNavi->SimpleText(), "");
  // The ring carries over: seven zeros still average 2 ms, the eighth gives
  // 0, which shows nothing.
  for (int i = 0; i < 7; ++i) FormNavi->AddFrameTime(0);
  EXPECT_EQ(FormNavi->SimpleText(), "2 [ms] / 500 [fps] ");
  // An average of 0 leaves the old text standing, so the text is cleared first; otherwise the "2
  // [ms]" from before would still be there.
  FormNavi->ClearFrameTime();
  FormNavi->AddFrameTime(0);
  EXPECT_EQ(FormNavi->SimpleText(), "");

  host.doc.reset();
  // Without a document the time is not counted, so the text stays empty even though 80 would give
  // an average of 10.
  FormNavi->AddFrameTime(80);
  EXPECT_EQ(FormNavi->SimpleText(), "");
}

TEST_F(Navigator, ButtonsAndUndoLabels) {
  StartWithDocument();
  FormNavi->ShowToolbarForDocument();
  EXPECT_TRUE(FormNavi->ToolBar->isVisibleTo(FormNavi));
  host.doc->Info().SetZoom(1.0);
  FormNavi->UpdateButtons();
  EXPECT_FALSE(FormNavi->ToolButtonZoomDefault->isEnabled());
  host.doc->Info().SetZoom(0.5);
  FormNavi->UpdateButtons();
  EXPECT_TRUE(FormNavi->ToolButtonZoomDefault->isEnabled());
  EXPECT_FALSE(FormNavi->ToolButtonRedo->isEnabled());

  host.undo.PushLayerAdd(0, "Layer (Delete)");
  FormNavi->UpdateButtons();
  EXPECT_EQ(FormNavi->PanelText(0), "<< Layer (Delete)");
  // Nothing has been undone yet, so there is no step to redo and the second label stays empty.
  EXPECT_EQ(FormNavi->PanelText(1), "");

  // The buttons act as they are pressed.
  Mouse(FormNavi->ToolButtonFlip, QEvent::MouseButtonPress, 3, 3);
  // Checked between press and release: the command must have been sent already.
  EXPECT_EQ(host.commands, std::vector<IPanelHost::TViewCommand>{IPanelHost::kMirror});
  Mouse(FormNavi->ToolButtonFlip, QEvent::MouseButtonRelease, 3, 3);

  host.doc.reset();
  FormNavi->ShowToolbarForDocument();
  EXPECT_FALSE(FormNavi->ToolBar->isVisibleTo(FormNavi));
  // The host's undo history still holds the step pushed above, but without a document its label is
  // not shown.
  EXPECT_EQ(FormNavi->PanelText(0), "");
}

// Notes one letter per call, so a single string comparison checks which calls came, how many and
// in what order.
struct TRecordingController : INaviController {
  std::string calls;
  void CenterViewOn(CWindowSurface*, double, double, bool) override { calls += 'c'; }
  void ZoomByPercentAt(CWindowSurface*, double, double, double) override { calls += 'z'; }
  void RestoreFullView(CWindowSurface*) override { calls += 'r'; }
};

TEST_F(Navigator, LeftDragsScrollRightDragsZoomMiddleDragsDoNothing) {
  StartWithDocument();
  TRecordingController controller;
  host.navi = &controller;
  FormNavi->FormResize();
  const struct {
    Qt::MouseButton button;
    const char* calls;
  } cases[] = {{Qt::LeftButton, "ccr"}, {Qt::RightButton, "zzr"}, {Qt::MiddleButton, "r"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calls);
    // The record is emptied before each drag, as the controller is shared by all three cases.
    controller.calls.clear();
    Drag(FormNavi->Client, 50, 40, 60, 60, c.button);
    EXPECT_EQ(controller.calls, c.calls);
  }
}

TEST_F(Navigator, ThumbnailRefreshWaitsForAChangeOutsideAReshape) {
  StartWithDocument();
  CMangaEngine& engine = host.doc->engine;
  *engine.GetDirtyRect() = NRECT(0, 0, 10, 10);
  // The dirty rectangle tells whether a refresh took place: it is emptied once the change has been
  // taken up. During a reshape it must stay, or that change would be missing from the thumbnail
  // afterwards.
  engine.SetReshaping(true);
  FormNavi->RefreshThumbnail();
  EXPECT_FALSE(engine.GetDirtyRect()->IsEmpty());
  engine.SetReshaping(false);
  FormNavi->RefreshThumbnail();
  EXPECT_TRUE(engine.GetDirtyRect()->IsEmpty());
}

TEST_F(Navigator, DefaultPlacementAndSettings) {
  Start();
  EXPECT_TRUE(FormNavi->shown);
  EXPECT_EQ(FormNavi->size(), QSize(230, 200));
  FormNavi->SaveSettings();
  // Both start values differ from the expected ones, so a setting that was not written could not
  // pass.
  int32_t w = 0;
  bool visible = false;
  EXPECT_TRUE(host.config.GetNum("NaviWindow", "Width", w));
  EXPECT_EQ(w, 230);
  EXPECT_TRUE(host.config.GetBool("NaviWindow", "Visible", visible));
  EXPECT_TRUE(visible);
}

// With KV_SHEET_DIR set, the three panels beside a document's navigator go
// to panels-<scale>x.png there, for review by eye.
TEST_F(Navigator, SheetForReviewByEye) {
  const char* sheetDir = std::getenv("KV_SHEET_DIR");
  if (sheetDir == nullptr) GTEST_SKIP();
  StartWithDocument();
  FormBrush->resize(212, 440);
  // Selecting in the view alone does not go through a click, so the brush is applied in a separate
  // step before the pictures are taken.
  FormBrush->BrushListView()->Select(2);
  FormBrush->ApplySelectedBrush();
  FormBrush->FormResize();
  FormBrushControl->ShowStatus(0);
  FormNavi->ShowToolbarForDocument();
  FormNavi->FormResize();
  std::vector<QPixmap> shots;
  for (QWidget* w : std::vector<QWidget*>{FormBrush, FormBrushControl, FormNavi}) {
    w->show();
    shots.push_back(w->grab());
  }
  int width = 0, height = 0;
  for (const QPixmap& s : shots) {
    // The pictures stand side by side, each followed by a gap of 8 pixels. The drawing loop below
    // steps by the same amount, so the two must be changed together.
    width += s.width() + 8;
    height = std::max(height, s.height());
  }
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(Qt::darkGray);
  QPainter painter(&sheet);
  int x = 0;
  for (const QPixmap& s : shots) {
    painter.drawImage(x, 0, s.toImage().scaled(s.size()));
    x += s.width() + 8;
  }
  // Painting has to be finished before the image is saved; the painter would otherwise still be
  // working on it.
  painter.end();
  // The screen's scale is rounded to a whole number for the file name, so runs at different scales
  // write separate files: 1.5 counts as 2.
  const int scale = int(FormBrush->devicePixelRatioF() + 0.5);
  EXPECT_TRUE(sheet.save(QString::fromStdString(std::string(sheetDir) + "/panels-" +
                                                std::to_string(scale) + "x.png")));
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// The Brush menu's commands and dropped files, with the designer confirming
// every brush as it comes (and copying its file into the library, as its OK
// does).
class BrushCommands : public BrushPanels {
 protected:
  // Hides the base Start and calls it first, because the hook is a member of FormBrush, which
  // exists only after the panels are created. The brush is recorded before the answer is looked
  // at, so a cancelled one is counted too. With confirm off, the && keeps the file from being
  // copied into the library.
  void Start() {
    BrushPanels::Start();
    FormBrush->designBrush = [this](CBrushInfo& b) {
      designed.push_back(b);
      return confirm && FormBrush->CopyBrushFileIntoLibrary(b);
    };
  }
  int Selected() const { return FormBrush->BrushListView()->GetSelected(); }
  // Saves the picture outside the library and returns its path, as a file dragged in from
  // elsewhere would have. Qt picks the format from the name's suffix.
  std::string Dropped(const std::string& name, const QImage& image) {
    const std::string path = dir / name;
    image.save(QString::fromStdString(path));
    return path;
  }
  std::vector<CBrushInfo> designed;
  bool confirm = true;
};

TEST_F(BrushCommands, CopyDeleteAndMoveKeepTheSelectionInReach) {
  Start();
  // The reference to the vector stays good through the whole test, but its elements move when
  // brushes are added or removed, so they are looked up by index each time.
  auto& list = Group0();
  const size_t n = list.size();
  ASSERT_GE(n, 3u);
  list[0].name = "\x83\x79\x83\x93";  // Shift_JIS "ペン"
  // The suffix is written as bytes because brush names are kept in Shift_JIS, while this source is
  // UTF-8.
  const std::string copied = list[0].name + "\x82\xcc\x83\x52\x83\x73\x81\x5b";
  FormBrush->BrushListView()->Select(0);
  FormBrush->BrushCopyItemClick();
  EXPECT_EQ(list.back().name, copied);
  EXPECT_EQ(Selected(), int(n));
  // The first copy is selected now, so this copies the copy. Its name already ends in the suffix,
  // and the suffix is not added a second time.
  FormBrush->BrushCopyItemClick();
  EXPECT_EQ(list.back().name, copied);
  EXPECT_TRUE(designed.empty());  // copies skip the designer

  // Delete asks; Cancel keeps the brush, OK on the last selects the new last.
  platform.messageBox.QueueAnswer(kMessageAnswerCancel);
  FormBrush->BrushDeleteItemClick();
  EXPECT_EQ(list.size(), n + 2);
  platform.messageBox.QueueAnswer(kMessageAnswerOk);
  FormBrush->BrushDeleteItemClick();
  EXPECT_EQ(list.size(), n + 1);
  // With 8 brushes at the start, the two copies make 10 and the deletion leaves 9. The selection
  // was on index 9, now past the end, and falls back to 8.
  EXPECT_EQ(Selected(), int(n));
  EXPECT_EQ(platform.messageBox.Calls().back().text,
            "ブラシを削除しますか？\n\n" + SjisToUtf8(copied));

  // Moving the first brush keeps index 0 selected; the target gets it.
  const std::string second = list[1].name;
  FormBrush->BrushListView()->Select(0);
  FormBrush->MoveBrushToGroup(3);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(list[0].name, second);
  ASSERT_EQ(FormBrush->brushGroups[3].size(), 1u);
  EXPECT_EQ(FormBrush->brushGroups[3][0].name, "\x83\x79\x83\x93");
  // The panel stays on the group the brush came from and does not follow it to its new one.
  EXPECT_EQ(FormBrush->ComboBoxBrush->currentIndex(), 0);

  // The menu: the current group's Move item is off; nothing selected turns
  // the brush items off.
  FormBrush->BrushItemClick();
  // The item for group 0 is off because that group is on show; a brush cannot be moved to where it
  // already is.
  EXPECT_FALSE(FormBrush->BrushMoveItems[0]->isEnabled());
  EXPECT_TRUE(FormBrush->BrushMoveItems[1]->isEnabled());
  EXPECT_TRUE(FormBrush->BrushDeleteItem->isEnabled());
  // The items are brought up to date when the menu opens, so the menu click is repeated after the
  // selection is cleared.
  FormBrush->BrushListView()->Select(-1);
  FormBrush->BrushItemClick();
  EXPECT_FALSE(FormBrush->BrushDeleteItem->isEnabled());
  EXPECT_FALSE(FormBrush->BrushCopyItem->isEnabled());
  EXPECT_FALSE(FormBrush->BrushMoveItem->isEnabled());
}

TEST_F(BrushCommands, AddGoesThroughTheDesignerAndCancelAddsNothing) {
  Start();
  const size_t n = Group0().size();
  confirm = false;
  FormBrush->BrushAddItemClick();
  EXPECT_EQ(Group0().size(), n);
  confirm = true;
  FormBrush->BrushAddItemClick();
  ASSERT_EQ(Group0().size(), n + 1);
  EXPECT_EQ(Group0().back().name, "NONAME");
  EXPECT_EQ(Selected(), int(n));
  // The cancelled brush reached the designer as well, so two were designed and one was added.
  ASSERT_EQ(designed.size(), 2u);
}

TEST_F(BrushCommands, DroppedImagesMakeOneBitmapBrushFromTheFirst) {
  Start();
  const size_t n = Group0().size();
  // One pixel for each case the tip has to tell apart: opaque black gives the full density of 255,
  // while opaque white and a fully transparent pixel both give 0.
  QImage tip(3, 1, QImage::Format_ARGB32);
  tip.setPixel(0, 0, 0xFF000000u);
  tip.setPixel(1, 0, 0xFFFFFFFFu);
  tip.setPixel(2, 0, 0x00000000u);
  const std::vector<std::string> files = {Dropped("Star.png", tip), Dropped("b.png", tip),
                                          Dropped("c.png", tip)};
  FormBrush->OnDropFiles(files);
  ASSERT_EQ(Group0().size(), n + 1);
  // The reference stays good to the end of the test, because the second drop adds nothing to the
  // list.
  const CBrushInfo& b = Group0().back();
  EXPECT_EQ(b.kind, kBrushBitmap);
  EXPECT_EQ(b.name, "Star");
  EXPECT_EQ(b.bitmapFile, "Star.png");  // copied in: the bare name stays
  // The brush does not own its picture: it points at the bitmap the panel holds.
  EXPECT_EQ(b.bitmap, &FormBrush->brushBitmap);
  EXPECT_TRUE(std::filesystem::exists(FormBrush->GetBitmapFolder() + "Star.png"));
  const CImage8& density = FormBrush->brushBitmap.GetImage();
  EXPECT_EQ(density.GetPixel(0, 0), 255);
  EXPECT_EQ(density.GetPixel(1, 0), 0);
  EXPECT_EQ(density.GetPixel(2, 0), 0);
  // A file that is not a picture: nothing, no message.
  const size_t boxes = platform.messageBox.Calls().size();
  TempDir::Write(dir / "junk.png", "not a picture");
  FormBrush->OnDropFiles({dir / "junk.png"});
  EXPECT_EQ(Group0().size(), n + 1);
  EXPECT_EQ(platform.messageBox.Calls().size(), boxes);
}

TEST_F(BrushCommands, AFailedCopyIsReportedAndAddsNothing) {
  Start();
  const size_t n = Group0().size();
  QImage tip(2, 2, QImage::Format_ARGB32);
  tip.fill(0xFF000000u);
  // A folder where the copy should go: the overwrite question is answered,
  // the copy cannot be made.
  std::filesystem::create_directories(FormBrush->GetBitmapFolder() + "Dot.png");
  platform.messageBox.QueueAnswer(kMessageAnswerOk);
  FormBrush->OnDropFiles({Dropped("Dot.png", tip)});
  EXPECT_EQ(Group0().size(), n);
  // The designer was reached once, and the copy failed inside its confirmation. The brush is
  // therefore turned down and the list keeps its length.
  ASSERT_EQ(designed.size(), 1u);
  EXPECT_EQ(platform.messageBox.Calls().back().icon, 2);
}

TEST_F(BrushCommands, ScriptsAreTestedBeforeTheyAreAdded) {
  Start();
  const size_t n = Group0().size();
  // The capital suffix checks that scripts are recognised whatever the case of their extension,
  // and that the file's name is kept as it was written.
  const std::string good = dir / "X.BS", bad = dir / "bad.bs";
  TempDir::Write(good, "function main(x, y, p) end\n");
  // This script can be loaded, but its main raises an error when it is called, so it takes a trial
  // run to find the failure.
  TempDir::Write(bad, "function main() error('no') end\n");
  // An older script of the failing one's name stays as it was.
  TempDir::Write(FormBrush->GetScriptFolder() + "bad.bs", "old");
  // The answer is OK, so the user has agreed to replace the older script. It must survive all the
  // same, because the new one fails its test.
  platform.messageBox.QueueAnswer(kMessageAnswerOk);
  FormBrush->OnDropFiles({bad});
  EXPECT_EQ(Group0().size(), n);
  EXPECT_EQ(platform.messageBox.Calls().back().icon, 2);
  EXPECT_EQ(TempDir::ReadText(FormBrush->GetScriptFolder() + "bad.bs"), "old");
  // The test comes before the designer, so a failing script does not get that far.
  EXPECT_TRUE(designed.empty());

  FormBrush->OnDropFiles({good});
  ASSERT_EQ(Group0().size(), n + 1);
  EXPECT_EQ(Group0().back().kind, kBrushProgram);
  EXPECT_EQ(Group0().back().name, "X");
  EXPECT_EQ(Group0().back().scriptFile, "X.BS");
  EXPECT_EQ(TempDir::ReadText(FormBrush->GetScriptFolder() + "X.BS"),
            "function main(x, y, p) end\n");
  // The Open command's way in installs the same.
  FormBrush->InstallScriptBrush(good);  // asks to overwrite; unanswered: stops
  // The good script is in the library from the drop before, so its name is taken. Without a queued
  // answer the overwrite question counts as refused and no second brush is added.
  EXPECT_EQ(Group0().size(), n + 1);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// Adds helpers for the pattern page. Group gives a folder path that ends in a separator, so file
// names are appended to it directly.
class PatternPage : public BrushPanels {
 protected:
  std::string Picture(const std::string& name, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(0xFF336699u);
    const std::string path = dir / name;
    image.save(QString::fromStdString(path));
    return path;
  }
  std::string Group(int g) { return FormBrush->GetPatternGroupFolder(g); }
  int Selected() { return FormBrush->PatternListView()->GetSelectedIndex(); }
};

TEST_F(PatternPage, FirstStartDropsDeleteAndMove) {
  Start();
  ASSERT_EQ(FormBrush->patternGroups, (std::vector<std::string>{"--", "A", "B", "C"}));
  EXPECT_EQ(FormBrush->ComboBoxTexture->count(), 4);
  FormBrush->SetPage(1);
  // The two files share their stem on purpose. The derived pictures carry the extension in their
  // names, tile_jpg and tile_png, so they do not overwrite each other.
  FormBrush->OnDropFiles({Picture("tile.jpg", 10, 10), Picture("tile.png", 10, 10)});
  ASSERT_EQ(FormBrush->textures.size(), 2u);
  EXPECT_EQ(Selected(), 1);
  for (const char* f : {"tile.jpg", "tile.png", "thumb/tile_jpg.png", "loop/tile_png.png"})
    EXPECT_TRUE(std::filesystem::exists(Group(0) + f)) << f;
  // The picture is 10 pixels wide and its thumbnail 50, so small pictures also get a thumbnail of
  // the larger size.
  EXPECT_EQ(FormBrush->textures[0].thumbnail.Extent().width, 50);

  // The same name again: message 23, nothing added.
  FormBrush->OnDropFiles({Picture("tile.png", 4, 4)});
  EXPECT_EQ(FormBrush->textures.size(), 2u);
  // rfind with position 0 can match at the very start alone, so this tests that the text begins
  // with message 23, whatever follows it.
  EXPECT_EQ(platform.messageBox.Calls().back().text.rfind(SjisToUtf8(GetMessageText(23)), 0), 0u);

  // A reload lists both; delete asks, then removes the files.
  FormBrush->ReloadPatterns();
  // Read back from the folder, the group must hold the two patterns and not list the pictures in
  // thumb and loop as further ones.
  ASSERT_EQ(FormBrush->textures.size(), 2u);
  FormBrush->PatternListView()->Select(1);
  platform.messageBox.QueueAnswer(kMessageAnswerOk);
  FormBrush->TextureDeleteItemClick();
  ASSERT_EQ(FormBrush->textures.size(), 1u);
  // The deleted pattern was the last, so the selection moves back to the one before it.
  EXPECT_EQ(Selected(), 0);
  EXPECT_FALSE(std::filesystem::exists(Group(0) + "tile.png"));
  EXPECT_FALSE(std::filesystem::exists(Group(0) + "thumb/tile_png.png"));

  // Move: the file goes, its derived files are dropped, the group reloads.
  FormBrush->MovePatternToGroup(2);
  EXPECT_TRUE(FormBrush->textures.empty());
  EXPECT_TRUE(std::filesystem::exists(Group(2) + "tile.jpg"));
  EXPECT_FALSE(std::filesystem::exists(Group(0) + "loop/tile_jpg.png"));
  FormBrush->ComboBoxTexture->setCurrentIndex(2);
  FormBrush->ComboBoxTextureSelect();
  ASSERT_EQ(FormBrush->textures.size(), 1u);
  // Once group 2 is open, the loop picture is found in that group's own folder, although the one
  // in group 0 was dropped with the move.
  EXPECT_TRUE(std::filesystem::exists(Group(2) + "loop/tile_jpg.png"));
}

// The label names the chosen pattern; the status line names the one under
// the pointer, except in list mode, where the names are on screen.
TEST_F(PatternPage, NamesTheChosenAndTheHoveredPattern) {
  Start();
  FormBrush->resize(212, 440);
  FormBrush->SetPage(1);
  // One name is not ASCII, so the label and the status line are also checked for its right
  // encoding.
  FormBrush->OnDropFiles({Picture("網点.png", 10, 10), Picture("tile.png", 10, 10)});
  ASSERT_EQ(FormBrush->textures.size(), 2u);
  const std::string chosen = FormBrush->textures[size_t(Selected())].name;
  // There are exactly two patterns, so 1 minus the selected index is the other one.
  const std::string other = FormBrush->textures[size_t(1 - Selected())].name;
  EXPECT_EQ(FormBrush->LabelTextureName->text().toStdString(), chosen);

  CMangaTextureView* view = FormBrush->PatternListView();
  // Searches the panel pixel by pixel, row after row, for the first point the view assigns to the
  // pattern. The test so needs no knowledge of the layout, and the search works in grid and list
  // mode alike. A result of (-1, -1) means it was not found, which the callers test through x.
  const auto pointOf = [&](int index) {
    for (int y = 0; y < FormBrush->Client->height(); ++y)
      for (int x = 0; x < 150; ++x)
        if (view->HitTest(x, y) == index) return QPoint(x, y);
    return QPoint(-1, -1);
  };
  const auto status = [&] { return FormBrush->StatusBar->currentMessage().toStdString(); };
  // Kept in a variable because the click changes Selected(), and the same point is used before and
  // after it.
  QPoint over = pointOf(1 - Selected());
  ASSERT_GE(over.x(), 0);
  Mouse(FormBrush->Client, QEvent::MouseMove, over.x(), over.y());
  EXPECT_EQ(status(), other);
  // A click chooses it: the label follows.
  Click(FormBrush->Client, over.x(), over.y());
  EXPECT_EQ(FormBrush->LabelTextureName->text().toStdString(), other);
  // Off the patterns, the status line empties.
  Mouse(FormBrush->Client, QEvent::MouseMove, 200, FormBrush->Client->height() - 2);
  EXPECT_EQ(status(), "");

  // In list mode the status line is left as it was.
  FormBrush->ViewPatternListItem->trigger();
  // The text is a marker: a hover that wrote the pattern's name, or emptied the line, would
  // replace it.
  FormBrush->StatusBar->showMessage("keep");
  // List mode lays the patterns out anew, so the point has to be searched for again.
  over = pointOf(0);
  ASSERT_GE(over.x(), 0);
  Mouse(FormBrush->Client, QEvent::MouseMove, over.x(), over.y());
  EXPECT_EQ(status(), "keep");
}

// With KV_SHEET_DIR set, the pattern page with one pattern chosen and the
// pointer over the other goes to pattern-page-<scale>x.png there, for
// review by eye.
TEST_F(PatternPage, SheetForReviewByEye) {
  const char* sheetDir = std::getenv("KV_SHEET_DIR");
  if (sheetDir == nullptr) GTEST_SKIP();
  Start();
  FormBrush->resize(212, 440);
  FormBrush->SetPage(1);
  FormBrush->OnDropFiles({Picture("網点 10%.png", 64, 64), Picture("cross.png", 64, 64)});
  FormBrush->show();
  CMangaTextureView* view = FormBrush->PatternListView();
  for (int y = 0; y < FormBrush->Client->height(); ++y)
    for (int x = 0; x < 150; ++x)
      if (view->HitTest(x, y) == 1 - Selected()) {
        Mouse(FormBrush->Client, QEvent::MouseMove, x, y);
        // The break leaves the inner loop alone; setting y to the height ends the outer one too,
        // so the pointer is moved once.
        y = FormBrush->Client->height();
        break;
      }
  const int scale = int(FormBrush->devicePixelRatioF() + 0.5);
  EXPECT_TRUE(FormBrush->grab().save(QString::fromStdString(
      std::string(sheetDir) + "/pattern-page-" + std::to_string(scale) + "x.png")));
}

}  // namespace
}  // namespace gesk

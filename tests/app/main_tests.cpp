/*
 * Checks the main form from start to closing: where it keeps its settings, what it loads and
 * corrects, what it writes back, and how refresh flags and opened files reach the rest of the
 * program. A typical test prepares a temporary settings folder, builds a TMainForm, which loads in
 * its constructor, calls FormClose, which saves, and then reads the files back. Where messages,
 * the clock or monitors matter, a headless platform is put in force and its recorded calls are
 * examined. That scope has to stand before the step under test, since some messages already appear
 * during construction.
 */
#include "app/main.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/Forms.h"
#include "app/PanelRefresh.h"
#include "app/PrivateSettings.h"
#include "base/CrtRandom.h"
#include "base/FontList.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "base/TextConvert.h"
#include "platform/Platform.h"
#include "support/ReplaceFileFaults.h"
#include "ui/dialogs/ObjectTextWin.h"
#include "ui/dialogs/SelectRangeWin.h"

namespace gesk {
namespace {

// Read in binary so that the bytes compare exactly with what was written. A file that cannot be
// opened gives an empty string, the same result as an empty file.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces any existing content. The temporary stream closes at the end of the statement, so the
// text has left the stream's buffer before the caller goes on. It creates no folders: a test
// writing into Folder() must make that folder first.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Gives each test its own application, settings home and program folder. Member order matters:
// QApplication keeps references to argc and argv for its whole life, so they are declared before
// it and destroyed after it. Widgets need the application, so forms are built in test bodies or in
// derived fixtures.
class MainWindow : public ::testing::Test {
 protected:
  // Ends in a slash, so file names are appended directly; Program() has none, so its users add
  // one.
  std::string Folder() const { return settings.home.path().toStdString() + "/kelvor+/"; }
  std::string Program() const { return program.path().toStdString(); }

  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
  CPrivateSettings settings;
  QTemporaryDir program;
};

TEST_F(MainWindow, OpensWithProgramTitle) {
  TMainForm form(nullptr, Program());
  form.show();
  EXPECT_EQ(form.windowTitle().toStdString(), "kelvor+");
  EXPECT_EQ(form.objectName().toStdString(), "TMainForm");
}

TEST_F(MainWindow, FormCreateSetsTheMessageBoxCaption) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  // The caption outlives a single form, so it is overwritten here first; otherwise a value set by
  // an earlier test could satisfy the check below.
  SetMessageBoxCaption("");
  TMainForm form(nullptr, Program());
  ShowMessageBox(&form, "text", 1, 0);
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  EXPECT_EQ(headless.messageBox.Calls()[0].caption, "kelvor+");
}

// The random effects start from the clock: two starts of the program at
// different times draw different sequences, whatever the generator held.
TEST_F(MainWindow, StartingSeedsTheGeneratorFromTheClock) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  // Each run sets the tick before the form is built and draws after it, so the draws show the seed
  // the constructor chose. Putting the generator in the same state first is what gives the test
  // its force: if the form did not seed, both runs would return identical numbers.
  const auto firstDraws = [&](uint32_t now) {
    headless.tick.Set(now);
    CrtSrand(1);
    TMainForm form(nullptr, Program());
    std::vector<int> draws;
    // Several draws are compared because two different seeds may well share a single value.
    for (int i = 0; i < 4; ++i) draws.push_back(CrtRand());
    return draws;
  };
  EXPECT_NE(firstDraws(1000), firstDraws(1250));
}

TEST_F(MainWindow, FontsAreListedWhenTheWindowIsMadeJapaneseFirst) {
  // A second, independent enumeration serves as the expected list, so the test does not depend on
  // which fonts the machine has.
  CFontList fresh;
  fresh.Enumerate(true);
  TMainForm form(nullptr, Program());
  const CFontList& fonts = form.GetFontList();
  ASSERT_EQ(fonts.Count(), fresh.Count());
  for (int i = 0; i < fonts.Count(); ++i) EXPECT_EQ(fonts.NameAt(i), fresh.NameAt(i)) << i;
  // The Japanese families lead the list.
  bool ansiSeen = false;
  for (int i = 0; i < fonts.Count(); ++i) {
    const bool japanese = fonts.CharSetOf(fonts.NameAt(i)) == kShiftJisCharSet;
    EXPECT_FALSE(japanese && ansiSeen) << fonts.NameAt(i);
    // Latches at the first family that is not Japanese. Japanese, Japanese, other passes;
    // Japanese, other, Japanese fails at the third entry.
    ansiSeen = ansiSeen || !japanese;
  }
  // Stands last so that the count comparison still runs. With an empty list the loops checked
  // nothing, and the test is reported as skipped instead of passed.
  if (fresh.Count() == 0) GTEST_SKIP() << "fontconfig lists no fonts here";
}

TEST_F(MainWindow, FirstStartTakesTheDefaultsAndMakesAPrivateSettingsFolder) {
  TMainForm form(nullptr, Program());
  EXPECT_EQ(form.SettingsFolder(), Folder());
  struct stat info {};
  ASSERT_EQ(::stat(Folder().c_str(), &info), 0);
  // The mask drops the file type bits and leaves the permissions: full access for the owner, none
  // for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(IsFolder(Folder() + "template"));
  EXPECT_EQ(form.TemplateFolder(), Folder() + "template/");

  CMangaSystem& system = *form.GetSystem();
  const TGridSettings& grid = system.GetGridSettings();
  EXPECT_EQ(grid.GetUnit(), 1);
  EXPECT_EQ(grid.GetCmX(), 1.0);
  EXPECT_EQ(grid.GetCmY(), 1.0);
  EXPECT_EQ(system.GetSelectionDisplay(), 3);
  EXPECT_EQ(system.GetSelectColorValue(), 0xFF0000FFu);
  EXPECT_EQ(system.GetQuickMaskColor(), 0xFFFF0000u);
  EXPECT_EQ(system.GetSelectColorAlpha(), 96);
  EXPECT_EQ(system.GetQuickMaskAlpha(), 96);
  EXPECT_EQ(system.GetFrameMarginX(), 2);
  EXPECT_EQ(system.GetFrameMarginY(), 6);
  EXPECT_EQ(system.GetRotateStep(), 30);
  EXPECT_EQ(form.geometry().topLeft(), QPoint(0, 0));
  EXPECT_EQ(form.brushGroupNames[0], "--");
  EXPECT_EQ(form.paletteNames[5], "E");
  // The index counts from 0 and the default name from 1, hence 14 for entry 13.
  EXPECT_EQ(form.layerNames[13], "Undefined 14");
  // The default keys in the View menu.
  EXPECT_EQ(form.Item("ViewZoomInItem")->text().toStdString(), "ズームイン(&I)\tPageUp / Ctrl+ +");
  // No pen here.
  EXPECT_EQ(SjisToUtf8(form.StatusText(0)), SjisToUtf8(GetMessageText(28)));
  EXPECT_FALSE(form.Item("FileTabletItem")->isEnabled());
  // Building the main form alone does not start this timer; it is running only after CreateForms,
  // as the last test shows.
  EXPECT_FALSE(form.TimerWatch->isActive());
}

// A config.xml next to the program takes the place of the folder under the settings home, and the
// reported path gains a closing slash.
TEST_F(MainWindow, AConfigBesideTheProgramMakesItTheSettingsFolder) {
  WriteFile(Program() + "/config.xml", "");
  TMainForm form(nullptr, Program());
  EXPECT_EQ(form.SettingsFolder(), Program() + "/");
}

TEST_F(MainWindow, LoadedValuesAreCheckedAndUnknownKeysSurvive) {
  // No form has run yet to create the folder, and the save below needs it.
  ASSERT_TRUE(::mkdir(Folder().c_str(), 0700) == 0);
  CConfigFile stored;
  // Several stored values are deliberately out of range. On loading, a pixel grid of 2 is raised
  // to 5, a grid of 500.0 cm is cut to 100.0, tablet mode 7 becomes 1, and the colour 0x000000FF
  // gets its top byte filled to give 0xFF0000FF.
  stored.SetNum("MainWindow", "GridPixelX", 2);
  stored.SetNum("MainWindow", "SelectColorValue", 0x000000FF);
  stored.SetNum("MainWindow", "TabletMode", 7);
  stored.SetReal("MainWindow", "GridCmX", 500.0);
  stored.SetNum("MainWindow", "Left", 40);
  stored.SetNum("MainWindow", "Top", 30);
  stored.SetNum("MainWindow", "Width", 777);
  stored.SetNum("MainWindow", "Height", 555);
  stored.SetNum("MainWindow", "WindowState", 0);
  stored.SetStr("MainWindow", "SomethingNew", "kept");
  stored.SetStr("Elsewhere", "Key", "also kept");
  stored.SetStr("MainWindow", "RecentFont1", "IPAGothic");
  ASSERT_TRUE(stored.Save(Folder() + "config.xml"));
  {
    TMainForm form(nullptr, Program());
    // The text editor's recent fonts are the saved ones, and what it adds
    // is saved.
    EXPECT_EQ(RecentFonts()[0], "IPAGothic");
    // The new font goes to the front and pushes the loaded one back, so after closing DejaVu Sans
    // is RecentFont1 and IPAGothic is RecentFont2.
    AddRecentFont(RecentFonts(), "DejaVu Sans");
    const TGridSettings& grid = form.GetSystem()->GetGridSettings();
    EXPECT_EQ(grid.GetPixelX(), 5);
    EXPECT_EQ(grid.GetCmX(), 100.0);
    EXPECT_EQ(grid.GetUnit(), 1);  // a cm key came after the pixel key
    EXPECT_EQ(form.GetSystem()->GetSelectColorValue(), 0xFF0000FFu);
    EXPECT_EQ(form.tabletMode, 1);
    EXPECT_EQ(form.geometry(), QRect(40, 30, 777, 555));
    // Closing while minimised writes only Left and Top.
    form.setGeometry(60, 70, 100, 100);
    form.setWindowState(Qt::WindowMinimized);
    form.FormClose();
  }
  CConfigFile saved;
  ASSERT_TRUE(saved.Load(Folder() + "config.xml"));
  int32_t n = 0;
  std::string text;
  // The position 60, 70 replaces the stored 40, 30, while width and height are still the stored
  // 777 and 555 and not the 100 by 100 set before minimising. The corrected tablet mode is what
  // gets saved, not the 7 that was loaded.
  EXPECT_TRUE(saved.GetNum("MainWindow", "Left", n) && n == 60) << n;
  EXPECT_TRUE(saved.GetNum("MainWindow", "Top", n) && n == 70) << n;
  EXPECT_TRUE(saved.GetNum("MainWindow", "Width", n) && n == 777);
  EXPECT_TRUE(saved.GetNum("MainWindow", "Height", n) && n == 555);
  EXPECT_TRUE(saved.GetNum("MainWindow", "WindowState", n) && n == 0);
  EXPECT_TRUE(saved.GetNum("MainWindow", "TabletMode", n) && n == 1);
  EXPECT_TRUE(saved.GetStr("MainWindow", "SomethingNew", text) && text == "kept");
  EXPECT_TRUE(saved.GetStr("Elsewhere", "Key", text) && text == "also kept");
  EXPECT_TRUE(saved.GetStr("MainWindow", "RecentFont1", text) && text == "DejaVu Sans") << text;
  EXPECT_TRUE(saved.GetStr("MainWindow", "RecentFont2", text) && text == "IPAGothic") << text;
  EXPECT_TRUE(PathExists(Folder() + "label.xml"));
  EXPECT_TRUE(PathExists(Folder() + "shortcut.xml"));
  EXPECT_FALSE(PathExists(Folder() + "config.xml.bak"));
}

// A settings file that could not be read is named when the program starts,
// with word that it will be kept as ".bak"; closing keeps it so and writes
// the settings anew.
TEST_F(MainWindow, ASettingsFileThatDidNotLoadIsKeptBeforeItIsReplaced) {
  ASSERT_TRUE(::mkdir(Folder().c_str(), 0700) == 0);
  // Cut off inside a tag, so it is not well-formed XML and the load must fail.
  const std::string broken = "<Config><MainWindow><Left type=\"num\" value=\"1\"";
  WriteFile(Folder() + "config.xml", broken);
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  {
    TMainForm form(nullptr, Program());
    ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
    const std::string told = headless.messageBox.Calls()[0].text;
    EXPECT_NE(told.find(".bak"), std::string::npos) << told;
    EXPECT_NE(told.find(Folder() + "config.xml"), std::string::npos) << told;
    // label.xml does not exist in this folder; a missing file is no failed load and is not
    // mentioned.
    EXPECT_EQ(told.find("label.xml"), std::string::npos) << told;
    form.FormClose();
  }
  // Still the one message from the start: closing adds none when the copy and the save succeed.
  EXPECT_EQ(headless.messageBox.Calls().size(), 1u);
  EXPECT_EQ(ReadFile(Folder() + "config.xml.bak"), broken);
  CConfigFile saved;
  EXPECT_TRUE(saved.Load(Folder() + "config.xml"));
  int32_t n = 0;
  // The broken text had no such key, so finding it shows that a full set of settings was written.
  EXPECT_TRUE(saved.GetNum("MainWindow", "JpegQuality", n) && n == 80);
}

TEST_F(MainWindow, ASettingsFileThatCouldNotBeKeptIsNotReplaced) {
  ASSERT_TRUE(::mkdir(Folder().c_str(), 0700) == 0);
  const std::string broken = "<Config><MainWindow><Left type=\"num\" value=\"1\"";
  WriteFile(Folder() + "config.xml", broken);
  // Something in the way of the copy: a folder of the copy's name.
  ASSERT_TRUE(::mkdir((Folder() + "config.xml.bak").c_str(), 0700) == 0);
  // A plain remove call can delete an empty folder. With an entry inside, it can be neither
  // removed that way nor replaced by a rename, so the copy is certain to fail.
  ASSERT_TRUE(::mkdir((Folder() + "config.xml.bak/in-the-way").c_str(), 0700) == 0);
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  {
    TMainForm form(nullptr, Program());
    form.FormClose();
  }
  EXPECT_EQ(ReadFile(Folder() + "config.xml"), broken);
  // Told at the start, and again at closing as a file not saved.
  ASSERT_EQ(headless.messageBox.Calls().size(), 2u);
  const std::string told = headless.messageBox.Calls()[1].text;
  // Searching backwards from position 0 can match only at the very start, so this tests that the
  // message begins with that text.
  EXPECT_EQ(told.rfind(SjisToUtf8(GetMessageText(12)), 0), 0u) << told;
  EXPECT_NE(told.find(Folder() + "config.xml"), std::string::npos) << told;
}

// Settings, labels and key bindings that cannot be saved at closing are
// named in one message; the files there stay as they were.
TEST_F(MainWindow, FailedSavesAtClosingAreNamed) {
  ASSERT_TRUE(::mkdir(Folder().c_str(), 0700) == 0);
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  {
    TMainForm form(nullptr, Program());
    form.FormClose();
  }
  // The first run closed without faults, and its files are the reference for what must survive the
  // failed saves.
  const std::string config = ReadFile(Folder() + "config.xml");
  const std::string shortcuts = ReadFile(Folder() + "shortcut.xml");
  ASSERT_TRUE(headless.messageBox.Calls().empty());
  {
    TMainForm form(nullptr, Program());
    // Moves the window so that the new settings differ from the saved ones; otherwise an unchanged
    // config.xml would prove nothing.
    form.setGeometry(61, 72, 300, 200);
    // Set after the form is built, so only the saves at closing meet the failing renames. It ends
    // with the block, before the files are compared.
    ScopedReplaceFault full(EReplaceCall::kRename, ScopedReplaceFault::kEvery);
    form.FormClose();
  }
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  const std::string told = headless.messageBox.Calls()[0].text;
  EXPECT_EQ(told.rfind(SjisToUtf8(GetMessageText(12)), 0), 0u) << told;
  for (const char* name : {"config.xml", "label.xml", "shortcut.xml"})
    EXPECT_NE(told.find(Folder() + name), std::string::npos) << name << ": " << told;
  EXPECT_EQ(ReadFile(Folder() + "config.xml"), config);
  EXPECT_EQ(ReadFile(Folder() + "shortcut.xml"), shortcuts);
}

// Adds the main form and the panels around it. The base fixture is complete before the form is
// initialised, and the form exists before the constructor body calls CreateForms; on the way out
// DestroyForms runs while the form is still alive. All this happens before the test body, so a
// headless platform installed there does not see the start.
class Dispatcher : public MainWindow {
 protected:
  Dispatcher() { CreateForms(); }
  ~Dispatcher() override { DestroyForms(); }

  TMainForm form{nullptr, Program()};
};

// Checks the translation from flag bits to steps without building a form. The arguments are the
// flags, whether there is a document window, and whether the colour-range window is already shown.
TEST(PanelRefreshSteps, EachBitReachesItsPanelsInOrder) {
  using S = EPanelStep;
  using V = std::vector<S>;
  EXPECT_EQ(PanelRefreshSteps(0, true, false), V{});
  EXPECT_EQ(PanelRefreshSteps(RF_CANVAS, false, false), V{});  // no document window
  // These bits ask for no panel step, even with a document window present.
  EXPECT_EQ(PanelRefreshSteps(RF_DOCUMENT_CHANGED | 0x2000 | 0x4000, true, false), V{});
  EXPECT_EQ(PanelRefreshSteps(0x8081, false, false),
            (V{S::kLayerList, S::kLayerControls, S::kObjectLayout}));
  // The order is part of the contract, and steps are not merged: kLayerControls appears three
  // times and kToolOptions twice, because different bits ask for them.
  const V all = {
      S::kBrushLayout,     S::kBrushViews,    S::kBrushControlLayout, S::kBrushControlStatus,
      S::kCanvasRedraw,    S::kCanvasLayout,  S::kViewScroll,         S::kLayerPreview,
      S::kLayerScroll,     S::kLayerControls, S::kViewRecache,        S::kColorPanel,
      S::kColorFromTool,   S::kLayerList,     S::kLayerControls,      S::kLayerLayout,
      S::kLayerControls,   S::kObjectList,    S::kObjectLayout,       S::kNavi,
      S::kNaviLayout,      S::kSnap,          S::kToolOptions,        S::kToolbar,
      S::kToolOptions,     S::kToolbarTool,   S::kBrushPage,          S::kRangeShow,
      S::kRangeResetInput, S::kRangeBuild,    S::kRangeDraw};
  EXPECT_EQ(PanelRefreshSteps(0xFFFFFF, true, false), all);
  // A shown colour-range window is only rebuilt.
  EXPECT_EQ(PanelRefreshSteps(RF_SELECT_RANGE, true, true), (V{S::kRangeBuild, S::kRangeDraw}));
  EXPECT_EQ(PanelRefreshSteps(RF_SELECT_RANGE, false, false),
            (V{S::kRangeShow, S::kRangeBuild, S::kRangeDraw}));
}

// Closing keeps every panel's place in the panel's own section.
TEST_F(Dispatcher, ClosingKeepsEveryPanelsPlace) {
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  form.FormClose();
  EXPECT_TRUE(headless.messageBox.Calls().empty());
  CConfigFile saved;
  ASSERT_TRUE(saved.Load(Folder() + "config.xml"));
  for (const char* section :
       {"AlignWindow", "BrushControlWindow", "BrushWindow", "ColorWindow", "ControlWindow",
        "LayerWindow", "NaviWindow", "ObjectWindow", "PaletteWindow", "ToolWindow"}) {
    // Only the presence of the key is checked, since the position itself depends on where the
    // panel was placed.
    int32_t left = -1;
    EXPECT_TRUE(saved.GetNum(section, "Left", left)) << section;
  }
}

TEST_F(Dispatcher, EveryStepRunsOnThePanels) {
  form.RefreshPanels(0xFFFFFF);  // no document window: its steps are left out
  form.CreateDocumentWindow("page");
  // Hidden first so that the refresh has to take the path that shows it; if it were already
  // visible, the check below would pass without that step.
  FormSelectRange->hide();
  form.RefreshPanels(0xFFFFFF);
  EXPECT_TRUE(FormSelectRange->isVisible());
}

TEST_F(Dispatcher, DroppedFilesOpenInOrderAndOnlyTheMarkedHandOffOpens) {
  // None of them exists: each open that runs says so.
  CHeadlessPlatform headless;
  CPlatformScope scope(headless.Services());
  form.WMDropFiles({"/a.kv", "/b.png", "/c.psd"});
  // The number decides whether a handed-over path is opened: with 0 it is ignored, with the value
  // on the next call it is opened.
  form.WMCopyData(0, "/ignored.kv");
  form.WMCopyData(0x48064806, "/handed.kv");
  std::vector<std::string> opened;
  // The first line of each message is the path, so cutting at the line break turns the recorded
  // messages into the order in which the opens were tried.
  for (const auto& call : headless.messageBox.Calls())
    opened.push_back(call.text.substr(0, call.text.find('\n')));
  EXPECT_EQ(opened, (std::vector<std::string>{"/a.kv", "/b.png", "/c.psd", "/handed.kv"}));
}

TEST_F(MainWindow, APositionOffEveryMonitorAsksToResetIt) {
  CHeadlessPlatform headless;
  headless.displays.monitors = {{0, 0, 1920, 1080}};
  CPlatformScope scope(headless.Services());
  // The right and bottom edges are exclusive: on a 1920 by 1080 monitor at 0, 0 the last point
  // inside is 1919, 1079.
  EXPECT_TRUE(IsOnSomeMonitor(1919, 1079));
  EXPECT_FALSE(IsOnSomeMonitor(1920, 500));  // the right edge is outside
  EXPECT_FALSE(IsOnSomeMonitor(500, 1080));
  {
    // With no monitors listed, any position is accepted, so nobody is asked to reset one. The
    // block keeps this platform from covering the form below, which needs the single monitor.
    CHeadlessPlatform none;
    CPlatformScope noMonitors(none.Services());
    EXPECT_TRUE(IsOnSomeMonitor(99999, 99999));
  }
  TMainForm form(nullptr, Program());
  form.setGeometry(5000, 0, 800, 600);
  // The question comes up inside CreateForms, so its answer has to be queued beforehand. With 5000
  // well past the right edge at 1920, this answer moves the window to 0, 0.
  headless.messageBox.QueueAnswer(3);
  CreateForms();
  ASSERT_EQ(headless.messageBox.Calls().size(), 1u);
  EXPECT_EQ(headless.messageBox.Calls()[0].text, SjisToUtf8(GetMessageText(7)));
  EXPECT_EQ(form.geometry().topLeft(), QPoint(0, 0));
  EXPECT_TRUE(form.TimerWatch->isActive());
  // This test uses the plain fixture, so it must take the panels down itself while the main form
  // still exists.
  DestroyForms();
}

}  // namespace
}  // namespace gesk

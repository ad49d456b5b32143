// The colour and palette panels driven by clicks, drags and typing offscreen
// against a stand-in main window.

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Clipboard.h"
#include "base/ConfigFile.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "fileio/PaletteFile.h"
#include "platform/Platform.h"
#include "support/FakePanelHost.h"
#include "support/ReplaceFileFaults.h"
#include "support/TempDir.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/PalettePropWin.h"
#include "ui/panels/ColorWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/PaletteWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"

namespace gesk {
namespace {

class CColorHost : public CFakePanelHost {
 public:
  std::string PaletteGroupName(int slot) override { return names[size_t(slot)]; }
  bool StrokeActive() override { return stroke; }
  bool stroke = false;
  std::array<std::string, 6> names;
};

class ColorPanels : public ::testing::Test {
 protected:
  ColorPanels() {
    host.folder = dir.Path().string() + "/";
    SetClipboard(&clipboard);
  }
  ~ColorPanels() override {
    DestroyPanelForms();
    SetPanelHost(nullptr);
    SetClipboard(nullptr);
    ClearModalScripts();
  }
  void Start() {
    SetPanelHost(&host);
    CreatePanelForms();
  }
  uint32_t Fore() { return host.control.GetForeColor(); }
  uint32_t Back() { return host.control.GetBackColor(); }
  std::string Text(QLabel* label) { return label->text().toStdString(); }
  std::string PalettePath(const char* key) { return host.folder + "palette/" + key + ".xml"; }
  // A press and release in the palette grid; cell i of a one-row grid.
  void PaletteClick(int cell, int button) {
    const int x = cell * CMangaPaletteView::kCell + 5, y = 25 + 5;
    FormPalette->FormMouseMove(x, y);
    FormPalette->FormMouseDown(x, y, button);
    FormPalette->FormMouseUp(x, y);
  }
  void AddColour(uint32_t fore, const char* name, const char* r, const char* g, const char* b) {
    host.control.SetForeColor(fore);
    ScriptModalOk("FormPaletteProp", [=](QDialog& d) {
      auto& prop = static_cast<TFormPaletteProp&>(d);
      prop.EditName->setText(QString::fromUtf8(name));
      prop.EditR->setText(r);
      prop.EditG->setText(g);
      prop.EditB->setText(b);
    });
    FormPalette->SpeedButtonAddClick();
  }

  TempDir dir;
  CColorHost host;
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  CMemoryClipboard clipboard;
  int argc = 1;
  char name[8] = "kelvor";
  char* argv[2] = {name, nullptr};
  QApplication app{argc, argv};
};

TEST_F(ColorPanels, LabelsShowChannelsDensityAndHexAndCopyPutsTheHex) {
  Start();
  // Reset at creation: black on white.
  EXPECT_EQ(Fore(), 0xFF000000u);
  EXPECT_EQ(Back(), 0xFFFFFFFFu);
  const struct {
    uint32_t colour;
    const char *r, *density, *hex;
  } cases[] = {
      {0xFF808080, "R : 128", "[ 49 % ]", "#808080"}, {0xFF000000, "R : 0", "[ 100 % ]", "#000000"},
      {0xFFFFFFFF, "R : 255", "[ 0 % ]", "#FFFFFF"},  {0xFFFF0000, "R : 255", "", "#FF0000"},
      {0xFF0A0B0C, "R : 10", "", "#0A0B0C"},
  };
  for (const auto& c : cases) {
    host.control.SetForeColor(c.colour);
    FormColor->SyncFromControl();
    EXPECT_EQ(Text(FormColor->LabelR), c.r);
    EXPECT_EQ(Text(FormColor->LabelDensity), c.density) << std::hex << c.colour;
    EXPECT_EQ(Text(FormColor->LabelRGB), c.hex);
    // The picker follows the colour.
    EXPECT_EQ(FormColor->Palette().GetColor(), c.colour);
  }
  EXPECT_EQ(Text(FormColor->LabelG), "G : 11");
  EXPECT_EQ(Text(FormColor->LabelB), "B : 12");
  FormColor->CopyItemClick();
  std::vector<uint8_t> text;
  ASSERT_TRUE(clipboard.Open());
  ASSERT_TRUE(clipboard.GetData(TClipboardFormat::Text, text));
  clipboard.Close();
  EXPECT_EQ(std::string(text.begin(), text.end()), std::string("0A0B0C") + '\0');
}

TEST_F(ColorPanels, ChipsSwapOutsideStrokesAndDragsEditTheForegroundColour) {
  Start();
  host.control.SetForeColor(0xFF112233);
  host.control.SetBackColor(0xFF445566);
  // During a stroke a press on the chips does nothing.
  host.stroke = true;
  FormColor->FormMouseDown(10, 10, 0);
  FormColor->FormMouseUp(10, 10);
  EXPECT_EQ(Fore(), 0xFF112233u);
  // Between the two 30-pixel squares, still inside the 40 x 40 place: swaps.
  host.stroke = false;
  FormColor->FormMouseDown(6 + 35, 4 + 2, 0);
  FormColor->FormMouseUp(6 + 35, 4 + 2);
  EXPECT_EQ(Fore(), 0xFF445566u);
  EXPECT_EQ(Back(), 0xFF112233u);
  // The chip view shows the foreground at the top left, the background below right.
  EXPECT_EQ(FormColor->ChipView().GetPixel(15, 15), 0xFF445566u);
  EXPECT_EQ(FormColor->ChipView().GetPixel(35, 35), 0xFF112233u);
  EXPECT_EQ(FormColor->ChipView().GetPixel(0, 0), 0xFFFF0000u);

  // A drag from the square's top right into the strip keeps the square's
  // pick and changes the hue of the foreground colour.
  FormColor->FormMouseDown(184 + 5, 4 + 0, 0);  // strip, red
  FormColor->FormMouseMove(184 + 5, 4 + 0);
  FormColor->FormMouseUp(184 + 5, 4 + 0);
  FormColor->FormMouseDown(52 + 127, 4, 0);
  EXPECT_EQ(Fore(), 0xFFFF0000u);
  FormColor->FormMouseUp(52 + 127, 4);
  FormColor->FormMouseDown(184 + 5, 4 + 43, 0);
  FormColor->FormMouseMove(100, 4 + 86);  // into the square: still the hue
  EXPECT_EQ(FormColor->Palette().GetHueRow(), 86);
  FormColor->FormMouseUp(100, 4 + 86);
  EXPECT_EQ(FormColor->Palette().GetPickX(), 127);
  EXPECT_EQ(Fore(), FormColor->Palette().GetStrip().GetPixel(0, 86));
  // A move without a button held changes nothing.
  FormColor->FormMouseMove(52 + 10, 4 + 10);
  EXPECT_EQ(FormColor->Palette().GetPickX(), 127);
}

TEST_F(ColorPanels, PaletteClicksDragsAddAndSlots) {
  Start();
  AddColour(0xFF102030, "one", "1", "2", "3");
  EXPECT_EQ(Fore(), 0xFF010203u);  // the new entry is the foreground
  AddColour(0xFF405060, "two", "abc", "9", "9");
  // R "abc" stops the channels: the foreground's, but the new name.
  ASSERT_EQ(FormPalette->Current().size(), 2u);
  EXPECT_EQ(FormPalette->Current()[1].color, 0xFF405060u);
  EXPECT_EQ(FormPalette->Current()[1].name, "two");
  AddColour(0xFF000000, "three", "300", "-5", "7");
  EXPECT_EQ(FormPalette->Current()[2].color, 0xFFFF0007u);  // held to 0..255
  EXPECT_EQ(FormPalette->LabelName->text().toStdString(), "three");

  // Cancel adds nothing.
  ScriptModal("FormPaletteProp", {}, mrCancel);
  FormPalette->SpeedButtonAddClick();
  EXPECT_EQ(FormPalette->Current().size(), 3u);

  // A left click makes the entry the foreground.
  PaletteClick(0, 0);
  EXPECT_EQ(Fore(), 0xFF010203u);
  EXPECT_EQ(FormPalette->View().GetSelectedIndex(), 0);
  // Right press and release on the same chip: only the background.
  PaletteClick(2, 1);
  EXPECT_EQ(Back(), 0xFFFF0007u);
  EXPECT_EQ(Fore(), 0xFF010203u);
  // Right press on one chip, release on another: moved and made the foreground.
  FormPalette->FormMouseMove(2 * 14 + 5, 30);
  FormPalette->FormMouseDown(2 * 14 + 5, 30, 1);
  FormPalette->FormMouseMove(0 * 14 + 5, 30);
  FormPalette->FormMouseUp(0 * 14 + 5, 30);
  EXPECT_EQ(FormPalette->Current()[0].name, "three");
  EXPECT_EQ(FormPalette->Current()[1].name, "one");
  EXPECT_EQ(Fore(), 0xFFFF0007u);
  EXPECT_EQ(Back(), 0xFFFF0007u);

  // A double click on the hovered entry edits it, alpha kept.
  ScriptModalOk("FormPaletteProp", [](QDialog& d) {
    auto& prop = static_cast<TFormPaletteProp&>(d);
    EXPECT_EQ(prop.EditName->text().toStdString(), "one");
    EXPECT_EQ(prop.EditR->text().toStdString(), "1");
    prop.EditName->setText("uno");
    prop.EditB->setText("xyz");
  });
  FormPalette->FormMouseMove(14 + 5, 30);
  FormPalette->FormDblClick();
  EXPECT_EQ(FormPalette->Current()[1].name, "uno");
  EXPECT_EQ(FormPalette->Current()[1].color, 0xFF010203u);

  // The status names the hovered entry until the pointer leaves the grid:
  // the next poll clears it.
  FormPalette->FormMouseMove(14 + 5, 30);
  EXPECT_EQ(FormPalette->StatusBar->currentMessage().toStdString(), "uno");
  FormPalette->HoverLeavePollAt(FormPalette->Client->mapToGlobal(QPoint(14 + 5, 30)));
  EXPECT_EQ(FormPalette->View().GetHoverIndex(), 1);
  // Over the tool row.
  FormPalette->HoverLeavePollAt(FormPalette->Client->mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(FormPalette->View().GetHoverIndex(), -1);
  EXPECT_EQ(FormPalette->StatusBar->currentMessage().toStdString(), "");

  // Slot A: empty; back to slot 0, the first exact 32-bit match is selected.
  FormPalette->ComboBox->setCurrentIndex(1);
  FormPalette->ComboBoxSelect();
  EXPECT_FALSE(FormPalette->View().HasSelection());
  EXPECT_FALSE(FormPalette->SpeedButtonDelete->isEnabled());
  AddColour(0xFF00FF00, "green", "0", "255", "0");
  FormPalette->Current().push_back(FormPalette->Current()[0]);
  host.control.SetForeColor(0xFF00FF00);
  FormPalette->ComboBox->setCurrentIndex(0);
  FormPalette->ComboBoxSelect();
  EXPECT_FALSE(FormPalette->View().HasSelection());
  FormPalette->ComboBox->setCurrentIndex(1);
  FormPalette->ComboBoxSelect();
  EXPECT_EQ(FormPalette->View().GetSelectedIndex(), 0);

  // Display names replace the keys; an empty one keeps the key.
  host.names[2] = "\x83\x41";  // katakana A
  FormPalette->RefreshGroupNames();
  EXPECT_EQ(FormPalette->ComboBox->itemText(0).toStdString(), "--");
  EXPECT_EQ(FormPalette->ComboBox->itemText(2).toStdString(), "\xe3\x82\xa2");
  EXPECT_EQ(FormPalette->ComboBox->currentIndex(), 1);
}

TEST_F(ColorPanels, PaletteFilesAtShutdown) {
  std::filesystem::create_directories(host.folder + "palette");
  ASSERT_TRUE(SavePaletteFile(PalettePath("A"), {CMangaPalette{0xFF010101, "a"}}));
  ASSERT_TRUE(SavePaletteFile(PalettePath("B"), {CMangaPalette{0xFF020202, "b"}}));
  TempDir::Write(PalettePath("C"), "<Palette><Color r=\"1\"");  // damaged
  // Readable, but nothing in it is a palette: kept too.
  const std::string foreign = "<Colors><Color r=\"1\" g=\"2\" b=\"3\"/></Colors>";
  TempDir::Write(PalettePath("E"), foreign);
  Start();
  // The damaged files are named in one message.
  ASSERT_EQ(platform.messageBox.Calls().size(), 1u);
  EXPECT_NE(platform.messageBox.Calls()[0].text.find("C.xml"), std::string::npos);
  EXPECT_NE(platform.messageBox.Calls()[0].text.find("E.xml"), std::string::npos);
  ASSERT_EQ(FormPalette->Slot(1).size(), 1u);
  EXPECT_EQ(FormPalette->Slot(1)[0].name, "a");

  // Slot A emptied, slot B kept, slot 0 given a colour, slot C left empty.
  FormPalette->ComboBox->setCurrentIndex(1);
  FormPalette->ComboBoxSelect();
  PaletteClick(0, 0);
  FormPalette->SpeedButtonDeleteClick();
  EXPECT_TRUE(FormPalette->Slot(1).empty());
  EXPECT_TRUE(std::filesystem::exists(PalettePath("A")));  // only at shutdown
  FormPalette->Slot(0).push_back(CMangaPalette{0xFF030303, "zero"});
  FormPalette->SaveSettings();

  EXPECT_FALSE(std::filesystem::exists(PalettePath("A")));
  EXPECT_TRUE(std::filesystem::exists(PalettePath("B")));
  EXPECT_TRUE(std::filesystem::exists(PalettePath("--")));
  EXPECT_FALSE(std::filesystem::exists(PalettePath("D")));  // never touched, never made
  EXPECT_FALSE(std::filesystem::exists(PalettePath("C")));
  EXPECT_EQ(TempDir::ReadText(PalettePath("C") + ".bak"), "<Palette><Color r=\"1\"");
  EXPECT_FALSE(std::filesystem::exists(PalettePath("E")));
  EXPECT_EQ(TempDir::ReadText(PalettePath("E") + ".bak"), foreign);
  std::vector<CMangaPalette> zero;
  ASSERT_TRUE(LoadPaletteFile(PalettePath("--"), zero));
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_EQ(zero[0].name, "zero");
  int32_t visible = 0;
  EXPECT_TRUE(host.config.GetNum("PaletteWindow", "Width", visible));
}

// Palettes that cannot be written at closing, and an unread palette that
// cannot be kept aside (so must not be replaced), are named in one message;
// their files stay as they were.
TEST_F(ColorPanels, PalettesThatCannotBeSavedAreNamed) {
  std::filesystem::create_directories(host.folder + "palette");
  ASSERT_TRUE(SavePaletteFile(PalettePath("A"), {CMangaPalette{0xFF010101, "a"}}));
  const std::string saved = TempDir::ReadText(PalettePath("A"));
  TempDir::Write(PalettePath("C"), "<Palette><Color r=\"1\"");  // damaged
  // Something in the way of keeping it aside.
  std::filesystem::create_directories(PalettePath("C") + ".bak/in-the-way");
  Start();
  const size_t told = platform.messageBox.Calls().size();
  FormPalette->Slot(3).push_back(CMangaPalette{0xFF030303, "c"});
  {
    ScopedReplaceFault full(EReplaceCall::kRename, ScopedReplaceFault::kEvery);
    FormPalette->SaveSettings();
  }
  ASSERT_EQ(platform.messageBox.Calls().size(), told + 1);
  const std::string text = platform.messageBox.Calls().back().text;
  EXPECT_EQ(text.rfind(SjisToUtf8(GetMessageText(12)), 0), 0u) << text;
  EXPECT_NE(text.find(PalettePath("A")), std::string::npos) << text;
  EXPECT_NE(text.find(PalettePath("C")), std::string::npos) << text;
  EXPECT_EQ(text.find(PalettePath("B")), std::string::npos) << text;
  EXPECT_EQ(TempDir::ReadText(PalettePath("A")), saved);
  EXPECT_EQ(TempDir::ReadText(PalettePath("C")), "<Palette><Color r=\"1\"");
}

TEST_F(ColorPanels, DefaultPlacementFollowsTheColourPanel) {
  Start();
  FormColor->move(400, 100);
  FormPalette->SetDefaultPlacementFor(1200);
  EXPECT_EQ(FormPalette->x(), 400);
  EXPECT_EQ(FormPalette->y(), 100 + FormColor->frameGeometry().height());
  EXPECT_EQ(FormPalette->frameGeometry().width(), FormColor->frameGeometry().width());
  // A screen under 1000 pixels high: left of the colour panel.
  FormPalette->SetDefaultPlacementFor(800);
  EXPECT_EQ(FormPalette->x(), 400 - FormPalette->frameGeometry().width());
  EXPECT_TRUE(FormPalette->shown);
  // The colour panel sits left of the navigator.
  FormNavi->move(600, 50);
  FormColor->SetDefaultPlacement();
  EXPECT_EQ(FormColor->x(), 600 - FormColor->frameGeometry().width());
  EXPECT_EQ(FormColor->y(), 50);
}

// Pictures of both panels for review by eye.
TEST_F(ColorPanels, Sheet) {
  const char* folder = std::getenv("KV_SHEET_DIR");
  if (folder == nullptr) GTEST_SKIP() << "KV_SHEET_DIR not set";
  Start();
  AddColour(0xFFFF0000, "red", "255", "0", "0");
  AddColour(0xFF00A0FF, "sky", "0", "160", "255");
  AddColour(0xFF808080, "grey", "128", "128", "128");
  AddColour(0xFF204010, "moss", "32", "64", "16");
  host.control.SetBackColor(0xFF00A0FF);
  FormPalette->FormMouseMove(14 + 5, 30);
  FormPalette->resize(205, 100);
  const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
  FormColor->grab().save(
      QString::fromStdString(std::string(folder) + "/color_panel_x" + scale + ".png"));
  FormPalette->grab().save(
      QString::fromStdString(std::string(folder) + "/palette_panel_x" + scale + ".png"));
}

}  // namespace
}  // namespace gesk

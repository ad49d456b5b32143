/*
 * Drives the two scanner dialogs, device choice and scan options, through CDialogScanChooser
 * without a scanner. The fixture creates both global forms, a script registered beforehand acts as
 * the user during the modal show, and the chooser then hands the result back through an index or a
 * CScanOptions object. A show without a script ends as Cancel, which the second call in each test
 * uses to check that nothing changes.
 */
#include "ui/dialogs/ScanSourceWin.h"

#include <gtest/gtest.h>

#include <map>

#include "support/QtTestApp.h"
#include "support/SheetShot.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {
namespace {

// A device with a mode list and a resolution list.
class CFakeOptions : public CScanOptions {
 public:
  // Only "mode" has a list of choices; other names get an empty one.
  std::vector<std::string> Choices(const char* name) const override {
    return std::string(name) == "mode" ? std::vector<std::string>{"Gray", "Color"}
                                       : std::vector<std::string>{};
  }
  std::string Text(const char*) const override { return mode; }
  double Number(const char*) const override { return resolution; }
  // With range false the three values are separate choices, which is why the resolution box is
  // expected to hold exactly three entries.
  std::vector<double> Allowed(const char*, bool& range) const override {
    range = false;
    return {75, 150, 300};
  }
  bool SetText(const char*, const std::string& v) override {
    mode = v;
    return true;
  }
  bool SetNumber(const char*, double v) override {
    resolution = v;
    return true;
  }
  bool SetBool(const char*, bool) override { return false; }
  std::string mode = "Gray";
  double resolution = 150;
};

class ScanDialogs : public ::testing::Test {
 protected:
  ScanDialogs() {
    CreateFormInstance(FormScanSource);
    CreateFormInstance(FormScanOption);
  }
  ~ScanDialogs() override {
    DestroyFormInstance(FormScanOption);
    DestroyFormInstance(FormScanSource);
    ClearModalScripts();
  }
  CQtTestApp app;
};

TEST_F(ScanDialogs, TheListedDeviceIsChosenAndCancelChoosesNone) {
  CDialogScanChooser chooser;
  // Both devices carry the same label, so only the selected row can tell them apart.
  const std::vector<TScanDevice> devices = {{"test:0", "Noname frontend"},
                                            {"test:1", "Noname frontend"}};
  ScriptModalOk("FormScanSource", [](QDialog&) {
    FormScanSource->ListBoxSource->setCurrentRow(1);
    SaveSheetShot(*FormScanSource, "scanner_source");
  });
  // 9 lies outside the list of two, so a changed index must come from the chooser, and an
  // unchanged one shows that Cancel wrote nothing.
  size_t index = 9;
  ASSERT_TRUE(chooser.ChooseDevice(devices, index));
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(FormScanSource->ListBoxSource->count(), 2);
  index = 9;
  EXPECT_FALSE(chooser.ChooseDevice(devices, index));  // unscripted: Cancel
  EXPECT_EQ(index, 9u);
}

TEST_F(ScanDialogs, OptionsShowTheDevicesValuesAndOkSetsThem) {
  CDialogScanChooser chooser;
  CFakeOptions options;
  ScriptModalOk("FormScanOption", [](QDialog&) {
    EXPECT_EQ(FormScanOption->ComboBoxMode->currentText(), "Gray");
    EXPECT_EQ(FormScanOption->ComboBoxResolution->currentText(), "150");
    EXPECT_EQ(FormScanOption->ComboBoxResolution->count(), 3);
    SaveSheetShot(*FormScanOption, "scanner_options");
    FormScanOption->ComboBoxMode->setCurrentText("Color");
    // The resolution is entered as text, and OK turns it into the number 300 passed to SetNumber.
    FormScanOption->ComboBoxResolution->setEditText("300");
  });
  ASSERT_TRUE(chooser.EditOptions(options));
  EXPECT_EQ(options.mode, "Color");
  EXPECT_EQ(options.resolution, 300);
  EXPECT_FALSE(chooser.EditOptions(options));  // Cancel: the close request
  EXPECT_EQ(options.mode, "Color");
}

}  // namespace
}  // namespace gesk

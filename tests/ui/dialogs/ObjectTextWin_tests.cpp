// The text editor's roads offscreen: the modal show runs a script that
// types, ticks the clock and presses OK or Cancel as a user would.

#include "ui/dialogs/ObjectTextWin.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QToolButton>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "base/ConfigFile.h"
#include "base/FontList.h"
#include "base/TextConvert.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "platform/Platform.h"
#include "support/DocumentFixture.h"
#include "support/QtTestApp.h"
#include "ui/FormInstance.h"
#include "ui/dialogs/DialogSettings.h"
#include "ui/dialogs/ModalSeam.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// Moving "c" up shifts "a" and "b" back one place and leaves the next entry empty, so a known name
// never appears twice. Adding the name already in front changes nothing.
TEST(AddRecentFont, MovesOrAddsTheNameToTheFront) {
  TRecentFonts fonts = {"a", "b", "c"};
  AddRecentFont(fonts, "c");
  EXPECT_EQ((std::vector<std::string>(fonts.begin(), fonts.begin() + 4)),
            (std::vector<std::string>{"c", "a", "b", ""}));
  AddRecentFont(fonts, "c");
  EXPECT_EQ(fonts[0], "c");
  EXPECT_EQ(fonts[1], "a");
  // Ten new names push out the old ones: each goes to index 0 and moves the others back, so n9
  // ends first and n0 at index 9.
  for (int i = 0; i < 10; ++i) AddRecentFont(fonts, "n" + std::to_string(i));
  EXPECT_EQ(fonts[0], "n9");
  EXPECT_EQ(fonts[9], "n0");
}

// The count of decimals is a maximum unless the third argument is true: 3.0 drops its zeros to
// "3", while 10.0 with one exact decimal keeps "10.0". Longer fractions round, 1.239 to "1.24".
TEST(FormatDecimals, AtMostOrExactly) {
  EXPECT_EQ(FormatDecimals(10.5, 2), "10.5");
  EXPECT_EQ(FormatDecimals(3.0, 2), "3");
  EXPECT_EQ(FormatDecimals(1.239, 2), "1.24");
  EXPECT_EQ(FormatDecimals(10.0, 1, true), "10.0");
}

// Holds one editor form, reached through the global FormObjectText, over a 600 dpi document with a
// single vector layer. The form keeps a plain pointer to the fixture's font list, so the list must
// outlive it.
class ObjectTextEditor : public ::testing::Test {
 protected:
  // The order of the two fonts matters: index 0 is the upright face and index 1 its @ twin, and
  // the tests pick fonts by these numbers. The 600 dpi also counts, since the size warning is
  // measured in pixels.
  ObjectTextEditor() {
    fonts.AddFont("DejaVu Sans", {});
    fonts.AddFont("@DejaVu Sans", {});
    CreateFormInstance(FormObjectText);
    FormObjectText->fonts = &fonts;
    doc.engine.NewCanvas(400, 300, kLayer32);
    doc.engine.SetDpi(600);
    layer = InsertLayer(doc.engine, kLayerVector);
  }
  // This body runs before the members are destroyed, so the form goes while the font list it
  // points to and the Qt application still exist.
  ~ObjectTextEditor() override {
    ClearModalScripts();
    DestroyFormInstance(FormObjectText);
  }
  // Inserts at the current count, that is at the end, so objects stand in the list in the order of
  // the calls and tests can find them by index.
  CMangaVector* AddText(const std::string& line, int x) {
    CMangaVector* o = doc.engine.InsertVectorObject(layer, layer->GetVectorList().GetCount());
    o->GetTextBalloon().SetFont("DejaVu Sans");
    o->GetTextBalloon().AddLine(line);
    o->SetText(line);
    o->SetPosition(x, 10);
    return o;
  }
  std::string Line(const CMangaVector& o) { return o.GetTextBalloon().GetLine(0); }

  // Declaration order is a rule here: scope is built from platform's services, so platform must
  // come first and, as members are destroyed in reverse, go last.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  CQtTestApp app;
  CFontList fonts;
  Doc doc;
  CMangaUndo undo;
  CMangaLayer* layer = nullptr;
};

TEST_F(ObjectTextEditor, SettingsKeepTheSizeAndTheLastFont) {
  // Detaches the dialog settings when the test ends, also when an assertion leaves it early. The
  // configs are locals, and the setting would otherwise still point at one of them in later tests.
  struct Unset {
    ~Unset() { SetDialogSettings(nullptr, "", ""); }
  } unset;
  CConfigFile config;
  SetDialogSettings(&config, "", "");
  TFormObjectText& f = *FormObjectText;
  // The size the form has before any settings are read, used below for whatever a config leaves
  // out.
  const QSize design = f.size();
  // Without a width nothing else is read.
  config.SetNum("ObjectTextWindow", "ClientHeight", 400);
  config.SetNum("ObjectTextWindow", "LastFontIndex", 1);
  f.LoadSettings();
  EXPECT_EQ(f.size(), design);
  EXPECT_EQ(f.lastFontIndex, 0);
  // A width alone, then all three; a negative font index reads as 0.
  CConfigFile saved;
  // Switching to an empty config drops the height 400 and font index 1 stored above, so the width
  // set next is the only value present and the height stays at the design size.
  SetDialogSettings(&saved, "", "");
  saved.SetNum("ObjectTextWindow", "ClientWidth", 610);
  f.LoadSettings();
  EXPECT_EQ(f.size(), QSize(610, design.height()));
  saved.SetNum("ObjectTextWindow", "ClientHeight", 380);
  saved.SetNum("ObjectTextWindow", "LastFontIndex", -3);
  f.LoadSettings();
  EXPECT_EQ(f.size(), QSize(610, 380));
  EXPECT_EQ(f.lastFontIndex, 0);
  // What is saved comes back, and the font box opens on that font.
  f.resize(640, 420);
  f.lastFontIndex = 1;
  f.SaveSettings();
  int32_t value = 0;
  // GetNum must run first, as it fills value; its result tells a missing key apart from a stale
  // number left by the previous check.
  EXPECT_TRUE(saved.GetNum("ObjectTextWindow", "ClientWidth", value) && value == 640);
  EXPECT_TRUE(saved.GetNum("ObjectTextWindow", "ClientHeight", value) && value == 420);
  EXPECT_TRUE(saved.GetNum("ObjectTextWindow", "LastFontIndex", value) && value == 1);
  // From here on f refers to a destroyed form, so the rest goes through FormObjectText. The new
  // form needs its font list set again, and LoadSettings comes before FillFontList because the box
  // opens on the index that was loaded.
  DestroyFormInstance(FormObjectText);
  CreateFormInstance(FormObjectText);
  FormObjectText->fonts = &fonts;
  FormObjectText->LoadSettings();
  EXPECT_EQ(FormObjectText->size(), QSize(640, 420));
  FormObjectText->FillFontList();
  EXPECT_EQ(FormObjectText->ComboBoxFont->currentIndex(), 1);
}

// Each key restarts the wait. By the second tick 800 ms have passed since the first key but only
// 400 since the last, so a wait counted from the first key would fail here. After the third key
// 400 + 101 = 501 ms pass the limit.
TEST_F(ObjectTextEditor, TypingHoldsThePreviewUntilHalfASecondAfterTheLastKey) {
  CMangaVector* o = AddText("old", 10);
  // The script is only registered here; it runs inside EditTexts below, while the dialog is shown.
  // It has to be set before that call.
  ScriptModalOk("FormObjectText", [&](QDialog&) {
    TFormObjectText& f = *FormObjectText;
    for (const char* text : {"n", "ne", "new"}) {
      f.Memo->setPlainText(text);
      platform.tick.Advance(400);
      // The clock is the fake one of the headless platform, so the timer handler is called by hand
      // after each advance.
      f.TimerTimer();
      EXPECT_EQ(Line(*o), "old") << "no preview while typing";
    }
    platform.tick.Advance(101);
    f.TimerTimer();
    EXPECT_EQ(Line(*o), "new") << "previewed 500 ms after the last key";
  });
  EXPECT_TRUE(FormObjectText->EditTexts(doc.engine, &undo));
  EXPECT_EQ(Line(*o), "new");
  EXPECT_EQ(o->GetName(), "new");
  ASSERT_NE(undo.PeekUndo(), nullptr);
  EXPECT_EQ(undo.PeekUndo()->label, "Vector Property");
  undo.UndoRedo(0, doc.engine, nullptr);
  // Reads the object from the list again instead of through o, so the check does not rely on undo
  // keeping the same object.
  EXPECT_EQ(Line(*layer->GetVectorList().GetItem(0)), "old");
}

TEST_F(ObjectTextEditor, CancelAfterPreviewsPutsTheObjectBack) {
  CMangaVector* o = AddText("keep", 30);
  // The rectangle and image depth are noted before the dialog opens, because previews work on the
  // object itself and Cancel has to restore these along with the text and font.
  const NRECT rect = o->GetRect();
  const int32_t depth = o->GetImageBpp();
  ScriptModal(
      "FormObjectText",
      [&](QDialog&) {
        TFormObjectText& f = *FormObjectText;
        // Text and font are changed without a clock tick, so it is the click on Bold that brings
        // them into the object: an immediate preview takes up everything entered so far.
        f.Memo->setPlainText("changed text");
        f.ComboBoxFont->setCurrentIndex(1);
        f.ComboBoxFontSelect();
        f.CheckBoxBold->click();  // previews at once
        EXPECT_EQ(Line(*o), "changed text");
      },
      mrCancel);
  EXPECT_FALSE(FormObjectText->EditTexts(doc.engine, &undo));
  EXPECT_EQ(Line(*o), "keep");
  EXPECT_EQ(o->GetTextBalloon().GetFontName(), "DejaVu Sans");
  EXPECT_FALSE(o->GetTextBalloon().IsBold());
  EXPECT_EQ(o->GetRect(), rect);
  EXPECT_EQ(o->GetImageBpp(), depth);
  // A cancelled edit must leave no undo step, even though previews had altered the object.
  EXPECT_FALSE(undo.CanUndo());
}

TEST_F(ObjectTextEditor, SeveralTextsKeepTheirOwnText) {
  AddText("one", 0);
  AddText("two", 100);
  AddText("three", 200);
  // With three objects marked, the editor works on all of them and hides the memo, as one text box
  // cannot stand for three texts.
  layer->SetMarkedObjects({0, 1, 2});
  ScriptModalOk("FormObjectText", [&](QDialog&) {
    TFormObjectText& f = *FormObjectText;
    EXPECT_TRUE(f.Memo->isHidden());
    // The tick must not disable OK, although no text can be entered while the memo is hidden.
    f.TimerTimer();
    EXPECT_TRUE(f.BitBtnOk->isEnabled());
    // No tick follows this entry, so the size 20 checked below is applied by OK and not by a
    // preview.
    f.ComboBoxSize->setEditText("20");
  });
  ASSERT_TRUE(FormObjectText->EditTexts(doc.engine, &undo));
  const char* lines[] = {"one", "two", "three"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Line(*layer->GetVectorList().GetItem(i)), lines[i]);
    EXPECT_EQ(layer->GetVectorList().GetItem(i)->GetTextBalloon().GetSize(), 20.0);
  }
}

// AddText puts a temporary object into the layer before the dialog opens, which is why the script
// already counts one. OK keeps it and names it "abc", the first of its two lines; Cancel removes
// it again.
TEST_F(ObjectTextEditor, AddNamesTheObjectAfterItsFirstLine) {
  CMangaControl control;
  ScriptModalOk("FormObjectText", [&](QDialog&) {
    TFormObjectText& f = *FormObjectText;
    EXPECT_EQ(layer->GetVectorList().GetCount(), 1) << "the temporary object";
    f.Memo->setPlainText("abc\ndef");
  });
  ASSERT_TRUE(FormObjectText->AddText(doc.engine, &undo, &control, 40, 50));
  ASSERT_EQ(layer->GetVectorList().GetCount(), 1);
  const CMangaVector* o = layer->GetVectorList().GetItem(0);
  EXPECT_EQ(o->GetType(), 12);
  EXPECT_EQ(o->GetName(), "abc");
  EXPECT_EQ(o->GetTextBalloon().GetLineCount(), 2);
  EXPECT_EQ(o->GetRect().x, 40);
  EXPECT_EQ(undo.PeekUndo()->label, "Vector (Add Text)");
  // Accepting a text also moves its font to the front of the recent list.
  EXPECT_EQ(RecentFonts()[0], "DejaVu Sans");

  // An empty script just answers Cancel. The count stays 1 because the object accepted above
  // remains and only the new one is taken out.
  ScriptModal("FormObjectText", {}, mrCancel);
  EXPECT_FALSE(FormObjectText->AddText(doc.engine, &undo, &control, 0, 0));
  EXPECT_EQ(layer->GetVectorList().GetCount(), 1) << "the temporary object goes";
}

TEST_F(ObjectTextEditor, SizeWarningFontColumnAndSpinner) {
  TFormObjectText& f = *FormObjectText;
  f.FillFontList();
  // The first unit is points, which the sums below depend on.
  f.ComboBoxUnit->setCurrentIndex(0);
  // Without a document the resolution is 300 dpi: 122.88 pt is 512 pixels.
  for (const auto& [size, warns] :
       std::vector<std::pair<const char*, bool>>{{"122.88", false}, {"123", true}}) {
    // Pixels are points * dpi / 72: 122.88 * 300 / 72 is exactly 512 and passes, while 123 gives
    // 512.5 and warns. The limit itself is thus still allowed.
    f.ComboBoxSize->setEditText(size);
    f.CheckSize();
    EXPECT_EQ(!f.StatusBar->text().isEmpty(), warns) << size;
  }
  // At 600 dpi: 62 pt is about 517 pixels.
  CMangaVector* o = AddText("x", 0);
  (void)o;
  // The check has to run inside the show, where the document's 600 dpi applies: 61 * 600 / 72 is
  // about 508 and stays under 512, 62 goes over.
  ScriptModalOk("FormObjectText", [&](QDialog&) {
    for (const auto& [size, warns] :
         std::vector<std::pair<const char*, bool>>{{"61", false}, {"62", true}}) {
      f.ComboBoxSize->setEditText(size);
      f.CheckSize();
      EXPECT_EQ(!f.StatusBar->text().isEmpty(), warns) << size;
    }
  });
  FormObjectText->EditTexts(doc.engine, &undo);

  // The index is set and the select handler then called by hand, as a user's choice would do; the
  // handler ticks the column box for an @ face and clears it for an upright one.
  f.ComboBoxFont->setCurrentIndex(1);
  f.ComboBoxFontSelect();
  EXPECT_TRUE(f.CheckBoxColumn->isChecked()) << "an @ face writes down";
  EXPECT_EQ(f.Memo->font().family(), "DejaVu Sans") << "the memo shows the face it twins";
  f.ComboBoxFont->setCurrentIndex(0);
  f.ComboBoxFontSelect();
  EXPECT_FALSE(f.CheckBoxColumn->isChecked());
}

// The arrows beside the size, the two spacings and the font box, pressed
// as the user presses them: each entry steps by 0.5 (the size not below
// 0.5, written with one decimal; the spacings with at most two), an entry
// that is no number stays, and the font arrows walk the list within its
// ends, writing down for an @ face. Each change previews after the pause.
TEST_F(ObjectTextEditor, ArrowsStepTheSizeTheSpacingsAndTheFont) {
  TFormObjectText& f = *FormObjectText;
  f.FillFontList();
  // The form is not shown in this test, so isVisible would be false for every child; isVisibleTo
  // asks whether the arrows would appear once the form does.
  for (CUpDown* arrows : {f.UpDownSize, f.UpDownCM, f.UpDownLM, f.UpDownFont})
    EXPECT_TRUE(arrows->isVisibleTo(&f)) << arrows->objectName().toStdString();
  // Rows worth tracing: 0.9 - 0.5 would be 0.4, so the size stops at 0.5; 12.25 - 0.5 = 11.75 is
  // written with one decimal as "11.8"; the spacing 1.25 + 0.5 keeps both decimals as "1.75".
  // Spacings may go negative, sizes may not.
  const struct {
    QComboBox* box;
    CUpDown* arrows;
    const char* before;
    bool up;
    const char* after;
  } steps[] = {
      {f.ComboBoxSize, f.UpDownSize, "0.5", false, "0.5"},
      {f.ComboBoxSize, f.UpDownSize, "0.9", false, "0.5"},
      {f.ComboBoxSize, f.UpDownSize, "10", true, "10.5"},
      {f.ComboBoxSize, f.UpDownSize, "12.25", false, "11.8"},
      {f.ComboBoxSize, f.UpDownSize, "big", true, "big"},
      {f.ComboBoxCharMargin, f.UpDownCM, "0", false, "-0.5"},
      {f.ComboBoxCharMargin, f.UpDownCM, "1.25", true, "1.75"},
      {f.ComboBoxCharMargin, f.UpDownCM, "1 pt", true, "1 pt"},
      {f.ComboBoxLineMargin, f.UpDownLM, "2", true, "2.5"},
      {f.ComboBoxLineMargin, f.UpDownLM, "0.5", false, "0"},
  };
  for (const auto& step : steps) {
    step.box->setEditText(step.before);
    f.pending = false;
    // Emitting pressed on the arrow's own button also tests that the button is wired to the step,
    // which a direct Click would bypass.
    if (step.up)
      step.arrows->UpButton()->pressed();
    else
      step.arrows->DownButton()->pressed();
    EXPECT_EQ(step.box->currentText().toStdString(), step.after)
        << step.arrows->objectName().toStdString() << " " << step.before;
  }
  f.pending = false;
  f.ComboBoxSize->setEditText("10");
  f.UpDownSize->Click(true);
  EXPECT_TRUE(f.pending) << "the step previews once typing pauses";

  ASSERT_EQ(f.ComboBoxFont->count(), 2);
  f.ComboBoxFont->setCurrentIndex(0);
  // Up moves towards the start of the list. At index 0 up stays at 0, down goes to 1, a second
  // down stays at 1, and up returns to 0; lastFontIndex and the column box follow each time.
  for (const auto& [up, index, column] : std::vector<std::tuple<bool, int, bool>>{
           {true, 0, false}, {false, 1, true}, {false, 1, true}, {true, 0, false}}) {
    f.UpDownFont->Click(up);
    EXPECT_EQ(f.ComboBoxFont->currentIndex(), index);
    EXPECT_EQ(f.CheckBoxColumn->isChecked(), column);
    EXPECT_EQ(f.lastFontIndex, index);
  }
}

// Pictures for review by eye: the editor over a vertical Japanese text
// with an edge, and the text object it previews.
TEST_F(ObjectTextEditor, Sheet) {
  // Runs only when a folder for the pictures is given; otherwise the test is skipped.
  const char* folder = std::getenv("KV_SHEET_DIR");
  if (folder == nullptr) GTEST_SKIP() << "KV_SHEET_DIR not set";
  fonts.AddFont("@IPAGothic", {kShiftJisCharSet, "IPAGothic"});
  fonts.AddFont("IPAGothic", {kShiftJisCharSet, "IPAGothic"});
  CMangaVector* o = AddText("x", 20);
  // The scale goes into the file names, so runs at different scales do not overwrite each other's
  // pictures.
  const std::string scale = std::getenv("QT_SCALE_FACTOR") ? std::getenv("QT_SCALE_FACTOR") : "1";
  ScriptModalOk("FormObjectText", [&](QDialog& dialog) {
    TFormObjectText& f = *FormObjectText;
    f.ComboBoxFont->setCurrentIndex(f.ComboBoxFont->findText("@IPAGothic"));
    f.ComboBoxFontSelect();
    f.ComboBoxSize->setEditText("24");
    f.Memo->setPlainText(QString::fromUtf8("縦書きの\nテキスト"));
    f.CheckBoxEdge->setChecked(true);
    f.UpDownEdge->setValue(4);
    f.CheckBoxAA->click();
    f.TimerTimer();
    dialog.grab().save(
        QString::fromStdString(std::string(folder) + "/text_editor_x" + scale + ".png"));
  });
  ASSERT_TRUE(FormObjectText->EditTexts(doc.engine, &undo));
  const CImageTile32& tiles = o->GetImageTiles32();
  QImage picture(tiles.Width(), tiles.Height(), QImage::Format_ARGB32);
  picture.fill(Qt::lightGray);
  for (int y = 0; y < tiles.Height(); ++y)
    for (int x = 0; x < tiles.Width(); ++x) {
      const uint32_t p = tiles.GetPixel(x, y);
      // The top byte is the alpha. Fully clear pixels are skipped to let the grey backdrop show;
      // the others replace it with their own alpha, as setPixel does not blend.
      if (p >> 24) picture.setPixel(x, y, p);
    }
  picture.save(QString::fromStdString(std::string(folder) + "/text_object_x" + scale + ".png"));
  EXPECT_TRUE(o->GetTextBalloon().IsColumn());
  EXPECT_EQ(o->GetTextBalloon().GetEdgeWidth(), 4);
}

}  // namespace
}  // namespace gesk

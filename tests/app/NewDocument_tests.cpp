// File > New: pages of a size, kind, background and comic page guide, and
// templates opened as new documents.

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include <cstdlib>
#include <string>

#include "app/HeadlessMainWindow.h"
#include "app/childwin.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaVector.h"
#include "support/TempDir.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"

namespace gesk {
namespace {

// Runs File > New through a scripted dialog and checks the document that comes out, or that none
// does. New registers a script that fills the dialog's fields, then calls the menu handler and
// returns its child window, or null when nothing was made. The scripts live outside the fixture,
// so they are cleared both before and after each test. Templates, cancelling and the saved style
// list are tested around the same dialog.
class NewDocument : public HeadlessMainWindow {
 protected:
  NewDocument() { ClearModalScripts(); }
  ~NewDocument() override { ClearModalScripts(); }

  // File > New with the dialog filled as a user would; sizes in the units.
  TMDIChild* New(const char* width, const char* height, int unit, const char* dpi, int layer,
                 int alpha, int type) {
    // Has to be registered before the click below, because the dialog opens and closes within that
    // call. The arguments are captured by copy.
    ScriptModalOk("FormNew", [=](QDialog&) {
      FormNew->PageControl->setCurrentWidget(FormNew->TabSheetSize);
      FormNew->EditWidth->setText(width);
      FormNew->EditHeight->setText(height);
      FormNew->ComboBoxX->setCurrentIndex(unit);
      FormNew->ComboBoxY->setCurrentIndex(unit);
      FormNew->ComboBoxDpi->setEditText(dpi);
      FormNew->ComboBoxLayer->setCurrentIndex(layer);
      FormNew->ComboBoxAlpha->setCurrentIndex(alpha);
      // An index of -1 leaves the box with nothing selected, which is how the tests ask for no
      // comic preset.
      FormNew->ComboBoxType->setCurrentIndex(type);
    });
    return form->FileNewItemClick();
  }
  // The background layer and the rectangle on it are both expected to carry this text as their
  // name.
  static std::string Background() { return GetMessageText(31); }

  TempDir dir;
};

TEST_F(NewDocument, AVectorPageWithABackgroundColour) {
  // Set on the dialog directly, since New does not touch the colour.
  FormNew->color = 0xFF336699u;
  TMDIChild* child = New("300", "200", 0, "350", 3, 1, -1);
  ASSERT_NE(child, nullptr);
  const CMangaEngine& e = *child->GetEngine();
  ASSERT_EQ(e.GetLayerCount(), 2);
  EXPECT_EQ(e.GetWidth(), 300);
  EXPECT_EQ(e.GetDpi(), 350);
  const CMangaLayer& back = *e.GetLayer(0);
  EXPECT_EQ(back.GetType(), kLayerVector);
  EXPECT_EQ(back.GetNameString(), Background());
  ASSERT_EQ(back.GetVectorList().GetCount(), 1);
  const CMangaVector& rect = *back.GetVectorList().GetItem(0);
  EXPECT_EQ(rect.GetType(), 1);
  EXPECT_EQ(rect.GetName(), Background());
  EXPECT_EQ(rect.GetColor(), 0xFF336699u);
  EXPECT_EQ(rect.GetBounds(), NRECT(0, 0, 300, 200));
  EXPECT_EQ(e.GetLayer(1)->GetType(), kLayerVector);
  // The drawing layer above the background is current, so the first stroke does not land on the
  // background.
  EXPECT_EQ(e.GetCurrentLayerIndex(), 1);
  EXPECT_TRUE(child->ready);
  // Building the layers and the background must not leave an undo step behind.
  EXPECT_FALSE(child->CanUndoNow());

  // Transparent: the vector layer alone.
  TMDIChild* plain = New("300", "200", 0, "600", 3, 0, -1);
  ASSERT_EQ(plain->GetEngine()->GetLayerCount(), 1);
  EXPECT_EQ(plain->GetEngine()->GetLayer(0)->GetType(), kLayerVector);
}

TEST_F(NewDocument, AComicPresetPutsItsGuideOnTheBackgroundLayer) {
  // Alpha 1 asks for a background rectangle and 0 for none. The last row is a preset without a
  // guide, so it needs no background layer at all.
  const struct {
    int type, alpha;
    const char* guide;  // empty: no guide
    bool fanzine, spread;
  } cases[] = {
      {3, 0, "同人誌用 (見開き)", true, true},
      {0, 0, "投稿用", false, false},
      {2, 1, "投稿用 (見開き)", false, true},
      {9, 0, "", false, false},  // "A4 ( 21.0 x 29.7 cm )"
  };
  for (const auto& c : cases) {
    TMDIChild* child = New("21.0", "29.7", 1, "600", 1, c.alpha, c.type);
    ASSERT_NE(child, nullptr) << c.type;
    // Saves a picture of the window only when the environment variable names a folder; the checks
    // below do not depend on it.
    if (const char* sheets = std::getenv("KV_SHEET_DIR"); sheets && c.type == 3) {
      child->showMaximized();
      form->FitNewDocumentView(child);
      child->RedrawView();
      QApplication::processEvents();
      form->grab().save(QString(sheets) + "/new-fanzine-spread.png");
    }
    const CMangaEngine& e = *child->GetEngine();
    // 21.0 cm at 600 dpi is 21.0 / 2.54 * 600 = 4960.6, which becomes 4961; 29.7 cm gives 7015.7
    // and becomes 7016.
    EXPECT_EQ(e.GetWidth(), 4961) << c.type;
    EXPECT_EQ(e.GetHeight(), 7016) << c.type;
    if (*c.guide == 0 && c.alpha == 0) {
      EXPECT_EQ(e.GetLayerCount(), 1) << c.type;
      continue;
    }
    ASSERT_EQ(e.GetLayerCount(), 2) << c.type;
    EXPECT_EQ(e.GetLayer(1)->GetType(), kLayer8) << c.type;
    EXPECT_EQ(e.GetCurrentLayerIndex(), 1) << c.type;
    const CMangaLayer& back = *e.GetLayer(0);
    EXPECT_EQ(back.GetNameString(), Background()) << c.type;
    // Over a background rectangle the guide comes second, so it lies above.
    const int objects = back.GetVectorList().GetCount();
    ASSERT_EQ(objects, c.alpha == 1 ? 2 : 1) << c.type;
    // The last object is the guide in both cases: item 1 over a rectangle, item 0 when it is
    // alone.
    const CMangaVector& guide = *back.GetVectorList().GetItem(objects - 1);
    EXPECT_EQ(guide.GetType(), 30) << c.type;
    // Names are held in Shift-JIS, while the literals above are UTF-8.
    EXPECT_EQ(guide.GetName(), Utf8ToSjis(c.guide)) << c.type;
    const TComicTemplate& sizes = guide.GetProp().comic;
    EXPECT_EQ(sizes.open, c.spread ? 1 : 0) << c.type;
    EXPECT_DOUBLE_EQ(sizes.innerWidth, c.fanzine ? 15.0 : 18.0) << c.type;
    EXPECT_DOUBLE_EQ(sizes.outerHeight, c.fanzine ? 25.7 : 31.0) << c.type;
  }
}

TEST_F(NewDocument, TextsThatAreNoNumberMakeNothingAndSizesBecomeRecentStyles) {
  // Kept to show that a refused size is not remembered as a style.
  const int styles = FormNew->styles.GetCount();
  // These texts hold the letter O in place of zeros, first in the resolution and then in the
  // width.
  EXPECT_EQ(New("300", "200", 0, "6OO", 2, 0, -1), nullptr);
  EXPECT_EQ(New("3OO", "200", 0, "600", 2, 0, -1), nullptr);
  EXPECT_EQ(form->DocumentWindowCount(), 0);
  EXPECT_EQ(FormNew->styles.GetCount(), styles);

  ASSERT_NE(New("8.5", "11", 2, "300", 0, 0, -1), nullptr);
  // Unit 2 is inches: 8.5 * 300 = 2550.
  EXPECT_EQ(form->GetActiveChild()->GetEngine()->GetWidth(), 2550);
  EXPECT_EQ(form->GetActiveChild()->GetEngine()->GetLayer(0)->GetType(), kLayer1);
  ASSERT_EQ(FormNew->styles.GetCount(), styles + 1);
  // The newest style goes to the front of the list.
  const TMangaStyle& s = FormNew->styles.GetItem(0);
  EXPECT_DOUBLE_EQ(s.width, 8.5);
  EXPECT_EQ(s.widthUnit, 2);
  EXPECT_EQ(s.dpi, 300);
  // Cancel: nothing.
  SetModalAnswersOk("FormNew", false);
  EXPECT_EQ(form->FileNewItemClick(), nullptr);
  // Puts the answer back to OK; the count below still includes only the page made before the
  // cancel.
  SetModalAnswersOk("FormNew", true);
  EXPECT_EQ(form->DocumentWindowCount(), 1);
}

// Sizes beyond what a page can take, typed or kept in style.xml, give the
// page limits; "inf" and "nan" are no numbers and make nothing.
TEST_F(NewDocument, SizesOutOfRangeGiveThePageLimits) {
  // A page side runs from 1 to 32760: 1e12 and 40000 come down to the upper limit, while -5e11 and
  // 0.4 come up to 1.
  const struct {
    const char* width;
    const char* height;
    int32_t w, h;  // 0: no page
  } cases[] = {{"1e12", "-5e11", 32760, 1},
               {"0.4", "40000", 1, 32760},
               {"inf", "200", 0, 0},
               {"300", "nan", 0, 0}};
  for (const auto& c : cases) {
    TMDIChild* child = New(c.width, c.height, 0, "600", 3, 0, -1);
    if (c.w == 0) {
      EXPECT_EQ(child, nullptr) << c.width << " " << c.height;
      continue;
    }
    ASSERT_NE(child, nullptr) << c.width;
    EXPECT_EQ(child->GetEngine()->GetWidth(), c.w) << c.width;
    EXPECT_EQ(child->GetEngine()->GetHeight(), c.h) << c.width;
  }
  // Only the first two rows make a page.
  EXPECT_EQ(form->DocumentWindowCount(), 2);
}

TEST_F(NewDocument, ATemplateOpensAsAnUntitledNewDocument) {
  CMangaSystem system;
  CMangaEngine page(nullptr, &system);
  page.NewCanvas(64, 48, kLayer32);
  std::filesystem::create_directories(form->TemplateFolder());
  const std::string path = form->TemplateFolder() + "/template.kvp";
  ASSERT_TRUE(WritePackedDocument(page, path, nullptr));
  // Saving twice gives the template a revision other than zero, so the zero checked after opening
  // proves a reset.
  ASSERT_TRUE(WritePackedDocument(page, path, nullptr));  // revision 2
  // A listed template whose file has gone makes nothing.
  for (const QString chosen : {"missing.kvp", "template.kvp"}) {
    // Capturing by reference works because the script runs inside the click below, while chosen is
    // still alive.
    ScriptModalOk("FormNew", [&](QDialog&) {
      FormNew->PageControl->setCurrentWidget(FormNew->TabSheetTemplate);
      FormNew->FillTemplateList();
      // The list is filled from the folder, so the missing file has to be added by hand before it
      // can be selected.
      if (FormNew->ListBoxTemplate->findItems(chosen, Qt::MatchExactly).isEmpty())
        FormNew->ListBoxTemplate->addItem(chosen);
      FormNew->ListBoxTemplate->setCurrentItem(
          FormNew->ListBoxTemplate->findItems(chosen, Qt::MatchExactly).front());
    });
    form->FileNewItemClick();
  }
  // Two clicks but one window: the missing template opened nothing.
  ASSERT_EQ(form->DocumentWindowCount(), 1);
  CMangaEngine& e = *form->GetActiveChild()->GetEngine();
  EXPECT_EQ(e.GetName(), "Untitled");
  EXPECT_EQ(e.GetCreateTime(), 0);
  EXPECT_EQ(e.GetRevision(), 0);
  EXPECT_EQ(e.GetWidth(), 64);
  // The template must not pass for an opened document, so neither the recent list nor the last
  // opened path may name it.
  EXPECT_EQ(form->recentFiles.Count(), 0);
  EXPECT_TRUE(form->lastOpenFile.empty());
  ASSERT_TRUE(WritePackedDocument(e, dir / "new.kvp", nullptr));
  // Counting starts afresh: the first save of the new document is revision 1, not 3.
  EXPECT_EQ(e.GetRevision(), 1);
}

TEST_F(NewDocument, StylesAreReadAtStartAndWrittenAtClose) {
  // Empties the list first so that the counts below are exact.
  FormNew->styles.Clear();
  FormNew->styles.Add(TMangaStyle{25.7, 36.4, 1, 1, 600});
  form->close();
  // The folder already ends with a separator, so the name is appended directly.
  const std::string file = form->SettingsFolder() + "style.xml";
  CMangaStyles read;
  read.Load(file);
  ASSERT_EQ(read.GetCount(), 1);
  EXPECT_DOUBLE_EQ(read.GetItem(0).height, 36.4);
  // The next start's dialog has it.
  DestroyForms();
  // Rebuilding the forms stands in for a new start. FormNew now points to a new dialog, whose
  // styles can only have come from the file.
  CreateForms();
  ASSERT_EQ(FormNew->styles.GetCount(), 1);
  FormNew->FillStyleList();
  EXPECT_EQ(FormNew->ListBoxStyle->count(), 1);
}

}  // namespace
}  // namespace gesk

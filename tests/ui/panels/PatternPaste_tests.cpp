// The pattern page's paste: the paste dialog over a document's canvas
// preview, driven offscreen, and the page's add-document, rename and move
// commands with their dialogs.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaSelect.h"
#include "image/TileBlit.h"
#include "ops/EditHost.h"
#include "platform/MessageBoxHost.h"
#include "platform/Platform.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"
#include "ui/dialogs/BrushDesignWin.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/MoveItemWin.h"
#include "ui/dialogs/TextureNameWin.h"
#include "ui/dialogs/TexturePropertyWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/PanelSurface.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

// Delivers one left-button event at widget coordinates. sendEvent is synchronous, so the widget's
// handler has finished when this returns. As in real Qt input, a move names no changed button but
// reports the left one as held, and a release names the left button but reports none held.
void Mouse(QWidget* w, QEvent::Type type, int x, int y) {
  const QPointF p(x, y);
  QMouseEvent event(
      type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &event);
}

// Adds an edit host to the fake panel host, so that a paste has a document, an undo list and a
// control to work on. The document can be absent, and ActiveEditHost then returns null.
class CPasteHost : public CFakePanelHost {
 public:
  struct Edit : CEditHost {
    CPasteHost* host;
    // Keeps a pointer back to the owning host and looks the document up on each call, so replacing
    // or resetting host.doc takes effect at once.
    explicit Edit(CPasteHost* h) : host(h) {}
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
  CEditHost* ActiveEditHost() override { return doc ? &edit : nullptr; }
  void RedrawActiveView() override { ++redraws; }
  int redraws = 0;
};

// Runs the brush panel's pattern page against a temporary folder. The host is registered before
// the forms are created and cleared after they are destroyed, so the forms have one for their
// whole life.
class PatternPaste : public ::testing::Test {
 protected:
  PatternPaste() {
    // The slash is added by hand because the folder is given as a plain string prefix.
    host.folder = dir.Path().string() + "/";
    SetPanelHost(&host);
    CreateDialogForms();
    CreatePanelForms();
    FormBrush->SetPage(1);
  }
  ~PatternPaste() override {
    // Drops scripts that a failed test left unused, so they cannot answer a dialog in a later
    // test.
    ClearModalScripts();
    DestroyPanelForms();
    DestroyDialogForms();
    SetPanelHost(nullptr);
  }
  // Writes a picture of one flat colour and returns its path. Qt picks the file format from the
  // extension, so the name needs one, such as .png.
  std::string Picture(const std::string& name, int w, int h, uint32_t colour = 0xFF336699u) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    const std::string path = dir / name;
    image.save(QString::fromStdString(path));
    return path;
  }
  // A pattern of the first group, selected.
  void AddPattern(const std::string& name, int w, int h) {
    FormBrush->OnDropFiles({Picture(name, w, h)});
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_FALSE(FormBrush->textures.empty());
  }
  // Replaces the document that was open before, so references into the old one, such as a layer or
  // its tiles, must not be used afterwards.
  void OpenDocument(int w, int h, int kind) {
    host.doc = std::make_unique<TViewDocument>(w, h, 400, 300, kind);
    host.doc->engine.GetCurrentLayer()->RefreshAll();
  }
  // The returned path already ends in a separator: the tests append file names straight to it.
  std::string Group(int g) { return FormBrush->GetPatternGroupFolder(g); }
  // Needs an open document, since host.doc is dereferenced without a check.
  CMangaLayer& Layer() { return *host.doc->engine.GetCurrentLayer(); }

  // Members are destroyed in reverse order: the host and its document go before the application,
  // and the platform scope goes before the platform whose services it was given.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TempDir dir;
  CQtTestApp app;
  CPasteHost host;
};

TEST_F(PatternPaste, TheOffsetDragFollowsBothZoomsAndTheLabelsShowItNegated) {
  OpenDocument(800, 600, kLayer32);
  host.doc->Info().SetZoom(2.0);
  AddPattern("tile.png", 20, 20);
  TFormTextureProperty& form = *FormTextureProperty;
  // The script is queued first, because PastePattern opens the dialog and returns only when it has
  // closed. The lambda acts as the user while the dialog is open, and mrCancel is the way it ends.
  ScriptModal(
      "FormTextureProperty",
      [&](QDialog&) {
        form.ComboBoxZoom->setEditText("200");
        Mouse(form.PaintBox, QEvent::MouseButtonPress, 100, 100);
        Mouse(form.PaintBox, QEvent::MouseMove, 110, 94);
        Mouse(form.PaintBox, QEvent::MouseMove, 114, 90);
        Mouse(form.PaintBox, QEvent::MouseButtonRelease, 114, 90);
      },
      mrCancel);
  FormBrush->PastePattern();
  // The drag runs from (100, 100) to (114, 90), which is 14 right and 10 up. Divided by the view
  // zoom of 2 and the pattern zoom of 200 %, that is 3.5 and -2.5. The offset holds the negated
  // values, and the labels negate them again before rounding.
  EXPECT_DOUBLE_EQ(form.offsetX, -3.5);
  EXPECT_DOUBLE_EQ(form.offsetY, 2.5);
  EXPECT_EQ(form.LabelX->text(), "X : 4");  // round(3.5), halves away from zero
  EXPECT_EQ(form.LabelY->text(), "Y : -3");
  EXPECT_EQ(form.StatusBar->currentMessage(), "20 * 20 pixel (32bpp)");
  // The canvas preview ended with the dialog; nothing was recorded.
  EXPECT_FALSE(host.doc->view.IsPreviewing());
  EXPECT_EQ(host.undo.GetCount(), 0);

  // Typed text is a percentage: "3" is raised to the lower limit of 5 %, text that is not a number
  // counts as 100 %, and "75" is taken as it stands.
  for (auto [text, zoom] : {std::pair{"3", 0.05}, {"x", 1.0}, {"75", 0.75}}) {
    form.ComboBoxZoom->setEditText(text);
    EXPECT_DOUBLE_EQ(form.GetZoom(), zoom) << text;
  }
}

TEST_F(PatternPaste, OkIsOffForVectorHiddenAndLockedLayers) {
  AddPattern("tile.png", 20, 20);
  struct Case {
    int kind;
    bool hidden, locked, ok;
  };
  for (const Case& c : {Case{kLayer8, false, false, true}, Case{kLayer1, true, false, false},
                        Case{kLayer32, false, true, false}}) {
    OpenDocument(64, 64, c.kind);
    Layer().GetProperties().visible = c.hidden ? 0 : 1;
    Layer().GetProperties().locked = c.locked ? 1 : 0;
    // Starts as the opposite of the expected value, so the check fails if the script never runs.
    bool enabled = !c.ok;
    ScriptModal(
        "FormTextureProperty",
        [&](QDialog&) { enabled = FormTextureProperty->BitBtnOk->isEnabled(); }, mrCancel);
    FormBrush->PastePattern();
    EXPECT_EQ(enabled, c.ok) << c.kind;
  }
  int32_t index = -1;
  host.doc->engine.InsertVectorLayer(index);
  bool enabled = true;
  ScriptModal(
      "FormTextureProperty",
      [&](QDialog&) { enabled = FormTextureProperty->BitBtnOk->isEnabled(); }, mrCancel);
  FormBrush->PastePattern();
  EXPECT_FALSE(enabled);
  // Without a document there is no preview and no OK.
  host.doc.reset();
  ScriptModal(
      "FormTextureProperty",
      [&](QDialog&) { enabled = FormTextureProperty->BitBtnOk->isEnabled(); }, mrCancel);
  FormBrush->PastePattern();
  EXPECT_FALSE(enabled);
}

TEST_F(PatternPaste, OneStepInsideTheSelectionUndoneExactlyAndTheWholeLayerPreviewed) {
  OpenDocument(256, 256, kLayer32);
  host.doc->Info().SetZoom(1.0);
  AddPattern("tile.png", 10, 10);
  // Selects columns and rows 40 to 59. That puts (45, 45) inside, (39, 45) just past the left edge
  // and (150, 150) well outside.
  FillRect(host.doc->engine.GetCurrentSelection()->GetMask(), 40, 40, 20, 20, 255);
  // The mask was written directly, so the selection's cached data has to be rebuilt from it.
  host.doc->engine.GetCurrentSelection()->RebuildCaches();
  uint32_t previewInside = 0, previewOutside = 0;
  ScriptModal(
      "FormTextureProperty",
      [&](QDialog&) {
        // The box governs the preview only. With it off the preview fills the whole layer, yet the
        // paste after OK still stops at the selection.
        FormTextureProperty->CheckBoxSelect->click();  // off: the whole layer
        CImageTile32& preview = host.doc->view.GetPreviewTile32();
        // The pixels are copied out while the dialog is open, because the preview ends with it.
        previewInside = preview.GetPixel(45, 45);
        previewOutside = preview.GetPixel(150, 150);
      },
      mrOk);
  FormBrush->PastePattern();
  EXPECT_EQ(previewInside, 0xFF336699u);
  EXPECT_EQ(previewOutside, 0xFF336699u);
  ASSERT_EQ(host.undo.GetCount(), 1);
  EXPECT_EQ(host.undo.PeekUndo()->label, "Fill (Texture)");
  CImageTile32& tiles = Layer().GetTile32();
  EXPECT_EQ(tiles.GetPixel(45, 45), 0xFF336699u);
  EXPECT_EQ(tiles.GetPixel(150, 150), 0u) << "the paste keeps to the selection";
  EXPECT_EQ(tiles.GetPixel(39, 45), 0u);
  EXPECT_FALSE(host.doc->view.IsPreviewing());
  host.undo.UndoRedo(0, host.doc->engine, nullptr);
  // Stricter than reading pixels back as 0: the tiles that the paste created must be gone as well.
  EXPECT_FALSE(tiles.HasAnyTile());
  // The form object is kept between openings, so the box that the script switched off is put back
  // by hand.
  FormTextureProperty->CheckBoxSelect->setChecked(true);
  // The same pattern again: its file is not read a second time.
  ScriptModal("FormTextureProperty", {}, mrCancel);
  FormBrush->PastePattern();
  // Counts both pastes together: the second one found the pattern still loaded under the same
  // name.
  EXPECT_EQ(FormTextureProperty->pattern.fileReads, 1);
}

TEST_F(PatternPaste, LargeAreasAskFirst) {
  OpenDocument(3000, 2100, kLayer8);
  AddPattern("tile.png", 10, 10);
  CImageTile8& mask = host.doc->engine.GetCurrentSelection()->GetMask();
  // One row short of the size that asks: 2048 x 2047 is 4,192,256 pixels, and 2048 x 2048 is
  // 4,194,304.
  FillRect(mask, 0, 0, 2048, 2047, 255);
  // Messages are compared with this count, so ones shown earlier do not matter.
  const size_t before = platform.messageBox.Calls().size();
  ScriptModal("FormTextureProperty", {}, mrOk);
  FormBrush->PastePattern();
  EXPECT_EQ(platform.messageBox.Calls().size(), before) << "2048 x 2047 pastes at once";
  EXPECT_EQ(host.undo.GetCount(), 1);
  // A single pixel in row 2047 makes the selection's bounds 2048 x 2048. The question depends on
  // the bounds and not on how many pixels are selected.
  mask.SetPixel(0, 2047, 255);
  // The answer must be queued before the paste, which asks and reads it within the same call.
  platform.messageBox.QueueAnswer(kMessageAnswerCancel);
  ScriptModal("FormTextureProperty", {}, mrOk);
  FormBrush->PastePattern();
  ASSERT_EQ(platform.messageBox.Calls().size(), before + 1);
  EXPECT_EQ(platform.messageBox.Calls().back().text,
            "広範囲に貼り付けますが、よろしいですか？\n\n2048 * 2048 pixel");
  EXPECT_EQ(host.undo.GetCount(), 1) << "Cancel skips the paste";
}

TEST_F(PatternPaste, HueMovesTheLabelButPreviewsOnlyColourPatterns) {
  OpenDocument(64, 64, kLayer8);
  // The path is relative, so the test depends on the working directory it is started in.
  FormBrush->OnDropFiles({"../../fileio/data/pattern/grey.bmp"});
  ASSERT_FALSE(FormBrush->textures.empty());
  TFormTextureProperty& form = *FormTextureProperty;
  int previews = 0;
  ScriptModal(
      "FormTextureProperty",
      [&](QDialog&) {
        // Stands in for the real preview refresh and counts the calls. The click below still moves
        // the hue value, but for this 8-bit pattern it must not ask for a preview.
        form.refreshPreview = [&](bool) { ++previews; };
        Mouse(form.PaintBoxColor, QEvent::MouseButtonPress, 50, 10);
        Mouse(form.PaintBoxColor, QEvent::MouseButtonRelease, 50, 10);
      },
      mrCancel);
  FormBrush->PastePattern();
  EXPECT_EQ(form.pattern.kind, 8);
  EXPECT_FALSE(form.LabelHue->isEnabled());
  EXPECT_EQ(previews, 0);
  EXPECT_NE(form.LabelColor->text(), "0");
}

TEST_F(PatternPaste, AddDocumentRenameAndMoveGoThroughTheirDialogs) {
  // Add document: the saved file is added; an unreadable one is refused.
  OpenDocument(64, 64, kLayer32);
  // The document's name doubles as the path of its file, and that file is what the command adds.
  host.doc->engine.SetName(Picture("page.png", 12, 12));
  // Brings the menu items up to date with the current document. It is called again below after the
  // document's name changes.
  FormBrush->TextureItemClick();
  EXPECT_TRUE(FormBrush->TextureAddDocumentItem->isEnabled());
  FormBrush->TextureAddDocumentItemClick();
  ASSERT_EQ(FormBrush->textures.size(), 1u);
  // The name of a thumbnail is the pattern's file name with the dot turned into an underscore and
  // .png added: page.png becomes page_png.png.
  EXPECT_TRUE(std::filesystem::exists(Group(0) + "thumb/page_png.png"));
  // No file was written under this name, so reading it fails.
  host.doc->engine.SetName(dir / "page.kvp");
  FormBrush->TextureAddDocumentItemClick();
  // rfind with position 0 tests for a prefix, so the message may go on after the fixed text. That
  // text is stored as Shift-JIS and is converted before comparing.
  EXPECT_EQ(platform.messageBox.Calls().back().text.rfind(SjisToUtf8(GetMessageText(22)), 0), 0u);
  host.doc->engine.SetName("Untitled");
  FormBrush->TextureItemClick();
  EXPECT_FALSE(FormBrush->TextureAddDocumentItem->isEnabled());

  // Rename opens on its own name: taken, OK off. "Page" is another name here.
  bool okAtOpen = true;
  QString status;
  ScriptModal(
      "FormTextureName",
      [&](QDialog&) {
        // Read before the edit changes: the pattern's own name counts as a duplicate, so OK starts
        // off.
        okAtOpen = FormTextureName->BitBtnOk->isEnabled();
        status = FormTextureName->StatusBar->currentMessage();
        FormTextureName->EditName->setText("Page");
      },
      mrOk);
  FormBrush->TextureNameItemClick();
  EXPECT_FALSE(okAtOpen);
  EXPECT_EQ(status, "ファイル名が重複しています");
  EXPECT_TRUE(std::filesystem::exists(Group(0) + "Page.png"));
  // The two names differ only in case, so this check and the one before it can hold together only
  // on a case-sensitive file system.
  EXPECT_FALSE(std::filesystem::exists(Group(0) + "page.png"));
  EXPECT_TRUE(std::filesystem::exists(Group(0) + "thumb/Page_png.png"));
  // A rename takes the files derived from the pattern along, both in thumb and in loop.
  EXPECT_TRUE(std::filesystem::exists(Group(0) + "loop/Page_png.png"));
  ASSERT_EQ(FormBrush->textures.size(), 1u);
  // The extension is kept: "Page" was typed, and the file is Page.png.
  EXPECT_EQ(FormBrush->textures[0].name, "Page.png");
  // An invalid name keeps OK off.
  ScriptModal(
      "FormTextureName",
      [&](QDialog&) {
        FormTextureName->EditName->setText("a/b");
        okAtOpen = FormTextureName->BitBtnOk->isEnabled();
      },
      mrCancel);
  FormBrush->TextureNameItemClick();
  EXPECT_FALSE(okAtOpen);

  // Move: the dialog lists the groups, OK only for another one.
  bool okForOwn = true;
  ScriptModal(
      "FormMoveItem",
      [&](QDialog&) {
        // The dialog opens on the pattern's present group, and moving there would do nothing, so
        // OK is off until another group is chosen.
        okForOwn = FormMoveItem->BitBtnOk->isEnabled();
        FormMoveItem->ComboBox->setCurrentIndex(3);
      },
      mrOk);
  FormBrush->TextureMoveItemClick();
  EXPECT_FALSE(okForOwn);
  EXPECT_EQ(FormMoveItem->ComboBox->count(), 4);
  // The panel still shows the first group, which has lost its one pattern; the file is now in the
  // group with index 3.
  EXPECT_TRUE(FormBrush->textures.empty());
  EXPECT_TRUE(std::filesystem::exists(Group(3) + "Page.png"));
}

// "a" is loaded, renamed "c"; "b" renamed "a" and selected: the paste reads
// "b"'s pixels, not the pattern that had its name before. Likewise for a
// pattern moved in under a deleted loaded one's name.
TEST_F(PatternPaste, APatternRenamedToTheLoadedNameIsReadAgain) {
  // Each picture has its own size and colour, so either one tells which file the pixels came from.
  FormBrush->OnDropFiles({Picture("a.png", 10, 10, 0xFF0000C0u)});
  FormBrush->OnDropFiles({Picture("b.png", 12, 12, 0xFF00C000u)});
  ASSERT_EQ(FormBrush->textures.size(), 2u);
  // Finds the pattern by name because its place in the list may change. An unknown name leaves the
  // selection as it was.
  const auto select = [&](const std::string& name) {
    for (size_t i = 0; i < FormBrush->textures.size(); ++i)
      if (FormBrush->textures[i].name == name) FormBrush->PatternListView()->Select(int(i));
  };
  const auto rename = [&](const std::string& from, const std::string& to) {
    select(from);
    ScriptModal(
        "FormTextureName", [&](QDialog&) { FormTextureName->EditName->setText(to.c_str()); }, mrOk);
    FormBrush->TextureNameItemClick();
  };
  select("a.png");
  FormBrush->LoadPatternForPaste();
  // Refers to the form's own pattern, so the checks below see what each later load puts there.
  TPastePattern& pattern = FormTextureProperty->pattern;
  ASSERT_EQ(pattern.image32.GetPixel(0, 0), 0xFF0000C0u);
  // The order matters: "a" has to give up its name before "b" can take it, as a name in use keeps
  // OK off.
  rename("a.png", "c");
  rename("b.png", "a");
  select("a.png");
  FormBrush->LoadPatternForPaste();
  EXPECT_EQ(pattern.ImageSize().width, 12);
  EXPECT_EQ(pattern.image32.GetPixel(0, 0), 0xFF00C000u);

  // The same through a move: the loaded "a" deleted, another "a" moved in.
  const auto group = [&](int g) {
    // Setting the index from code does not count as a user's choice in Qt, so the select handler
    // is called directly.
    FormBrush->ComboBoxTexture->setCurrentIndex(g);
    FormBrush->ComboBoxTextureSelect();
  };
  group(2);
  FormBrush->OnDropFiles({Picture("a.png", 14, 14, 0xFFC00000u)});
  group(0);
  select("a.png");
  // Loads the 12-pixel pattern once more, so that the name a.png is the loaded one when its file
  // is deleted.
  FormBrush->LoadPatternForPaste();
  ASSERT_EQ(pattern.ImageSize().width, 12);
  // Deleting asks for confirmation, and this is the answer. The name must be free in group 0
  // before the other a.png is moved in.
  platform.messageBox.QueueAnswer(kMessageAnswerOk);
  FormBrush->TextureDeleteItemClick();
  group(2);
  select("a.png");
  FormBrush->MovePatternToGroup(0);
  group(0);
  select("a.png");
  FormBrush->LoadPatternForPaste();
  EXPECT_EQ(pattern.ImageSize().width, 14);
  EXPECT_EQ(pattern.image32.GetPixel(0, 0), 0xFFC00000u);
}

TEST_F(PatternPaste, ThePreviewStripPastesAndHidesToTheBareBar) {
  OpenDocument(64, 64, kLayer32);
  AddPattern("tile.png", 10, 10);
  FormBrush->resize(212, 300);
  EXPECT_EQ(FormBrush->PanelTexture->height(), 80);
  // isVisibleTo asks whether the strip would show if the panel did. The panel itself is not shown
  // in this test, so isVisible would be false either way.
  EXPECT_TRUE(FormBrush->PaintBoxTexture->isVisibleTo(FormBrush));
  ScriptModal("FormTextureProperty", {}, mrOk);
  // A press and release on the strip opens the paste dialog, which the queued script answers with
  // OK.
  Mouse(FormBrush->PaintBoxTexture, QEvent::MouseButtonPress, 20, 10);
  Mouse(FormBrush->PaintBoxTexture, QEvent::MouseButtonRelease, 20, 10);
  EXPECT_EQ(host.undo.GetCount(), 1);
  FormBrush->ViewPatternPreviewItem->trigger();
  EXPECT_FALSE(FormBrush->patternPreview);
  // With the strip hidden, only the 24-pixel bar is left of the panel's 80.
  EXPECT_EQ(FormBrush->PanelTexture->height(), 24);
  EXPECT_FALSE(FormBrush->PaintBoxTexture->isVisibleTo(FormBrush));
  // The list starts below the bar: its first cell answers just under it.
  FormBrush->SetPatternMode(1);
  // y = 27 is three pixels below the bar and hits the first cell, while y = 20 lies within the bar
  // and hits none.
  EXPECT_EQ(FormBrush->PatternListView()->HitTest(5, 24 + 3), 0);
  EXPECT_EQ(FormBrush->PatternListView()->HitTest(5, 20), -1);
}

// Pictures for review by eye (KV_SHEET_DIR): the paste dialog over its
// canvas preview, the pattern page in its three modes, the brush designer.
TEST_F(PatternPaste, SheetsForReview) {
  const char* folder = std::getenv("KV_SHEET_DIR");
  // Runs only on request, as it writes pictures to look at. Its checks cover the saving, not what
  // the pictures show.
  if (folder == nullptr || *folder == 0) GTEST_SKIP() << "KV_SHEET_DIR not set";
  const QString out = QString::fromUtf8(folder) + "/";
  // Patterns: rings, stripes, dots, in colour.
  const uint32_t colours[] = {0xFFE04040u, 0xFF40A0E0u, 0xFF40C060u,
                              0xFFF0B020u, 0xFF9050D0u, 0xFF303030u};
  for (int i = 0; i < 6; ++i) {
    // The widths run from 48 to 88 in steps of 8, so the list has to cope with patterns of
    // different shapes.
    QImage image(48 + 8 * i, 48, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(colours[i]), 3));
    // The fill is the colour two places on, wrapping around: for i = 5 it is entry 7 % 6 = 1.
    painter.setBrush(QColor::fromRgba(colours[(i + 2) % 6]));
    painter.drawEllipse(6, 6, 24 + 4 * i, 24);
    painter.drawLine(0, 44, image.width(), 40 - 4 * i);
    // The painter must let go of the image before it is saved.
    painter.end();
    const std::string path = dir / ("pattern" + std::to_string(i) + ".png");
    image.save(QString::fromStdString(path));
    FormBrush->OnDropFiles({path});
  }
  OpenDocument(1600, 1100, kLayer32);
  CImageTile32& tiles = Layer().GetTile32();
  FillRect(tiles, 0, 0, 1600, 1100, 0xFFFFFFFFu);
  FillRect(tiles, 100, 120, 500, 380, 0xFF2060C0u);
  FillRect(tiles, 900, 500, 520, 420, 0xFFD04020u);
  Layer().RefreshAll();
  FillRect(host.doc->engine.GetCurrentSelection()->GetMask(), 300, 250, 900, 600, 255);
  host.doc->engine.GetCurrentSelection()->RebuildCaches();
  host.doc->view.Resize(840, 580);
  // At half size the 1600 x 1100 canvas takes 800 x 550, so it fits whole into the 840 x 580 view.
  host.doc->Info().SetZoom(0.5);
  host.doc->view.CenterCanvas();
  FormBrush->PatternListView()->Select(2);
  TFormTextureProperty& form = *FormTextureProperty;
  CFakeWindowSurface window(840, 580);
  QImage sheet;
  ScriptModal(
      "FormTextureProperty",
      [&](QDialog&) {
        form.ComboBoxZoom->setEditText("150");
        form.UpDownDeg->setValue(30);
        form.UpDownFillAlpha->setValue(80);
        Mouse(form.PaintBox, QEvent::MouseButtonPress, 100, 100);
        Mouse(form.PaintBox, QEvent::MouseMove, 130, 112);
        Mouse(form.PaintBox, QEvent::MouseButtonRelease, 130, 112);
        form.show();
        // Lets the pending layout and paint events run before the dialog is grabbed.
        QCoreApplication::processEvents();
        // Drawn from inside the script, while the canvas preview still exists.
        host.doc->view.Redraw(&window);
        const CImage32& canvas = window.Presented();
        // This QImage wraps the window's pixels without copying them, at 4 bytes a pixel, so it
        // must be painted while the window is alive and unchanged.
        const QImage picture(reinterpret_cast<const uchar*>(canvas.Pixels()), canvas.Width(),
                             canvas.Height(), canvas.Width() * 4, QImage::Format_ARGB32);
        const QPixmap dialog = form.grab();
        const qreal dpr = dialog.devicePixelRatio();
        // The sheet is 840 for the canvas, a gap of 10 and 580 for the dialog, times the pixel
        // ratio. With the ratio set on the image, the painter below works in unscaled units, and
        // the dialog starts at 850.
        sheet = QImage(int((840 + 10 + 580) * dpr), int(580 * dpr), QImage::Format_ARGB32);
        sheet.setDevicePixelRatio(dpr);
        sheet.fill(Qt::darkGray);
        QPainter painter(&sheet);
        painter.drawImage(QRectF(0, 0, 840, 580), picture);
        painter.drawPixmap(850, 0, dialog);
      },
      mrCancel);
  FormBrush->PastePattern();
  EXPECT_TRUE(sheet.save(out + "pattern_paste.png"));

  std::vector<QPixmap> pages;
  FormBrush->resize(212, 320);
  for (int mode : {0, 1, 2}) {
    FormBrush->SetPatternMode(mode);
    FormBrush->show();
    QCoreApplication::processEvents();
    pages.push_back(FormBrush->grab());
  }
  const qreal dpr = pages[0].devicePixelRatio();
  // Three cells of 220 x 330 for pages of 212 x 320, which leaves a narrow gap between them.
  QImage modes(int(3 * 220 * dpr), int(330 * dpr), QImage::Format_ARGB32);
  modes.setDevicePixelRatio(dpr);
  modes.fill(Qt::darkGray);
  QPainter painter(&modes);
  for (size_t i = 0; i < pages.size(); ++i) painter.drawPixmap(int(i * 220), 0, pages[i]);
  painter.end();
  EXPECT_TRUE(modes.save(out + "pattern_page_modes.png"));

  CBrushInfo round;
  round.SetKindRound();
  round.name = "round";
  FormBrushDesign->SetBrush(round);
  FormBrushDesign->show();
  FormBrushDesign->FormShow();
  QCoreApplication::processEvents();
  EXPECT_TRUE(FormBrushDesign->grab().save(out + "brush_designer.png"));
}

}  // namespace
}  // namespace gesk

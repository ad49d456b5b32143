/*
 * Runs the main form's image commands (resolution, canvas size, rasterising, combining, turning,
 * filling, export) in a headless window and checks the pixels, undo steps and message boxes they
 * leave. A test opens a page through NewPage, queues dialog scripts and message box answers, and
 * then calls the command. That order matters, because the dialogs run inside the command and take
 * what is already queued. The child member links the helpers: Undo and LastLabel read the page
 * opened last.
 */
#include "app/MainEvent.h"

#include <gtest/gtest.h>
#include <QApplication>

#include <new>
#include <string>

#include "app/HeadlessMainWindow.h"
#include "app/childwin.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "platform/MessageBoxHost.h"
#include "ui/dialogs/ExportWin.h"
#include "ui/dialogs/GridSetWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/RasterizeOptionWin.h"
#include "ui/dialogs/ResampleWin.h"
#include "ui/dialogs/ResizeWin.h"
#include "ui/dialogs/RotWin.h"

namespace gesk {
namespace {

// Fixture around one current page. NewPage must run before Undo or LastLabel, since both go
// through child without testing it for null.
class ImageCommands : public HeadlessMainWindow {
 protected:
  // Scripts live outside the fixture, so one that a test queued but no dialog used would otherwise
  // be waiting for the next test.
  ~ImageCommands() override { ClearModalScripts(); }

  // A page of one layer (0 1-bit, 1 8-bit, 2 32-bit) at 600 dpi.
  CMangaEngine& NewPage(int w, int h, int kind = 2) {
    // FileNewItemClick reads the size, resolution and layer kind from the dialog's controls, so
    // they have to be filled before the click.
    FormNew->EditWidth->setText(QString::number(w));
    FormNew->EditHeight->setText(QString::number(h));
    FormNew->ComboBoxDpi->setCurrentIndex(2);
    FormNew->ComboBoxLayer->setCurrentIndex(kind);
    child = form->FileNewItemClick();
    EXPECT_NE(child, nullptr);
    // Lets the events posted while the window opened run before the test touches the page.
    QApplication::processEvents();
    return *child->GetEngine();
  }
  CMangaUndo& Undo() { return *child->GetUndo(); }
  std::string LastLabel() {
    // With no step to peek at the result is "(none)", which lets case tables write "nothing
    // recorded" as an ordinary label.
    const TUndoData* step = Undo().PeekUndo();
    return step ? step->label : "(none)";
  }
  // The log grows for the whole test, so tests that loop over cases compare against a size taken
  // at the start of the case.
  const std::vector<CHeadlessMessageBox::TCall>& Boxes() { return headless.messageBox.Calls(); }

  TMDIChild* child = nullptr;
};

// A mask with an L of value 255 inside the rect (x, y, 40, 40): the top
// row and the left column of 10-pixel bars.
void MarkL(CImageTile8& mask, int x, int y) {
  // Two overlapping bars set 400 + 400 - 100 = 700 of the 1600 pixels. The bounds are the full 40
  // x 40 while a point such as (20, 20) stays unselected, so cutting and masking can be told
  // apart.
  for (int j = 0; j < 40; ++j)
    for (int i = 0; i < 40; ++i)
      if (j < 10 || i < 10) mask.SetPixel(x + i, y + j, 255);
}

// Only a larger pixel size raises the question. Declining it drops the new size but still takes
// the new dpi, which is then recorded as a plain "dpi" step.
TEST_F(ImageCommands, ResolutionKeepsPixelsWhenOnlyTheDpiChangesOrTheEnlargementIsDeclined) {
  struct Case {
    const char* width;
    const char* dpi;
    // 0 queues nothing, so it goes with the cases where asked is false.
    int answer;  // of the enlargement question, if one is asked
    int32_t wantWidth, wantDpi;
    const char* label;
    bool asked;
  };
  // Each case starts from 100 x 80 at 300 dpi. Width 150 enlarges and asks; width 50 shrinks, so
  // it is resampled without a question.
  const Case cases[] = {
      {"100", "300", 0, 100, 300, "(none)", false},  // OK without a change
      {"100", "abc", 0, 100, 600, "dpi", false},     // not a number: 600
      {"100", "350", 0, 100, 350, "dpi", false},
      {"150", "350", kMessageAnswerCancel, 100, 350, "dpi", true},
      {"150", "350", kMessageAnswerOk, 150, 350, "Resolution", true},
      {"50", "300", 0, 50, 300, "Resolution", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.width) + " " + c.dpi);
    CMangaEngine& doc = NewPage(100, 80);
    // NewPage opens at 600 dpi. Starting from 300 makes the first case a true "no change" and lets
    // the fallback to 600 for "abc" show up as one. The flag is cleared so that a later IsModified
    // comes from the command.
    doc.SetDpi(300);
    doc.ClearModified();
    const size_t boxes = Boxes().size();
    if (c.answer) headless.messageBox.QueueAnswer(c.answer);
    ScriptModalOk("FormResample", [&](QDialog&) {
      FormResample->EditWidth->setText(c.width);
      FormResample->EditDpi->setText(c.dpi);
    });
    form->ChangeResolution();
    EXPECT_EQ(doc.GetWidth(), c.wantWidth);
    EXPECT_EQ(doc.GetDpi(), c.wantDpi);
    // Expected in the first case too: OK without a change marks the document modified although no
    // undo step is recorded.
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(LastLabel(), c.label);
    EXPECT_EQ(Undo().GetCount(), std::string(c.label) == "(none)" ? 0 : 1);
    EXPECT_EQ(Boxes().size(), boxes + (c.asked ? 1 : 0));
    // One undo has to bring back both width and dpi, whichever of the two labels the step carries.
    if (std::string(c.label) != "(none)") {
      form->EditUndoItemClick();
      EXPECT_EQ(doc.GetWidth(), 100);
      EXPECT_EQ(doc.GetDpi(), 300);
    }
  }
}

// No dialog script is queued, so the commands find their dialogs cancelled. Inserting a layer
// directly records no step, which is why the count can be expected to stay 0.
TEST_F(ImageCommands, CancelledDialogsRecordNothing) {
  CMangaEngine& doc = NewPage(100, 80);
  doc.GetLayer(0)->GetProperties().draft = 1;
  int32_t index = 0;
  // With two layers a combine that went ahead would show as a drop in the layer count.
  doc.InsertLayer32(index);
  form->ChangeResolution();
  form->ChangeCanvasSize();
  form->CombineLayers();
  form->RotateLayerByAngle();
  CImageTile32 t32;
  CImageTile8 t8;
  // Starts at 0 to show that RasterizeDocument fills in the page's resolution even when it returns
  // -1 for a cancelled dialog.
  int32_t dpi = 0;
  EXPECT_EQ(form->RasterizeDocument(t32, t8, dpi), -1);
  EXPECT_EQ(dpi, 600);
  EXPECT_EQ(Undo().GetCount(), 0);
  EXPECT_EQ(doc.GetWidth(), 100);
  EXPECT_EQ(doc.GetLayerCount(), 2);
}

// RunRecordedChange expects the undo step to be pushed already. When the change throws bad_alloc
// it restores the document from that step, removes the step and returns false.
TEST_F(ImageCommands, AChangeThatRunsOutOfMemoryHalfWayIsTakenBackWithoutARedo) {
  CMangaEngine& doc = NewPage(100, 80);
  // Painted before PushDocument so that the pixel is part of the saved state; finding it again
  // proves that contents came back, not just sizes.
  doc.GetLayer(0)->GetTile32().SetPixel(5, 6, 0xFF112233u);
  int32_t index = 0;
  doc.InsertLayer32(index);
  Undo().PushDocument(doc, "Combine Layers");
  const bool done = RunRecordedChange(child, [&] {
    doc.NewCanvas(30, 20, 1);  // the old layers are gone here
    throw std::bad_alloc();
  });
  EXPECT_FALSE(done);
  EXPECT_EQ(doc.GetWidth(), 100);
  ASSERT_EQ(doc.GetLayerCount(), 2);
  EXPECT_EQ(doc.GetLayer(0)->GetTile32().GetPixel(5, 6), 0xFF112233u);
  // An ordinary undo would offer a redo. Here that redo would lead back to the half-finished 30 x
  // 20 canvas, so none may remain.
  EXPECT_FALSE(Undo().CanRedo());
  EXPECT_EQ(Undo().GetCount(), 0);
  // A change that does not throw reports true, also right after a failed one.
  EXPECT_TRUE(RunRecordedChange(child, [] {}));
}

// The typed 40000 is cut to 32760 before the question is put together, so the text shows the size
// really applied. The question comes although the height shrinks from 100 to 10: one growing side
// is enough.
TEST_F(ImageCommands, CanvasSizeIsClampedBeforeTheEnlargementQuestion) {
  CMangaEngine& doc = NewPage(100, 100);
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  ScriptModalOk("FormResize2", [](QDialog&) {
    FormResize2->EditWidth->setText("40000");
    FormResize2->EditHeight->setText("10");
    FormResize2->anchor = 0;
  });
  form->ChangeCanvasSize();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes().back().text, "拡大処理をしますが宜しいですか？\n\n32760 px * 10 px");
  EXPECT_EQ(Boxes().back().icon, kMessageIconInformation);
  EXPECT_EQ(doc.GetWidth(), 32760);
  EXPECT_EQ(doc.GetHeight(), 10);
  EXPECT_EQ(LastLabel(), "Resize");
  EXPECT_EQ(Undo().GetCount(), 1);

  // A declined enlargement changes nothing and records nothing.
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  // Only the height grows here, from 10 to 20, while the width repeats the current value.
  ScriptModalOk("FormResize2", [](QDialog&) {
    FormResize2->EditWidth->setText("32760");
    FormResize2->EditHeight->setText("20");
  });
  form->ChangeCanvasSize();
  EXPECT_EQ(doc.GetHeight(), 10);
  EXPECT_EQ(Undo().GetCount(), 1);
}

// The result has the size of the selection's bounds, and its (0, 0) is page pixel (130, 70).
// Pixels within the bounds but outside the mask come out as 0 even though the whole page is opaque
// black.
TEST_F(ImageCommands, RasterisingCutsToTheSelectionAndMasksOutsideIt) {
  // Entry 0 of the depth list gives 32 bits and entry 1 gives 8. Only the tile image of the
  // returned depth is looked at.
  for (const int index : {0, 1}) {
    SCOPED_TRACE(index);
    CMangaEngine& doc = NewPage(300, 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x) doc.GetLayer(0)->GetTile32().SetPixel(x, y, 0xFF000000u);
    MarkL(doc.GetCurrentSelection()->GetMask(), 130, 70);
    ScriptModalOk("FormRasterizeOption",
                  [&](QDialog&) { FormRasterizeOption->ComboBoxBpp->setCurrentIndex(index); });
    CImageTile32 t32;
    CImageTile8 t8;
    int32_t dpi = 0;
    const int32_t depth = form->RasterizeDocument(t32, t8, dpi);
    ASSERT_EQ(depth, index == 0 ? 32 : 8);
    if (depth == 32) {
      EXPECT_EQ(t32.Width(), 40);
      EXPECT_EQ(t32.Height(), 40);
      EXPECT_EQ(t32.GetPixel(0, 0), 0xFF000000u);
      EXPECT_EQ(t32.GetPixel(9, 39), 0xFF000000u);
      EXPECT_EQ(t32.GetPixel(20, 20), 0u);
      EXPECT_EQ(t32.GetPixel(39, 39), 0u);
    } else {
      EXPECT_EQ(t8.Width(), 40);
      EXPECT_EQ(t8.Height(), 40);
      // In the 8-bit result opaque black becomes 255, so 0 means empty here.
      EXPECT_EQ(t8.GetPixel(0, 0), 255);
      EXPECT_EQ(t8.GetPixel(39, 9), 255);
      EXPECT_EQ(t8.GetPixel(20, 20), 0);
    }
  }
}

// Combining uses the same option dialog as rasterising. Entry 0 makes the one remaining layer
// 32-bit, so the pixel of the inserted layer can be read from it unchanged.
TEST_F(ImageCommands, CombiningFlattensIntoOneLayerAsOneStep) {
  CMangaEngine& doc = NewPage(200, 100);
  int32_t index = 0;
  doc.InsertLayer32(index)->GetTile32().SetPixel(5, 5, 0xFF123456u);
  ScriptModalOk("FormRasterizeOption",
                [](QDialog&) { FormRasterizeOption->ComboBoxBpp->setCurrentIndex(0); });
  form->CombineLayers();
  ASSERT_EQ(doc.GetLayerCount(), 1);
  EXPECT_EQ(doc.GetLayer(0)->GetTile32().GetPixel(5, 5), 0xFF123456u);
  EXPECT_EQ(LastLabel(), "Combine Layers");
  EXPECT_EQ(Undo().GetCount(), 1);
  form->EditUndoItemClick();
  EXPECT_EQ(doc.GetLayerCount(), 2);
}

// Drafts can go only if at least one layer is a draft and at least one is not; otherwise the page
// would end up without layers. DeleteDraftLayers checks this itself and does not rely on the menu
// having done so.
TEST_F(ImageCommands, DraftDeletionNeedsDraftsAndOtherLayers) {
  CMangaEngine& doc = NewPage(100, 100);
  int32_t index = 0;
  doc.InsertLayer32(index);
  doc.InsertLayer32(index);
  EXPECT_FALSE(form->CanDeleteDraftLayers());  // no drafts
  for (int i = 0; i < 3; ++i) doc.GetLayer(i)->GetProperties().draft = 1;
  EXPECT_FALSE(form->CanDeleteDraftLayers());  // only drafts
  form->DeleteDraftLayers();
  EXPECT_EQ(doc.GetLayerCount(), 3);
  EXPECT_EQ(Undo().GetCount(), 0);

  doc.GetLayer(1)->GetProperties().draft = 0;
  doc.GetLayer(1)->SetName("kept");
  // The current layer is one of the drafts about to go, so the deletion has to make the survivor
  // current.
  doc.SetCurrentLayer(0);
  EXPECT_TRUE(form->CanDeleteDraftLayers());
  form->DeleteDraftLayers();
  ASSERT_EQ(doc.GetLayerCount(), 1);
  EXPECT_EQ(doc.GetCurrentLayer()->GetNameString(), "kept");
  EXPECT_EQ(LastLabel(), "Delete Draft");
}

// A right turn of a 100 x 50 page takes (x, y) to (49 - y, x), so the corner pixel (0, 0) lands on
// (49, 0). Undo turns it back and redo applies the same turn again.
TEST_F(ImageCommands, TurningTheImageIsUndoneByTheOppositeTurn) {
  CMangaEngine& doc = NewPage(100, 50);
  doc.GetLayer(0)->GetTile32().SetPixel(0, 0, 0xFF0000FFu);
  form->RotateImage(0);
  ASSERT_EQ(doc.GetWidth(), 50);
  EXPECT_EQ(doc.GetHeight(), 100);
  EXPECT_EQ(doc.GetMergedPixel(49, 0), 0xFF0000FFu);
  const TUndoData* step = Undo().PeekUndo();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->label, "Rotate (Right)");
  EXPECT_EQ(step->type, 23);
  EXPECT_EQ(step->subCode, 0);
  form->EditUndoItemClick();
  EXPECT_EQ(doc.GetWidth(), 100);
  EXPECT_EQ(doc.GetMergedPixel(0, 0), 0xFF0000FFu);
  form->EditRedoItemClick();
  EXPECT_EQ(doc.GetMergedPixel(49, 0), 0xFF0000FFu);

  // Labels and sub-codes of the other kinds, in menu order.
  const char* labels[] = {"Rotate (Left)", "Rotate (Mirror)", "Rotate (Upside Down)",
                          "Rotate (180deg)"};
  // The stored sub-codes do not follow the menu order: kinds 1 to 4 are kept as 1, 3, 4, 2. Kind 0
  // was checked above, hence the index kind - 1.
  const int32_t codes[] = {1, 3, 4, 2};
  for (int kind = 1; kind <= 4; ++kind) {
    form->RotateImage(kind);
    EXPECT_EQ(LastLabel(), labels[kind - 1]);
    EXPECT_EQ(Undo().PeekUndo()->subCode, codes[kind - 1]);
  }
}

// A quarter turn swaps the sides of the tiles and of the reduced mipmap levels; kind 2 keeps the
// sides as they are. An angle of 0 or a vector layer adds no step, so the count stays at 2.
TEST_F(ImageCommands, LayerTurnsSkipVectorLayersAndZeroAngles) {
  CMangaEngine& doc = NewPage(256, 128, 0);
  CMangaLayer& mono = *doc.GetLayer(0);
  const int w1 = mono.GetMipmap1().GetLevel8(1)->Width();
  const int h1 = mono.GetMipmap1().GetLevel8(1)->Height();
  // With equal sides the swap checked below would hold even if the mipmap had not been turned.
  ASSERT_NE(w1, h1);
  form->RotateLayer90(0);
  EXPECT_EQ(LastLabel(), "Layer (Rotate)");
  EXPECT_EQ(mono.GetMipmap1().GetLevel8(1)->Width(), h1);
  EXPECT_EQ(mono.GetMipmap1().GetLevel8(1)->Height(), w1);
  EXPECT_EQ(mono.GetTile1().Width(), 128);
  form->RotateLayer90(2);
  EXPECT_EQ(mono.GetMipmap1().GetLevel8(1)->Width(), h1);
  EXPECT_EQ(Undo().GetCount(), 2);

  ScriptModalOk("FormRot", [](QDialog&) { FormRot->angle = 0.0; });
  form->RotateLayerByAngle();
  EXPECT_EQ(Undo().GetCount(), 2);

  int32_t index = 0;
  doc.InsertVectorLayer(index);
  form->RotateLayer90(0);
  EXPECT_EQ(Undo().GetCount(), 2);
}

// The two spacings are taken together or not at all: "x" for the width also discards the valid "4"
// for the height. Unit and zoom are stored regardless.
TEST_F(ImageCommands, GridEntriesThatAreNoNumbersKeepTheSpacingButNotTheZoom) {
  TGridSettings& grid = form->GetSystem()->GetGridSettings();
  grid.SetCmSpacing(2.5, 3.0);
  ScriptModalOk("FormGridSet", [](QDialog&) {
    EXPECT_EQ(FormGridSet->ActivePage(), 1);
    EXPECT_EQ(FormGridSet->EditWidthCm->text(), "2.50");
    FormGridSet->EditWidthCm->setText("x");
    FormGridSet->EditHeightCm->setText("4");
    FormGridSet->UpDownZoom->setValue(16);
  });
  form->EditGridSettings();
  EXPECT_EQ(grid.GetCmX(), 2.5);
  EXPECT_EQ(grid.GetCmY(), 3.0);
  EXPECT_EQ(grid.GetUnit(), 1);
  EXPECT_EQ(grid.GetZoom(), 16);

  // The page open at OK decides the unit. The pixel width 2 is raised to 5, while 40 is kept.
  ScriptModalOk("FormGridSet", [](QDialog&) {
    FormGridSet->SetActivePage(0);
    FormGridSet->EditWidthPixel->setText("2");
    FormGridSet->EditHeightPixel->setText("40");
  });
  form->EditGridSettings();
  EXPECT_EQ(grid.GetUnit(), 0);
  EXPECT_EQ(grid.GetPixelX(), 5);
  EXPECT_EQ(grid.GetPixelY(), 40);
}

// The limit is the area to be filled: 2048 x 2048 = 4194304 pixels asks, one row less does not.
// With a selection its 40 x 40 bounds count instead of the page.
TEST_F(ImageCommands, PatternFillAsksFromFourMegapixelsAndRecordsUnderOneLabel) {
  struct Case {
    int w, h, kind;
    bool select;
    bool asked;
    bool recorded;
  };
  const Case cases[] = {
      {2048, 2048, 2, false, true, false},  // declined
      {2048, 2047, 2, false, false, true}, {2048, 2048, 1, false, true, false},
      {2048, 2048, 2, true, false, true},  // the selection's 40 x 40 counts
      {300, 200, 0, false, false, false},  // 1-bit layers are not filled
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    CMangaEngine& doc = NewPage(c.w, c.h, c.kind);
    if (c.select) MarkL(doc.GetCurrentSelection()->GetMask(), 10, 10);
    const size_t boxes = Boxes().size();
    if (c.asked) headless.messageBox.QueueAnswer(kMessageAnswerCancel);
    form->PatternFill(1);
    ASSERT_EQ(Boxes().size(), boxes + (c.asked ? 1 : 0));
    if (c.asked) {
      EXPECT_EQ(Boxes().back().text, "広範囲に処理しますが、よろしいですか？\n\n" +
                                         std::to_string(c.w) + " * " + std::to_string(c.h) +
                                         " pixel");
    }
    ASSERT_EQ(Undo().GetCount(), c.recorded ? 1 : 0);
    if (c.recorded) {
      EXPECT_EQ(Undo().PeekUndo()->label, "Filter (Cloud)");
    }
    // The busy flag must be back at 0 on each way out: filled, declined or not applicable.
    EXPECT_EQ(GetBusyFlag(), 0);
  }
}

// An image whose pixels can never be allocated.
class CUnallocatable : public CImage32 {
 public:
  // Fails without trying, so the test reaches the out-of-memory path without using up real memory.
  bool Resize(int, int) override { return false; }
};

// The options dialog appears if alpha can be kept or a quality other than 0 is passed. keep
// returns the state of the check box; without alpha an unpainted pixel turns from 0 into opaque
// white.
TEST_F(ImageCommands, ExportAsksOnlyForAlphaOrJpegAndFlattensOverTheirBackground) {
  NewPage(200, 100);
  for (const bool keepAlpha : {false, true}) {
    bool keep = keepAlpha;
    int32_t quality = 0;
    ScriptModalOk("FormExport",
                  [&](QDialog&) { FormExport->CheckBoxAlpha->setChecked(keepAlpha); });
    CImage32 flat;
    ASSERT_TRUE(ExportFlattenToImage32(child, flat, true, keep, quality));
    EXPECT_EQ(keep, keepAlpha);
    EXPECT_EQ(flat.Width(), 200);
    EXPECT_EQ(flat.GetPixel(10, 10), keepAlpha ? 0u : 0xFFFFFFFFu);
  }
  ClearModalScripts();
  // The options show once they are asked for; the user cancels them.
  int shown = 0;
  // Counts its runs and cancels. The first call below must leave it queued, so that the second one
  // finds it.
  ScriptModal(
      "FormExport", [&](QDialog&) { ++shown; }, mrCancel);
  int32_t w = 0, h = 0, quality = 0;
  bool keep = false;
  // Neither alpha nor quality: the call succeeds without a dialog and still fills in the page
  // size.
  EXPECT_TRUE(ExportAskOptions(child, w, h, false, keep, quality));
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(w, 200);
  quality = 80;
  EXPECT_FALSE(ExportAskOptions(child, w, h, false, keep, quality));  // cancelled
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(FormExport->LabelJpegValue->text(), "80%");
  ClearModalScripts();
}

// The message names the memory wanted: 20000 x 20000 pixels of 4 bytes are 1600000000 bytes, or
// 1525.9 MB, cut to 1525.
TEST_F(ImageCommands, AFlatImageThatCannotBeAllocatedIsReported) {
  NewPage(20000, 20000);
  CUnallocatable flat;
  bool keep = false;
  int32_t quality = 0;
  EXPECT_FALSE(ExportFlattenToImage32(child, flat, false, keep, quality));
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back().text, "ラスタライズ用のメモリが足りません\n\n1525 MB");
  EXPECT_EQ(Boxes().back().icon, kMessageIconWarning);
}

// The layer's offset is added to its pixels: (1, 2) goes to (257, 130), while (300, 300) would go
// to (556, 428), outside 512 x 384, and is dropped.
TEST_F(ImageCommands, TheCurrentLayerLandsOnTheCanvasGridByWholeTiles) {
  CMangaEngine& doc = NewPage(512, 384);
  CMangaLayer& layer = *doc.GetLayer(0);
  layer.SetOffset(256, 128);
  layer.GetTile32().SetPixel(1, 2, 0xFF00FF00u);
  layer.GetTile32().SetPixel(300, 300, 0xFF00FF00u);  // lands past the canvas
  CImageTile32 copy;
  ExportCurrentLayerTiles32(child, copy);
  EXPECT_EQ(copy.Width(), 512);
  EXPECT_EQ(copy.GetPixel(257, 130), 0xFF00FF00u);
  // Exactly one tile may exist in the copy, so neither the dropped pixel nor the empty area
  // allocates one.
  int tiles = 0;
  for (int r = 0; r < copy.TileRows(); ++r)
    for (int c = 0; c < copy.TileCols(); ++c) tiles += copy.HasTile(c, r);
  EXPECT_EQ(tiles, 1);
}

}  // namespace
}  // namespace gesk

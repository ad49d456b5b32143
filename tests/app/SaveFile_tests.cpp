// Saving documents: the dispatcher's choice of writer and questions, what a
// save does to the document, Save As, locks, and failures that must leave
// the user's file alone.

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DocumentLocks.h"
#include "app/HeadlessMainWindow.h"
#include "app/QtPlatform.h"
#include "app/SaveAsDialog.h"
#include "app/SaveWriters.h"
#include "app/childwin.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "docfile/LayeredDocument.h"
#include "docfile/LayeredPair.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "fileio/DocumentLocks.h"
#include "fileio/FolderProbe.h"
#include "platform/MessageBoxHost.h"
#include "support/ReplaceFileFaults.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"
#include "ui/dialogs/ExportWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "ui/panels/AlignWin.h"
#include "view/qt/CanvasWidget.h"

namespace gesk {
namespace {

// Message texts are stored in Shift-JIS while the recorded boxes hold UTF-8, so both must be in
// one encoding to be compared.
std::string Text(int id) { return SjisToUtf8(GetMessageText(id)); }

// What the recording writers saw.
struct TWrite {
  std::string writer;
  std::string path;
  // The meaning depends on the writer: alpha for 32-bit images and TGA, the stored value for 8-bit
  // and 1-bit tiles, the quality for JPEG, and the thumbnail's size for PSD. It stays -1 where a
  // writer sets nothing.
  int sample = -1;                    // a pixel of the source (8-bit: its value)
  const CMangaEngine* doc = nullptr;  // PSD and documents
  // Counted during the PSD writer's call, since afterwards only the document's address is kept.
  int layers = 0;
  TSaveOptions options;
};

class SaveFixture : public HeadlessMainWindow {
 protected:
  // Recorders are in place from the start, so a test that wants files on disk must call
  // RestoreSaveWriters itself.
  SaveFixture() { RecordWriters(); }
  ~SaveFixture() override {
    // The writers, the Save As runner, the network test and the dialog scripts all live outside
    // the fixture, so each is reset here before the next test runs.
    RestoreSaveWriters();
    SetSaveAsRunner(nullptr);
    SetNetworkFolderTest(nullptr);
    ClearModalScripts();
  }

  // A document window with one layer per kind, 300 x 200, "Untitled".
  TMDIChild* Document(const std::vector<int>& kinds, const std::string& name = "Untitled") {
    auto engine = std::make_unique<CMangaEngine>(&FormAlign->GetAlign(), form->GetSystem());
    engine->NewCanvas(300, 200, kLayer32);
    for (int kind : kinds) {
      int32_t index = -1;
      switch (kind) {
        case kLayer32:
          engine->InsertLayer32(index);
          break;
        case kLayer8:
          engine->InsertLayer8(index);
          break;
        case kLayer1:
          engine->InsertLayer1(index);
          break;
        default:
          engine->InsertVectorLayer(index);
          break;
      }
    }
    // The canvas's own first layer goes last, leaving exactly one layer per entry of kinds.
    engine->DeleteLayer(0);
    engine->SetDpi(300);
    engine->SetName(name);
    // Marked modified so that a test can see a successful save clear the flag and a failed one
    // leave it.
    engine->MarkModified();
    TMDIChild* child = form->CreateDocumentWindow("");
    child->SetEngine(engine.release());
    form->FitNewDocumentView(child);
    return child;
  }

  void RecordWriters() {
    TSaveWriters& w = SaveWriters();
    // The reference points into the vector and holds only until the next push_back, so each
    // recorder fills its entry before anything else is recorded.
    auto add = [this](const std::string& name, const std::string& path) -> TWrite& {
      writes.push_back({name, path, -1, nullptr, 0, {}});
      return writes.back();
    };
    auto tile32 = [this, add](const char* name) {
      return [this, add, name](const CImageTile32& image, const std::string& path, int,
                               TProgressCallback) {
        // The top byte is the pixel's alpha. The point (5, 5) is the one the decision table marks,
        // so the value shows which image the save handed over.
        add(name, path).sample = int(image.GetPixel(5, 5) >> 24);
        // Read at call time, so a test can switch between success and failure by setting
        // writerResult alone.
        return writerResult;
      };
    };
    auto tile8 = [this, add](const char* name) {
      return [this, add, name](const CImageTile8& image, const std::string& path, int,
                               TProgressCallback) {
        add(name, path).sample = image.GetPixel(5, 5);
        return writerResult;
      };
    };
    auto tile1 = [this, add](const char* name) {
      return [this, add, name](const CImageTile1& image, const std::string& path, int,
                               TProgressCallback) {
        add(name, path).sample = image.GetPixel(5, 5);
        return writerResult;
      };
    };
    w.WriteBmpTile32 = tile32("WriteBmpTile32");
    w.WriteTiffTile32 = tile32("WriteTiffTile32");
    w.WriteBmpTile8 = tile8("WriteBmpTile8");
    w.WriteTiffTile8 = tile8("WriteTiffTile8");
    w.WriteBmpTile1 = tile1("WriteBmpTile1");
    w.WriteTiffTile1 = tile1("WriteTiffTile1");
    w.WritePngTile8 = [this, add](const CImageTile8& image, const std::string& path,
                                  TProgressCallback) {
      add("WritePngTile8", path).sample = image.GetPixel(5, 5);
      return writerResult;
    };
    w.WritePngTile1 = [this, add](const CImageTile1& image, const std::string& path,
                                  TProgressCallback) {
      add("WritePngTile1", path).sample = image.GetPixel(5, 5);
      return writerResult;
    };
    w.WritePngTile32Rgba = [this, add](const CImageTile32& image, const std::string& path,
                                       TProgressCallback) {
      add("WritePngTile32Rgba", path).sample = int(image.GetPixel(5, 5) >> 24);
      return writerResult;
    };
    w.WritePngTile32Rgb = [this, add](const CImageTile32& image, const std::string& path,
                                      TProgressCallback) {
      add("WritePngTile32Rgb", path).sample = int(image.GetPixel(5, 5) >> 24);
      return writerResult;
    };
    w.WriteLayeredDocument = [this, add](CMangaEngine& doc, const std::string& path,
                                         TProgressCallback) {
      add("WriteLayeredDocument", path).doc = &doc;
      return writerResult;
    };
    w.WritePackedDocument = [this, add](CMangaEngine& doc, const std::string& path,
                                        TProgressCallback) {
      add("WritePackedDocument", path).doc = &doc;
      return writerResult;
    };
    w.WritePsdDocument = [this, add](const std::string& path, CMangaEngine& doc,
                                     const TSaveOptions& options, const CImage32* thumbnail,
                                     TPsdJpegEncoder, TProgressCallback) {
      TWrite& r = add("WritePsdDocument", path);
      r.doc = &doc;
      r.layers = doc.GetLayerCount();
      r.options = options;
      // Packs both dimensions into one number, so 112 by 74 becomes 112074; 0 means that no
      // thumbnail was passed.
      r.sample = thumbnail ? thumbnail->Width() * 1000 + thumbnail->Height() : 0;
      return writerResult;
    };
    w.SaveJpegFile = [this, add](const CImage32* image, const std::string& path, int quality) {
      add("SaveJpegFile", path).sample = quality;
      (void)image;
      return writerResult;
    };
    w.SaveTgaFile = [this, add](const CImage32* image, const std::string& path) {
      add("SaveTgaFile", path).sample = int(image->GetPixel(5, 5) >> 24);
      return writerResult;
    };
    // Always reports failure, whatever writerResult is: the document write that follows must not
    // depend on the backup.
    w.MakeBackupCopy = [add](TMDIChild*, const std::string& path, const std::string&) {
      add("MakeBackupCopy", path);
      return false;
    };
    w.WriteThumbnailSideFile = [add](TMDIChild*, const std::string& path) {
      add("WriteThumbnailSideFile", path);
      return false;
    };
    w.WriteTextSideFile = [add](TMDIChild*, const std::string& path) {
      add("WriteTextSideFile", path);
      return false;
    };
  }

  std::vector<std::string> Writers() const {
    std::vector<std::string> names;
    for (const TWrite& w : writes) names.push_back(w.writer);
    return names;
  }
  // The texts of the message boxes shown so far.
  std::vector<std::string> Messages() const {
    // Covers the whole life of the test, so callers remember the size first and compare only what
    // was added.
    std::vector<std::string> texts;
    for (const auto& call : headless.messageBox.Calls()) texts.push_back(call.text);
    return texts;
  }
  // Answers the export options with OK, noting that they were shown and the
  // transparency box.
  void ScriptExport(int quality = 0) {
    ScriptModalOk("FormExport", [this, quality](QDialog& d) {
      ++exportShown;
      auto& f = static_cast<TFormExport&>(d);
      alphaChecked = f.CheckBoxAlpha->isChecked();
      alphaEnabled = f.CheckBoxAlpha->isEnabled();
      // A quality of 0 leaves the slider where the dialog put it.
      if (quality) f.TrackBarJpeg->setValue(quality);
    });
  }

  TempDir dir;
  std::vector<TWrite> writes;
  bool writerResult = true;
  bool alphaChecked = false, alphaEnabled = false;
  size_t exportShown = 0;
};

// Each row is a fresh document saved once. It fixes the writer, the questions asked, the state of
// the transparency box as first shown and the pixel the writer received.
TEST_F(SaveFixture, DecisionTable) {
  constexpr int kOk = kMessageAnswerOk;
  const struct Case {
    std::vector<int> kinds;
    const char* extension;
    bool transparentPixel;  // a 32-bit layer filled opaque but for one pixel
    const char* writer;     // null: nothing written
    bool asksText8;
    bool asksExport;
    bool alphaChecked, alphaEnabled;  // as the export options showed them
    int sample;                       // what the writer found at (5, 5)
  } cases[] = {
      // One 8-bit layer: its stored values, no question, whatever its colour.
      {{kLayer8}, ".bmp", false, "WriteBmpTile8", false, false, false, false, 77},
      {{kLayer8}, ".tif", false, "WriteTiffTile8", false, false, false, false, 77},
      {{kLayer8}, ".tiff", false, "WriteTiffTile8", false, false, false, false, 77},
      {{kLayer8}, ".png", false, "WritePngTile8", false, false, false, false, 77},
      {{kLayer1}, ".png", false, "WritePngTile1", false, false, false, false, 1},
      {{kLayer1}, ".bmp", false, "WriteBmpTile1", false, false, false, false, 1},
      {{kLayer32}, ".tif", false, "WriteTiffTile32", false, false, false, false, 255},
      // Two layers: text 8, then the composite.
      {{kLayer8, kLayer8}, ".bmp", false, "WriteBmpTile32", true, false, false, false, 255},
      {{kLayer8, kLayer8}, ".tif", false, "WriteTiffTile32", true, false, false, false, 255},
      {{kLayer8, kLayer8}, ".png", false, "WritePngTile32Rgba", true, true, true, true, -1},
      {{kLayer8, kLayer8}, ".jpg", false, "SaveJpegFile", true, true, false, false, 80},
      // A single opaque 32-bit layer: RGB without a dialog; one transparent
      // pixel brings the options back.
      {{kLayer32}, ".png", false, "WritePngTile32Rgb", false, false, false, false, 255},
      {{kLayer32}, ".png", true, "WritePngTile32Rgba", false, true, true, true, 255},
      {{kLayer32}, ".tga", false, "SaveTgaFile", false, false, false, false, 255},
      // A lone vector layer never takes the shortcut.
      {{kLayerVector}, ".tga", false, "SaveTgaFile", false, true, false, true, 255},
      {{kLayerVector}, ".bmp", false, "WriteBmpTile32", false, false, false, false, 255},
      {{kLayerVector}, ".jpeg", false, "SaveJpegFile", false, true, false, false, 80},
      // Documents, whatever their layers.
      {{kLayer8, kLayer32}, ".kvx", false, "WriteLayeredDocument", false, false, false, false, -1},
      {{kLayer8}, ".kvp", false, "WritePackedDocument", false, false, false, false, -1},
      // Unknown: the questions and the compositing, then nothing.
      {{kLayer8, kLayer8}, ".gif", false, nullptr, true, false, false, false, -1},
      {{kLayer8}, ".gif", false, nullptr, false, false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kinds.size()) + " layers, " + c.extension);
    TMDIChild* child = Document(c.kinds);
    CMangaLayer* layer = child->GetEngine()->GetCurrentLayer();
    // A colour on the layer must not push an 8-bit or 1-bit document away from its direct writer.
    layer->SetColor(0xFFFF0000);
    // Both tiles are marked with different values, so a sample of 77 proves that the 8-bit tile
    // was written and 1 that the 1-bit tile was.
    layer->GetTile8().SetPixel(5, 5, 77);
    layer->GetTile1().SetPixel(5, 5, 1);
    if (layer->GetType() == kLayer32) {
      layer->GetTile32().FillAll(0xFF000000u);
      // The pixel is the far corner of the 300 x 200 page, so the search for transparency has to
      // cover the whole image. The sample at (5, 5) is still 255.
      if (c.transparentPixel) layer->GetTile32().SetPixel(299, 199, 0x80FFFFFF);
    }
    writes.clear();
    exportShown = 0;
    const size_t messages = Messages().size();
    if (c.asksText8) headless.messageBox.QueueAnswer(kOk);
    ScriptExport();
    // Starts true so that SaveFile has to clear it, also for the rows where nothing is written.
    bool cancelled = true;
    const std::string path = dir / (std::string("out") + c.extension);
    EXPECT_EQ(child->SaveFile(path, c.extension, cancelled), c.writer != nullptr);
    EXPECT_FALSE(cancelled);
    ClearModalScripts();
    if (c.writer) {
      // A document writer comes with a backup and two side files, so four records, with the writer
      // itself at index 1; other rows have one record at index 0. WritePsdDocument also contains
      // "Document" but records just one, so a .psd row would not fit this rule.
      ASSERT_EQ(writes.size(),
                1u + 3 * (std::string(c.writer).find("Document") != std::string::npos));
      const TWrite& w = writes[std::string(c.writer).find("Document") != std::string::npos];
      EXPECT_EQ(w.writer, c.writer);
      EXPECT_EQ(w.path, path);
      if (c.sample >= 0) {
        EXPECT_EQ(w.sample, c.sample);
      }
    } else {
      EXPECT_TRUE(writes.empty());
    }
    const std::vector<std::string> shown = Messages();
    EXPECT_EQ(shown.size() - messages, c.asksText8 ? 1u : 0u);
    if (c.asksText8) {
      EXPECT_EQ(shown.back(), Text(8));
    }
    EXPECT_EQ(exportShown, c.asksExport ? 1u : 0u);
    // The two flags keep the values of an earlier row when the dialog was not shown, so they mean
    // something only here.
    if (c.asksExport) {
      EXPECT_EQ(alphaChecked, c.alphaChecked);
      EXPECT_EQ(alphaEnabled, c.alphaEnabled);
    }
    child->GetEngine()->ClearModified();
    child->close();
  }
}

TEST_F(SaveFixture, DocumentsGetTheBackupBeforeAndTheSideFilesAfter) {
  TMDIChild* child = Document({kLayer8, kLayer8});
  bool cancelled = false;
  const std::string path = dir / "page.kvx";
  ASSERT_TRUE(child->SaveFile(path, ".kvx", cancelled));
  EXPECT_EQ(Writers(), (std::vector<std::string>{"MakeBackupCopy", "WriteLayeredDocument",
                                                 "WriteThumbnailSideFile", "WriteTextSideFile"}));
  // Layered documents are written from the window's own engine, not from a copy.
  EXPECT_EQ(writes[1].doc, child->GetEngine());
  // A failed write gets no side files.
  writes.clear();
  writerResult = false;
  EXPECT_FALSE(child->SaveFile(dir / "page.kvp", ".kvp", cancelled));
  EXPECT_EQ(Writers(), (std::vector<std::string>{"MakeBackupCopy", "WritePackedDocument"}));
}

TEST_F(SaveFixture, BackupAndSideFilesOfRealSaves) {
  namespace fs = std::filesystem;
  // Real files are wanted here, so the recorders installed by the constructor are taken out.
  RestoreSaveWriters();
  form->autoBackup = form->thumbSave = form->textSave = true;
  TMDIChild* child = Document({kLayer32, kLayerVector});
  CMangaEngine& doc = *child->GetEngine();
  // Finds the vector layer by its type rather than relying on where the insertions placed it.
  CMangaLayer* vector =
      doc.GetLayer(1)->GetType() == kLayerVector ? doc.GetLayer(1) : doc.GetLayer(0);
  CMangaVector* text = vector->GetVectorList().Add();
  text->SetDocument(&doc);
  CImage32 glyphs(16, 9);
  text->SetImage(glyphs, 12);
  text->GetTextBalloon().SetFont("NoSuchFontKv", 0);
  text->GetTextBalloon().AddLine("Hello");
  const std::string path = dir / "page.kvx";
  const fs::path backups = dir.Path() / "_backup_";
  bool cancelled = false;

  // The first save under a new name has nothing to back up.
  ASSERT_TRUE(child->SaveFile(path, ".kvx", cancelled));
  // With no old page.kvx to copy, not even the empty backup folder is created.
  EXPECT_FALSE(fs::exists(backups));
  EXPECT_TRUE(fs::is_regular_file(dir / "_thumb_/page.png"));
  // Each line of the text ends with a line end and one more closes the text; the second save
  // therefore gives "Hello\nWorld\n\n".
  EXPECT_EQ(TempDir::ReadText(dir / "page_t.txt"), "Hello\n\n");

  // The second copies both old parts under one stamp, taken before the new
  // parts replace them.
  const std::string oldXml = TempDir::ReadText(path);
  const std::string oldBinary = TempDir::ReadText(path + "bin");
  text->GetTextBalloon().AddLine("World");
  ASSERT_TRUE(child->SaveFile(path, ".kvx", cancelled));
  // The added line must change the file, or the backup comparison below could not tell the old
  // content from the new.
  ASSERT_NE(TempDir::ReadText(path), oldXml);
  EXPECT_EQ(TempDir::ReadText(dir / "page_t.txt"), "Hello\nWorld\n\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(backups))
    names.push_back(entry.path().filename());
  // Directory order is not specified. Sorted, the .kvx name comes before the .kvxbin one, because
  // it is the shorter of two names that begin alike.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), 2u);
  // "page_" takes five characters and the stamp the next sixteen. Building the second name from
  // the first one's stamp checks that both parts share it.
  const std::string stamp = names[0].substr(5, 16);
  EXPECT_EQ(names[0], "page_" + stamp + ".kvx");
  EXPECT_EQ(names[1], "page_" + stamp + ".kvxbin");
  EXPECT_EQ(TempDir::ReadText((backups / names[0]).string()), oldXml);
  EXPECT_EQ(TempDir::ReadText((backups / names[1]).string()), oldBinary);
  EXPECT_TRUE(Messages().empty());

  // A backup that cannot be made warns, and the save goes on.
  fs::remove_all(backups);
  // A plain file now has the backup folder's name, so the folder cannot be created.
  TempDir::Write(backups.string(), "in the way");
  ASSERT_TRUE(child->SaveFile(path, ".kvx", cancelled));
  EXPECT_EQ(Messages(), std::vector<std::string>{Text(11)});
  EXPECT_NE(TempDir::ReadText(path), "");

  // Flat formats get neither backup nor side files.
  fs::remove(backups);
  // An existing flat file is overwritten, so a backup would have had something to copy if flat
  // formats got one.
  TempDir::Write(dir / "flat.png", "old picture");
  headless.messageBox.QueueAnswer(kMessageAnswerOk);  // combine the layers
  ScriptExport();
  ASSERT_TRUE(child->SaveFile(dir / "flat.png", ".png", cancelled));
  EXPECT_FALSE(fs::exists(backups));
  EXPECT_FALSE(fs::exists(dir / "_thumb_/flat.png"));
  EXPECT_FALSE(fs::exists(dir / "flat_t.txt"));
  child->GetEngine()->ClearModified();
}

// Runs the PSD options with the boxes set from code and checks which document reaches the writer
// and which options travel with it.
TEST_F(SaveFixture, PsdOptionsDecideTheFlattenedCopyEvenWhenDisabled) {
  const struct {
    std::vector<int> kinds;
    bool combine, colour;
    bool flattened;
  } cases[] = {
      {{kLayer8}, true, false, true},  // one layer: the box is disabled, still checked
      {{kLayer8}, false, false, false},
      {{kLayer8, kLayer1}, true, true, true},
      {{kLayer8, kLayer1}, false, true, false},
  };
  for (const auto& c : cases) {
    TMDIChild* child = Document(c.kinds);
    if (c.colour) child->GetEngine()->GetLayer(0)->SetColor(0xFF0000FF);
    writes.clear();
    bool combineEnabled = true, colourEnabled = false;
    ScriptModalOk("FormPSDOption", [&](QDialog& d) {
      auto& f = static_cast<TFormPSDOption&>(d);
      combineEnabled = f.CheckBoxCombine->isEnabled();
      colourEnabled = f.CheckBoxColor->isEnabled();
      f.CheckBoxCombine->setChecked(c.combine);
      // Checked in every row, also where the box is disabled, so the monochrome option below
      // depends only on whether the copy was flattened.
      f.CheckBoxColor->setChecked(true);
      f.CheckBoxCompress->setChecked(false);
    });
    bool cancelled = false;
    ASSERT_TRUE(child->SaveFile(dir / "page.psd", ".psd", cancelled));
    EXPECT_EQ(combineEnabled, c.kinds.size() != 1);
    EXPECT_EQ(colourEnabled, c.colour);
    ASSERT_EQ(writes.size(), 1u);
    const TWrite& w = writes[0];
    // A flattened save hands over a different engine holding one layer; a layered save hands over
    // the window's own.
    EXPECT_EQ(w.doc != child->GetEngine(), c.flattened);
    if (c.flattened) {
      EXPECT_EQ(w.layers, 1);
    }
    // The flattening applied the colour box; a layered write passes it on.
    EXPECT_EQ(w.options.monochrome, c.flattened ? 0 : 1);
    EXPECT_EQ(w.options.compress, 0);
    // The longer side sets the scale: 300 becomes 112, and 200 * 112 / 300 = 74.67 is cut to 74.
    EXPECT_EQ(w.sample, 112 * 1000 + 74);  // 300 x 200 fitted into 112 x 112
    child->close();
  }
  // Cancel: nothing written, cancelled.
  TMDIChild* child = Document({kLayer8});
  writes.clear();
  bool cancelled = false;
  // No script is set for this dialog, so it counts as cancelled.
  EXPECT_FALSE(child->SaveFile(dir / "page.psd", ".psd", cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(writes.empty());
}

TEST_F(SaveFixture, StoppedByTheUserIsCancelledWithoutWriting) {
  TMDIChild* child = Document({kLayer8, kLayer8});
  bool cancelled = false;
  // Text 8 answered Cancel.
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  EXPECT_FALSE(child->SaveFile(dir / "a.png", ".png", cancelled));
  EXPECT_TRUE(cancelled);
  // The export options cancelled (nothing scripted).
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  EXPECT_FALSE(child->SaveFile(dir / "a.png", ".png", cancelled));
  EXPECT_TRUE(cancelled);
  // A network folder that refuses the probe.
  SetNetworkFolderTest([](const std::string&) { return true; });
  const size_t before = Messages().size();
  // The folder "gone" was never created, so the probe fails although the path itself is well
  // formed.
  EXPECT_FALSE(child->SaveFile(dir / "gone/a.kvx", ".kvx", cancelled));
  EXPECT_TRUE(cancelled);
  ASSERT_EQ(Messages().size(), before + 1);
  // The message names the folder rather than the file, and it is the only box shown.
  EXPECT_EQ(Messages().back(), "Access Failed\n\n" + (dir / "gone"));
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(child->GetEngine()->IsModified());
}

TEST_F(SaveFixture, SuccessMakesTheFileTheDocumentsAndFailureChangesNothing) {
  TMDIChild* child = Document({kLayer8, kLayer8});
  CMangaEngine* doc = child->GetEngine();
  // Brings the save level to 1, so that the reset to 0 after success is visible.
  child->GetUndo()->PushLayerAdd(0, "Add");
  ASSERT_EQ(child->GetUndo()->GetSaveLevel(), 1);
  const std::string path = dir / "page.jpg";
  // The failure comes first on the same document, so the success that follows also shows that the
  // failed attempt left nothing in the way.
  for (bool succeed : {false, true}) {
    writerResult = succeed;
    headless.messageBox.QueueAnswer(kMessageAnswerOk);
    ScriptExport(55);
    bool cancelled = false;
    EXPECT_EQ(child->SaveFile(path, ".jpg", cancelled), succeed);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(writes.back().sample, 55);
    EXPECT_EQ(doc->GetName(), succeed ? path : "Untitled");
    EXPECT_EQ(doc->IsModified(), !succeed);
    EXPECT_EQ(child->GetUndo()->GetSaveLevel(), succeed ? 0 : 1);
    // The writer gets 55 both times, but the program keeps the new quality only after the file was
    // written; until then it stays at 80.
    EXPECT_EQ(form->jpegQuality, succeed ? 55 : 80);
    EXPECT_EQ(form->recentFiles.Count(), succeed ? 1 : 0);
    if (succeed) {
      EXPECT_EQ(form->recentFiles.Entry(0), path);
      EXPECT_EQ(form->recentFolders.Entry(0), dir.Path().string());
    }
  }
  // The next Save writes the same file with the same questions.
  writes.clear();
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  ScriptExport();
  // Save goes straight to the document's new name, without the Save As dialog.
  form->FileSaveItemClick();
  EXPECT_EQ(Writers(), std::vector<std::string>{"SaveJpegFile"});
  EXPECT_EQ(writes[0].path, path);
}

TEST_F(SaveFixture, SaveWritesInPlaceOnlyForSavableExtensions) {
  // .rvl can be opened but not saved, so a document may carry this name while Save has to refuse
  // it.
  TMDIChild* child = Document({kLayerVector}, dir / "objects.rvl");
  form->FileSaveItemClick();
  EXPECT_TRUE(writes.empty());
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), Text(4));
  EXPECT_TRUE(child->GetEngine()->IsModified());
  // Untitled goes to Save As; an extension in upper case is still savable.
  int shown = 0;
  // The comma expression counts the call and then returns false, which stands for a cancelled
  // dialog.
  SetSaveAsRunner([&shown](TSaveAsRequest&) { return ++shown, false; });
  child->GetEngine()->SetName("Untitled");
  form->FileSaveItemClick();
  EXPECT_EQ(shown, 1);
  // The name keeps its upper case, yet the same writers run as for .kvx.
  child->GetEngine()->SetName(dir / "PAGE.KVX");
  form->FileSaveItemClick();
  EXPECT_EQ(Writers(), (std::vector<std::string>{"MakeBackupCopy", "WriteLayeredDocument",
                                                 "WriteThumbnailSideFile", "WriteTextSideFile"}));
}

TEST_F(SaveFixture, SaveAsDialogStartsFromTheDocument) {
  std::vector<TSaveAsRequest> requests;
  std::string answer;
  // Keeps a copy of each request as the program filled it in, before chosen is set. An empty
  // answer plays Cancel.
  SetSaveAsRunner([&](TSaveAsRequest& r) {
    requests.push_back(r);
    r.chosen = answer;
    return !answer.empty();
  });
  // An unnamed document has no folder of its own, so the dialog should start in the folder of this
  // last saved file.
  form->lastSaveFile = dir / "earlier/last.png";
  TMDIChild* child = Document({kLayer8});
  const size_t messages = Messages().size();
  // Cancel: false, no message.
  EXPECT_FALSE(child->SaveAs());
  EXPECT_EQ(Messages().size(), messages);
  ASSERT_EQ(requests.size(), 1u);
  // Refers into the vector, so it must not be used after the next SaveAs call adds a request and
  // possibly moves the elements.
  const TSaveAsRequest& first = requests[0];
  EXPECT_EQ(first.filters,
            (std::vector<std::string>{"kelvor+ (*.kvp) (*.kvp)", "kelvor+ (*.kvx+.kvxbin) (*.kvx)",
                                      "PSD (*.psd) (*.psd)", "PNG (*.png) (*.png)",
                                      "BMP (*.bmp) (*.bmp)", "TARGA (*.tga) (*.tga)",
                                      "JPEG (*.jpg) (*.jpg)", "TIFF (*.tif) (*.tif)"}));
  // Counted from 1: 1 is the packed format at the top of the list, and the PSD entry further down
  // is 3.
  EXPECT_EQ(first.filterIndex, 1);
  EXPECT_EQ(first.fileName, "Untitled");
  EXPECT_EQ(first.initialDir, dir / "earlier");
  EXPECT_EQ(first.defaultSuffix, "kvp");
  EXPECT_TRUE(first.overwritePrompt);

  // A name typed without an extension is saved as a packed document.
  answer = dir / "page";
  EXPECT_TRUE(child->SaveAs());
  // Index 0 holds the backup call, so the document writer is at 1.
  EXPECT_EQ(Writers().at(1), "WritePackedDocument");
  EXPECT_EQ(writes.at(1).path, dir / "page.kvp");
  EXPECT_EQ(form->lastSaveFile, dir / "page.kvp");

  // A PSD document: its filter and title, in its own folder.
  child->GetEngine()->SetName(dir / "sub/Cover.PSD");
  answer.clear();
  child->SaveAs();
  EXPECT_EQ(requests.back().filterIndex, 3);
  EXPECT_EQ(requests.back().fileName, "Cover");
  // The document's own folder now takes precedence over that of the last saved file, which is dir
  // itself.
  EXPECT_EQ(requests.back().initialDir, dir / "sub");

  // An unknown extension writes nothing and reports text 12; a cancelled
  // question reports nothing more.
  writes.clear();
  answer = dir / "page.gif";
  EXPECT_FALSE(child->SaveAs());
  EXPECT_TRUE(writes.empty());
  EXPECT_EQ(Messages().back(), Text(12));
  const size_t shown = Messages().size();
  answer = dir / "page.png";  // one 8-bit layer: no question, the writer fails
  writerResult = false;
  EXPECT_FALSE(child->SaveAs());
  // The failed writer adds one message of its own, counted from the size taken just before.
  EXPECT_EQ(Messages().size(), shown + 1);
  SetNetworkFolderTest([](const std::string&) { return true; });
  answer = dir / "gone/page.png";
  EXPECT_FALSE(child->SaveAs());
  // A save stopped by the probe has already told the user why, so SaveAs must not add text 12 to
  // it.
  EXPECT_EQ(Messages().size(), shown + 2);  // "Access Failed" alone
  // rfind with position 0 can match only at the start, so this tests the beginning of the message.
  EXPECT_EQ(Messages().back().rfind("Access Failed", 0), 0u);
}

TEST_F(SaveFixture, ThrownFailuresBecomeAFailedSave) {
  TMDIChild* child = Document({kLayer8});
  // One 8-bit layer saved as .png goes directly to this writer, so the exception is raised deep
  // inside SaveAs, which must turn it into false and a message.
  SaveWriters().WritePngTile8 = [](const CImageTile8&, const std::string&,
                                   TProgressCallback) -> bool { throw std::bad_alloc(); };
  SetSaveAsRunner([this](TSaveAsRequest& r) { return r.chosen = dir / "a.png", true; });
  EXPECT_FALSE(child->SaveAs());
  EXPECT_EQ(Messages().back(), Text(12));
  EXPECT_EQ(child->GetEngine()->GetName(), "Untitled");
}

TEST_F(SaveFixture, LocksFollowTheSave) {
  form->fileLock = true;
  form->fileLockUser = "me";
  const std::string old = dir / "old.kvx";
  const std::string target = dir / "new.kvx";
  TMDIChild* child = Document({kLayer8}, old);
  // Taken by hand, because Document only gives the engine a name and does not open a file.
  CreateDocumentLock(LockSettingsOf(form.get()), old);
  ASSERT_TRUE(std::filesystem::exists(old + ".lock"));
  // A failed save keeps the document's own lock.
  writerResult = false;
  bool cancelled = false;
  // Neither side may move on failure: the old lock stays and the target gets none.
  EXPECT_FALSE(child->SaveFile(target, ".kvx", cancelled));
  EXPECT_TRUE(std::filesystem::exists(old + ".lock"));
  EXPECT_FALSE(std::filesystem::exists(target + ".lock"));
  // So does a cancelled one.
  EXPECT_FALSE(child->SaveFile(target, ".psd", cancelled));
  // The cancelled case is the .psd save, whose options dialog has no script.
  EXPECT_TRUE(std::filesystem::exists(old + ".lock"));
  // A successful one moves it.
  writerResult = true;
  EXPECT_TRUE(child->SaveFile(target, ".kvx", cancelled));
  EXPECT_FALSE(std::filesystem::exists(old + ".lock"));
  EXPECT_EQ(TempDir::ReadText(target + ".lock"), "me");
  std::vector<std::string> list;
  ReadLockList(form->SettingsFolder(), list);
  // The list must hold the new lock alone, so the old entry was removed and not merely its file.
  EXPECT_EQ(list, std::vector<std::string>{target + ".lock"});
  // Closing the window gives it back.
  child->GetEngine()->ClearModified();
  child->close();
  // Lets the events left over from the close run before the lock file is looked for.
  QApplication::processEvents();
  EXPECT_FALSE(std::filesystem::exists(target + ".lock"));
}

// The real writers: a save that fails at the last step leaves the file the
// user has exactly as it was, for every road of the dispatcher.
TEST_F(SaveFixture, AFailedWriteKeepsTheExistingFile) {
  RestoreSaveWriters();
  const struct {
    std::vector<int> kinds;
    const char* extension;
  } cases[] = {
      {{kLayer8}, ".bmp"},          {{kLayer8}, ".tif"},           {{kLayer1}, ".png"},
      {{kLayer8, kLayer8}, ".bmp"}, {{kLayer8, kLayer8}, ".tiff"}, {{kLayer32}, ".png"},
      {{kLayer8, kLayer8}, ".png"}, {{kLayer8, kLayer8}, ".jpg"},  {{kLayer8, kLayer8}, ".tga"},
      {{kLayer8}, ".kvx"},          {{kLayer8}, ".kvp"},           {{kLayer8, kLayer8}, ".psd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.kinds.size()) + " layers, " + c.extension);
    TMDIChild* child = Document(c.kinds);
    child->GetEngine()->GetCurrentLayer()->GetTile8().SetPixel(3, 3, 200);
    const std::string path = dir / (std::string("keep") + c.extension);
    TempDir::Write(path, "the user's file");
    // Several layers bring up the combine question for flat formats; PSD has its own dialog
    // instead, and an answer queued for it would be left over for the next case.
    if (c.kinds.size() > 1 && std::string(c.extension) != ".psd")
      headless.messageBox.QueueAnswer(kMessageAnswerOk);
    // Both dialogs are scripted for every row. Rows that do not show them leave the scripts
    // unused, which is why they are cleared after the save.
    ScriptModalOk("FormExport");
    ScriptModalOk("FormPSDOption");
    bool cancelled = false;
    {
      // The fault is limited to this block, so that the checks and the next document run with
      // working file calls.
      ScopedReplaceFault fault(EReplaceCall::kRename, 0);
      EXPECT_FALSE(child->SaveFile(path, c.extension, cancelled));
    }
    ClearModalScripts();
    // A failed write is not a cancelled save; callers use the difference to decide whether a
    // message is still due.
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(TempDir::ReadText(path), "the user's file");
    EXPECT_EQ(child->GetEngine()->GetName(), "Untitled");
    EXPECT_TRUE(child->GetEngine()->IsModified());
    child->GetEngine()->ClearModified();
    child->close();
  }
}

// Drawn on the canvas, saved through Save As and read back.
TEST_F(SaveFixture, EndToEndThroughTheLayeredFile) {
  RestoreSaveWriters();
  FormNew->EditWidth->setText("240");
  FormNew->EditHeight->setText("160");
  TMDIChild* child = form->FileNewItemClick();
  ASSERT_NE(child, nullptr);
  QApplication::processEvents();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  child->GetView()->CanvasToScreen(20, 20, x0, y0);
  child->GetView()->CanvasToScreen(200, 120, x1, y1);
  // The view gives positions in device pixels while Qt's mouse events use logical ones, so at a
  // ratio of 2 a position of 400 becomes 200.
  const double dpr = child->Canvas()->devicePixelRatioF();
  const QPoint from(int(x0 / dpr), int(y0 / dpr)), to(int(x1 / dpr), int(y1 / dpr));
  QTest::mousePress(child->Canvas(), Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= 12; ++i) {
    // Twelve equal steps; at i = 12 the point is exactly the one where the button is released.
    const QPoint p = from + (to - from) * i / 12;
    // Built by hand because a drag needs the left button reported as held during the move, and
    // QTest::mouseMove has no argument for that.
    QMouseEvent move(QEvent::MouseMove, QPointF(p), child->Canvas()->mapToGlobal(QPointF(p)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(child->Canvas(), &move);
  }
  QTest::mouseRelease(child->Canvas(), Qt::LeftButton, Qt::NoModifier, to);
  CMangaEngine* doc = child->GetEngine();
  ASSERT_TRUE(doc->IsModified());

  const std::string path = dir / "page.kvx";
  SetSaveAsRunner([&path](TSaveAsRequest& r) { return r.chosen = path, true; });
  form->FileSaveAsItemClick();
  ASSERT_EQ(doc->GetName(), path);
  ASSERT_FALSE(doc->IsModified());

  // A separate engine, so what is compared below can come only from the file.
  CMangaEngine back(&FormAlign->GetAlign(), form->GetSystem());
  TOpenResult result;
  ASSERT_TRUE(ReadLayeredDocument(back, path, nullptr, result, nullptr));
  ASSERT_EQ(back.GetLayerCount(), doc->GetLayerCount());
  const CMangaLayer& a = *doc->GetLayer(0);
  const CMangaLayer& b = *back.GetLayer(0);
  ASSERT_EQ(a.GetType(), b.GetType());
  int ink = 0, differ = 0;
  for (int y = 0; y < doc->GetHeight(); ++y)
    for (int x = 0; x < doc->GetWidth(); ++x) {
      const uint32_t p =
          a.GetType() == kLayer32 ? a.GetTile32().GetPixel(x, y) : a.GetTile8().GetPixel(x, y);
      const uint32_t q =
          b.GetType() == kLayer32 ? b.GetTile32().GetPixel(x, y) : b.GetTile8().GetPixel(x, y);
      // Counts drawn pixels as well as differences, since two blank pages would also agree
      // everywhere.
      ink += p != 0;
      differ += p != q;
    }
  EXPECT_GT(ink, 100);
  EXPECT_EQ(differ, 0);

  // The disk fills up: the old pair stays byte for byte, the document stays
  // modified and Save As says so.
  const std::string xml = TempDir::ReadText(path);
  const std::string binary = TempDir::ReadText(LayeredBinaryPath(path));
  // Both tiles are changed, so the new content differs from the saved file whichever kind the
  // layer is.
  doc->GetCurrentLayer()->GetTile32().FillAll(0xFF000000u);
  doc->GetCurrentLayer()->GetTile8().BitOpAll(1, 0x55);
  doc->MarkModified();
  {
    // Each file may grow to 64 bytes only while this object lives; reading the old pair back
    // happens after the limit is gone.
    ScopedFileSizeLimit full(64);
    // The runner set above still answers with the same path, so this save aims at the existing
    // pair.
    form->FileSaveAsItemClick();
  }
  EXPECT_EQ(TempDir::ReadText(path), xml);
  EXPECT_EQ(TempDir::ReadText(LayeredBinaryPath(path)), binary);
  EXPECT_TRUE(doc->IsModified());
  EXPECT_EQ(Messages().back(), Text(12));
}

// Text 8 in the program's own message box: OK and Cancel, and Cancel stops
// the save. With KV_SHEET_DIR set the screen is kept as a picture.
TEST_F(SaveFixture, CombineQuestionInTheProgramsBox) {
  CQtMessageBox qtBox;
  // Takes over the headless services and swaps the message box alone; the scope object puts the
  // change into effect for the rest of the test.
  TPlatform platform = headless.Services();
  platform.messageBox = &qtBox;
  CPlatformScope qtScope(platform);
  TMDIChild* child = Document({kLayer8, kLayer8});
  std::string text;
  // A picture needs the box on the screen first.
  const char* sheets = std::getenv("KV_SHEET_DIR");
  // Must be queued before SaveFile, which blocks in the box's own event loop; the callback runs
  // inside that loop and is what ends it.
  QTimer::singleShot(sheets ? 500 : 0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only this callback, not the test.
    ASSERT_NE(box, nullptr);
    text = box->text().toStdString();
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok | QMessageBox::Cancel);
    if (sheets)
      QApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(sheets) +
                                                        "/save_combine_question.png");
    // Pressing the real button checks the way from Qt's answer back to the save, which has to
    // report cancelled.
    box->button(QMessageBox::Cancel)->click();
  });
  bool cancelled = false;
  EXPECT_FALSE(child->SaveFile(dir / "page.png", ".png", cancelled));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(text, Text(8));
  EXPECT_TRUE(writes.empty());
}

// The program's Save As dialog over the page; Cancel saves nothing and says
// nothing.
TEST_F(SaveFixture, SaveAsDialogOverTheDocumentCancelled) {
  // Uses the program's own dialog in place of a scripted answer.
  SetSaveAsRunner(RunQtSaveAsDialog);
  form->lastSaveFile = dir / "last.kvp";
  Document({kLayer8});
  const char* sheets = std::getenv("KV_SHEET_DIR");
  bool shown = false;
  // Set up before the menu call for the same reason: the dialog blocks until this callback closes
  // it. The 500 ms are waited only when a picture is wanted.
  QTimer::singleShot(sheets ? 500 : 0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    shown = true;
    if (sheets)
      QApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(sheets) +
                                                        "/save_as_over_document.png");
    dialog->reject();
  });
  const size_t messages = Messages().size();
  form->FileSaveAsItemClick();
  // Guards the two checks below, which would also hold if no dialog had come up at all.
  EXPECT_TRUE(shown);
  EXPECT_EQ(Messages().size(), messages);
  EXPECT_TRUE(writes.empty());
}

}  // namespace
}  // namespace gesk

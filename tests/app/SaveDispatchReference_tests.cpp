// A plain model of how a save chooses its writer and its questions, of the
// lock list and of the fixed file lists, run against the program on seeded
// random documents, extensions and answers.

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/HeadlessMainWindow.h"
#include "app/SaveWriters.h"
#include "app/childwin.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "fileio/DocumentLocks.h"
#include "fileio/FileFilters.h"
#include "platform/MessageBoxHost.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"
#include "ui/dialogs/ExportWin.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/PSDOptionWin.h"
#include "ui/panels/AlignWin.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// ---- What a save should do, written out plainly --------------------------

struct TDocModel {
  // One entry per layer, and the numbers matter: 0, 1 and 2 index the Tile1, Tile8 and Tile32
  // columns of the writer table in Expected, while 3 stands for a vector layer, which has no
  // column.
  std::vector<int> kinds;
  int current = 0;
  bool opaque32 = false;  // a 32-bit current layer filled opaque everywhere
  // Set only when at least one layer has kind kLayer8 or lower; the generator clears it otherwise,
  // because Make would then have no layer to colour.
  bool colouredMono = false;
};

struct TAnswers {
  bool text8Ok = true, exportOk = true, psdOk = true;
  // Expected never reads grey. The test still puts it into the PSD dialog, so a save whose writers
  // or questions depended on it would differ from the model.
  bool combine = false, grey = false;
  bool writerSucceeds = true;
};

struct TOutcome {
  // Backup and side-file calls are recorded here beside the real writers, so comparing the lists
  // also checks that the backup comes first and the side files last.
  std::vector<std::string> writers;  // in call order
  bool text8 = false, exportShown = false, psdShown = false;
  bool alphaEnabled = false, alphaChecked = false;  // as first shown
  bool psdCombineEnabled = false, psdColourEnabled = false;
  bool flattened = false;
  bool result = false, cancelled = false;
};

// The comparison is exact and case-sensitive, so callers pass lower-case extensions with the dot.
bool Is(const std::string& x, std::initializer_list<const char*> list) {
  for (const char* e : list)
    if (x == e) return true;
  return false;
}

// Works out one save in the order the questions come: the single-layer shortcut, the document
// formats, PSD, then the flat formats with their two possible questions. A Cancel returns at once
// with no writer recorded, while a failing writer is recorded and leaves only result false.
TOutcome Expected(const TDocModel& d, const std::string& x, const TAnswers& a) {
  TOutcome o;
  const int n = int(d.kinds.size());
  const int k = d.kinds[d.current];
  auto write = [&](const std::string& w) {
    o.writers.push_back(w);
    return a.writerSucceeds;
  };
  // A lone raster layer is written from its own tile without any question. One 8-bit layer saved
  // as .tif gives row 1, column 1, so WriteTiffTile8. Kind 3 must be kept out because the table
  // has three columns.
  if (n == 1 && k <= 2) {
    const char* names[3][3] = {{"WriteBmpTile1", "WriteBmpTile8", "WriteBmpTile32"},
                               {"WriteTiffTile1", "WriteTiffTile8", "WriteTiffTile32"},
                               {"WritePngTile1", "WritePngTile8", nullptr}};
    int row = x == ".bmp" ? 0 : Is(x, {".tif", ".tiff"}) ? 1 : x == ".png" ? 2 : -1;
    // The 32-bit PNG cell is null on purpose: that case falls through to the code below, where the
    // transparency choice decides between the Rgba and Rgb writers.
    if (row >= 0 && names[row][k]) {
      o.result = write(names[row][k]);
      return o;
    }
  }
  if (x == ".kvx" || x == ".kvp") {
    // The backup's own result is ignored, so the document is written whether or not a copy was
    // made.
    write("MakeBackupCopy");
    o.result = write(x == ".kvx" ? "WriteLayeredDocument" : "WritePackedDocument");
    // Side files belong to a finished document; a failed write leaves just the backup and the
    // writer in the list.
    if (o.result) {
      write("WriteThumbnailSideFile");
      write("WriteTextSideFile");
    }
    return o;
  }
  if (x == ".psd") {
    o.psdShown = true;
    o.psdCombineEnabled = n != 1;
    o.psdColourEnabled = d.colouredMono;
    if (!a.psdOk) {
      o.cancelled = true;
      return o;
    }
    // Follows the answer even for one layer, where the combine box is disabled: its checked state
    // still counts.
    o.flattened = a.combine;
    o.result = write("WritePsdDocument");
    return o;
  }
  // Two separate facts: alphaAllowed is whether the box is enabled, alpha whether it starts
  // checked. A lone vector layer saved as .png ends with true and false, so the dialog appears
  // with the box enabled but unchecked and the Rgb writer is used.
  bool alphaAllowed = Is(x, {".png", ".tga"});
  bool alpha = alphaAllowed;
  const bool jpeg = Is(x, {".jpg", ".jpeg"});
  if (n == 1) {
    // With nothing transparent to keep there is nothing to ask: both flags drop, the export dialog
    // is skipped and .png goes to the Rgb writer.
    if (k == 2 && d.opaque32) alphaAllowed = alpha = false;
    if (k != 2) alpha = false;
  } else {
    // Asked for several layers whatever the extension, so even .gif gets this question before the
    // save finds no writer for it.
    o.text8 = true;
    if (!a.text8Ok) {
      o.cancelled = true;
      return o;
    }
  }
  // JPEG has no transparency but still opens the dialog, with the alpha box disabled and
  // unchecked.
  if (alphaAllowed || jpeg) {
    o.exportShown = true;
    o.alphaEnabled = alphaAllowed;
    o.alphaChecked = alpha;
    if (!a.exportOk) {
      o.cancelled = true;
      return o;
    }
  }
  // An extension without a branch here, such as .gif or .rvl, leaves result false and cancelled
  // false: a failed save, not a stopped one.
  if (x == ".bmp")
    o.result = write("WriteBmpTile32");
  else if (Is(x, {".tif", ".tiff"}))
    o.result = write("WriteTiffTile32");
  else if (x == ".png")
    o.result = write(alpha ? "WritePngTile32Rgba" : "WritePngTile32Rgb");
  else if (jpeg)
    o.result = write("SaveJpegFile");
  else if (x == ".tga")
    o.result = write("SaveTgaFile");
  return o;
}

// ---- The program, with recording writers ---------------------------------

class SaveDispatchReference : public HeadlessMainWindow {
 protected:
  SaveDispatchReference() {
    // Small document windows: a save redraws the page's window, whose size
    // plays no part in what is written or asked.
    form->childWidth = 160;
    form->childHeight = 140;
    // The writer table is shared by the whole program, so what is replaced here stays replaced
    // until the destructor restores it.
    TSaveWriters& w = SaveWriters();
    // Reads succeed when the writer is called, not when it is installed, so a test can change the
    // outcome for each case without installing the recorders again.
    auto note = [this](const char* name) {
      seen.push_back(name);
      return succeed;
    };
    // The generic first parameter lets one lambda stand in for the 32-bit, 8-bit and 1-bit
    // writers, whose image types differ.
    auto tile = [note](const char* name) {
      return [note, name](const auto&, const std::string&, int, TProgressCallback) {
        return note(name);
      };
    };
    auto png = [note](const char* name) {
      return
          [note, name](const auto&, const std::string&, TProgressCallback) { return note(name); };
    };
    w.WriteBmpTile32 = tile("WriteBmpTile32");
    w.WriteTiffTile32 = tile("WriteTiffTile32");
    w.WriteBmpTile8 = tile("WriteBmpTile8");
    w.WriteTiffTile8 = tile("WriteTiffTile8");
    w.WriteBmpTile1 = tile("WriteBmpTile1");
    w.WriteTiffTile1 = tile("WriteTiffTile1");
    w.WritePngTile8 = png("WritePngTile8");
    w.WritePngTile1 = png("WritePngTile1");
    w.WritePngTile32Rgba = png("WritePngTile32Rgba");
    w.WritePngTile32Rgb = png("WritePngTile32Rgb");
    w.WriteLayeredDocument = [note](CMangaEngine&, const std::string&, TProgressCallback) {
      return note("WriteLayeredDocument");
    };
    w.WritePackedDocument = [note](CMangaEngine&, const std::string&, TProgressCallback) {
      return note("WritePackedDocument");
    };
    w.WritePsdDocument = [this, note](const std::string&, CMangaEngine& doc, const TSaveOptions&,
                                      const CImage32*, TPsdJpegEncoder, TProgressCallback) {
      // Keeps the address of the document handed over, which tells a flattened copy from the
      // window's own engine.
      psdDoc = &doc;
      return note("WritePsdDocument");
    };
    w.SaveJpegFile = [note](const CImage32*, const std::string&, int) {
      return note("SaveJpegFile");
    };
    w.SaveTgaFile = [note](const CImage32*, const std::string&) { return note("SaveTgaFile"); };
    // Returns false whatever succeed says. Together with the model this checks that a missing
    // backup does not stop the save.
    w.MakeBackupCopy = [this](TMDIChild*, const std::string&, const std::string&) {
      seen.push_back("MakeBackupCopy");
      return false;
    };
    w.WriteThumbnailSideFile = [this](TMDIChild*, const std::string&) {
      seen.push_back("WriteThumbnailSideFile");
      return false;
    };
    w.WriteTextSideFile = [this](TMDIChild*, const std::string&) {
      seen.push_back("WriteTextSideFile");
      return false;
    };
  }
  ~SaveDispatchReference() override {
    // Puts the real writers back and drops unused dialog scripts, so that neither leaks into the
    // next test.
    RestoreSaveWriters();
    ClearModalScripts();
  }

  // Builds the modelled document in a real window. The canvas starts with a layer of its own,
  // which is deleted only after the requested ones are inserted, so that the final count equals
  // kinds.size().
  TMDIChild* Make(const TDocModel& d) {
    auto engine = std::make_unique<CMangaEngine>(&FormAlign->GetAlign(), form->GetSystem());
    engine->NewCanvas(40, 30, kLayer32);
    for (int kind : d.kinds) {
      int32_t index = -1;
      if (kind == kLayer32)
        engine->InsertLayer32(index);
      else if (kind == kLayer8)
        engine->InsertLayer8(index);
      else if (kind == kLayer1)
        engine->InsertLayer1(index);
      else
        engine->InsertVectorLayer(index);
    }
    engine->DeleteLayer(0);
    engine->SetCurrentLayer(d.current);
    if (d.colouredMono) {
      for (int i = 0; i < int(d.kinds.size()); ++i)
        if (d.kinds[i] <= kLayer8) engine->GetLayer(i)->SetColor(0xFF3060C0);
    }
    CMangaLayer* layer = engine->GetCurrentLayer();
    // Applies only if the current layer is 32-bit, matching Expected, which looks at opaque32 for
    // kind 2 alone. The top byte 0xFF makes each pixel opaque.
    if (layer->GetType() == kLayer32 && d.opaque32) layer->GetTile32().FillAll(0xFF102030u);
    engine->SetName("Untitled");
    engine->MarkModified();
    TMDIChild* child = form->CreateDocumentWindow("");
    // release() gives up the unique_ptr's hold, so the engine must not be deleted here as well
    // once the window has it.
    child->SetEngine(engine.release());
    return child;
  }

  std::vector<std::string> seen;
  bool succeed = true;
  CMangaEngine* psdDoc = nullptr;
  TempDir dir;
};

// Each case draws a document, an extension and a set of answers, asks Expected for the outcome,
// then runs the real SaveFile and compares the writers, the questions and the state left on the
// document.
TEST_F(SaveDispatchReference, RandomDocumentsExtensionsAndAnswers) {
  const char* extensions[] = {".bmp", ".tif", ".tiff", ".png", ".jpg", ".jpeg",
                              ".tga", ".kvx", ".kvp",  ".psd", ".gif", ".rvl"};
  refrandom::Rng rng(43);
  const int cases = refrandom::Cases(150);
  for (int i = 0; i < cases; ++i) {
    TDocModel d;
    // Just over half the cases have one layer, since the direct writers and the opaque test apply
    // only there.
    const int n = rng.Chance(0.55) ? 1 : rng.Int(2, 3);
    for (int j = 0; j < n; ++j) d.kinds.push_back(rng.Int(0, 3));
    d.current = rng.Int(0, n - 1);
    d.opaque32 = rng.Chance(0.5);
    d.colouredMono = rng.Chance(0.3);
    bool anyMono = false;
    for (int kind : d.kinds) anyMono |= kind <= kLayer8;
    // Without this, kinds {2, 3} with colouredMono drawn true would make the model expect an
    // enabled colour box that no layer justifies.
    d.colouredMono &= anyMono;
    TAnswers a;
    a.text8Ok = rng.Chance(0.8);
    a.exportOk = rng.Chance(0.8);
    a.psdOk = rng.Chance(0.8);
    a.combine = rng.Chance(0.5);
    a.grey = rng.Chance(0.5);
    a.writerSucceeds = rng.Chance(0.8);
    const std::string x = extensions[rng.Int(0, int(std::size(extensions)) - 1)];
    SCOPED_TRACE("case " + std::to_string(i) + " " + x + " layers " + std::to_string(n) +
                 " current kind " + std::to_string(d.kinds[d.current]));

    // Must come before the save, because the answer to the combine question is queued only if the
    // model expects that question.
    const TOutcome want = Expected(d, x, a);
    TMDIChild* child = Make(d);
    CMangaEngine* doc = child->GetEngine();
    // Gives the undo history one step, so the save level is 1 and its reset to 0 by a successful
    // save can be seen.
    child->GetUndo()->PushLayerAdd(0, "Add");
    seen.clear();
    psdDoc = nullptr;
    succeed = a.writerSucceeds;
    // The recorded calls pile up over all cases, so each case looks only at those past this count.
    const size_t boxes = headless.messageBox.Calls().size();
    // Answered only where the model asks: an unexpected question is then
    // dismissed (Cancel) and shows up below.
    if (want.text8)
      headless.messageBox.QueueAnswer(a.text8Ok ? kMessageAnswerOk : kMessageAnswerCancel);
    // An unscripted dialog counts as cancelled, and then nothing here records that it was shown.
    // That is why the exportShown and psdShown checks below run only when the matching answer was
    // OK.
    TOutcome got;
    if (a.exportOk)
      ScriptModalOk("FormExport", [&](QDialog& dlg) {
        auto& f = static_cast<TFormExport&>(dlg);
        got.exportShown = true;
        got.alphaEnabled = f.CheckBoxAlpha->isEnabled();
        got.alphaChecked = f.CheckBoxAlpha->isChecked();
      });
    if (a.psdOk)
      ScriptModalOk("FormPSDOption", [&](QDialog& dlg) {
        auto& f = static_cast<TFormPSDOption&>(dlg);
        got.psdShown = true;
        got.psdCombineEnabled = f.CheckBoxCombine->isEnabled();
        got.psdColourEnabled = f.CheckBoxColor->isEnabled();
        // Set from code, which works on a disabled box too, so single-layer documents also reach
        // the flattening choice.
        f.CheckBoxCombine->setChecked(a.combine);
        f.ComboBoxBpp->setCurrentIndex(a.grey ? 1 : 0);
      });
    const int quality = form->jpegQuality;
    const std::string path = (dir / ("doc" + std::to_string(i) + x));
    // Starts at the opposite of the expected value, so SaveFile passes only if it really writes
    // the flag in both directions.
    bool cancelled = !want.cancelled;
    got.result = child->SaveFile(path, x, cancelled);
    got.cancelled = cancelled;
    got.writers = seen;
    const auto& calls = headless.messageBox.Calls();
    for (size_t c = boxes; c < calls.size(); ++c)
      if (calls[c].text == SjisToUtf8(GetMessageText(8))) got.text8 = true;
    // Counts every new box, not just text 8, so any extra message fails the case.
    EXPECT_EQ(calls.size() - boxes, want.text8 ? 1u : 0u);
    // A script whose dialog never came up would otherwise wait and answer a dialog in a later
    // case.
    ClearModalScripts();

    EXPECT_EQ(got.writers, want.writers);
    EXPECT_EQ(got.text8, want.text8);
    EXPECT_EQ(got.result, want.result);
    EXPECT_EQ(got.cancelled, want.cancelled);
    if (a.exportOk) {
      EXPECT_EQ(got.exportShown, want.exportShown);
      if (want.exportShown) {
        EXPECT_EQ(got.alphaEnabled, want.alphaEnabled);
        EXPECT_EQ(got.alphaChecked, want.alphaChecked);
      }
    }
    if (a.psdOk) {
      EXPECT_EQ(got.psdShown, want.psdShown);
      if (want.psdShown) {
        EXPECT_EQ(got.psdCombineEnabled, want.psdCombineEnabled);
        EXPECT_EQ(got.psdColourEnabled, want.psdColourEnabled);
      }
    }
    // Stays null unless the PSD writer ran. The pointer is only compared, never followed, so it
    // does not matter whether a flattened copy still exists.
    if (psdDoc) {
      EXPECT_EQ(psdDoc != doc, want.flattened);
    }
    // What the save leaves on the document.
    EXPECT_EQ(doc->GetName(), want.result ? path : "Untitled");
    EXPECT_EQ(doc->IsModified(), !want.result);
    EXPECT_EQ(child->GetUndo()->GetSaveLevel(), want.result ? 0 : 1);
    EXPECT_EQ(form->jpegQuality, quality);  // the slider was left at its start
    // The path contains the case number, so an entry left by an earlier successful case cannot
    // match a failed one.
    EXPECT_EQ(form->recentFiles.Count() > 0 && form->recentFiles.Entry(0) == path, want.result);
    doc->ClearModified();
    child->close();
  }
}

// ---- Lock list -----------------------------------------------------------

std::vector<std::string> ReadBack(const std::string& folder) {
  std::vector<std::string> list;
  ReadLockList(folder, list);
  return list;
}

std::string Contents(const std::string& path) {
  // Binary mode keeps the bytes as they are; a file that cannot be opened reads as an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs twelve random steps per folder against a plain vector, and after each one checks the list
// read back, the existence of the list file and the lock files on disk.
TEST(DocumentLockReference, RandomTakesAndReleasesFollowTheList) {
  refrandom::Rng rng(105);
  const int runs = refrandom::Cases(40);
  for (int run = 0; run < runs; ++run) {
    TempDir dir;
    const std::string settings = dir / "settings";
    fs::create_directories(settings);
    TLockSettings s{settings, rng.Chance(0.8), rng.Chance(0.3) ? "" : "ユーザー"};
    // The name is kept in Shift-JIS from here on, so the lock file's content can be compared with
    // it byte for byte.
    s.user = Utf8ToSjis(s.user);
    // Names may hold any byte but '/' and NUL, tabs and line ends too.
    std::vector<std::string> docs = {dir / "a.kvx", dir / "b.png", "Untitled", dir / "c d.psd",
                                     dir / "e\tf\r\ng  &amp;.kvx"};
    std::vector<std::string> model;  // the list as it should stand
    // Tracked apart from the model because an empty list and a missing list file read back the
    // same.
    bool listExists = false;
    for (int step = 0; step < 12; ++step) {
      const std::string doc = docs[rng.Int(0, int(docs.size()) - 1)];
      const std::string lock = doc + ".lock";
      SCOPED_TRACE("run " + std::to_string(run) + " step " + std::to_string(step) + " " + doc);
      // Of five equal chances, two take a lock, two release one and one clears the whole list.
      const int op = rng.Int(0, 4);
      if (op <= 1) {
        CreateDocumentLock(s, doc);
        if (s.fileLock && doc != "Untitled") {
          // Taking a lock that is already listed adds no second entry.
          if (std::find(model.begin(), model.end(), lock) == model.end()) model.push_back(lock);
          listExists = true;
        }
      } else if (op <= 3) {
        ReleaseDocumentLock(s, doc);
        if (s.fileLock && doc != "Untitled") {
          auto it = std::find(model.rbegin(), model.rend(), lock);
          // A reverse iterator's base() points one element past it, so the step before base() is
          // needed to erase the entry found. In {a, b} with it at b, std::next(it).base() is b
          // itself.
          if (it != model.rend()) model.erase(std::next(it).base());
          // Even releasing a lock that was never taken leaves a list file behind.
          listExists = true;
        }
      } else {
        // Takes just the folder, so it clears the locks whether or not locking is switched on in
        // s.
        DeleteAllDocumentLocks(settings);
        model.clear();
        listExists = false;
      }
      EXPECT_EQ(ReadBack(settings), model);
      EXPECT_EQ(fs::exists(LockListPath(settings)), listExists);
      for (const std::string& d : docs) {
        if (d == "Untitled") continue;
        const bool listed = std::count(model.begin(), model.end(), d + ".lock") > 0;
        EXPECT_EQ(fs::exists(d + ".lock"), listed) << d;
        if (listed) {
          EXPECT_EQ(Contents(d + ".lock"), s.user);
        }
      }
    }
    // An unnamed document has no folder, so a lock for it would turn up in the working directory.
    EXPECT_FALSE(fs::exists("Untitled.lock"));
  }
}

TEST(DocumentLockReference, HostileListsDeleteOnlyListedLockFiles) {
  TempDir dir;
  const std::string settings = dir.Path().string();
  const std::string doc = dir / "page.kvx";
  // Contains ".lock" but does not end in it, so a mere substring test in the deletion would remove
  // this file.
  const std::string keep = dir / "page.kvx.lock.bak";
  const std::string lock = dir / "other.kvx.lock";
  for (const std::string& f : {doc, keep, lock}) std::ofstream(f) << "x";
  const std::string hostile[] = {
      // A document, a name that merely contains ".lock", a real lock, an
      // entry without a name, a folder, and a deep nesting the reader must
      // survive.
      "<?xml version=\"1.0\"?><Files><File name=\"" + doc + "\"/><File name=\"" + keep +
          "\"/><File name=\"" + lock + "\"/><File/><File name=\"\"/><File name=\"" + settings +
          "\"/></Files>",
      "<Files>" + std::string(5000, '<'),
      "\xEF\xBB\xBF<Other><File name=\"" + lock + "\"/></Other>",
      std::string("<Files><File name=\"") + std::string(100000, 'a') + ".lock\"/></Files>",
  };
  for (const std::string& text : hostile) {
    std::ofstream(LockListPath(settings), std::ios::binary) << text;
    std::vector<std::string> list;
    // Nothing is compared with the result: the reader only has to return for each of these texts
    // before the deletion works on the same file.
    ReadLockList(settings, list);
    DeleteAllDocumentLocks(settings);
    EXPECT_TRUE(fs::exists(doc));
    EXPECT_TRUE(fs::exists(keep));
    EXPECT_FALSE(fs::exists(LockListPath(settings)));
    // The deletion may have removed this lock, so it is created again for the next text that names
    // it.
    std::ofstream(lock) << "x";
  }
}

// ---- Extension lists and filters -----------------------------------------

TEST(FileListReference, ListsAndFiltersAsWrittenOut) {
  const std::set<std::string> openable = {".jpg", ".jpeg", ".png", ".tga", ".tif",    ".tiff",
                                          ".bmp", ".rvl",  ".kvp", ".kvx", ".kvxmob", ".psd"};
  const std::set<std::string> savable = {".jpg",  ".jpeg", ".png", ".tga", ".tif",
                                         ".tiff", ".bmp",  ".kvp", ".kvx", ".psd"};
  // Besides the listed extensions this tries near misses: upper case, a missing dot, a cut-off
  // ".jp" and an overlong ".kvxmobx". ".kvxbin" is refused too, although the open filter shows
  // such files.
  for (const char* x : {".jpg", ".jpeg", ".png", ".tga",    ".tif", ".tiff",    ".bmp",
                        ".rvl", ".kvp",  ".kvx", ".kvxmob", ".psd", ".kvxbin",  ".bs",
                        ".PNG", "png",   "",     ".gif",    ".jp",  ".kvxmobx", "."}) {
    EXPECT_EQ(IsOpenableExtension(x), openable.count(x) > 0) << x;
    EXPECT_EQ(IsSavableExtension(x), savable.count(x) > 0) << x;
  }
  const std::string open =
      std::string("画像ファイル") +
      "|*.bmp;*.png;*.jpeg;*.jpg;*.tga;*.tif;*.tiff;*.kvp;*.kvx;*.kvxbin;*.kvxmob;*.rvl;*.psd" +
      "|" + "kelvor+" + " (*.kvp)|*.kvp" + "|" + "kelvor+" + " (*.kvx+.kvxbin)|*.kvx;*.kvxbin" +
      "|PSD (*.psd)|*.psd" + "|PNG (*.png)|*.png" + "|BMP (*.bmp)|*.bmp" +
      "|JPEG (*.jpg)|*.jpg;*.jpeg" + "|TGA (*.tga)|*.tga" + "|TIFF (*.tif)|*.tif;*.tiff";
  const std::string image = std::string("画像ファイル") +
                            "|*.bmp;*.png;*.jpeg;*.jpg;*.tga;*.tif;*.tiff" + "|PNG (*.png)|*.png" +
                            "|BMP (*.bmp)|*.bmp" + "|JPEG (*.jpg)|*.jpg;*.jpeg" +
                            "|TGA (*.tga)|*.tga" + "|TIFF (*.tif)|*.tif;*.tiff";
  EXPECT_EQ(BuildOpenFilter(), open);
  EXPECT_EQ(BuildImageFilter(), image);

  // Qt form: each "name|patterns" pair becomes "name (p1 p2)".
  auto convert = [](const std::string& filter) {
    std::vector<std::string> parts, out;
    size_t start = 0;
    for (;;) {
      const size_t bar = filter.find('|', start);
      // For the last part bar is npos, so the length is far too large and substr stops at the end
      // of the string.
      parts.push_back(filter.substr(start, bar - start));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    // Steps over name and pattern pairs; the i + 1 test keeps a leftover name without patterns
    // from reading past the end.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
      std::string patterns = parts[i + 1];
      std::replace(patterns.begin(), patterns.end(), ';', ' ');
      out.push_back(parts[i] + " (" + patterns + ")");
    }
    return out;
  };
  const std::vector<std::string> openEntries = convert(open), imageEntries = convert(image);
  // Fixed counts check the helper above, which would otherwise be compared only with the code
  // under test, and make the index 2 below valid.
  ASSERT_EQ(openEntries.size(), 9u);
  ASSERT_EQ(imageEntries.size(), 6u);
  EXPECT_EQ(ToDialogFilters(open), openEntries);
  EXPECT_EQ(ToDialogFilters(image), imageEntries);
  EXPECT_EQ(openEntries[2], "kelvor+ (*.kvx+.kvxbin) (*.kvx *.kvxbin)");
}

}  // namespace
}  // namespace gesk

// File > Open's dispatcher: which reader each file reaches, what the user is
// told and asked, and what an opened document looks like.

#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "app/HeadlessMainWindow.h"
#include "app/OpenReaders.h"
#include "app/childwin.h"
#include "base/FontList.h"
#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "docfile/LayeredDocument.h"
#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "fileio/PngRead.h"
#include "fileio/PsdRefusal.h"
#include "image/Image32.h"
#include "platform/MessageBoxHost.h"
#include "support/DocumentFixture.h"
#include "support/TempDir.h"
#include "vector/VectorFile.h"

namespace gesk {
namespace {

// The user name a document's lock file holds.
std::string ReadLockHolder(const std::string& documentPath) {
  // A missing or unreadable lock gives an empty string, because the stream then ends at once, so a
  // comparison with a user name fails instead of the helper throwing. Binary mode keeps the bytes
  // exactly as they were written.
  std::ifstream in(documentPath + ".lock", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The table's text is Shift-JIS while the recorded boxes hold UTF-8, so expected text has to be
// converted before it is compared. The lookup happens at the call, so a test that switches the
// language must call this inside the switch.
std::string Text(int id) { return SjisToUtf8(GetMessageText(id)); }

// A main window whose readers record their calls and answer as scripted.
class OpenDispatch : public HeadlessMainWindow {
 protected:
  // The lambdas read answer, psdGray and bmpBits when they are called, not when they are
  // installed, so a test may change those fields between two opens. Readers not assigned here keep
  // what the table already held; a test that needs another one scripted assigns it itself.
  OpenDispatch() {
    TOpenReaders& r = OpenReaders();
    r.installScript = [this](const std::string& path) { Record("installScript", path); };
    r.readPacked = [this](CMangaEngine& e, const std::string& path, const CFontList*, TOpenResult&,
                          TProgressCallback) {
      Record("readPacked", path);
      return Fill(e);
    };
    r.readLayered = [this](CMangaEngine& e, const std::string& path, const CFontList*, TOpenResult&,
                           TProgressCallback) {
      Record("readLayered", path);
      return Fill(e);
    };
    // This one is not recorded, so the question about grey never appears in the expected call
    // lists.
    r.isPsdGray = [this](const std::string&) { return psdGray; };
    r.readPsd = [this](const std::string& path, CMangaEngine& e, bool reduce, bool grey,
                       TProgressCallback) {
      // The two flags become part of the recorded name, so one string comparison checks both the
      // reader and its arguments: reduce with grey gives "readPsd reduce grey".
      Record(std::string("readPsd") + (reduce ? " reduce" : "") + (grey ? " grey" : ""), path);
      return Fill(e);
    };
    r.probeBmp = [this](const std::string& path, int& bits, bool&, bool& coloured) {
      Record("probeBmp", path);
      bits = bmpBits;
      coloured = false;
      // Depths other than 1, 8 and 24 make the probe fail. With bmpBits at 32 the dispatcher
      // therefore skips the BMP readers and goes on to loadImageFile.
      return bmpBits == 1 || bmpBits == 8 || bmpBits == 24;
    };
    r.readBmp1 = [this](CImageTile1* t, const std::string& path, int& dpi, TProgressCallback) {
      Record("readBmp1", path);
      dpi = 72;
      // The image gets its size even when answer is false, so a failed read leaves a plausible
      // picture behind and the return value alone tells that it failed.
      t->Resize(7, 5);
      return answer;
    };
    r.loadImageFile = [this](CImage32& image, const std::string& path, const std::string& ext,
                             int&) {
      // The extension follows a space, so a file without one is recorded as "loadImageFile " with
      // the space still at the end.
      Record("loadImageFile " + ext, path);
      image.Resize(9, 4);
      return answer;
    };
  }
  // The lambdas hold this fixture's address and the table outlives the fixture. Without the reset,
  // the next test to open a file would call into a destroyed object.
  ~OpenDispatch() override { OpenReaders() = DefaultOpenReaders(); }

  // The call is noted before the throw, so a reader that throws still shows up in calls.
  // Everything that goes through here throws once throwing is set.
  void Record(const std::string& what, const std::string& path) {
    calls.push_back(what);
    paths.push_back(path);
    if (throwing) throw std::bad_alloc();
  }
  // Makes a 30 x 20 page for the readers that fill an engine directly. When answer is false the
  // engine is left untouched and the reader reports failure.
  bool Fill(CMangaEngine& e) {
    if (answer) e.NewCanvas(30, 20, kLayer32);
    return answer;
  }
  // The file has to exist because OpenFile turns missing paths away before it reaches a reader.
  // One byte is enough, since the scripted readers never look at the contents.
  std::string Touch(const std::string& name, const std::string& bytes = "x") {
    TempDir::Write(dir / name, bytes);
    return dir / name;
  }
  // Holds the texts of the whole test so far, in the order shown. Tests that open several files
  // compare the size before and after, or look at the last entry.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& call : headless.messageBox.Calls()) texts.push_back(call.text);
    return texts;
  }
  int Windows() const { return form->DocumentWindowCount(); }

  TempDir dir;
  // Record adds one entry to each, so they run in step until a test clears calls; paths then still
  // holds the earlier entries, and its last one remains the latest call.
  std::vector<std::string> calls, paths;
  bool answer = true;
  bool throwing = false;
  bool psdGray = false;
  int bmpBits = 24;
};

// Each refusal here comes from a look at the file system, so calls stays empty. The box names the
// part that is absent, not the file the user chose: opening page.kvxbin reports page.kvx.
TEST_F(OpenDispatch, MissingFilesAndPartsStopBeforeAnyReader) {
  const std::string missing = dir / "none.png";
  EXPECT_FALSE(form->OpenFile(missing, true));
  EXPECT_EQ(Boxes(), std::vector<std::string>{missing + "\n\n" + Text(90)});

  // A binary part whose XML part is missing, and the other way round.
  const std::string bin = Touch("page.kvxbin");
  EXPECT_FALSE(form->OpenFile(bin, true));
  const std::string xml = Touch("lone.kvx");
  EXPECT_FALSE(form->OpenFile(xml, true));
  // The full list is compared, so each of the three opens must have shown exactly one box. The /
  // binds tighter than +, so the path is built before it is joined to the text.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         missing + "\n\n" + Text(90), "XML part not found! \n\n" + dir / "page.kvx",
                         "BINARY part not found! \n\n" + dir / "lone.kvxbin"}));
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Windows(), 0);
}

// The rows pin the order of the attempts as well as the choice. For c.bmp the probe reports 24
// bits, readBmp24 returns false and loadImageFile then gives the page, hence three calls and a
// successful open. a.KVP shows that case does not matter in an extension, and g.kvxmob that a name
// merely starting like .kvx goes to the general import.
TEST_F(OpenDispatch, EachExtensionReachesItsReader) {
  const struct {
    const char* name;
    int bmpBits;
    std::vector<std::string> calls;
    bool opens;
  } cases[] = {
      {"a.KVP", 24, {"readPacked"}, true},
      {"b.psd", 24, {"readPsd reduce"}, true},
      {"c.bmp", 24, {"probeBmp", "readBmp24", "loadImageFile .bmp"}, true},  // a broken one
      {"d.bmp", 32, {"probeBmp", "loadImageFile .bmp"}, true},
      {"e.bmp", 1, {"probeBmp", "readBmp1"}, true},
      {"f.jpeg", 24, {"loadImageFile .jpeg"}, true},
      {"g.kvxmob", 24, {"loadImageFile .kvxmob"}, true},
      {"h", 24, {"loadImageFile "}, true},
  };
  // Replaces the 24-bit reader with one that fails, which is what sends c.bmp on to the general
  // import.
  OpenReaders().readBmp24 = [this](CImageTile32*, const std::string& path, int&,
                                   TProgressCallback) {
    Record("readBmp24", path);
    return false;
  };
  for (const auto& c : cases) {
    // Each row lists the calls of its own open, so those of the row before must go first.
    calls.clear();
    bmpBits = c.bmpBits;
    const int before = Windows();
    const std::string path = Touch(c.name);
    const bool expected = c.opens;
    EXPECT_EQ(form->OpenFile(path, true), expected) << c.name;
    EXPECT_EQ(calls, c.calls) << c.name;
    EXPECT_EQ(Windows(), before + (expected ? 1 : 0)) << c.name;
  }
  // "h" is the last row, so its window is the active one and its path heads the recent list.
  EXPECT_EQ(form->GetActiveChild()->GetEngine()->GetName(), dir / "h");
  EXPECT_EQ(form->recentFiles.Entry(0), dir / "h");
}

// Two boxes are expected: the question about the colours, then the failure. The Yes answer reaches
// the reader as its grey argument. A single entry in calls proves that loadImageFile was not tried
// after the refusal, unlike with a broken BMP.
TEST_F(OpenDispatch, ARefusedPsdIsNotRetriedAndFailuresSayOpenFailed) {
  answer = false;
  psdGray = true;
  headless.messageBox.QueueAnswer(kMessageAnswerYes);  // ignore the colours
  const std::string psd = Touch("a.psd");
  EXPECT_FALSE(form->OpenFile(psd, true));
  EXPECT_EQ(calls, std::vector<std::string>{"readPsd reduce grey"});
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[0], Text(13));
  EXPECT_EQ(Boxes()[1], Text(88) + "\n\n" + psd);
  EXPECT_EQ(Windows(), 0);
  // Nothing is remembered about a file that did not open.
  EXPECT_TRUE(form->recentFiles.Count() == 0 && form->lastOpenFile.empty());
}

// A PSD the reader refuses for a reason it can name (ImageMagick's files
// of each kind) says the reason after "Open failed" and the path; one it
// refuses otherwise says only that.
TEST_F(OpenDispatch, ARefusedPsdSaysWhy) {
  // Only the two PSD entries become real again. The general import stays scripted and would
  // succeed, so if a refused PSD were passed on to it, the open would return true and the test
  // would fail.
  OpenReaders().readPsd = DefaultOpenReaders().readPsd;
  OpenReaders().isPsdGray = DefaultOpenReaders().isPsdGray;
  // The path is relative, so the test has to run from a directory beside fuzz.
  const std::string corpus = "../fuzz/corpus/psd_document/";
  const struct {
    std::string path;
    EPsdRefusal why;
  } cases[] = {
      {corpus + "magick-zip.psd", EPsdRefusal::kZip},
      {corpus + "magick-16bit-rgba.psd", EPsdRefusal::kDeepChannels},
      {corpus + "magick-cmyk.psd", EPsdRefusal::kCmyk},
      {corpus + "magick-large.psd", EPsdRefusal::kLargeDocument},
      {corpus + "magick-bitmap-layer.psd", EPsdRefusal::kBitmapLayers},
      {corpus + "bad-zip-composite-cut.psd", EPsdRefusal::kZip},
      {corpus + "cut-magick-layers-50.psd", EPsdRefusal::kNone},
  };
  for (const auto& c : cases) {
    // An absent file would also make OpenFile return false, so its presence is checked first to
    // keep the two causes apart.
    ASSERT_TRUE(std::filesystem::exists(c.path)) << c.path;
    EXPECT_FALSE(form->OpenFile(c.path, true)) << c.path;
    const std::string why = SjisToUtf8(PsdRefusalText(c.why));
    EXPECT_EQ(Boxes().back(), Text(88) + "\n\n" + c.path + (why.empty() ? "" : "\n\n" + why));
    // Checks the table both ways: kNone has no text, and each named reason has some. An empty text
    // would otherwise go unnoticed, as the expected box above would simply leave the reason out.
    EXPECT_EQ(c.why == EPsdRefusal::kNone, why.empty()) << c.path;
  }
  EXPECT_EQ(Windows(), 0);
}

// Every kind of TIFF the reader refuses (ImageMagick's files of each kind)
// says why after "Open failed" and the path, in the program's language; a
// damaged one says only that.
TEST_F(OpenDispatch, ARefusedTiffSaysWhy) {
  answer = false;  // nor does the general import open them
  const std::string corpus = "../fuzz/corpus/tiff/";
  const struct {
    const char* file;
    const char* japanese;
    const char* english;
  } cases[] = {
      {"bad-magick-lzw.tif", "LZW 圧縮された TIFF は", "LZW-compressed TIFF files"},
      {"bad-magick-deflate.tif", "ZIP (Deflate) 圧縮された TIFF は",
       "ZIP (Deflate)-compressed TIFF files"},
      {"bad-magick-packbits.tif", "PackBits 圧縮された TIFF は", "PackBits-compressed TIFF files"},
      {"bad-magick-g4.tif", "CCITT G4 圧縮された TIFF は", "CCITT G4-compressed TIFF files"},
      {"bad-magick-tiled.tif", "タイル形式の TIFF は", "Tiled TIFF files"},
      {"bad-magick-grey16.tif", "16 ビット/サンプルの TIFF は", "this file has 16."},
      {"bad-magick-rgba.tif", "アルファチャンネルのある TIFF は", "with an alpha channel"},
      {"bad-magick-palette.tif", "インデックスカラー (パレット) の TIFF は", "Palette (indexed colour)"},
      {"bad-magick-planar.tif", "プラナー形式の) TIFF は", "separate colour planes"},
      {"bad-magick-msb.tif", "ビッグエンディアン (Macintosh) の TIFF は", "Big-endian (Macintosh)"},
      {"bad-strip-past-end.tif", nullptr, nullptr},
  };
  for (const int language : {0, 1}) {
    // The scope lasts for one pass of the outer loop, so both the open and the expected text below
    // are made in the same language.
    const testing_doc::LanguageScope scope(language);
    for (const auto& c : cases) {
      const std::string path = corpus + c.file;
      SCOPED_TRACE(path + " " + std::to_string(language));
      ASSERT_TRUE(std::filesystem::exists(path));
      EXPECT_FALSE(form->OpenFile(path, true));
      const std::string failed = Text(88) + "\n\n" + path;
      const char* why = language == 0 ? c.japanese : c.english;
      // The damaged file has no reason to give, so its box must end right after the path.
      if (why == nullptr) {
        EXPECT_EQ(Boxes().back(), failed);
        continue;
      }
      // The 2 counts the two line breaks between the path and the reason. A shorter box gives a
      // shorter substring, which fails the comparison without throwing.
      ASSERT_EQ(Boxes().back().substr(0, failed.size() + 2), failed + "\n\n");
      // The search starts after the path, so a word in the file's own name cannot pass for the
      // reason.
      EXPECT_NE(Boxes().back().find(why, failed.size()), std::string::npos) << Boxes().back();
    }
  }
  EXPECT_EQ(Windows(), 0);
}

// The three names take different branches: a packed document, a vector file and a plain picture.
// In each, an exception from the reader must end as an ordinary failed open with one box, and not
// escape from OpenFile.
TEST_F(OpenDispatch, AReaderThatThrowsLeavesNoWindowAndNoLeak) {
  throwing = true;
  for (const char* name : {"a.kvp", "b.rvl", "c.jpg"}) {
    const std::string path = Touch(name);
    const size_t boxes = Boxes().size();
    if (std::string(name) == "b.rvl") {
      // The fixture does not script this reader, so it is set here. Record throws, so the return
      // is not reached.
      OpenReaders().loadVectorFile = [this](CMangaLayer&, const std::string& p, const CFontList*,
                                            TProgressCallback) {
        Record("loadVectorFile", p);
        return true;
      };
    }
    EXPECT_FALSE(form->OpenFile(path, true)) << name;
    ASSERT_EQ(Boxes().size(), boxes + 1) << name;
    EXPECT_EQ(Boxes().back(), Text(88) + "\n\n" + path) << name;
    // Pending Qt events run first, so that windows are counted after queued work has been handled.
    QApplication::processEvents();
    EXPECT_EQ(Windows(), 0) << name;
  }
}

// When the second read fails, the first document is still the active child. Code that took the
// active child for the new document without checking the result would give it the name of
// broken.bmp.
TEST_F(OpenDispatch, AFailedReadDoesNotRenameTheDocumentAlreadyOpen) {
  const std::string first = Touch("first.jpg");
  ASSERT_TRUE(form->OpenFile(first, true));
  // With answer false both readBmp1 and loadImageFile fail, so no fallback can rescue the open.
  answer = false;
  bmpBits = 1;
  const std::string bmp = Touch("broken.bmp");
  EXPECT_FALSE(form->OpenFile(bmp, true));
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(form->GetActiveChild()->GetEngine()->GetName(), first);
  EXPECT_EQ(form->recentFiles.Entry(0), first);
  EXPECT_EQ(form->lastOpenFile, first);
}

TEST_F(OpenDispatch, AnOpenDocumentAndAForeignLockAreAskedAbout) {
  const std::string page = Touch("page.kvp");
  ASSERT_TRUE(form->OpenFile(page, true));
  // Forgets the first open, so that the exact list checked further down counts just what follows.
  calls.clear();
  const size_t boxes = Boxes().size();

  // Locking on: a document open here opens again silently never.
  form->fileLock = true;
  EXPECT_FALSE(form->OpenFile(page, true));
  EXPECT_EQ(Boxes().size(), boxes);
  // Locking off: asked; Cancel keeps it at one window, OK opens a second.
  form->fileLock = false;
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  EXPECT_FALSE(form->OpenFile(page, true));
  EXPECT_EQ(Boxes().back(), page + "\n\n" + Text(89));
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  EXPECT_TRUE(form->OpenFile(page, true));
  EXPECT_EQ(Windows(), 2);
  // With locking off, neither of the two opens may leave a lock file behind.
  EXPECT_FALSE(std::filesystem::exists(page + ".lock"));

  // Another user's lock: its first 4 KiB name the holder; Cancel opens
  // nothing, OK opens and takes the lock.
  form->fileLock = true;
  const std::string other = Touch("other.kvp");
  // The lock is made longer than the part that is read: 4 bytes of name and 5000 of filler, 5004
  // in all, so the cut at 4096 shows in the question.
  Touch("other.kvp.lock", Utf8ToSjis("山田") + std::string(5000, 'z'));
  headless.messageBox.QueueAnswer(kMessageAnswerCancel);
  EXPECT_FALSE(form->OpenFile(other, true));
  // The two characters of the name take two bytes each in Shift-JIS, so 4 of the 4096 bytes are
  // used and 4092 z remain.
  const std::string question =
      "ファイルは他のユーザーにロックされています。\n作業を続けますか？\n\n山田" +
      std::string(4096 - 4, 'z') + " が編集中";
  EXPECT_EQ(Boxes().back(), question);
  // The one call belongs to the OK that opened page.kvp again. Neither the silent refusal nor the
  // two Cancels got as far as a reader.
  EXPECT_EQ(calls, std::vector<std::string>{"readPacked"});
  headless.messageBox.QueueAnswer(kMessageAnswerOk);
  EXPECT_TRUE(form->OpenFile(other, true));
  EXPECT_EQ(ReadLockHolder(other), form->fileLockUser);  // the lock is ours now
}

// OpenFile returns false here although the script was handed over, because no document was opened.
// A caller cannot read that result as an error; the absence of a box is what sets it apart from a
// failure.
TEST_F(OpenDispatch, ABrushScriptGoesToTheBrushPanelOnly) {
  const std::string script = Touch("pen.BS");
  EXPECT_FALSE(form->OpenFile(script, true));
  EXPECT_EQ(calls, std::vector<std::string>{"installScript"});
  EXPECT_EQ(paths, std::vector<std::string>{script});
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Windows(), 0);
  EXPECT_EQ(form->recentFiles.Count(), 0);
}

// Opening either part means opening the XML part: the reader receives p.kvx and the engine is
// named after it, even when the chosen extension is in capitals. IsDocumentOpen maps its argument
// the same way, yet the case of the base name still counts, so P.kvx is another document.
TEST_F(OpenDispatch, IsDocumentOpenTakesABinaryPartForItsXmlPart) {
  const std::string xml = Touch("p.kvx");
  Touch("p.kvxbin");
  ASSERT_TRUE(form->OpenFile(Touch("p.KVXBIN"), true));
  EXPECT_EQ(paths.back(), xml);
  EXPECT_EQ(form->GetActiveChild()->GetEngine()->GetName(), xml);
  EXPECT_TRUE(form->IsDocumentOpen(xml));
  EXPECT_TRUE(form->IsDocumentOpen(dir / "p.kvxbin"));
  EXPECT_FALSE(form->IsDocumentOpen(dir / "P.kvx"));
  // The lock of a binary part's path is that path's.
  form->fileLock = true;
  // With locking on, a document that is already open is refused without a word. Renaming the open
  // one lets the second open go through to the point where the lock is taken.
  form->GetActiveChild()->GetEngine()->SetName("elsewhere");
  ASSERT_TRUE(form->OpenFile(dir / "p.kvxbin", true));
  EXPECT_TRUE(std::filesystem::exists(dir / "p.kvxbin.lock"));
}

// The real readers on files the writers made.
class OpenRealFiles : public HeadlessMainWindow {
 protected:
  // The engines made in the tests are given a pointer to this object. As a member of the fixture
  // it outlives those local engines.
  CMangaSystem system;
  TempDir dir;
};

// The document is written in both formats from one engine, and both opens must give the same
// result: two layers, the name, the recent entries, a lock and a single box about the font.
TEST_F(OpenRealFiles, SavedDocumentsOpenNamedFittedAndRecent) {
  CMangaEngine doc(nullptr, &system);
  doc.NewCanvas(640, 480, kLayer32);
  // Draws a block with a slanted left edge: it starts at x = 105 in row 100 and at x = 154 in row
  // 299.
  for (int y = 100; y < 300; ++y)
    for (int x = 80 + y / 4; x < 400; ++x) doc.GetLayer(0)->GetTile32().SetPixel(x, y, 0xFF3366CC);
  int32_t index = -1;
  CMangaLayer* vector = doc.InsertVectorLayer(index);
  CMangaVector* text = vector->GetVectorList().Add();
  text->SetDocument(&doc);
  CImage32 glyphs(16, 9);
  text->SetImage(glyphs, 12);
  // A font that is not installed, so that each open has something to report. The box lists it by
  // this name.
  text->GetTextBalloon().SetFont("NoSuchFontKv", 0);
  const std::string kvp = dir / "page.kvp", kvx = dir / "page.kvx";
  ASSERT_TRUE(WritePackedDocument(doc, kvp, nullptr));
  ASSERT_TRUE(WriteLayeredDocument(doc, kvx, nullptr));

  form->fileLock = true;
  for (const std::string& path : {kvp, kvx}) {
    const size_t boxes = headless.messageBox.Calls().size();
    ASSERT_TRUE(form->OpenFile(path, true)) << path;
    TMDIChild* child = form->GetActiveChild();
    EXPECT_TRUE(child->ready);
    EXPECT_EQ(child->GetEngine()->GetName(), path);
    EXPECT_EQ(child->GetEngine()->GetLayerCount(), 2);
    EXPECT_EQ(form->recentFiles.Entry(0), path);
    EXPECT_EQ(form->recentFolders.Entry(0), dir.Path().string());
    EXPECT_EQ(form->lastOpenFile, path);
    EXPECT_TRUE(std::filesystem::exists(path + ".lock"));
    ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1);
    EXPECT_EQ(headless.messageBox.Calls().back().text, Text(14) + "\n\nNoSuchFontKv\n");
  }
  EXPECT_TRUE(form->HasMissingFonts(*form->GetActiveChild()->GetEngine()));
  // Saves a picture of the window for a person to look at, and only when the variable is set; no
  // check depends on it.
  if (const char* sheets = std::getenv("KV_SHEET_DIR")) {
    form->GetActiveChild()->showMaximized();
    form->FitNewDocumentView(form->GetActiveChild());
    form->GetActiveChild()->RedrawView();
    QApplication::processEvents();
    form->grab().save(QString(sheets) + "/opened-kvp.png");
  }
  // Opened without the recent flag (a template), nothing is remembered.
  form->fileLock = false;
  headless.messageBox.QueueAnswer(kMessageAnswerOk);  // already open
  ASSERT_TRUE(form->OpenFile(kvp, false));
  // The .kvx came last in the loop above, so it must still head the list after the .kvp was opened
  // without the flag.
  EXPECT_EQ(form->recentFiles.Entry(0), kvx);
  EXPECT_EQ(form->lastOpenFile, kvx);
}

// A lost layer costs its pixels, not the document: the open succeeds, both layers are there, and
// one box lists the names of the affected layers.
TEST_F(OpenRealFiles, ADamagedDocumentOpensAndNamesTheLayersItLost) {
  CMangaEngine doc(nullptr, &system);
  doc.NewCanvas(300, 200, kLayer32);
  doc.GetLayer(0)->SetName("Sky");
  int32_t index = -1;
  CMangaLayer* ink = doc.InsertLayer32(index);
  ink->SetName(Utf8ToSjis("線画"));
  for (int x = 0; x < 300; ++x) {
    doc.GetLayer(0)->GetTile32().SetPixel(x, 10, 0xFF3366CCu);
    ink->GetTile32().SetPixel(x, 150, 0xFF000000u);
  }
  const std::string whole = dir / "whole.kvx", damaged = dir / "damaged.kvx";
  ASSERT_TRUE(WriteLayeredDocument(doc, whole, nullptr));
  // Both files come from the same engine. The untouched one must open without a box, which shows
  // that the box for the other is due to the edit alone.
  ASSERT_TRUE(WriteLayeredDocument(doc, damaged, nullptr));
  // The second layer's pixels name a chunk the binary part does not hold.
  std::string xml = TempDir::ReadText(damaged);
  // The quotes are part of the search, so that a longer name containing the same letters does not
  // match. With them the text is 11 characters long, the length replaced below. Layers count from
  // 0 in these names, so layer1 is the second one.
  const size_t at = xml.find("\"layer1img\"");
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, 11, "\"layer1gone\"");
  TempDir::Write(damaged, xml);

  const size_t boxes = headless.messageBox.Calls().size();
  ASSERT_TRUE(form->OpenFile(whole, true));
  EXPECT_EQ(headless.messageBox.Calls().size(), boxes);
  ASSERT_TRUE(form->OpenFile(damaged, true));
  EXPECT_EQ(form->GetActiveChild()->GetEngine()->GetLayerCount(), 2);
  ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1);
  // Sky is not listed, since its pixels are intact. The layer's name was set in Shift-JIS and
  // appears in the box as UTF-8.
  EXPECT_EQ(headless.messageBox.Calls().back().text,
            std::string(kDamagedLayersText) + "\n\n線画\n");
}

// A layered document opens through a link with both parts beside the file
// the link leads to; XML that is not a document, and parts of two different
// saves, do not open: the open says it failed, no window is made and the
// files stay as they were.
TEST_F(OpenRealFiles, LayeredDocumentsOpenWholeOrNotAtAll) {
  CMangaEngine a(nullptr, &system), b(nullptr, &system);
  a.NewCanvas(64, 48, kLayer32);
  b.NewCanvas(64, 48, kLayer32);
  b.GetLayer(0)->GetTile32().SetPixel(1, 1, 0xFFFFFFFFu);
  std::filesystem::create_directories(dir.Path() / "real");
  ASSERT_TRUE(WriteLayeredDocument(a, dir / "real/a.kvx", nullptr));
  // The target is relative and so is resolved from the link's own directory. No link.kvxbin exists
  // there, so the open can succeed only if the binary part is sought beside the real file.
  std::filesystem::create_symlink("real/a.kvx", dir / "link.kvx");
  ASSERT_TRUE(form->OpenFile(dir / "link.kvx", true));
  EXPECT_EQ(form->DocumentWindowCount(), 1);

  // b saved twice, so that its mark differs from a's whatever the clock.
  ASSERT_TRUE(WriteLayeredDocument(b, dir / "b.kvx", nullptr));
  ASSERT_TRUE(WriteLayeredDocument(b, dir / "b.kvx", nullptr));
  // Each pair has one deliberate mismatch: mixed joins a's XML to b's binary part, and foreign
  // joins XML with another root element to a binary part that is itself whole.
  std::filesystem::copy_file(dir / "real/a.kvx", dir / "mixed.kvx");
  std::filesystem::copy_file(dir / "b.kvxbin", dir / "mixed.kvxbin");
  TempDir::Write(dir / "foreign.kvx", "<foo/>");
  std::filesystem::copy_file(dir / "b.kvxbin", dir / "foreign.kvxbin");
  for (const char* name : {"mixed", "foreign"}) {
    const std::string xml = dir / (std::string(name) + ".kvx");
    // Both parts are read beforehand, so the checks after the open can show that a refused
    // document was not rewritten.
    const std::string before = TempDir::ReadText(xml);
    const std::string bin = TempDir::ReadText(dir / (std::string(name) + ".kvxbin"));
    const size_t boxes = headless.messageBox.Calls().size();
    EXPECT_FALSE(form->OpenFile(xml, true)) << name;
    ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1) << name;
    EXPECT_EQ(headless.messageBox.Calls().back().text, Text(88) + "\n\n" + xml) << name;
    // The one window is that of the document opened through the link.
    EXPECT_EQ(form->DocumentWindowCount(), 1) << name;
    EXPECT_EQ(TempDir::ReadText(xml), before) << name;
    EXPECT_EQ(TempDir::ReadText(dir / (std::string(name) + ".kvxbin")), bin) << name;
  }
}

// The page size travels in the file, 321 x 123 as passed to SaveVectorFile, while the test gives
// no resolution to save and expects 300 on opening. Loading must not count as an edit, so there is
// nothing to undo afterwards.
TEST_F(OpenRealFiles, AVectorFileOpensAsOneVectorLayerAt300Dpi) {
  CMangaEngine doc(nullptr, &system);
  doc.NewCanvas(321, 123, kLayerVector);
  CMangaLayer* layer = doc.GetCurrentLayer();
  CMangaVector* rect = layer->GetVectorList().Add();
  rect->SetDocument(&doc);
  rect->SetRect(5, 6, 70, 80);
  const std::string rvl = dir / "shapes.rvl";
  ASSERT_TRUE(SaveVectorFile(321, 123, *layer, rvl));

  ASSERT_TRUE(form->OpenFile(rvl, true));
  const CMangaEngine& e = *form->GetActiveChild()->GetEngine();
  ASSERT_EQ(e.GetLayerCount(), 1);
  EXPECT_EQ(e.GetLayer(0)->GetType(), kLayerVector);
  EXPECT_EQ(e.GetLayer(0)->GetVectorList().GetCount(), 1);
  EXPECT_EQ(e.GetWidth(), 321);
  EXPECT_EQ(e.GetHeight(), 123);
  EXPECT_EQ(e.GetDpi(), 300);
  EXPECT_EQ(e.GetName(), rvl);
  EXPECT_FALSE(form->GetActiveChild()->CanUndoNow());

  // A file that names no usable page size keeps the layer's 10 x 10.
  TempDir::Write(rvl, "<VL w=\"0\" h=\"x\"><S type=\"rect\" /></VL>");
  headless.messageBox.QueueAnswer(kMessageAnswerOk);  // already open: open again
  ASSERT_TRUE(form->OpenFile(rvl, true));
  EXPECT_EQ(form->GetActiveChild()->GetEngine()->GetWidth(), 10);
}

}  // namespace
}  // namespace gesk

/*
 * Puts the side-file helpers on random settings, paths and documents next to short Ref functions
 * that work out the same result in the plainest way. The stamp, title, folder, fitted size and
 * collected text are restated here, while thumbnail pixels are checked against
 * RenderDocumentImage. The tests that write files in a loop empty their temporary folder at the
 * start of each case, so nothing from an earlier one can satisfy a check. Backups also run under a
 * headless platform that records message boxes, so that a failure's warning can be checked with
 * its answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "docfile/ThumbnailFile.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "fileio/PngRead.h"
#include "fileio/SideFiles.h"
#include "image/Image32.h"
#include "platform/Platform.h"
#include "support/DocumentFixture.h"
#include "support/RandomDocument.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"
#include "view/MangaNaviView.h"

// A plain second reading of what a save writes around a document: the
// backup stamp and names, which files a backup copies and what it answers,
// the thumbnail's size, name and pixels, and the text file's bytes, compared
// with fileio/SideFiles on seeded random inputs.

namespace gesk {
namespace {

namespace fs = std::filesystem;

// ---- restatements ------------------------------------------------------

std::string Two(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

// tm counts years from 1900 and months from 0, so both are shifted. Only the year is left
// unpadded, so the stamp is shorter than 16 characters for years below 1000 and longer from 10000
// on.
std::string RefStamp(const std::tm& t) {
  return std::to_string(t.tm_year + 1900) + Two(t.tm_mon + 1) + Two(t.tm_mday) + "-" +
         Two(t.tm_hour) + Two(t.tm_min) + "-" + Two(t.tm_sec);
}

// Keeps the slash, so a name can be appended directly; a path without a folder gives an empty
// string.
std::string RefFolder(const std::string& p) {
  const size_t slash = p.rfind('/');
  return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

// The folder goes first, so a dot in it cannot be taken for the extension: "in.folder/my.page.kvx"
// gives "my.page". Only the last dot counts, and a name such as ".a" becomes empty.
std::string RefTitle(const std::string& p) {
  const size_t slash = p.rfind('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// The largest size of the content's ratio inside the box, as the raster
// helpers fit it.
void RefFit(int boxW, int boxH, int cw, int ch, int& w, int& h) {
  // g is the width-to-height ratio of the content and r that of the box, with 1 standing in for a
  // zero height. For 3000 by 1000 in a square of 256, g is 3 and r is 1, so the width is filled
  // and the height is int(256 / 3) = 85.
  const double g = ch == 0 ? 1.0 : double(cw) / ch;
  const double r = boxH == 0 ? 1.0 : double(boxW) / boxH;
  bool fitHeight;
  if (boxH > boxW) {
    fitHeight = ch <= cw ? false : r > g;
  } else {
    fitHeight = ch > cw ? true : r > g;
  }
  // The side that is not filled is cut to a whole number and can reach 0 for very thin content;
  // the caller raises it to 1.
  if (fitHeight) {
    w = int(boxH * g);
    h = boxH;
  } else {
    w = boxW;
    h = int(boxW / g);
  }
}

// Empty lines are dropped, and every text object ends with a blank line. The lines "A", "" and "B"
// give "A\nB\n\n". An object with only empty lines still adds its newline but leaves content
// false, so the flag, not the length of the text, tells whether there is anything to save.
std::string RefText(const CMangaEngine& doc, bool& content) {
  std::string text;
  content = false;
  for (int32_t i = 0; i < doc.GetLayerCount(); ++i) {
    const CMangaLayer* layer = doc.GetLayer(i);
    if (layer->GetType() != kLayerVector) continue;
    const CVectorList& list = layer->GetVectorList();
    for (int32_t j = 0; j < list.GetCount(); ++j) {
      const CMangaVector* v = list.GetItem(j);
      if (v->GetType() != 12) continue;
      const CTextBalloon& b = v->GetTextBalloon();
      for (int32_t k = 0; k < b.GetLineCount(); ++k) {
        if (b.GetLine(k).empty()) continue;
        text += b.GetLine(k) + "\n";
        content = true;
      }
      text += "\n";
    }
  }
  return text;
}

// ---- helpers -----------------------------------------------------------

std::map<std::string, std::string> FilesIn(const std::string& folder) {
  // A path that is absent or is a plain file gives an empty map, so callers can list a backup
  // folder before it exists.
  std::map<std::string, std::string> files;
  if (!fs::is_directory(folder)) return files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename().string()] = TempDir::ReadText(e.path().string());
  return files;
}

// The scope is declared after the platform whose services it takes, so it is built second and
// destroyed first. An instance must be alive before the call whose message boxes are to be
// counted.
struct Boxes {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  const std::vector<CHeadlessMessageBox::TCall>& Calls() const {
    return platform.messageBox.Calls();
  }
};

// ---- stamp and names ---------------------------------------------------

TEST(SideFilesReference, StampAndTitleMatchPlainFormatting) {
  refrandom::Rng rng(5301);
  for (int c = 0; c < refrandom::Cases(2000); ++c) {
    std::tm t{};
    // Two in ten cases take unusual years, below 1000 or around the step from four digits to five,
    // where fixed-width formatting would differ from plain numbers.
    const int pick = rng.Int(0, 9);
    t.tm_year = (pick == 0   ? rng.Int(0, 999)
                 : pick == 1 ? rng.Int(9000, 11000)
                             : rng.Int(1900, 2200)) -
                1900;
    t.tm_mon = rng.Int(0, 11);
    // Days go up to 31 whatever the month, so the fields must be printed as given and not
    // normalised to a real date.
    t.tm_mday = rng.Int(1, 31);
    t.tm_hour = rng.Int(0, 23);
    t.tm_min = rng.Int(0, 59);
    t.tm_sec = rng.Int(0, 60);
    ASSERT_EQ(FormatBackupTimeStamp(t), RefStamp(t)) << c;

    std::string path;
    // With so few letters, dots and slashes are frequent, and the paths include empty ones, names
    // that start with a dot and folders with dots in them.
    const char letters[] = {'a', 'b', '.', '/', '_', ' '};
    for (int n = rng.Int(0, 12); n > 0; --n) path += letters[rng.Int(0, 5)];
    ASSERT_EQ(DocumentTitle(path), RefTitle(path)) << "'" << path << "'";
  }
  std::tm t{};
  t.tm_year = 2026 - 1900, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 3, t.tm_min = 4, t.tm_sec = 5;
  EXPECT_EQ(FormatBackupTimeStamp(t), "20260102-0304-05");
  EXPECT_EQ(FormatBackupTimeStamp(t).size(), 16u);
}

// The clock is read before and after the call. If both readings agree, the stamp must be of that
// second; if not, either second could be right and the try is repeated.
TEST(SideFilesReference, StampIsTheLocalTimeOfTheCall) {
  for (int tries = 0; tries < 5; ++tries) {
    const std::time_t before = std::time(nullptr);
    const std::string stamp = GetBackupTimeStamp();
    const std::time_t after = std::time(nullptr);
    if (before != after) continue;  // a second went by: look again
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(stamp, RefStamp(local));
    return;
  }
  FAIL() << "the clock never stood still for a call";
}

// ---- backups -----------------------------------------------------------

TEST(SideFilesReference, BackupsCopyWhatThePlainRulesSay) {
  TempDir dir;
  testing_doc::LanguageScope english(1);
  refrandom::Rng rng(5302);
  const std::vector<std::string> extensions = {".kvx", ".kvp", ".png", ".psd", ""};
  for (int c = 0; c < refrandom::Cases(300); ++c) {
    SCOPED_TRACE(c);
    fs::remove_all(dir.Path());
    fs::create_directories(dir.Path());
    Boxes boxes;
    // Only the address matters: it stands for the owner window and must come back in the recorded
    // message.
    int owner = 0;

    TSideFileSettings s;
    s.autoBackup = rng.Chance(0.8);
    if (rng.Chance(0.3)) s.autoBackupFolderName = rng.Chance(0.5) ? "old copies" : "b.k";
    const std::string ext = extensions[size_t(rng.Int(0, int(extensions.size()) - 1))];
    const std::string title = rng.Chance(0.3) ? "my.page" : rng.Chance(0.5) ? "page" : "p q";
    const std::string sub = rng.Chance(0.3) ? "in.folder/" : "";
    fs::create_directories(dir.Path() / sub);
    const std::string path = dir / (sub + title + ext);
    const std::string bin = dir / (sub + title + ".kvxbin");
    const bool exists = rng.Chance(0.8);
    const bool binExists = rng.Chance(0.8);
    const std::string xmlBytes = "xml " + std::to_string(c);
    // The explicit length of 5 keeps the zero byte and the one after it; without it the string
    // would end at "bin". The copy therefore has to be binary-exact.
    const std::string binBytes = std::string("bin\0\x01", 5) + std::to_string(c);
    if (exists) TempDir::Write(path, xmlBytes);
    if (binExists) TempDir::Write(bin, binBytes);
    const std::string folder = RefFolder(path) + s.autoBackupFolderName;
    // The backup folder may be blocked by a file of its name, or hold an
    // earlier copy of the same second.
    const int blocked = rng.Int(0, 9);
    if (blocked == 0) TempDir::Write(folder, "in the way");
    // A zeroed tm gives "19000100-0000-00". The other stamp belongs to the cases where copies of
    // the same name already exist.
    const std::string stamp = blocked == 1 ? "20260101-0000-00" : FormatBackupTimeStamp({});
    const std::string base = folder + "/" + RefTitle(path) + "_" + stamp;
    if (blocked == 1) {
      fs::create_directories(folder);
      TempDir::Write(base + ".kvx", "earlier");
      TempDir::Write(base + ".kvp", "earlier");
    }
    // Taken after the earlier copies are planted, so they belong to the expected listing until a
    // new copy replaces them under the same name.
    const auto folderBefore = FilesIn(folder);

    // What the plain rules expect.
    bool want;
    auto wantFiles = folderBefore;
    bool wantMessage = false;
    // A backup that is switched off or has no document to copy answers false without a message.
    if (!s.autoBackup || !exists) {
      want = false;
    } else if (ext == ".kvp" || ext == ".kvx") {
      want = true;
      const bool folderOk = blocked != 0;
      if (!folderOk) {
        want = false;
        wantMessage = true;
      } else {
        wantFiles[RefTitle(path) + "_" + stamp + ext] = xmlBytes;
        if (ext == ".kvx") {
          // A .kvx document is two files. If the .kvxbin is missing, the .kvx copy is still
          // expected to stay, but the answer is false and a warning is shown.
          if (binExists) {
            wantFiles[RefTitle(path) + "_" + stamp + ".kvxbin"] = binBytes;
          } else {
            want = false;
            wantMessage = true;
          }
        }
      }
    } else {
      // Other extensions count as success although nothing is copied.
      want = true;
    }

    const bool got = BackupDocument(&owner, s, path, ext, stamp);
    EXPECT_EQ(got, want) << path << " on " << s.autoBackup << " exists " << exists << " bin "
                         << binExists << " blocked " << blocked;
    // With a file in the folder's place FilesIn returns an empty map whatever happened, so the
    // comparison would tell nothing.
    if (blocked != 0) {
      EXPECT_EQ(FilesIn(folder), wantFiles) << path;
    }
    ASSERT_EQ(boxes.Calls().size(), wantMessage ? 1u : 0u) << path;
    if (wantMessage) {
      EXPECT_EQ(boxes.Calls()[0].owner, &owner);
      EXPECT_EQ(boxes.Calls()[0].text, GetMessageText(11));
      EXPECT_EQ(boxes.Calls()[0].icon, kMessageIconWarning);
      EXPECT_EQ(boxes.Calls()[0].buttons, kMessageButtonsOk);
    }
    // The document itself is never touched.
    if (exists) {
      EXPECT_EQ(TempDir::ReadText(path), xmlBytes);
    }
    if (binExists) {
      EXPECT_EQ(TempDir::ReadText(bin), binBytes);
    }
  }
}

// ---- thumbnail ---------------------------------------------------------

struct TPng {
  bool read = false;
  int colorType = -1, bits = -1;
  CImage32 image;
};

// A file that cannot be opened leaves read false and both numbers at -1. The bit depth is byte 24
// of a PNG: 8 of signature, 4 of chunk length, 4 of type and 4 each for width and height come
// before it.
TPng ReadPng(const std::string& path) {
  TPng png;
  CPngDecoder decoder;
  if (!decoder.Open(path)) return png;
  png.colorType = decoder.GetColorType();
  png.bits = TempDir::ReadBytes(path).at(24);
  png.read = CopyPngToImage32(decoder, &png.image, nullptr);
  return png;
}

TEST(SideFilesReference, ThumbnailSizeNameAndPixelsFollowThePage) {
  TempDir dir;
  refrandom::Rng rng(5303);
  for (int c = 0; c < refrandom::Cases(60); ++c) {
    SCOPED_TRACE(c);
    fs::remove_all(dir.Path());
    fs::create_directories(dir.Path());
    randomdoc::Rand rnd(uint32_t(7000 + c));
    testing_doc::Doc doc;
    randomdoc::MakeRandomDocument(rnd, doc.engine, 400, 400);
    if (c % 6 == 0) {
      // The sizes are drawn in separate statements because C++ does not fix the order in which
      // arguments are evaluated; drawn inside the call, width and height could swap their random
      // numbers between compilers.
      const int width = rng.Int(1, 4);
      const int height = rng.Int(300, 700);
      doc.engine.ResetDocument(width, height);
    }  // thin pages
    if (c % 6 == 1) {
      const int width = rng.Int(300, 700);
      const int height = rng.Int(1, 4);
      doc.engine.ResetDocument(width, height);
    }

    TSideFileSettings s;
    s.thumbSave = rng.Chance(0.9);
    s.thumbFolder = rng.Chance(0.6);
    if (rng.Chance(0.3)) s.thumbFolderName = "small pictures";
    const int pick = rng.Int(0, 3);
    s.thumbWidth = pick == 0 ? 256 : pick == 1 ? rng.Int(1, 20) : rng.Int(1, 600);
    const std::string path = dir / (rng.Chance(0.5) ? "page.kvx" : "a.b.kvp");

    const int cw = doc.engine.GetWidth(), ch = doc.engine.GetHeight();
    // The box is no larger than the page's longer side, so small pages are not enlarged: 100 by 50
    // with a limit of 256 gets a box of 100.
    const int side = std::min(s.thumbWidth, std::max(cw, ch));
    int w, h;
    RefFit(side, side, cw, ch, w, h);
    const std::string file =
        s.thumbFolder ? RefFolder(path) + s.thumbFolderName + "/" + RefTitle(path) + ".png"
                      : RefFolder(path) + RefTitle(path) + "_t.png";

    const bool got = WriteThumbnailFile(doc.engine, s, path);
    EXPECT_EQ(got, s.thumbSave);
    if (!s.thumbSave) {
      // With thumbnails off not even the thumbnail folder may be created.
      EXPECT_TRUE(fs::is_empty(dir.Path()));
      continue;
    }
    ASSERT_TRUE(fs::exists(file)) << file;
    // A page 4 by 700 in a box of 20 gives int(20 * 4 / 700) = 0 for the width, which is raised to
    // 1.
    if (w < 1 || h < 1) {
      // A side that the fit rounds to nothing: at least one pixel.
      w = std::max(w, 1);
      h = std::max(h, 1);
    }
    const TPng png = ReadPng(file);
    ASSERT_TRUE(png.read) << file;
    EXPECT_EQ(png.colorType, 2);  // RGB
    EXPECT_EQ(png.bits, 8);
    ASSERT_EQ(png.image.Width(), w) << cw << "x" << ch << " in " << side;
    ASSERT_EQ(png.image.Height(), h) << cw << "x" << ch << " in " << side;
    CImage32 want(w, h);
    // Rendered at the thumbnail's size. The PNG stores no alpha, so the comparison below sets it
    // to opaque on the expected side.
    RenderDocumentImage(doc.engine, want);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(png.image.GetPixel(x, y), want.GetPixel(x, y) | 0xFF000000u) << x << "," << y;
  }
}

TEST(SideFilesReference, ThumbnailOfTheNamedSizes) {
  TempDir dir;
  // Fixed sizes that do not depend on RefFit, so a mistake shared by it and the real code would
  // show. The settings keep their defaults except for thumbSave, including the size limit and the
  // folder name.
  struct {
    int cw, ch, w, h;
  } cases[] = {
      {100, 50, 100, 50}, {3000, 1000, 256, 85}, {1000, 3000, 85, 256}, {256, 256, 256, 256}};
  for (const auto& k : cases) {
    testing_doc::Doc doc;
    doc.engine.ResetDocument(k.cw, k.ch);
    TSideFileSettings s;
    s.thumbSave = true;
    ASSERT_TRUE(WriteThumbnailFile(doc.engine, s, dir / "page.kvx"));
    const TPng png = ReadPng(dir / "_thumb_/page.png");
    EXPECT_EQ(png.image.Width(), k.w) << k.cw;
    EXPECT_EQ(png.image.Height(), k.h) << k.cw;
  }
}

// ---- text --------------------------------------------------------------

TEST(SideFilesReference, TextFileHoldsTheTextObjectsLines) {
  TempDir dir;
  refrandom::Rng rng(5304);
  // The empty string is listed twice to make blank lines common. A single space is not empty and
  // must be kept, and the Shift JIS bytes must reach the file unconverted.
  const std::vector<std::string> lines = {"", "", "A", "\x82\xA0\x82\xA2", " ", "x\ty", "\\"};
  for (int c = 0; c < refrandom::Cases(400); ++c) {
    SCOPED_TRACE(c);
    fs::remove_all(dir.Path());
    fs::create_directories(dir.Path());
    testing_doc::Doc doc;
    doc.engine.ResetDocument(50, 40);
    for (int n = rng.Int(0, 5); n > 0; --n) {
      const int kind = rng.Int(0, 4);
      CMangaLayer* layer = testing_doc::InsertLayer(doc.engine, kind == 4 ? kLayerVector : kind);
      if (layer->GetType() != kLayerVector) continue;
      for (int m = rng.Int(0, 4); m > 0; --m) {
        CMangaVector* v = doc.engine.InsertVectorObject(layer, layer->GetVectorList().GetCount());
        const int pick = rng.Int(0, 9);
        // Six in ten objects are text, the rest kinds 11 and 1. Those get lines as well, so code
        // that collected lines without looking at the kind would be caught.
        v->GetProp().kind = pick < 6 ? 12 : pick < 8 ? 11 : 1;
        for (int k = rng.Int(0, 4); k > 0; --k)
          v->GetTextBalloon().AddLine(lines[size_t(rng.Int(0, int(lines.size()) - 1))]);
      }
    }
    bool content;
    const std::string want = RefText(doc.engine, content);
    std::string text;
    EXPECT_EQ(CollectDocumentText(doc.engine, text), content);
    // The text is compared only when there is content, because RefText may hold bare newlines when
    // there is none.
    if (content) {
      EXPECT_EQ(text, want);
    }

    TSideFileSettings s;
    s.textSave = rng.Chance(0.8);
    const std::string path = dir / (rng.Chance(0.5) ? "page.kvx" : "x.y.kvp");
    const std::string file = RefFolder(path) + RefTitle(path) + "_t.txt";
    const bool old = rng.Chance(0.2);
    if (old) TempDir::Write(file, "old");
    // True means that a file was written: the setting is on and at least one line is not empty.
    // Otherwise an earlier text file keeps its bytes, and none is created where there was none.
    EXPECT_EQ(WriteTextFile(doc.engine, s, path), s.textSave && content);
    if (s.textSave && content) {
      EXPECT_EQ(TempDir::ReadText(file), want);
    } else if (old) {
      EXPECT_EQ(TempDir::ReadText(file), "old");
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
  }
}

}  // namespace
}  // namespace gesk

// The dated backup and the thumbnail and text files written beside a saved
// document.

#include "fileio/SideFiles.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "base/TextConvert.h"
#include "docfile/ThumbnailFile.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/MangaVector.h"
#include "fileio/FileTools.h"
#include "fileio/PngRead.h"
#include "platform/Platform.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// Checks the stamp's layout, YYYYMMDD-HHMM-SS, with each part but the year padded to two digits.
// The year is not padded, so the year 999 gives a stamp one character shorter than the others.
TEST(BackupTimeStamp, DigitsAndSeparators) {
  const struct {
    int year, month, day, hour, minute, second;
    const char* text;
  } cases[] = {
      {2026, 12, 13, 23, 59, 58, "20261213-2359-58"},
      {2027, 1, 2, 3, 4, 5, "20270102-0304-05"},
      {2000, 10, 10, 0, 0, 0, "20001010-0000-00"},
      {999, 9, 9, 9, 9, 9, "9990909-0909-09"},  // the year as it is
  };
  for (const auto& c : cases) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so December 2026 goes in as 126 and 11.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(FormatBackupTimeStamp(t), c.text);
  }
  // The clock's value cannot be known in advance, so just the shape is checked: 8 digits, a dash,
  // 4 digits, a dash and 2 digits make 16 characters, with the dashes at 8 and 13.
  const std::string now = GetBackupTimeStamp();
  ASSERT_EQ(now.size(), 16u);
  EXPECT_EQ(now[8], '-');
  EXPECT_EQ(now[13], '-');
}

// Sets up a layered document as its two files, page.kvx and page.kvxbin, with backups switched on.
// Message boxes go to a headless platform that records them, so a test can tell a silent false
// from one that warned the user.
class BackupTest : public ::testing::Test {
 protected:
  BackupTest() {
    TempDir::Write(page, "old xml");
    TempDir::Write(dir / "page.kvxbin", "old binary");
    settings.autoBackup = true;
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& call : headless.messageBox.Calls()) texts.push_back(call.text);
    return texts;
  }
  // The fixed stamp replaces the clock, which makes the names of the copies predictable. The
  // fixture's own address serves as the window owner, so a test can check that it reaches the
  // message box.
  bool Backup(const std::string& path, const std::string& extension) {
    return BackupDocument(this, settings, path, extension, kStamp);
  }

  static constexpr const char* kStamp = "20261213-0102-03";
  // Declaration order matters from here on: scope is built from headless, and page and backups are
  // built from dir, so each must come after what it uses.
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TempDir dir;
  const std::string page = dir / "page.kvx";
  const std::string backups = dir / "_backup_";
  TSideFileSettings settings;
};

TEST_F(BackupTest, LayeredDocumentCopiesBothPartsUnderOneStamp) {
  EXPECT_TRUE(Backup(page, ".kvx"));
  EXPECT_EQ(TempDir::ReadText(backups + "/page_20261213-0102-03.kvx"), "old xml");
  EXPECT_EQ(TempDir::ReadText(backups + "/page_20261213-0102-03.kvxbin"), "old binary");
  // Backups are never pruned; a second save in the same second takes the
  // same names and replaces the copies.
  TempDir::Write(page, "newer xml");
  EXPECT_TRUE(Backup(page, ".kvx"));
  EXPECT_EQ(TempDir::ReadText(backups + "/page_20261213-0102-03.kvx"), "newer xml");
  // Two entries, the .kvx and the .kvxbin, show that the second backup replaced the first instead
  // of adding files.
  EXPECT_EQ(std::distance(fs::directory_iterator(backups), fs::directory_iterator()), 2);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BackupTest, PackedDocumentAndOtherExtensions) {
  const std::string packed = dir / "book.v1.kvp";
  TempDir::Write(packed, "packed");
  EXPECT_TRUE(Backup(packed, ".kvp"));
  EXPECT_EQ(TempDir::ReadText(backups + "/book.v1_20261213-0102-03.kvp"), "packed");
  // Other formats copy nothing and still answer true.
  const std::string png = dir / "flat.png";
  TempDir::Write(png, "png");
  // True therefore does not prove that a copy exists; it also covers a format that has no backup.
  EXPECT_TRUE(Backup(png, ".png"));
  EXPECT_FALSE(fs::exists(backups + "/flat_20261213-0102-03.png"));
  EXPECT_TRUE(Messages().empty());
}

// A document not yet on disk and a switched-off setting both answer false, yet without a warning
// and without creating the backup folder. That separates them from a copy that failed.
TEST_F(BackupTest, NothingToBackUpWhenOffOrNew) {
  EXPECT_FALSE(Backup(dir / "new.kvx", ".kvx"));
  settings.autoBackup = false;
  EXPECT_FALSE(Backup(page, ".kvx"));
  EXPECT_FALSE(fs::exists(backups));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(BackupTest, FailedCopyWarnsOnceAndStops) {
  // The message table holds Shift_JIS while the recorded box text is UTF-8, so the expected text
  // is converted before comparing.
  const std::string text = SjisToUtf8(GetMessageText(11));
  // The binary part is missing: the XML part was copied, then the warning.
  fs::remove(dir / "page.kvxbin");
  // The copy made before the failure is not rolled back, so a failed backup can leave the .kvx
  // part without its .kvxbin.
  EXPECT_FALSE(Backup(page, ".kvx"));
  EXPECT_TRUE(fs::exists(backups + "/page_20261213-0102-03.kvx"));
  ASSERT_EQ(Messages(), std::vector<std::string>{text});
  EXPECT_EQ(headless.messageBox.Calls()[0].owner, this);
  EXPECT_EQ(headless.messageBox.Calls()[0].icon, 2);
  // A file where the folder should be: no folder, no copy, the same warning.
  fs::remove_all(backups);
  TempDir::Write(backups, "in the way");
  // The binary part is put back so that the blocked folder is the sole cause of the second
  // failure.
  TempDir::Write(dir / "page.kvxbin", "old binary");
  EXPECT_FALSE(Backup(page, ".kvx"));
  // The recorder is not cleared between the two attempts, so the list holds one warning from each.
  EXPECT_EQ(Messages(), (std::vector<std::string>{text, text}));
  EXPECT_EQ(TempDir::ReadText(backups), "in the way");
}

// A copy whose source is missing must fail without emptying or removing the target that is already
// there.
TEST_F(BackupTest, FailedCopyKeepsTheEarlierBackup) {
  ASSERT_TRUE(CopyFileReplacing(page, dir / "copy.kvx"));
  EXPECT_FALSE(CopyFileReplacing(dir / "missing", dir / "copy.kvx"));
  EXPECT_EQ(TempDir::ReadText(dir / "copy.kvx"), "old xml");
}

// Reads a PNG's header.
struct TPngInfo {
  // These defaults match no real PNG, so a file that is missing or cannot be opened shows up as
  // failed expectations on size and colour type.
  int width = 0, height = 0, colorType = -1;
  uint32_t pixel = 0;  // at (0, 0)
};
TPngInfo ReadPng(const std::string& path) {
  TPngInfo info;
  CPngDecoder decoder;
  if (!decoder.Open(path)) return info;
  info.width = decoder.GetWidth();
  info.height = decoder.GetHeight();
  info.colorType = decoder.GetColorType();
  CImage32 image;
  if (CopyPngToImage32(decoder, &image, nullptr)) info.pixel = image.GetPixel(0, 0);
  return info;
}

class ThumbnailTest : public ::testing::Test {
 protected:
  ThumbnailTest() { settings.thumbSave = true; }
  // Builds a page with one opaque colour throughout. Scaling cannot change such a picture, so a
  // thumbnail's pixel can be compared exactly whatever its size.
  std::unique_ptr<CMangaEngine> Page(int width, int height) {
    auto doc = std::make_unique<CMangaEngine>(nullptr, &system);
    doc->NewCanvas(width, height, kLayer32);
    doc->GetLayer(0)->GetTile32().FillAll(0xFF2040C0u);
    doc->GetLayer(0)->RefreshAll();
    return doc;
  }

  CMangaSystem system;
  TempDir dir;
  TSideFileSettings settings;
};

// The thumbWidth setting limits the larger side, be it width or height, and the other side follows
// in proportion: 3000 x 1000 at 256 gives 1000 * 256 / 3000 = 85.3, stored as 85. Neither side
// drops below 1.
TEST_F(ThumbnailTest, SizeNeverEnlargedAndFitToTheLargerSide) {
  const struct {
    int width, height, thumbWidth, pngWidth, pngHeight;
  } cases[] = {
      {100, 50, 256, 100, 50},     // a small page keeps its size
      {3000, 1000, 256, 256, 85},  // 3 : 1
      {1000, 3000, 256, 85, 256}, {400, 400, 64, 64, 64},
      {300, 200, 0, 1, 1},  // a setting of nothing still gives a picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    auto doc = Page(c.width, c.height);
    settings.thumbWidth = c.thumbWidth;
    // The cases share one document path, so each thumbnail also has to replace the one before it.
    EXPECT_TRUE(WriteThumbnailFile(*doc, settings, dir / "page.kvx"));
    const TPngInfo png = ReadPng(dir / "_thumb_/page.png");
    EXPECT_EQ(png.width, c.pngWidth);
    EXPECT_EQ(png.height, c.pngHeight);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.pixel, 0xFF2040C0u);
  }
}

// Has a separate program read the file, so an error shared by our PNG writer and reader would
// still show. The thumbWidth setting is untouched here, so the expected 256 also pins its default.
TEST_F(ThumbnailTest, OtherToolsSeeAnRgbPicture) {
  ASSERT_TOOL("identify");
  auto doc = Page(3000, 1000);
  ASSERT_TRUE(WriteThumbnailFile(*doc, settings, dir / "page.kvx"));
  const TToolRun run =
      RunTool("identify -format '%w %h %[channels] %z' '" + (dir / "_thumb_/page.png") + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "256 85 srgb 8");
}

// With the folder off, the picture lies beside the document as page_t.png; with it on, it goes
// into the named folder as page.png, without the suffix.
TEST_F(ThumbnailTest, PlacesAndSwitches) {
  auto doc = Page(100, 50);
  settings.thumbFolder = false;
  EXPECT_TRUE(WriteThumbnailFile(*doc, settings, dir / "page.kvp"));
  EXPECT_EQ(ReadPng(dir / "page_t.png").width, 100);
  EXPECT_FALSE(fs::exists(dir / "_thumb_"));
  settings.thumbFolder = true;
  settings.thumbFolderName = "pictures";
  EXPECT_TRUE(WriteThumbnailFile(*doc, settings, dir / "page.kvp"));
  EXPECT_EQ(ReadPng(dir / "pictures/page.png").height, 50);
  settings.thumbSave = false;
  // A new document name is used because pictures/page.png already exists and would hide a wrongly
  // written file.
  EXPECT_FALSE(WriteThumbnailFile(*doc, settings, dir / "other.kvx"));
  EXPECT_FALSE(fs::exists(dir / "pictures/other.png"));
  // A folder that cannot be made is not reported.
  settings.thumbSave = true;
  settings.thumbFolderName = "blocked";
  TempDir::Write(dir / "blocked", "x");
  // True comes back although no picture could be written, so callers cannot use the result as
  // proof of a file.
  EXPECT_TRUE(WriteThumbnailFile(*doc, settings, dir / "page.kvx"));
  EXPECT_EQ(TempDir::ReadText(dir / "blocked"), "x");
}

class TextFileTest : public ::testing::Test {
 protected:
  TextFileTest() { doc.NewCanvas(64, 64, kLayer32); }
  CMangaLayer* VectorLayer() {
    int32_t index = -1;
    return doc.InsertVectorLayer(index);
  }
  // Must return void because ASSERT_NE leaves the function with a plain return. A failure there
  // ends this helper but not the calling test.
  void Add(CMangaLayer* layer, int kind, const std::vector<std::string>& lines) {
    CMangaVector* object = layer->GetVectorList().Add();
    ASSERT_NE(object, nullptr);
    object->GetProp().kind = kind;
    for (const std::string& line : lines) object->GetTextBalloon().AddLine(line);
  }

  CMangaSystem system;
  CMangaEngine doc{nullptr, &system};
  TempDir dir;
  TSideFileSettings settings;
};

// Objects of kind 12 are collected and the one of kind 1 is passed over. Each non-empty line ends
// in a newline and each object adds one more, while empty lines are dropped: "A", "", "B" becomes
// "A\nB\n\n".
TEST_F(TextFileTest, LinesOfTextObjectsInLayerAndObjectOrder) {
  CMangaLayer* first = VectorLayer();
  Add(first, 12, {"A", "", "B"});
  Add(first, 1, {"not text"});
  Add(first, 12, {"C"});
  CMangaLayer* second = VectorLayer();
  Add(second, 12, {"\x82\xa0\x82\xa2"});  // Shift_JIS bytes as they are
  settings.textSave = true;
  const std::string page = dir / "page.kvx";
  EXPECT_TRUE(WriteTextFile(doc, settings, page));
  // The first vector layer inserted lies below the second in the list.
  std::string expected;
  // The expected text follows the document's own layer order, so the test does not depend on where
  // the inserted layers end up. Any other layer adds nothing.
  for (int32_t i = 0; i < doc.GetLayerCount(); ++i)
    expected += doc.GetLayer(i) == first    ? "A\nB\n\nC\n\n"
                : doc.GetLayer(i) == second ? "\x82\xa0\x82\xa2\n\n"
                                            : "";
  EXPECT_EQ(TempDir::ReadText(dir / "page_t.txt"), expected);
  settings.textSave = false;
  EXPECT_FALSE(WriteTextFile(doc, settings, dir / "off.kvx"));
  EXPECT_FALSE(fs::exists(dir / "off_t.txt"));
}

// Objects holding no text count as no text at all: the answer is false and no file is created,
// even with saving switched on.
TEST_F(TextFileTest, OnlyEmptyLinesWriteNothing) {
  CMangaLayer* layer = VectorLayer();
  Add(layer, 12, {"", ""});
  Add(layer, 12, {});
  std::string text;
  EXPECT_FALSE(CollectDocumentText(doc, text));
  settings.textSave = true;
  EXPECT_FALSE(WriteTextFile(doc, settings, dir / "page.kvx"));
  EXPECT_FALSE(fs::exists(dir / "page_t.txt"));
  // An object without text still separates the ones around it.
  Add(layer, 12, {"X"});
  EXPECT_TRUE(CollectDocumentText(doc, text));
  // The two textless objects give one newline each, then X gives its line end and its separator.
  EXPECT_EQ(text, "\n\nX\n\n");
}

}  // namespace
}  // namespace gesk

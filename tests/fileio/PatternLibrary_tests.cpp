#include "fileio/PatternLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fileio/ImageImport.h"
#include "fileio/PngWrite.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

namespace fs = std::filesystem;

// A 10 x 10 pattern whose every pixel differs, one of them translucent.
void Pattern10(CImage32& image) {
  image.Resize(10, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      image.SetPixel(x, y, 0xFF000000u | uint32_t(x * 20 << 16 | y * 20));
  image.SetPixel(3, 4, 0x80FF0000u);
}

uint32_t ReadPixel(const std::string& path, int x, int y) {
  CImage32 image;
  int dpi = 0;
  EXPECT_TRUE(LoadImageFile(image, path, ".png", dpi)) << path;
  return image.GetPixel(x, y);
}

TEST(PatternLibraryTest, DerivedNamesKeepTheExtension) {
  const struct {
    const char* file;
    const char* derived;
  } cases[] = {{"tile.jpg", "tile_jpg.png"},
               {"tile.png", "tile_png.png"},
               {"Tile.JPEG", "Tile_JPEG.png"},
               {"tile", "tile_.png"},
               {"a.b.psd", "a.b_psd.png"}};
  for (const auto& c : cases) EXPECT_EQ(GetPatternThumbName(c.file), c.derived) << c.file;
  // TIFF is listed too, so that a dropped TIFF pattern does not vanish from
  // its group at the next load while its file stays in the folder.
  for (const char* listed :
       {"a.bmp", "a.TGA", "a.jpg", "a.Jpeg", "a.png", "a.PSD", "a.tif", "a.TIFF"})
    EXPECT_TRUE(IsPatternFileName(listed)) << listed;
  for (const char* other : {"a.gif", "png", "a.png.txt"})
    EXPECT_FALSE(IsPatternFileName(other)) << other;
}

TEST(PatternLibraryTest, FirstStartMakesFourGroupsAndHandMadeOnesGetTheirFolders) {
  TempDir dir;
  const std::string root = dir / "pattern/";
  fs::create_directories(root);
  EXPECT_EQ(LoadPatternGroupNames(root, true), (std::vector<std::string>{"--", "A", "B", "C"}));
  for (const char* g : {"--", "A", "B", "C"}) {
    EXPECT_TRUE(fs::is_directory(root + g + "/thumb")) << g;
    EXPECT_TRUE(fs::is_directory(root + g + "/loop")) << g;
  }
  fs::create_directories(root + "mine");
  TempDir::Write(root + "loose.png", "x");  // files in the root are no groups
  EXPECT_EQ(LoadPatternGroupNames(root, true).size(), 5u);
  EXPECT_TRUE(fs::is_directory(root + "mine/thumb"));
  EXPECT_TRUE(fs::is_directory(root + "mine/loop"));
  // No defaults: an empty root stays empty.
  const std::string bare = dir / "bare/";
  fs::create_directories(bare);
  EXPECT_TRUE(LoadPatternGroupNames(bare, false).empty());
}

TEST(PatternLibraryTest, ThumbIsFittedAndLoopRepeatsThePattern) {
  TempDir dir;
  CImage32 pattern;
  Pattern10(pattern);
  CImage32 thumb, loop;
  ASSERT_TRUE(MakePatternThumb(pattern, thumb, dir / "t.png"));
  ASSERT_TRUE(MakePatternLoopImage(pattern, loop, dir / "l.png"));
  EXPECT_EQ(thumb.Extent().width, 50);
  EXPECT_EQ(thumb.Extent().height, 50);
  // Enlarged five times: the middle of each 5 x 5 block is the source pixel.
  EXPECT_EQ(thumb.GetPixel(5 * 6 + 2, 5 * 2 + 2), pattern.GetPixel(6, 2));
  ASSERT_EQ(loop.Extent().width, 256);
  ASSERT_EQ(loop.Extent().height, 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x)
      ASSERT_EQ(loop.GetPixel(x, y), pattern.GetPixel(x % 10, y % 10)) << x << "," << y;
  // The files are 8-bit RGBA PNGs that read back as made.
  const auto bytes = TempDir::ReadBytes(dir / "l.png");
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 8);  // bit depth
  EXPECT_EQ(bytes[25], 6);  // colour type RGBA
  EXPECT_EQ(ReadPixel(dir / "l.png", 13, 24), 0x80FF0000u);
  EXPECT_EQ(ReadPixel(dir / "t.png", 30, 10), thumb.GetPixel(30, 10));

  // A wide pattern is centred on a transparent square.
  CImage32 wide;
  wide.Resize(100, 20);
  wide.Fill(0xFF00FF00u);
  ASSERT_TRUE(MakePatternThumb(wide, thumb, dir / "w.png"));
  EXPECT_EQ(thumb.GetPixel(25, 5), 0u);
  EXPECT_EQ(thumb.GetPixel(25, 25), 0xFF00FF00u);
}

TEST(PatternLibraryTest, AddListAndDelete) {
  TempDir dir;
  const std::string group = dir / "pattern/A/";
  fs::create_directories(group);
  CImage32 pattern;
  Pattern10(pattern);
  for (const char* name : {"tile.png", "tile.jpg"}) WritePng32(dir / name, pattern, nullptr);

  CTextureInfo entry;
  ASSERT_EQ(AddPatternToGroup(pattern, dir / "tile.jpg", group, entry), TPatternAdd::kAdded);
  EXPECT_EQ(entry.name, "tile.jpg");
  EXPECT_EQ(entry.loopImage.Extent().width, 256);
  ASSERT_EQ(AddPatternToGroup(pattern, dir / "tile.png", group, entry), TPatternAdd::kAdded);
  for (const char* f : {"tile.jpg", "tile.png", "thumb/tile_jpg.png", "thumb/tile_png.png",
                        "loop/tile_jpg.png", "loop/tile_png.png"})
    EXPECT_TRUE(fs::exists(group + f)) << f;
  EXPECT_EQ(AddPatternToGroup(pattern, dir / "tile.png", group, entry), TPatternAdd::kDuplicate);
  EXPECT_EQ(AddPatternToGroup(pattern, dir / "none.png", group, entry), TPatternAdd::kCopyFailed);
  EXPECT_FALSE(fs::exists(group + "none.png"));

  // Listed by extension; missing derived files are made on the way.
  TempDir::Write(group + "notes.txt", "x");
  fs::remove(group + "loop/tile_png.png");
  EXPECT_EQ(ListPatternFiles(group), (std::vector<std::string>{"tile.jpg", "tile.png"}));
  CTextureInfo listed;
  LoadPatternEntry(group, "tile.png", listed);
  EXPECT_TRUE(fs::exists(group + "loop/tile_png.png"));
  EXPECT_EQ(listed.loopImage.GetPixel(13, 24), 0x80FF0000u);
  EXPECT_EQ(listed.thumbnail.Extent().width, 50);

  // A pattern that cannot be read: listed with empty pictures, nothing made.
  TempDir::Write(group + "bad.png", "not a picture");
  CTextureInfo bad;
  LoadPatternEntry(group, "bad.png", bad);
  EXPECT_EQ(bad.name, "bad.png");
  EXPECT_LE(bad.loopImage.Extent().width, 1);
  EXPECT_FALSE(fs::exists(group + "thumb/bad_png.png"));

  DeletePatternFiles(group, "tile.jpg");
  for (const char* f : {"tile.jpg", "thumb/tile_jpg.png", "loop/tile_jpg.png"})
    EXPECT_FALSE(fs::exists(group + f)) << f;
  EXPECT_TRUE(fs::exists(group + "tile.png"));
}

}  // namespace
}  // namespace gesk

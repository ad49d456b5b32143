/*
 * Checks the commands that edit a brush group and those that turn image and script files into
 * brushes. The list commands change their vector in place and return the index to select next, so
 * each case compares both the answer and the names left behind. The image tests follow pixels into
 * an ink density and then into a brush tip's reduced levels. The file tests write small scripts to
 * a temporary folder and look at the brushes made from them.
 */
#include "brush/BrushCommands.h"

#include <gtest/gtest.h>

#include "base/MessageText.h"
#include "brush/BrushBitmap.h"
#include "brush/ScriptHost.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Shift_JIS "ペン" and "のコピー".
const std::string kPen = "\x83\x79\x83\x93";
const std::string kCopyMark = "\x82\xcc\x83\x52\x83\x73\x81\x5b";

// Gives each brush only a name and leaves the other fields at their defaults, since the list tests
// tell brushes apart by name alone.
std::vector<CBrushInfo> Named(std::initializer_list<const char*> names) {
  std::vector<CBrushInfo> list;
  for (const char* n : names) {
    list.emplace_back();
    list.back().name = n;
  }
  return list;
}

std::string Names(const std::vector<CBrushInfo>& list) {
  std::string s;
  for (const auto& b : list) s += b.name + ",";
  return s;
}

TEST(BrushCommandsTest, CopyOfACopyKeepsItsName) {
  // The language option is shared global state, and the suffix expected below is the Japanese one,
  // so the index is set first.
  GetLanguageOption()->languageIndex = 0;
  std::vector<CBrushInfo> list(1);
  list[0].name = kPen;
  list[0].width = 33;
  EXPECT_EQ(CopyBrushInGroup(list, 0), 1);
  EXPECT_EQ(list[1].name, kPen + kCopyMark);
  EXPECT_EQ(list[1].width, 33);
  EXPECT_EQ(CopyBrushInGroup(list, 1), 2);
  // The source name already ends in the copy mark, so it is taken over unchanged instead of
  // gaining a second mark.
  EXPECT_EQ(list[2].name, kPen + kCopyMark);
  // The list holds three brushes by now, so 3 is one past the end.
  EXPECT_EQ(CopyBrushInGroup(list, 3), -1);
  EXPECT_EQ(CopyBrushInGroup(list, -1), -1);
  EXPECT_EQ(list.size(), 3u);
}

TEST(BrushCommandsTest, DeleteSelectsTheSameIndexOrTheNewLast) {
  const struct {
    int count, s, selected;
    const char* left;
  } cases[] = {
      {3, 2, 1, "a,b,"},                      // the last: the new last
      {3, 0, 0, "b,c,"},                      // the one that followed
      {3, 1, 1, "a,c,"},     {1, 0, -1, ""},  // the group becomes empty
      {3, 3, -1, "a,b,c,"},                   // nothing selected: nothing removed
      {3, -1, -1, "a,b,c,"},
  };
  for (const auto& c : cases) {
    auto list = Named({"a", "b", "c"});
    // Cuts the three names down to the case's count; a count of 1 leaves just "a".
    list.resize(size_t(c.count));
    EXPECT_EQ(DeleteBrushInGroup(list, c.s), c.selected) << c.count << " " << c.s;
    EXPECT_EQ(Names(list), c.left) << c.count << " " << c.s;
  }
}

TEST(BrushCommandsTest, MoveAppendsToTheTargetAndSelectsTheOneBefore) {
  const struct {
    int s, selected;
    const char* source;
    const char* target;
  } cases[] = {
      {0, 0, "b,c,", "x,a,"},
      {2, 1, "a,b,", "x,c,"},
      {1, 0, "a,c,", "x,b,"},
      {3, 3, "a,b,c,", "x,"},
  };
  for (const auto& c : cases) {
    auto source = Named({"a", "b", "c"});
    auto target = Named({"x"});
    // The selection is the index before the moved brush, but not below 0: moving 2 gives 1 and
    // moving 0 gives 0. An index past the end comes back as it was, here 3, with both lists
    // unchanged.
    EXPECT_EQ(MoveBrushToList(source, c.s, target), c.selected) << c.s;
    EXPECT_EQ(Names(source), c.source) << c.s;
    EXPECT_EQ(Names(target), c.target) << c.s;
  }
  auto only = Named({"a"});
  auto target = Named({});
  EXPECT_EQ(MoveBrushToList(only, 0, target), -1);
  EXPECT_EQ(Names(target), "a,");
  // Moving into the group itself changes nothing.
  auto same = Named({"a", "b"});
  EXPECT_EQ(MoveBrushToList(same, 0, same), 0);
  EXPECT_EQ(Names(same), "a,b,");
}

TEST(BrushCommandsTest, DensityIsInkOverWhite) {
  CImage32 image;
  ASSERT_TRUE(image.Resize(6, 1));
  // Alpha is the top byte. Ink is the distance from white scaled by alpha: 0x80000000 is black at
  // 128 of 255 and gives about 128, while opaque grey 0x80 gives 255 - 128 = 127.
  const uint32_t pixels[] = {0xFF000000u, 0xFFFFFFFFu, 0x00000000u,
                             0x00FFFFFFu, 0x80000000u, 0xFF808080u};
  for (int x = 0; x < 6; ++x) image.SetPixel(x, 0, pixels[x]);
  CImage8 density;
  ASSERT_TRUE(MakeBrushDensity(image, density));
  ASSERT_EQ(density.Extent().width, 6);
  EXPECT_EQ(density.GetPixel(0, 0), 255);  // black: full ink
  EXPECT_EQ(density.GetPixel(1, 0), 0);    // white
  EXPECT_EQ(density.GetPixel(2, 0), 0);    // transparent black
  EXPECT_EQ(density.GetPixel(3, 0), 0);
  EXPECT_NEAR(density.GetPixel(4, 0), 128, 1);  // half-covered black
  EXPECT_EQ(density.GetPixel(5, 0), 255 - 128);
}

TEST(BrushCommandsTest, SetImageRebuildsTheReducedLevels) {
  CMangaBrushBitmap tip;
  CImage8 image;
  ASSERT_TRUE(image.Resize(8, 8));
  image.Fill(200);
  ASSERT_TRUE(tip.SetImage(image));
  EXPECT_EQ(tip.GetImage().GetPixel(7, 7), 200);
  // Level 1 is half the size, 8 to 4 pixels, and reducing an even 200 must give 200 again.
  const CImage8* level = tip.GetMipmap().GetLevel(1);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->Extent().width, 4);
  EXPECT_EQ(level->GetPixel(3, 3), 200);
  // A second image replaces the first one's levels.
  image.Fill(0);
  ASSERT_TRUE(tip.SetImage(image));
  // Looks the level up again, because the pointer taken before the second SetImage may no longer
  // be valid.
  EXPECT_EQ(tip.GetMipmap().GetLevel(1)->GetPixel(0, 0), 0);
}

// Only the last path component counts, and it needs a name before the dot: "/x.bs/f" has the dot
// in a folder, and "/x/.bs" is all extension.
TEST(BrushCommandsTest, ScriptFilesAreKnownByExtensionInAnyCase) {
  const struct {
    const char* path;
    bool script;
  } cases[] = {{"X.BS", true}, {"/a/b.bs", true}, {"c.Bs", true},     {"d.bsx", false},
               {"bs", false},  {"e.png", false},  {"/x.bs/f", false}, {"/x/.bs", false}};
  for (const auto& c : cases) EXPECT_EQ(IsBrushScriptFile(c.path), c.script) << c.path;
}

TEST(BrushCommandsTest, DroppedFilesMakeBrushesNamedAfterThem) {
  TempDir dir;
  const std::string good = dir / "Hatch.bs", bad = dir / "Broken.bs";
  TempDir::Write(good,
                 "function param1() return 'size', 1, 50, 7 end\n"
                 "function main(x, y, p) return 1 end\n");
  // Defining main raises nothing; the error comes only when main is called, so a script can parse
  // and still be turned down.
  TempDir::Write(bad, "function main() error('no') end\n");
  EXPECT_TRUE(TestBrushScript(good));
  EXPECT_FALSE(TestBrushScript(bad));
  EXPECT_FALSE(TestBrushScript(dir / "missing.bs"));

  const CBrushInfo script = MakeScriptBrush(good);
  EXPECT_EQ(script.kind, kBrushProgram);
  EXPECT_EQ(script.name, "Hatch");
  EXPECT_EQ(script.width, 15.0);
  EXPECT_EQ(script.minR, 0.5);
  EXPECT_EQ(script.scriptFile, good);
  // The last result of param1 is the starting value of the first slot; 1 and 50 before it are its
  // bounds.
  EXPECT_EQ(script.property.values[0], 7);

  CMangaBrushBitmap tip;
  // No such file was written, so the path serves only for the name. The brush keeps the pointer to
  // tip, which therefore has to outlive it.
  const CBrushInfo bitmap = MakeBitmapBrush(dir / "star.tiff", &tip);
  EXPECT_EQ(bitmap.kind, kBrushBitmap);
  EXPECT_EQ(bitmap.name, "star");
  EXPECT_EQ(bitmap.width, 50.0);
  EXPECT_EQ(bitmap.minR, 0.5);
  EXPECT_EQ(bitmap.bitmap, &tip);
}

}  // namespace
}  // namespace gesk

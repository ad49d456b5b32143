#include "fileio/PaletteFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ReplaceFileFaults.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

CMangaPalette Entry(uint32_t color, const std::string& name) {
  CMangaPalette e;
  e.color = color;
  e.name = name;
  return e;
}

std::vector<CMangaPalette> Two() { return {Entry(0xFF112233, "old1"), Entry(0xFF445566, "old2")}; }

TEST(PaletteFile, SavedListReadsBackOpaqueInOrderWithNames) {
  TempDir dir;
  // "\x82\xa0" is a Shift_JIS hiragana; the file holds it as UTF-8.
  const std::vector<CMangaPalette> list = {Entry(0x80FF0000, "half red"),
                                           Entry(0xFF00FF7F, "\x82\xa0"), Entry(0x00000000, "")};
  ASSERT_TRUE(SavePaletteFile(dir / "A.xml", list));
  const std::string text = TempDir::ReadText(dir / "A.xml");
  EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\""), std::string::npos);
  EXPECT_NE(text.find("<Color r=\"255\" g=\"0\" b=\"0\" name=\"half red\""), std::string::npos)
      << text;
  EXPECT_NE(text.find("name=\"\xe3\x81\x82\""), std::string::npos) << text;

  std::vector<CMangaPalette> back = Two();
  ASSERT_TRUE(LoadPaletteFile(dir / "A.xml", back));
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[0].color, 0xFFFF0000u);  // alpha is not stored
  EXPECT_EQ(back[0].name, "half red");
  EXPECT_EQ(back[1].color, 0xFF00FF7Fu);
  EXPECT_EQ(back[1].name, "\x82\xa0");
  EXPECT_EQ(back[2].color, 0xFF000000u);
  EXPECT_EQ(back[2].name, "");
}

TEST(PaletteFile, ReadingTable) {
  const struct {
    const char* text;
    bool result;
    std::vector<uint32_t> colors;  // empty with keep: the list stays as it was
    bool keep;
  } cases[] = {
      // A root without colours empties the list.
      {"<Palette/>", true, {}, false},
      // Another root keeps the list and still succeeds.
      {"<Colors><Color r=\"1\"/></Colors>", true, {}, true},
      // A malformed file and an empty one fail and keep the list.
      {"<Palette><Color r=\"1\">", false, {}, true},
      {"", false, {}, true},
      // Low 8 bits; empty and absent give 0.
      {"<Palette><Color r=\"256\" g=\"-1\" b=\"511\"/><Color r=\"\"/></Palette>",
       true,
       {0xFF00FFFF, 0xFF000000},
       false},
      // A malformed number drops only its own entry.
      {"<Palette><Color r=\"1\"/><Color r=\"x\"/><Color g=\"1.5\"/><Color b=\"2\"/>"
       "<Color r=\"99999999999\"/></Palette>",
       true,
       {0xFF010000, 0xFF000002},
       false},
  };
  for (const auto& c : cases) {
    std::vector<CMangaPalette> list = Two();
    EXPECT_EQ(LoadPaletteText(c.text, std::char_traits<char>::length(c.text), list), c.result)
        << c.text;
    if (c.keep) {
      ASSERT_EQ(list.size(), 2u) << c.text;
      EXPECT_EQ(list[0].name, "old1");
      continue;
    }
    ASSERT_EQ(list.size(), c.colors.size()) << c.text;
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].color, c.colors[i]) << c.text;
  }
}

TEST(PaletteFile, AbsentNameIsEmptyAndMissingFileFails) {
  std::vector<CMangaPalette> list = Two();
  const std::string text = "<Palette><Color r=\"1\" g=\"2\" b=\"3\"/></Palette>";
  ASSERT_TRUE(LoadPaletteText(text.data(), text.size(), list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "");
  EXPECT_EQ(list[0].color, 0xFF010203u);

  TempDir dir;
  list = Two();
  EXPECT_FALSE(LoadPaletteFile(dir / "none.xml", list));
  EXPECT_EQ(list.size(), 2u);
}

TEST(PaletteFile, FailedSaveKeepsTheOldFileAndSaysSo) {
  TempDir dir;
  ExpectEveryFaultKeepsTheOldFile(dir, dir / "B.xml",
                                  [&] { return SavePaletteFile(dir / "B.xml", Two()); });
  // A folder that does not exist cannot take the file.
  EXPECT_FALSE(SavePaletteFile(dir / "missing/B.xml", Two()));
}

}  // namespace
}  // namespace gesk

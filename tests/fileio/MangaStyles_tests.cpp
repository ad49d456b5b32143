/*
 * Pins down the list of page sizes with fixed examples: when two sizes count as equal, how adding
 * reorders and limits the list, and what its XML form accepts and writes. Additions go to the
 * front, so a saved file runs from newest to oldest. Loading appends in that order to what the
 * list already holds, and the expected indexes below follow from this.
 */
#include "fileio/MangaStyles.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ReplaceFileFaults.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Passing values through parameters lets callers use int expressions such as 10 + i for the sizes.
// Written directly in braces, such a conversion to double would be a narrowing error.
TMangaStyle Style(double w, double h, int32_t wu, int32_t hu, int32_t dpi) {
  return TMangaStyle{w, h, wu, hu, dpi};
}

TEST(CMangaStyles, IsSameComparesSizesWithinAHundredthAndUnitsAndDpiExactly) {
  // A difference of 0.009 still counts as equal, while a full hundredth, 21.01 against 21.0, does
  // not.
  const TMangaStyle a4 = Style(21.0, 29.7, 1, 1, 600);
  const struct {
    TMangaStyle other;
    bool same;
  } cases[] = {
      {Style(21.009, 29.7, 1, 1, 600), true}, {Style(21.01, 29.7, 1, 1, 600), false},
      {Style(21.0, 29.691, 1, 1, 600), true}, {Style(21.0, 29.68, 1, 1, 600), false},
      {Style(21.0, 29.7, 0, 1, 600), false},  {Style(21.0, 29.7, 1, 2, 600), false},
      {Style(21.0, 29.7, 1, 1, 350), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CMangaStyles::IsSame(a4, c.other), c.same) << c.other.width << " " << c.other.height;
  }
  // Equal numbers in different units are different sizes; nothing is converted.
  EXPECT_FALSE(CMangaStyles::IsSame(Style(100, 100, 0, 0, 600), Style(100, 100, 1, 1, 600)));
}

TEST(CMangaStyles, AddMovesAnEqualEntryFirstWithItsNewValues) {
  CMangaStyles styles;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(styles.Add(Style(10 + i, 20, 1, 1, 600)));
  // Newest first: 14, 13, 12, 11, 10. The third is 12.
  EXPECT_FALSE(styles.Add(Style(12.004, 20, 1, 1, 600)));
  ASSERT_EQ(styles.GetCount(), 5);
  // 12.004 is within 0.01 of 12, so it replaces that entry and moves first. 14 and 13 shift down
  // one place, while 11 and 10 stay where they were.
  const double expected[] = {12.004, 14, 13, 11, 10};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(styles.GetItem(i).width, expected[i]) << i;
}

TEST(CMangaStyles, AddDropsTheOldestOfAFullListButLoadKeepsEveryEntry) {
  CMangaStyles styles;
  // Widths 100 to 132 make 33 entries, one more than the limit. The first one added, 100, is
  // dropped, which leaves 132 in front and 101 last.
  for (int i = 0; i < 33; ++i) styles.Add(Style(100 + i, 100, 0, 0, 600));
  ASSERT_EQ(styles.GetCount(), 32);
  EXPECT_DOUBLE_EQ(styles.GetItem(0).width, 132);
  EXPECT_DOUBLE_EQ(styles.GetItem(31).width, 101);

  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Styles>";
  for (int i = 0; i < 40; ++i) text += "<Style width=\"" + std::to_string(i + 1) + "\" />";
  text += "</Styles>";
  CMangaStyles loaded;
  EXPECT_TRUE(loaded.LoadText(text.c_str(), text.size()));
  EXPECT_EQ(loaded.GetCount(), 40);
  // A new style on a list longer than the limit still loses only one entry.
  loaded.Add(Style(1000, 1, 0, 0, 600));
  EXPECT_EQ(loaded.GetCount(), 40);
  // Before the addition the last entry was 40. It fell off when the others moved down, so index 39
  // now holds 39.
  EXPECT_DOUBLE_EQ(loaded.GetItem(39).width, 39);
}

TEST(CMangaStyles, LoadTakesDefaultsUnitsAndStopsAtAMalformedNumber) {
  const std::string text =
      "<Styles><Style />"
      "<Style width=\"25.7\" height=\"36.4\" widthUnit=\"cm\" heightUnit=\"inch\" dpi=\"350\" />"
      "<Style width=\"\" widthUnit=\"CM\" heightUnit=\"mm\" dpi=\"\" />"
      "<Style width=\"2x\" />"
      "<Style width=\"9\" /></Styles>";
  CMangaStyles styles;
  // The value 2x makes the load report failure, but the three entries before it stay. The one with
  // width 9 comes after it and is not read.
  EXPECT_FALSE(styles.LoadText(text.c_str(), text.size()));
  ASSERT_EQ(styles.GetCount(), 3);
  // The third entry shows that empty numbers take the defaults and that CM and mm both read as
  // pixel.
  const TMangaStyle expected[] = {Style(512, 512, 0, 0, 600), Style(25.7, 36.4, 1, 2, 350),
                                  Style(512, 512, 0, 0, 600)};
  for (int i = 0; i < 3; ++i) {
    const TMangaStyle& s = styles.GetItem(i);
    EXPECT_DOUBLE_EQ(s.width, expected[i].width) << i;
    EXPECT_DOUBLE_EQ(s.height, expected[i].height) << i;
    EXPECT_EQ(s.widthUnit, expected[i].widthUnit) << i;
    EXPECT_EQ(s.heightUnit, expected[i].heightUnit) << i;
    EXPECT_EQ(s.dpi, expected[i].dpi) << i;
  }
  // A malformed dpi stops it too; another root or broken XML adds nothing.
  for (const std::string bad : {"<Styles><Style dpi=\"6OO\" /></Styles>",
                                "<Palette><Style /></Palette>", "<Styles><Style"}) {
    CMangaStyles none;
    none.LoadText(bad.c_str(), bad.size());
    EXPECT_EQ(none.GetCount(), 0) << bad;
  }
}

TEST(CMangaStyles, SaveAndLoadKeepTheListAndAppend) {
  TempDir dir;
  CMangaStyles styles;
  styles.Add(Style(2000, 1500, 0, 0, 96));
  styles.Add(Style(8.5, 11, 2, 2, 300));
  styles.Add(Style(25.7, 36.4, 1, 1, 600));
  // The height also needs more than six digits, so the file holds 1.23457e+06.
  styles.Add(Style(7, 1234567.5, 9, 1, 1200));  // an unknown unit is written as pixel
  ASSERT_TRUE(styles.Save(dir / "style.xml"));
  const std::string text = TempDir::ReadText(dir / "style.xml");
  // Fixes the order of the attributes and the space before the closing slash.
  EXPECT_NE(text.find("<Style width=\"25.7\" height=\"36.4\" widthUnit=\"cm\" heightUnit=\"cm\" "
                      "dpi=\"600\" />"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("height=\"1.23457e+06\" widthUnit=\"pixel\""), std::string::npos) << text;

  CMangaStyles loaded;
  loaded.Add(Style(1, 1, 0, 0, 1));
  EXPECT_TRUE(loaded.Load(dir / "style.xml"));
  ASSERT_EQ(loaded.GetCount(), 5);
  // Index 0 is the entry added before loading. The file follows from newest to oldest: 7, 25.7,
  // 8.5 and 2000, so the unknown unit 9 is checked at index 1, where it has become 0.
  EXPECT_DOUBLE_EQ(loaded.GetItem(0).width, 1);
  EXPECT_EQ(loaded.GetItem(1).widthUnit, 0);
  EXPECT_DOUBLE_EQ(loaded.GetItem(2).width, 25.7);
  EXPECT_EQ(loaded.GetItem(3).heightUnit, 2);
  EXPECT_EQ(loaded.GetItem(4).dpi, 96);

  // A missing file adds nothing; a failed write keeps the old file.
  EXPECT_TRUE(loaded.Load(dir / "none.xml"));
  EXPECT_EQ(loaded.GetCount(), 5);
  TempDir faults;
  ExpectEveryFaultKeepsTheOldFile(faults, faults / "style.xml",
                                  [&] { return styles.Save(faults / "style.xml"); });
}

TEST(CMangaStyles, RemoveIgnoresIndexesOutsideTheList) {
  CMangaStyles styles;
  for (int i = 0; i < 3; ++i) styles.Add(Style(i, 1, 0, 0, 600));
  styles.Remove(-1);
  // The list holds indexes 0 to 2, so 3 is the first one past the end.
  styles.Remove(3);
  EXPECT_EQ(styles.GetCount(), 3);
  styles.Remove(1);
  ASSERT_EQ(styles.GetCount(), 2);
  // The list was 2, 1, 0, newest first, so removing index 1 takes out width 1 and closes the gap.
  EXPECT_DOUBLE_EQ(styles.GetItem(0).width, 2);
  EXPECT_DOUBLE_EQ(styles.GetItem(1).width, 0);
}

}  // namespace
}  // namespace gesk

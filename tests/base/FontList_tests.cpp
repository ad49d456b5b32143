#include "base/FontList.h"

#include <gtest/gtest.h>

#include <set>

#include "base/TextConvert.h"

namespace gesk {
namespace {

TEST(CFontList, NamesAreUniqueAndExact) {
  CFontList list;
  EXPECT_TRUE(list.AddFont("Gothic", {kShiftJisCharSet, "Gothic"}));
  EXPECT_TRUE(list.AddFont("Serif", {kAnsiCharSet, "Serif"}));
  EXPECT_FALSE(list.AddFont("Gothic", {kAnsiCharSet, "Gothic"}));  // the first record stays
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.CharSetOf("Gothic"), kShiftJisCharSet);

  int index = 7;
  EXPECT_TRUE(list.Find("Serif", index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(list.Find("serif", index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list.CharSetOf("gothic"), kAnsiCharSet);
  EXPECT_EQ(list.NameAt(0), "Gothic");
  EXPECT_EQ(list.NameAt(-1), "");
  EXPECT_EQ(list.NameAt(2), "");
}

// Needs the IPA Gothic font that scripts/deps installs.
TEST(CFontList, JapaneseFontsComeFirstOnceWithTheirCharacterSet) {
  CFontList list;
  ASSERT_TRUE(list.Enumerate(true));
  int index;
  ASSERT_TRUE(list.Find("IPAGothic", index));
  EXPECT_EQ(list.CharSetOf("IPAGothic"), kShiftJisCharSet);
  std::set<std::string> names;
  int lastJapanese = -1, firstOther = list.Count();
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_TRUE(names.insert(list.NameAt(i)).second) << list.NameAt(i);
    if (list.CharSetOf(list.NameAt(i)) == kShiftJisCharSet) {
      lastJapanese = i;
    } else if (firstOther == list.Count()) {
      firstOther = i;
    }
  }
  EXPECT_LT(lastJapanese, firstOther);

  // The face is listed under its Japanese family name too, which is how
  // documents made on a Japanese desktop often name it.
  const std::string japanese = Utf8ToSjis("IPAゴシック");
  ASSERT_TRUE(list.Find(japanese, index));
  EXPECT_EQ(list.CharSetOf(japanese), kShiftJisCharSet);

  ASSERT_TRUE(list.Enumerate(false));
  ASSERT_TRUE(list.Find("IPAGothic", index));  // it covers English too
  EXPECT_EQ(list.CharSetOf("IPAGothic"), kAnsiCharSet);
}

// Every Japanese face has a vertical-writing twin, "@" and its name, with its
// record; faces that cover only Latin text have none, and neither does a
// list made without Japanese faces.
TEST(CFontList, JapaneseFacesOnlyHaveVerticalTwins) {
  CFontList list;
  ASSERT_TRUE(list.Enumerate(true));
  int japanese = 0, twins = 0;
  for (int i = 0; i < list.Count(); ++i) {
    const std::string name = list.NameAt(i);
    SCOPED_TRACE(SjisToUtf8(name));
    int index;
    if (IsVerticalFaceName(name)) {
      ++twins;
      const std::string face = name.substr(1);
      ASSERT_TRUE(list.Find(face, index));
      EXPECT_LT(index, i);
      EXPECT_EQ(list.CharSetOf(face), kShiftJisCharSet);
      EXPECT_EQ(list.CharSetOf(name), kShiftJisCharSet);
    } else if (list.CharSetOf(name) == kShiftJisCharSet) {
      ++japanese;
      EXPECT_TRUE(list.Find(kVerticalFaceMark + name, index));
    } else {
      EXPECT_FALSE(list.Find(kVerticalFaceMark + name, index));
    }
  }
  EXPECT_EQ(twins, japanese);
  int index;
  EXPECT_TRUE(list.Find("@IPAGothic", index));
  EXPECT_TRUE(list.Find("@" + Utf8ToSjis("IPAゴシック"), index));
  EXPECT_TRUE(list.Find("DejaVu Sans", index));
  EXPECT_FALSE(list.Find("@DejaVu Sans", index));

  ASSERT_TRUE(list.Enumerate(false));
  for (int i = 0; i < list.Count(); ++i) EXPECT_FALSE(IsVerticalFaceName(list.NameAt(i)));
}

}  // namespace
}  // namespace gesk

/*
 * Checks that the default comic template and its two presets give exact frame sizes, and that a
 * preset or a reset replaces the values set before it.
 */
#include "document/ComicTemplate.h"

#include <gtest/gtest.h>

#include "document/MangaVector.h"

namespace gesk {
namespace {

// A single-page preset: the four frame sides, a 3 mm bleed, no spread.
void ExpectPreset(const TComicTemplate& t, double iw, double ih, double ow, double oh) {
  EXPECT_EQ(t.innerWidth, iw);
  EXPECT_EQ(t.innerHeight, ih);
  EXPECT_EQ(t.outerWidth, ow);
  EXPECT_EQ(t.outerHeight, oh);
  EXPECT_EQ(t.cutSize, 0.3);
  EXPECT_EQ(t.open, 0);
  EXPECT_EQ(t.openOffset, 0.0);
}

TEST(TComicTemplate, Presets) {
  const TMangaVectorProp prop;
  ExpectPreset(prop.comic, 18.0, 27.0, 22.0, 31.0);

  TComicTemplate t;
  // Values a preset must clear, since ExpectPreset wants both at zero.
  t.open = 1;
  t.openOffset = 0.5;
  t.SetDoujinshiPreset();
  ExpectPreset(t, 15.0, 22.0, 18.2, 25.7);
  t.SetSubmissionPreset();
  ExpectPreset(t, 18.0, 27.0, 22.0, 31.0);

  TMangaVectorProp edited;
  // The preset makes innerWidth 15.0, so reading 18.0 after Reset shows the template was restored.
  edited.comic.SetDoujinshiPreset();
  edited.cutMark = 1;
  edited.name = "x";
  edited.Reset();
  EXPECT_EQ(edited.comic.innerWidth, 18.0);
  EXPECT_EQ(edited.cutMark, 0);
  EXPECT_TRUE(edited.name.empty());
}

}  // namespace
}  // namespace gesk

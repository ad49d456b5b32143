/*
 * Runs the list of page sizes side by side with a simple vector version and expects the same
 * entries in the same order after each step. Seeded sequences of adding and removing cover the
 * list, then saved and hand-written files cover the text form. Adding puts an entry first, whereas
 * loading appends in file order and ignores the limit of 32. The comparison helper stops just
 * itself on a wrong count, so the random tests look for failures after calling it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fileio/MangaStyles.h"
#include "support/ReferenceRandom.h"
#include "support/TempDir.h"

// A plain second reading of the recent page sizes: the list kept newest
// first and at most 32 long, and the file "style.xml" read and written,
// compared with CMangaStyles on seeded random inputs.

namespace gesk {
namespace {

using Ref = std::vector<TMangaStyle>;

// Sizes closer than 0.01 count as equal, units and dpi must match exactly. The relation is not
// transitive: 10.006 equals both 10 and 10.012, which differ from each other, so the order in
// which the list is searched matters.
bool RefSame(const TMangaStyle& a, const TMangaStyle& b) {
  return std::fabs(a.width - b.width) < 0.01 && std::fabs(a.height - b.height) < 0.01 &&
         a.widthUnit == b.widthUnit && a.heightUnit == b.heightUnit && a.dpi == b.dpi;
}

// The first equal entry is replaced by the new values and moved to the front, and false is
// returned. Adding B' to A, B, C moves A down over B and gives B', A, C. Without a match the new
// entry goes first and true is returned.
bool RefAdd(Ref& list, const TMangaStyle& s) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (RefSame(list[i], s)) {
      for (size_t j = i; j > 0; --j) list[j] = list[j - 1];
      list[0] = s;
      return false;
    }
  }
  // Below 32 entries a slot is added for the shift to fill. At 32 or more the length stays and the
  // shift overwrites the last entry, so a longer loaded list is not cut down to 32.
  if (list.size() < 32) list.push_back(TMangaStyle{});
  for (size_t j = list.size() - 1; j > 0; --j) list[j] = list[j - 1];
  list[0] = s;
  return true;
}

void RefRemove(Ref& list, int index) {
  if (index < 0 || index >= int(list.size())) return;
  list.erase(list.begin() + index);
}

// Unknown unit numbers are written as pixel, which makes them 0 when read back.
std::string RefUnit(int u) { return u == 1 ? "cm" : u == 2 ? "inch" : "pixel"; }

// A stream prints six significant digits by default, so 4321.987 becomes 4321.99.
std::string RefReal(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Widths near each other and a few units and resolutions, so that equal
// entries come up often.
TMangaStyle RandomStyle(refrandom::Rng& rng) {
  TMangaStyle s;
  if (rng.Chance(0.5)) {
    const double tens = double(rng.Int(1, 4)) * 10.0;
    // Steps of 0.004 land on both sides of the tolerance: 10 and 10.008 are equal, 10 and 10.012
    // are not.
    s.width = tens + rng.Int(0, 3) * 0.004;
  } else {
    s.width = rng.Real(0, 5000);
  }
  s.height = rng.Chance(0.5) ? double(rng.Int(1, 3)) * 10.0 : rng.Real(0, 5000);
  s.widthUnit = rng.Int(0, 2);
  // Usually repeats the width's unit; otherwise it may be 3, which has no name in the file.
  s.heightUnit = rng.Chance(0.8) ? s.widthUnit : rng.Int(0, 3);
  s.dpi = rng.Chance(0.5) ? 600 : rng.Int(1, 1200);
  return s;
}

void ExpectListsEqual(const CMangaStyles& got, const Ref& want, const std::string& where) {
  // Stops before the loop if the lengths differ, because GetItem would otherwise be asked for
  // entries that may not exist. Values are compared exactly, without the 0.01 tolerance, to show
  // that the newest values were stored.
  ASSERT_EQ(got.GetCount(), int32_t(want.size())) << where;
  for (size_t i = 0; i < want.size(); ++i) {
    const TMangaStyle& g = got.GetItem(int32_t(i));
    EXPECT_EQ(g.width, want[i].width) << where << " entry " << i;
    EXPECT_EQ(g.height, want[i].height) << where << " entry " << i;
    EXPECT_EQ(g.widthUnit, want[i].widthUnit) << where << " entry " << i;
    EXPECT_EQ(g.heightUnit, want[i].heightUnit) << where << " entry " << i;
    EXPECT_EQ(g.dpi, want[i].dpi) << where << " entry " << i;
  }
}

TEST(MangaStylesReference, IsSameAddAndRemoveFollowThePlainListOnRandomSequences) {
  refrandom::Rng rng(4401);
  for (int c = 0; c < refrandom::Cases(200); ++c) {
    CMangaStyles styles;
    Ref ref;
    const int steps = rng.Int(1, 80);
    for (int k = 0; k < steps; ++k) {
      if (rng.Chance(0.15)) {
        // Reaches from two below the first index to one past the end, so removals that must change
        // nothing are included.
        const int index = rng.Int(-2, int(ref.size()) + 1);
        styles.Remove(index);
        RefRemove(ref, index);
      } else {
        // Now and then re-add a listed entry nudged within the tolerance.
        TMangaStyle s = RandomStyle(rng);
        if (!ref.empty() && rng.Chance(0.3)) {
          s = ref[size_t(rng.Int(0, int(ref.size()) - 1))];
          // A nudge of up to 0.012 sometimes passes the 0.01 limit, so the entry may either move
          // to the front or be added as a new one.
          s.width += rng.Real(-0.012, 0.012);
          s.height += rng.Real(-0.012, 0.012);
        }
        const TMangaStyle a = RandomStyle(rng), b = RandomStyle(rng);
        ASSERT_EQ(CMangaStyles::IsSame(a, b), RefSame(a, b));
        if (!ref.empty()) {
          ASSERT_EQ(CMangaStyles::IsSame(ref[0], s), RefSame(ref[0], s));
        }
        const bool want = RefAdd(ref, s);
        ASSERT_EQ(styles.Add(s), want) << "case " << c << " step " << k;
      }
      ExpectListsEqual(styles, ref, "case " + std::to_string(c) + " step " + std::to_string(k));
      // One wrong step would make the following ones fail as well, so the test ends at the first.
      if (testing::Test::HasFailure()) return;
    }
  }
}

// The file written for a list: six significant digits, units by name.
std::string RefFile(const Ref& list) {
  // Written without a space before the closing slash, unlike the text from Save. The two files are
  // therefore not compared as text but by what they load to.
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Styles>\n";
  for (const auto& s : list) {
    xml += "<Style width=\"" + RefReal(s.width) + "\" height=\"" + RefReal(s.height) +
           "\" widthUnit=\"" + RefUnit(s.widthUnit) + "\" heightUnit=\"" + RefUnit(s.heightUnit) +
           "\" dpi=\"" + std::to_string(s.dpi) + "\"/>\n";
  }
  return xml + "</Styles>\n";
}

// What reading back a written entry gives.
TMangaStyle RefRoundTrip(const TMangaStyle& s) {
  TMangaStyle r;
  r.width = std::stod(RefReal(s.width));
  r.height = std::stod(RefReal(s.height));
  r.widthUnit = s.widthUnit == 1 || s.widthUnit == 2 ? s.widthUnit : 0;
  r.heightUnit = s.heightUnit == 1 || s.heightUnit == 2 ? s.heightUnit : 0;
  r.dpi = s.dpi;
  return r;
}

TEST(MangaStylesReference, SavedFilesReadBackAsSixDigitSizesAndNamedUnitsAndAppend) {
  TempDir dir;
  refrandom::Rng rng(4402);
  for (int c = 0; c < refrandom::Cases(60); ++c) {
    CMangaStyles styles;
    Ref written;
    // Up to 40 additions go past the limit of 32, so the saved list may already have dropped its
    // oldest entries.
    const int n = rng.Int(0, 40);
    for (int k = 0; k < n; ++k) {
      TMangaStyle s = RandomStyle(rng);
      // Values -1, 3 and 4 are not known units and must come back as 0.
      s.widthUnit = rng.Int(-1, 4);
      styles.Add(s);
      RefAdd(written, s);
    }
    const std::string path = (dir / "style.xml");
    styles.Save(path);

    // The reference's own text of the same list loads to the same entries,
    // and a load appends to what the list already holds.
    const std::string refPath = (dir / "ref.xml");
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // opens the file.
    std::ofstream(refPath, std::ios::binary) << RefFile(written);
    // The list holds one entry before loading, and it must stay first with the file's entries
    // after it.
    Ref want{TMangaStyle{1, 2, 1, 2, 3}};
    for (const auto& s : written) want.push_back(RefRoundTrip(s));
    for (const std::string& p : {path, refPath}) {
      CMangaStyles loaded;
      loaded.Add(TMangaStyle{1, 2, 1, 2, 3});
      loaded.Load(p);
      ExpectListsEqual(loaded, want, "case " + std::to_string(c) + " " + p);
      if (testing::Test::HasFailure()) return;
    }
  }
}

TEST(MangaStylesReference, LoadTakesDefaultsKeepsMoreThan32AndStopsAtAMalformedNumber) {
  TempDir dir;
  const std::string path = (dir / "style.xml");
  auto load = [&](const std::string& body) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << body;
    CMangaStyles styles;
    styles.Load(path);
    return styles;
  };
  std::string forty = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Styles>";
  Ref fortyRef;
  for (int i = 0; i < 40; ++i) {
    forty +=
        "<Style width=\"" + std::to_string(i + 1) + "\" dpi=\"" + std::to_string(100 + i) + "\"/>";
    // Height and units are not in the text, so the defaults 512 and pixel are expected.
    fortyRef.push_back(TMangaStyle{double(i + 1), 512, 0, 0, 100 + i});
  }
  ExpectListsEqual(load(forty + "</Styles>"), fortyRef, "forty");
  // A list read longer than 32 keeps its length when a new size comes first.
  CMangaStyles longer = load(forty + "</Styles>");
  const TMangaStyle a4{21.0, 29.7, 1, 1, 600};
  // The list stays at 40 entries: the new size goes first and the one with width 40 is lost.
  EXPECT_TRUE(longer.Add(a4));
  RefAdd(fortyRef, a4);
  ExpectListsEqual(longer, fortyRef, "forty and one added");

  // Missing or empty attributes take defaults, and unit names are case-sensitive, so CM reads as
  // pixel. A malformed number ends the reading but keeps earlier entries: of widths 10, abc and 30
  // just 10 remains. A different root or unclosed XML gives an empty list.
  const struct {
    const char* body;
    Ref want;
  } cases[] = {
      {"<Styles><Style/></Styles>", {{512, 512, 0, 0, 600}}},
      {"<Styles><Style width=\"\" height=\"\" dpi=\"\" widthUnit=\"\" heightUnit=\"\"/></Styles>",
       {{512, 512, 0, 0, 600}}},
      {"<Styles><Style widthUnit=\"inch\" heightUnit=\"cm\"/><Style widthUnit=\"CM\" "
       "heightUnit=\"2\"/></Styles>",
       {{512, 512, 2, 1, 600}, {512, 512, 0, 0, 600}}},
      {"<Styles><Style width=\"10\"/><Style width=\"abc\"/><Style width=\"30\"/></Styles>",
       {{10, 512, 0, 0, 600}}},
      {"<Styles><Style height=\"7.5\"/><Style dpi=\"x\"/></Styles>", {{512, 7.5, 0, 0, 600}}},
      {"<Other><Style width=\"10\"/></Other>", {}},
      {"<Styles><Style width=\"10\"", {}},
      {"", {}},
  };
  for (const auto& c : cases) ExpectListsEqual(load(c.body), c.want, c.body);
}

}  // namespace
}  // namespace gesk

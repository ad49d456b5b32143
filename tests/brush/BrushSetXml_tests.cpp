#include "brush/BrushSetXml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "base/CrtRandom.h"
#include "brush/BrushNames.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptHost.h"
#include "brush/ScriptSandbox.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Script brushes of the fixtures name scripts in data/.
class BrushSetXmlTest : public ::testing::Test {
 protected:
  BrushSetXmlTest() : savedFolder_(brushScriptFolder) {
    SetBrushScriptFolder("data/");
    SetScriptTimeLimitMs(100);
  }
  ~BrushSetXmlTest() override {
    SetBrushScriptFolder(savedFolder_);
    SetScriptTimeLimitMs(kScriptTimeLimitMs);
  }

  // Reads a brush set given as the elements inside "Brushes".
  bool Read(const std::string& brushes, std::vector<CBrushInfo>& list) {
    TempDir::Write(dir_ / "set.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Brushes>" +
                                         brushes + "</Brushes>");
    return ReadBrushSetXml(dir_ / "set.xml", list);
  }

  TempDir dir_;

 private:
  std::string savedFolder_;
};

// One brush of every kind the file names, with the values that show how
// each attribute is written.
std::vector<CBrushInfo> GoldenList() {
  std::vector<CBrushInfo> list(10);
  list[0].name = "\x83\x79\x83\x93";  // "ペン" in Shift_JIS
  list[0].R = 10;
  list[0].width = 3;  // not stored
  list[1].SetKindErase();
  list[1].name = "erase <&\">";
  list[1].R = 12.345678;
  list[1].minR = 0.25;
  list[1].softEdge = 1;
  list[2].kind = kBrushWatercolorOld;
  list[2].property.count = 2;
  list[2].property.values[0] = 40;
  list[2].property.values[1] = 60;
  list[2].alpha = 0.5;
  list[2].pressTrans = 1;
  list[3].SetKindAir();
  list[3].control = 2.5;
  list[3].pressWidth = 0;
  list[4].SetKindEdge();
  list[4].property.values[0] = 30;
  list[5].SetKindBlur();
  list[6].SetKindRound();
  list[6].R = 1234567;
  list[7].SetKindProgram();
  list[7].scriptFile = "golden.lua";
  list[7].property.count = 2;
  list[7].property.values[0] = 35;
  list[7].property.values[1] = 45;
  list[8].SetKindBitmap();
  list[8].bitmapFile = "tips/\x83\x79\x83\x93.png";
  list[8].softEdge = 1;  // not stored for this kind
  list[9].kind = kBrushPattern;
  list[9].property.count = 1;  // a kind without a name is written as a pen...
  list[9].property.values[0] = 7;
  return list;
}

TEST_F(BrushSetXmlTest, RoundTripsByteForByteAgainstTheGoldenFile) {
  const std::string golden = TempDir::ReadText("data/brushes.xml");
  ASSERT_FALSE(golden.empty());
  ASSERT_TRUE(WriteBrushSetXml(dir_ / "written.xml", GoldenList()));
  EXPECT_EQ(TempDir::ReadText(dir_ / "written.xml"), golden);

  std::vector<CBrushInfo> list;
  ASSERT_TRUE(ReadBrushSetXml("data/brushes.xml", list));
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list[0].name, "\x83\x79\x83\x93");
  EXPECT_EQ(list[0].width, 10);
  EXPECT_EQ(list[1].name, "erase <&\">");
  EXPECT_EQ(list[1].R, 12.3457);
  EXPECT_EQ(list[1].softEdge, 1);
  // Watercolour of the older code reads back as the newer one.
  EXPECT_EQ(list[2].kind, kBrushWatercolor);
  EXPECT_EQ(list[2].property.names[0], "\x8e\xfc\x95\xd3\x89\x65\x8b\xbf");  // 周辺影響
  EXPECT_EQ(list[2].property.values[1], 60);
  EXPECT_EQ(list[3].kind, kBrushAir);
  EXPECT_EQ(list[3].control, 2.5);
  EXPECT_EQ(list[6].width, 1234570);
  // The script brush took its names and bounds from the script, its values
  // from the file.
  EXPECT_EQ(list[7].scriptFile, "golden.lua");
  EXPECT_EQ(list[7].property.count, 2);
  EXPECT_EQ(list[7].property.names[1], "spread");
  EXPECT_EQ(list[7].property.mins[1], 10);
  EXPECT_EQ(list[7].property.values[1], 45);
  EXPECT_EQ(list[8].bitmapFile, "tips/\x83\x79\x83\x93.png");
  EXPECT_EQ(list[9].kind, kBrushPen);  // ...and read back as one
  EXPECT_EQ(list[9].property.count, 0);

  ASSERT_TRUE(WriteBrushSetXml(dir_ / "again.xml", list));
  std::string again = TempDir::ReadText(dir_ / "again.xml");
  // Only the pattern brush's option is lost on the way.
  const std::string option = " option0=\"7\"";
  std::string expected = golden;
  expected.erase(expected.rfind(option), option.size());
  EXPECT_EQ(again, expected);
}

TEST_F(BrushSetXmlTest, ReaderCases) {
  const struct {
    const char* xml;
    bool result;
    std::function<void(const CBrushInfo&)> check;
  } cases[] = {
      {"<Brush type=\"pen\"/>", true,
       [](const CBrushInfo& b) {
         EXPECT_EQ(b.kind, kBrushPen);
         EXPECT_EQ(b.name, "");
         EXPECT_EQ(b.width, 0);
         EXPECT_EQ(b.R, 0);
         EXPECT_EQ(b.minR, 0);
         EXPECT_EQ(b.control, 0);
         EXPECT_EQ(b.alpha, 0);
         EXPECT_FALSE(b.pressWidth);
         EXPECT_FALSE(b.pressTrans);
       }},
      {"<Brush type=\"wc\"/>", true, [](const CBrushInfo& b) { EXPECT_EQ(b.softEdge, 1); }},
      {"<Brush type=\"wc\" softEdge=\"yes\"/>", true,
       [](const CBrushInfo& b) { EXPECT_EQ(b.softEdge, 1); }},
      {"<Brush type=\"wc\" softEdge=\"false\"/>", true,
       [](const CBrushInfo& b) { EXPECT_EQ(b.softEdge, 0); }},
      {"<Brush type=\"erase\"/>", true, [](const CBrushInfo& b) { EXPECT_EQ(b.softEdge, 0); }},
      {"<Brush type=\"erase\" softEdge=\"true\"/>", true,
       [](const CBrushInfo& b) { EXPECT_EQ(b.softEdge, 1); }},
      // The round preset's raise to 20 comes before the value is read.
      {"<Brush type=\"round\" R=\"5\"/>", true,
       [](const CBrushInfo& b) {
         EXPECT_EQ(b.kind, kBrushRound);
         EXPECT_EQ(b.width, 5);
       }},
      {"<Brush type=\"edge\" option0=\"200\"/>", true,
       [](const CBrushInfo& b) { EXPECT_EQ(b.property.values[0], 80); }},
      {"<Brush type=\"edge\" option0=\"\"/>", true,
       [](const CBrushInfo& b) { EXPECT_EQ(b.property.values[0], 25); }},
      {"<Brush type=\"Pen\" name=\"x\" pressTrans=\"TRUE\"/>", true,
       [](const CBrushInfo& b) {
         EXPECT_EQ(b.kind, kBrushPen);
         EXPECT_EQ(b.name, "x");
         EXPECT_FALSE(b.pressTrans);
       }},
      // A value that does not read ends the brush's conversion: what came
      // before it stays, the rest keeps its defaults.
      {"<Brush type=\"air\" name=\"n\" pressTrans=\"true\" R=\"abc\" minR=\"0.5\"/>", false,
       [](const CBrushInfo& b) {
         EXPECT_EQ(b.kind, kBrushAir);
         EXPECT_EQ(b.name, "n");
         EXPECT_TRUE(b.pressTrans);
         EXPECT_EQ(b.width, 10);
         EXPECT_EQ(b.R, 10);
         EXPECT_EQ(b.minR, 0);
         EXPECT_EQ(b.control, 1);
         EXPECT_EQ(b.alpha, 1);
       }},
      {"<Brush R=\"4\" minR=\"0.5\" control=\"1e999\" alpha=\"0.5\"/>", false,
       [](const CBrushInfo& b) {
         EXPECT_EQ(b.R, 4);
         EXPECT_EQ(b.minR, 0.5);
         EXPECT_EQ(b.control, 1);
         EXPECT_EQ(b.alpha, 1);
       }},
      {"<Brush R=\"nan\"/>", false, [](const CBrushInfo& b) { EXPECT_EQ(b.R, 10); }},
      {"<Brush type=\"blur\" R=\"4\" option0=\"9\" option1=\"x\" option2=\"1\"/>", false,
       [](const CBrushInfo& b) {
         EXPECT_EQ(b.R, 4);
         EXPECT_EQ(b.property.values[0], 9);
         EXPECT_EQ(b.property.values[2], 50);
       }},
  };
  for (const auto& c : cases) {
    std::vector<CBrushInfo> list(3);
    EXPECT_EQ(Read(c.xml, list), c.result) << c.xml;
    ASSERT_EQ(list.size(), 1u) << c.xml;
    c.check(list[0]);
  }
}

TEST_F(BrushSetXmlTest, ReaderResultAndUntouchedList) {
  std::vector<CBrushInfo> list(2);
  EXPECT_TRUE(Read("<Brush R=\"x\"/><Brush/>", list));
  EXPECT_EQ(list.size(), 2u);
  EXPECT_FALSE(Read("", list));  // an empty set
  EXPECT_TRUE(list.empty());

  list.resize(2);
  EXPECT_FALSE(ReadBrushSetXml(dir_ / "missing.xml", list));
  TempDir::Write(dir_ / "bad.xml", "<Brushes><Brush></Brushes>");
  EXPECT_FALSE(ReadBrushSetXml(dir_ / "bad.xml", list));
  TempDir::Write(dir_ / "other.xml", "<Pens><Brush/></Pens>");
  EXPECT_FALSE(ReadBrushSetXml(dir_ / "other.xml", list));
  EXPECT_EQ(list.size(), 2u);
}

TEST_F(BrushSetXmlTest, ARunawayScriptIsAskedOncePerRead) {
  CrtSrand(9);
  std::vector<CBrushInfo> list;
  EXPECT_TRUE(
      Read("<Brush type=\"program\" file=\"runaway.lua\"/>"
           "<Brush type=\"program\" file=\"runaway.lua\" option0=\"3\"/>",
           list));
  ASSERT_EQ(list.size(), 2u);
  for (const CBrushInfo& b : list) {
    EXPECT_EQ(b.kind, kBrushProgram);
    EXPECT_EQ(b.property.count, 0);
    EXPECT_EQ(b.useBase, 0);
  }
  EXPECT_EQ(list[1].property.values[0], 3);
  // One state opened (its top level draws one number).
  const uint32_t after = CrtRandState();
  CrtSrand(9);
  CrtRand();
  EXPECT_EQ(after, CrtRandState());
}

// Draws the script runs of a test made: each top level of runaway.lua and
// of the copies below draws one number.
int ScriptRunsSince(uint32_t seed) {
  const uint32_t after = CrtRandState();
  CrtSrand(seed);
  for (int runs = 0; runs < 1000; ++runs, CrtRand())
    if (CrtRandState() == after) return runs;
  return -1;
}

// A brush set of twenty program brushes whose file names all lead to one
// looping script (other spellings of its path, copies under other names)
// asks that script once: every brush gets the one answer, none is left
// waiting.
TEST_F(BrushSetXmlTest, TwentyNamesOfOneLoopingScriptAskItOnce) {
  const std::string text = TempDir::ReadText("data/runaway.lua");
  std::vector<std::string> files = {"runaway.lua",
                                    "data/runaway.lua",
                                    "./data/runaway.lua",
                                    "data/./runaway.lua",
                                    "data/../data/runaway.lua",
                                    std::filesystem::absolute("data/runaway.lua").string()};
  for (int slashes = 2; files.size() < 10; ++slashes)
    files.push_back("data" + std::string(size_t(slashes), '/') + "runaway.lua");
  while (files.size() < 20) {
    files.push_back(dir_ / ("copy" + std::to_string(files.size()) + ".lua"));
    TempDir::Write(files.back(), text);
  }
  std::string brushes;
  for (size_t i = 0; i < files.size(); ++i) {
    brushes +=
        "<Brush type=\"program\" file=\"" + files[i] + "\" option0=\"" + std::to_string(i) + "\"/>";
  }
  CrtSrand(5);
  std::vector<CBrushInfo> list;
  EXPECT_TRUE(Read(brushes, list));
  EXPECT_EQ(ScriptRunsSince(5), 1);
  ASSERT_EQ(list.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    const CBrushInfo& b = list[size_t(i)];
    EXPECT_EQ(b.property.count, 0) << i;
    EXPECT_EQ(b.scriptParamsPending, 0) << i;
    EXPECT_EQ(b.property.values[0], i) << i;
  }
}

// Scripts that each take their whole time limit are asked only while the
// load's budget lasts, and an entry that would pass it is cut short: the
// brushes after that wait for their answer, keep every value the file gave
// them through a save, and get their answer when they are chosen.
TEST_F(BrushSetXmlTest, ALoadAsksScriptsOnlyWithinItsBudget) {
  const std::string text = TempDir::ReadText("data/runaway.lua");
  std::string brushes;
  for (int i = 0; i < 20; ++i) {
    const std::string file = dir_ / ("loop" + std::to_string(i) + ".lua");
    TempDir::Write(file, "-- " + std::to_string(i) + "\n" + text);
    brushes += "<Brush type=\"program\" file=\"" + file + "\" option0=\"7\" option9=\"9\"/>";
  }
  brushes += "<Brush type=\"program\" file=\"golden.lua\" option0=\"45\"/>";
  TempDir::Write(dir_ / "set.xml",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Brushes>" + brushes + "</Brushes>");
  // Each script runs its time limit (100 ms) at least: in 500 ms no more
  // than five can be asked.
  CrtSrand(5);
  std::vector<CBrushInfo> list;
  {
    CScriptVerdicts verdicts(500);
    EXPECT_TRUE(ReadBrushSetXml(dir_ / "set.xml", list, verdicts));
  }
  EXPECT_LE(ScriptRunsSince(5), 6);
  ASSERT_EQ(list.size(), 21u);
  int pending = 0;
  for (const CBrushInfo& b : list) pending += b.scriptParamsPending;
  EXPECT_GE(pending, 21 - 5);
  ASSERT_EQ(list.back().scriptParamsPending, 1);
  // A save keeps what the file gave the waiting brushes.
  ASSERT_TRUE(WriteBrushSetXml(dir_ / "again.xml", list));
  std::vector<CBrushInfo> again;
  ASSERT_TRUE(ReadBrushSetXml(dir_ / "again.xml", again));
  EXPECT_EQ(again[19].property.values[0], 7);
  EXPECT_EQ(again[19].property.values[9], 9);
  EXPECT_EQ(again.back().property.values[0], 45);
  // Chosen, a waiting brush asks its script.
  CBrushInfo golden = list.back();
  CMangaBrush::RefreshScriptParams(golden, false);
  EXPECT_EQ(golden.scriptParamsPending, 0);
  EXPECT_EQ(golden.property.count, 2);
  EXPECT_EQ(golden.property.values[0], 45);
}

TEST_F(BrushSetXmlTest, AFailedWriteKeepsThePreviousFile) {
  const std::string path = dir_ / "set.xml";
  TempDir::Write(path, "previous");
  std::vector<CBrushInfo> list(200);
  {
    ScopedFileSizeLimit limit(1000);
    EXPECT_FALSE(WriteBrushSetXml(path, list));
  }
  EXPECT_EQ(TempDir::ReadText(path), "previous");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path()), {}), 1);
  EXPECT_FALSE(WriteBrushSetXml(dir_ / "none/set.xml", list));
}

TEST(BrushNames, Tables) {
  const char* const modes[] = {"normal", "mul", "add", "inverse", "overlay", "screen"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(BlendModeName(i), modes[i]);
    EXPECT_EQ(ParseBlendMode(modes[i]), i);
  }
  EXPECT_STREQ(BlendModeName(6), "normal");
  EXPECT_STREQ(BlendModeName(-1), "normal");
  EXPECT_EQ(ParseBlendMode("Screen"), 0);
  EXPECT_EQ(ParseBlendMode(""), 0);
  const char* const states[] = {"each", "on", "off"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(TriStateName(i), states[i]);
    EXPECT_EQ(ParseTriState(states[i]), i);
  }
  EXPECT_STREQ(TriStateName(3), "each");
  EXPECT_EQ(ParseTriState("off "), 0);
  const char* const kinds[] = {"pen", "erase", "wc",      "air",    "edge", "blur",
                               "pen", "pen",   "wc",      "air",    "pen",  "pen",
                               "pen", "round", "program", "bitmap", "pen"};
  for (int k = 0; k < 17; ++k) EXPECT_STREQ(BrushKindName(k), kinds[k]) << k;
}

}  // namespace
}  // namespace gesk

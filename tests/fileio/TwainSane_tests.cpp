/*
 * Runs the scanner import against SANE's own test backend and checks the images, resolution and
 * messages it gives. CSaneConfig points the library at a private folder naming only that backend,
 * and CScriptedChooser stands in for the user by answering the device and option questions. The
 * Scanner fixture joins them: Scan fills the fixture's images, depth and dpi, and Messages returns
 * the texts caught by the headless platform. Area builds the option settings most tests share. The
 * last test feeds ConvertScan hand-made samples and needs no scanner.
 */
#include "fileio/TwainSane.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

#include <dlfcn.h>
#include <unistd.h>
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "platform/MessageBoxHost.h"
#include "platform/Platform.h"

#include <filesystem>

// Leaks inside SANE's own test backend are not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libsane-test.so\n"; }

namespace gesk {
namespace {

// The user: picks the device named and sets the options given.
class CScriptedChooser : public CScanChooser {
 public:
  // Records the list before searching it, so a test can tell that devices were offered even when
  // none matches. Returning false means no choice was made.
  bool ChooseDevice(const std::vector<TScanDevice>& devices, size_t& index) override {
    seen = devices;
    for (size_t i = 0; i < devices.size(); ++i)
      if (devices[i].name == device) {
        index = i;
        return true;
      }
    return false;
  }
  // The script's settings are applied even when the dialog is then cancelled; false reports the
  // cancel.
  bool EditOptions(CScanOptions& options) override {
    modes = options.Choices("mode");
    if (set) set(options);
    return !cancelOptions;
  }

  std::string device = "test:0";
  // Left empty, the device's options stay as they were.
  std::function<void(CScanOptions&)> set;
  bool cancelOptions = false;
  std::vector<TScanDevice> seen;
  std::vector<std::string> modes;
};

// SANE reading only its test backend from a folder of our own. The library
// looks its configuration folder up once per process, so one folder serves
// every test.
class CSaneConfig {
 public:
  // The process id in the folder name keeps test processes running side by side apart. The
  // variable has to be set before the library first looks for its configuration, which is why the
  // fixture's constructor calls Config() ahead of any scan.
  CSaneConfig()
      : path_(std::filesystem::temp_directory_path() / ("kv_sane_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
    std::ofstream(path_ / "dll.conf") << "test\n";
    setenv("SANE_CONFIG_DIR", path_.c_str(), 1);
    // The test backend leaks a little on some option settings; kept loaded,
    // its allocations stay traceable to it and are not counted (below).
    for (const char* dir :
         {"/usr/lib/x86_64-linux-gnu/sane/", "/usr/lib/aarch64-linux-gnu/sane/", "/usr/lib/sane/"})
      if (dlopen((std::string(dir) + "libsane-test.so.1").c_str(), RTLD_LAZY | RTLD_NODELETE))
        break;
  }
  // The only instance is a function static, so the folder goes when the process ends, after the
  // last test.
  ~CSaneConfig() { std::filesystem::remove_all(path_); }
  // The backends the library loads at its next start, one a line.
  void SetBackends(const char* lines) { std::ofstream(path_ / "dll.conf") << lines; }

 private:
  std::filesystem::path path_;
};

class Scanner : public ::testing::Test {
 protected:
  Scanner() { Config(); }
  static CSaneConfig& Config() {
    // Made by the first fixture and shared by all later ones; a change to its backends therefore
    // outlasts the test that made it.
    static CSaneConfig config;
    return config;
  }

  bool Scan(CScriptedChooser& chooser) {
    return AcquireFromScanner(chooser, image32, image8, image1, depth, dpi, nullptr);
  }
  // Lists every message since the fixture was built, oldest first, not only those of the latest
  // scan.
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& call : headless.messageBox.Calls()) out.push_back(call.text);
    return out;
  }

  CHeadlessPlatform headless;
  // Declared after headless so that it is destroyed first, while the services it was given still
  // exist.
  CPlatformScope scope{headless.Services()};
  CImage32 image32;
  CImage8 image8;
  CImage1 image1;
  // Starts at a depth no scan gives, so a 0 after a failure shows that the call itself wrote it.
  int depth = -1, dpi = 0;
};

// The small scan area of the tests: 20 x 10 mm at the resolution given.
std::function<void(CScanOptions&)> Area(const char* mode, int bits, double resolution,
                                        std::function<void(CScanOptions&)> more = {}) {
  // Copies the mode pointer, not its text, so the string must outlive the returned function; the
  // callers pass literals. The extra step runs last and can override the settings before it.
  return [=](CScanOptions& o) {
    o.SetText("mode", mode);
    o.SetNumber("depth", bits);
    o.SetNumber("resolution", resolution);
    o.SetNumber("tl-x", 0);
    o.SetNumber("tl-y", 0);
    o.SetNumber("br-x", 20);
    o.SetNumber("br-y", 10);
    if (more) more(o);
  };
}

TEST_F(Scanner, GrayAndColourScansGiveTheirDepths) {
  struct Case {
    const char* mode;
    // Mode and sample bits decide which image is filled: gray at 1 bit gives depth 1, gray at 8
    // gives 8, and colour at 8 bits a channel gives 32.
    int bits, depth;
  } cases[] = {{"Gray", 1, 1}, {"Gray", 8, 8}, {"Color", 8, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + std::to_string(c.bits));
    CScriptedChooser chooser;
    chooser.set = Area(c.mode, c.bits, 75);
    ASSERT_TRUE(Scan(chooser));
    EXPECT_EQ(depth, c.depth);
    EXPECT_EQ(dpi, 75);
    const int w = c.depth == 1 ? image1.Width() : c.depth == 8 ? image8.Width() : image32.Width();
    const int h = c.depth == 1   ? image1.Height()
                  : c.depth == 8 ? image8.Height()
                                 : image32.Height();
    // 20 mm at 75 dpi is 20 / 25.4 * 75 = 59.06 pixels and 10 mm is 29.5; both are cut to whole
    // pixels.
    EXPECT_EQ(w, 59);
    EXPECT_EQ(h, 29);
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Scanner, ResolutionUnderTenGivesTenDpi) {
  CScriptedChooser chooser;
  chooser.set = Area("Gray", 8, 5);
  ASSERT_TRUE(Scan(chooser));
  EXPECT_EQ(dpi, 10);
}

TEST_F(Scanner, ThreePassAndHandScannerGiveTheWholeImage) {
  CScriptedChooser one;
  one.set = Area("Color", 8, 75, [](CScanOptions& o) { o.SetText("test-picture", "Grid"); });
  ASSERT_TRUE(Scan(one));
  // A copy, because the next scan writes into the same fixture image.
  const CImage32 single = image32;
  CScriptedChooser three;
  three.set = Area("Color", 8, 75, [](CScanOptions& o) {
    o.SetText("test-picture", "Grid");
    o.SetBool("three-pass", true);
  });
  ASSERT_TRUE(Scan(three));
  ASSERT_EQ(image32.Width(), single.Width());
  ASSERT_EQ(image32.Height(), single.Height());
  // Three passes deliver red, green and blue one after another, and the joined result must equal
  // the single pass scan in all 59 x 29 pixels.
  EXPECT_TRUE(std::equal(single.Pixels(), single.Pixels() + 59 * 29, image32.Pixels()));
  CScriptedChooser hand;
  hand.set = Area("Gray", 8, 75, [](CScanOptions& o) { o.SetBool("hand-scanner", true); });
  ASSERT_TRUE(Scan(hand));
  EXPECT_EQ(depth, 8);
  // Only asks that some rows arrived, with no exact height expected.
  EXPECT_GT(image8.Height(), 0);
  EXPECT_GT(image8.Width(), 0);  // a hand scanner keeps its own width
}

// scanimage's picture of the same options, as a binary PGM/PPM.
std::vector<uint8_t> ScanImage(const std::string& mode, int& w, int& h) {
  const std::string command = "scanimage -d test:0 --mode " + mode +
                              " --depth 8 --resolution 75 -l 0 -t 0 -x 20 -y 10"
                              " --test-picture Grid --format=pnm 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  // Leaves w and h as the caller set them, so a caller starting from 0 fails its size check.
  if (pipe == nullptr) return {};
  std::vector<uint8_t> out;
  char buffer[65536];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    out.insert(out.end(), buffer, buffer + n);
  pclose(pipe);
  // "P5\n# comment\n59 29\n255\n" then samples.
  std::string header;
  // Four fields make up the header: the magic, width, height and largest value. The count also
  // picks the slot in values, with the magic skipped, so "P5 59 29 255" stores 59, 29 and 255.
  size_t pos = 0, fields = 0;
  int values[3] = {};
  while (pos < out.size() && fields < 4) {
    if (out[pos] == '#') {
      while (pos < out.size() && out[pos] != '\n') ++pos;
      // The newline is left in place and handled as ordinary white space on the next turn.
      continue;
    }
    if (std::isspace(out[pos])) {
      if (!header.empty()) {
        if (fields > 0) values[fields - 1] = std::atoi(header.c_str());
        ++fields;
        header.clear();
      }
      // Once the fourth field ends, the loop stops after this one white space character. Skipping
      // more would swallow first samples that happen to equal a space or newline code.
      ++pos;
      continue;
    }
    header += char(out[pos++]);
  }
  w = values[0], h = values[1];
  return {out.begin() + long(pos), out.end()};
}

TEST_F(Scanner, GridMatchesScanimagePixelForPixel) {
  // The reference picture comes from an installed program, so the test is skipped on machines
  // without it.
  if (std::system("scanimage --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no scanimage";
  int w = 0, h = 0;
  const std::vector<uint8_t> grey = ScanImage("Gray", w, h);
  ASSERT_EQ(w, 59);
  ASSERT_EQ(h, 29);
  ASSERT_EQ(grey.size(), size_t(w * h));
  CScriptedChooser chooser;
  chooser.set = Area("Gray", 8, 75, [](CScanOptions& o) { o.SetText("test-picture", "Grid"); });
  ASSERT_TRUE(Scan(chooser));
  // The gray image holds ink density, where 255 is black, while PGM holds brightness: a sample of
  // 200 must appear as 55.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(image8.GetPixel(x, y), 255 - grey[size_t(y * w + x)]);
  const std::vector<uint8_t> colour = ScanImage("Color", w, h);
  ASSERT_EQ(colour.size(), size_t(w * h * 3));
  chooser.set = Area("Color", 8, 75, [](CScanOptions& o) { o.SetText("test-picture", "Grid"); });
  ASSERT_TRUE(Scan(chooser));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // PPM stores three bytes a pixel in red, green, blue order; the image packs them below an
      // alpha of 0xFF.
      const uint8_t* p = &colour[size_t(y * w + x) * 3];
      ASSERT_EQ(image32.GetPixel(x, y), 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2]);
    }
}

// The blocks share one fixture, so messages add up and their order matters: the silent cases come
// first, while the list is still empty.
TEST_F(Scanner, FailuresGiveNoDocumentAndTheirMessages) {
  {
    CScriptedChooser chooser;  // 16-bit samples are refused without a word
    chooser.set = Area("Gray", 16, 75);
    EXPECT_FALSE(Scan(chooser));
    EXPECT_EQ(depth, 0);
    EXPECT_TRUE(Messages().empty());
  }
  {
    CScriptedChooser chooser;  // no device chosen: silent
    chooser.device = "nothing:0";
    EXPECT_FALSE(Scan(chooser));
    EXPECT_FALSE(chooser.seen.empty());
    EXPECT_TRUE(Messages().empty());
  }
  {
    CScriptedChooser chooser;  // the device's dialog cancelled
    chooser.cancelOptions = true;
    EXPECT_FALSE(Scan(chooser));
    EXPECT_EQ(Messages(), std::vector<std::string>{"TWAIN Failed..."});
  }
  {
    CScriptedChooser chooser;  // a jammed read
    chooser.set = Area("Gray", 8, 75, [](CScanOptions& o) {
      o.SetBool("enable-test-options", true);
      o.SetText("read-return-value", "SANE_STATUS_JAMMED");
    });
    EXPECT_FALSE(Scan(chooser));
    EXPECT_EQ(depth, 0);
    // The first text is left over from the cancelled dialog above; the jammed read itself adds the
    // other two.
    const std::vector<std::string> want = {"TWAIN Failed...", "画像情報の取得に失敗しました",
                                           "TWAIN Failed..."};
    EXPECT_EQ(Messages(), want);
  }
}

TEST_F(Scanner, NoDeviceIsToldAndOffersNoChoice) {
  Config().SetBackends("");
  CScriptedChooser chooser;
  const bool scanned = Scan(chooser);
  // Put back before any check, since later tests read the same folder and would otherwise find no
  // device.
  Config().SetBackends("test\n");
  EXPECT_FALSE(scanned);
  EXPECT_EQ(depth, 0);
  EXPECT_TRUE(chooser.seen.empty());
  EXPECT_EQ(Messages(), std::vector<std::string>{kNoScanDeviceText});
}

TEST(ConvertScan, InkDensityAndColourFromSaneSamples) {
  TTwainImage scan;
  scan.width = 9;
  scan.height = 1;
  scan.bitsPerPixel = 1;
  scan.bytesPerLine = 2;
  // Nine 1 bit pixels take 2 bytes. 0x81 sets pixels 0 and 7, 0x80 sets pixel 8, and the last 7
  // bits are filler.
  scan.pixels = {0x81, 0x80};
  scan.xResolution = 0;
  CImage32 i32;
  CImage8 i8;
  CImage1 i1;
  int depth = 0, dpi = 0;
  ASSERT_TRUE(ConvertScan(scan, i32, i8, i1, depth, dpi));
  EXPECT_EQ(depth, 1);
  // A resolution of 0 is raised to the lowest value, 10.
  EXPECT_EQ(dpi, 10);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(i1.GetBit(x, 0), x == 0 || x == 7 || x == 8) << x;
  scan.bitsPerPixel = 8;
  scan.width = 2;
  // Samples are inverted into ink: 0 becomes 255 and 200 becomes 55. The line length of 2 still
  // fits the new width.
  scan.pixels = {0, 200};
  scan.xResolution = 300.7;
  ASSERT_TRUE(ConvertScan(scan, i32, i8, i1, depth, dpi));
  EXPECT_EQ(depth, 8);
  // The fraction is dropped, not rounded: 300.7 gives 300.
  EXPECT_EQ(dpi, 300);
  EXPECT_EQ(i8.GetPixel(0, 0), 255);
  EXPECT_EQ(i8.GetPixel(1, 0), 55);
  scan.bitsPerPixel = 24;
  scan.width = 1;
  scan.bytesPerLine = 3;
  scan.pixels = {1, 2, 3};
  ASSERT_TRUE(ConvertScan(scan, i32, i8, i1, depth, dpi));
  EXPECT_EQ(i32.GetPixel(0, 0), 0xFF010203u);
  scan.pixels = {1, 2};  // short rows are refused
  EXPECT_FALSE(ConvertScan(scan, i32, i8, i1, depth, dpi));
  scan.bitsPerPixel = 16;
  EXPECT_FALSE(ConvertScan(scan, i32, i8, i1, depth, dpi));
}

}  // namespace
}  // namespace gesk

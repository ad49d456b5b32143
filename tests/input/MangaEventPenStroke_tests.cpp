/*
 * Replays pen samples from a text file through the event controller and checks the painted layer,
 * the undo history and a stored PNG against the result. The fixture sets up a page with one named
 * layer and a brush, then turns each sample into a queued packet plus the tablet message that
 * refers to it. The test interleaves those messages with mouse events, so the order of calls is
 * part of what is checked. Snapshots of the layer taken before the press and after the lift are
 * the references for the later undo, redo and picture comparisons.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "support/ControllerRig.h"
#include "support/DebugPng.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

struct TPenSample {
  double x, y;
  int32_t pressure;
};

// Blank lines, lines starting with '#' and lines without three readable numbers are skipped. A
// file that can't be opened gives an empty vector, not an error, so the caller has to check the
// count.
std::vector<TPenSample> ReadPenStroke(const std::string& path) {
  std::vector<TPenSample> samples;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    fields.imbue(std::locale::classic());
    TPenSample s{};
    if (fields >> s.x >> s.y >> s.pressure) samples.push_back(s);
  }
  return samples;
}

// A PNG as 32-bit BGRA words of straight alpha, as layers hold them.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint32_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  // The buffer size depends on image.format, so the format has to be set first.
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  w = int(image.width);
  h = int(image.height);
  pixels.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < pixels.size(); ++i) {
    const png_byte* p = &rgba[i * 4];
    // PNG bytes come as R, G, B, A: 10 20 30 FF (hex) packs to 0xFF102030.
    pixels[i] = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
  return true;
}

constexpr int kW = 256, kH = 192;

// A recorded pen stroke played as the document window and the application's
// hook deliver it under Qt: each tablet event, then the mouse event Qt makes
// from it.
struct PenStroke : ::testing::Test, THeadlessServices, TControllerRig {
  std::vector<TPenSample> samples = ReadPenStroke("data/pen-stroke.txt");

  PenStroke() : TControllerRig(kW, kH) {
    ResetShortcuts();
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    doc.engine.GetCurrentLayer()->SetName("Layer1");
    doc.engine.SetCurrentLayer(0);
    control.GetCurrentBrush()->width = 8;
    headless.tablet.present = true;
    tablet.Open(nullptr, 0);
    Attach();
    headless.tick.Set(5000);
  }
  // The serial from Push ties the message to its queued packet. The packet holds coordinates cut
  // to integers, while the message also carries the unrounded ones.
  TRefreshFlags Tablet(const TPenSample& s) {
    headless.tick.Advance(8);
    TPenPacket p;
    p.x = int32_t(s.x);
    p.y = int32_t(s.y);
    p.pressure = s.pressure;
    p.altitude = 900;
    const uint32_t serial = headless.tablet.queue.Push(p);
    bool handled = false;
    return ev.TabletMessage(&wnd, kTabletPacketMessage, serial, tablet.GetContext(), s.x, s.y,
                            handled);
  }
  // Row by row, so pixel (x, y) is at y * kW + x: (3, 2) is at 515. The test's rectangle check
  // indexes by this order.
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        out.push_back(doc.engine.GetCurrentLayer()->GetTile32().GetPixel(x, y));
    return out;
  }
};

TEST_F(PenStroke, PlaysAsTheWindowDeliversIt) {
  // Stops here if the recording didn't load, before samples[0] is read.
  ASSERT_EQ(samples.size(), 202u);
  const std::vector<uint32_t> before = Pixels();
  ev.MouseMove(&wnd, 0, int32_t(samples[0].x), int32_t(samples[0].y));
  Tablet(samples[0]);
  ev.MouseDown(&wnd, 0, int32_t(samples[0].x), int32_t(samples[0].y));
  size_t points = control.GetStroke().GetPoints().size();
  EXPECT_EQ(points, 0u);  // the press's mouse position adds no sample
  // Runs over samples 1 to 200; the last one is kept for the lift.
  for (size_t i = 1; i + 1 < samples.size(); ++i) {
    Tablet(samples[i]);
    // Counted between the packet and its mouse move, so any point the move added would show up as
    // a difference.
    points = control.GetStroke().GetPoints().size();
    ev.MouseMove(&wnd, 0, int32_t(samples[i].x), int32_t(samples[i].y));
    ASSERT_EQ(control.GetStroke().GetPoints().size(), points) << "mouse move " << i;
  }
  EXPECT_GT(points, 100u);
  EXPECT_TRUE(ev.IsStrokeActive());
  // The lift commits; the mouse release after it commits nothing more.
  Tablet(samples.back());
  EXPECT_FALSE(ev.IsStrokeActive());
  ASSERT_EQ(undo.GetCount(), 1);
  // Taken before the mouse release, so that the release can be shown to leave the pixels alone.
  const std::vector<uint32_t> after = Pixels();
  EXPECT_EQ(ev.MouseUp(&wnd, 0, int32_t(samples.back().x), int32_t(samples.back().y)), 0u);
  EXPECT_EQ(undo.GetCount(), 1);
  EXPECT_EQ(Pixels(), after);
  ASSERT_NE(undo.PeekUndo(), nullptr);
  EXPECT_EQ(undo.PeekUndo()->label, "Brush (Layer1)");

  // Only the undo rectangle changed, and it matches the golden picture.
  const NRECT rect = undo.PeekUndo()->rect;
  int changedOutside = 0, inked = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const size_t i = size_t(y) * kW + size_t(x);
      inked += (after[i] >> 24) != 0;
      if (!rect.Contains(x, y)) changedOutside += after[i] != before[i];
    }
  EXPECT_EQ(changedOutside, 0);
  EXPECT_GT(inked, 1000);
  CImage32 picture(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) picture.RowAddress(y)[x] = after[size_t(y) * kW + size_t(x)];
  // With this variable set, the golden file is rewritten first and then read back below, so the
  // comparison no longer tests against an earlier picture.
  if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(WriteDebugPng("data/pen-stroke-golden.png", picture));
  }
  // Written before the golden comparison, so the picture is there to look at even when that fails.
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    WriteDebugPng(std::string(dir) + "/pen-stroke.png", picture);
  }
  int w = 0, h = 0;
  std::vector<uint32_t> golden;
  ASSERT_TRUE(ReadPng("data/pen-stroke-golden.png", w, h, golden));
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  EXPECT_TRUE(golden == after) << "the stroke differs from data/pen-stroke-golden.png";

  // Undo restores every pixel, redo applies the stroke again.
  undo.UndoRedo(0, doc.engine, nullptr);
  EXPECT_TRUE(Pixels() == before);
  undo.UndoRedo(1, doc.engine, nullptr);
  EXPECT_TRUE(Pixels() == after);
}

}  // namespace
}  // namespace gesk
